/*
 * Keeps comments by source position in two maps, leading and trailing, each in a cell that counts
 * its borrows at run time. The helpers hold a shared or exclusive guard while they work, and a
 * conflicting borrow ends in internal_error instead of waiting. SingleThreadedComments picks the
 * map and calls the helpers; MaybeComments passes calls on to an inner store, and without one
 * drops additions and answers false or nullopt.
 */
#include "quarn/common/comments.h"

#include "quarn/common/internal_error.h"
#include "quarn/common/unicode.h"
#include "quarn/common/utf8.h"

namespace quarn {

namespace {

// At namespace scope: atoms made during a compilation die with it.
const Atom kPureText("#__PURE__");

const Atom& pure_text() {
  return kPureText;
}

void check_pure_position(BytePos pos) {
  if (pos.value == 0) internal_error("cannot add pure comment to zero position");
}

// The list at `pos`, made when missing. A file with comments usually has
// dozens of positions: the first one sizes the table for them at once
// instead of growing it step by step.
CommentList& list_at(CommentMap& map, BytePos pos) {
  constexpr size_t kFirstSize = 32;
  if (map.capacity() == 0) map.reserve(kFirstSize);
  return map[pos];
}

// Operations shared by the leading and the trailing map.
void add_one(CommentCell& cell, BytePos pos, Comment c) {
  CommentCell::Exclusive map(cell);
  list_at(*map, pos).push_back(std::move(c));
}

// Appends behind what is already there. An empty `cs` still makes an entry, after which `get`
// returns an empty list while `has_any` says false.
void add_many(CommentCell& cell, BytePos pos, CommentList cs) {
  CommentCell::Exclusive map(cell);
  CommentList& list = list_at(*map, pos);
  if (list.empty())
    list = std::move(cs);
  else
    list.insert(list.end(), std::make_move_iterator(cs.begin()), std::make_move_iterator(cs.end()));
}

bool has_any(const CommentCell& cell, BytePos pos) {
  CommentCell::Shared map(cell);
  if (map->empty()) return false;
  auto it = map->find(pos);
  return it != map->end() && !it->second.empty();
}

// Removes the whole entry and moves its list out without copying; a second take at the same
// position gives nullopt.
std::optional<CommentList> take(CommentCell& cell, BytePos pos) {
  CommentCell::Exclusive map(cell);
  auto node = map->extract(pos);
  if (node.empty()) return std::nullopt;
  return std::move(node.mapped());
}

// Returns a copy, so the result stays valid after the borrow ends and the map changes.
std::optional<CommentList> get(const CommentCell& cell, BytePos pos) {
  CommentCell::Shared map(cell);
  auto it = map->find(pos);
  if (it == map->end()) return std::nullopt;
  return it->second;
}

// Each helper called here borrows the cell for itself, so no guard may be held across these calls:
// the next one would stop on it. Lists end up in position order either way: with [a] at 5 and [b]
// at 9, moving 5 to 9 or 9 to 5 gives [a, b].
void move(CommentCell& cell, BytePos from, BytePos to) {
  std::optional<CommentList> moved = take(cell, from);
  if (!moved) return;
  // The earlier position's comments come first.
  if (from < to && has_any(cell, to)) {
    // `has_any` has just found a list here, so the take cannot come back empty.
    CommentList existing = *take(cell, to);
    moved->insert(moved->end(), std::make_move_iterator(existing.begin()),
                  std::make_move_iterator(existing.end()));
  }
  // When `from` is the later position, the list at `to` is still in place and this appends behind
  // it. With equal positions the list taken above is simply put back.
  add_many(cell, to, std::move(*moved));
}

// The length of a malformed byte counts as 1: it is no white space.
char32_t decode_at(std::string_view s, size_t i, size_t& len) {
  char32_t c = decode_utf8(s, i, len);
  if (len == 0) len = 1;
  return c;
}

std::string_view trim_white_space(std::string_view s) {
  size_t len = 0;
  while (!s.empty() && is_unicode_white_space(decode_at(s, 0, len))) s.remove_prefix(len);
  while (!s.empty()) {
    // Step back to the start of the last scalar.
    size_t start = s.size() - 1;
    // Steps over at most three continuation bytes, the most a UTF-8 scalar has. For C2 A0 (a
    // no-break space) it goes from A0 back to C2, and both bytes are trimmed together.
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 &&
           s.size() - start < 4)
      --start;
    // The scalar must also reach the end of the text. For a space followed by a stray 0x80, the
    // step back lands on the space, whose length 1 falls short of the end, so trimming stops.
    if (!is_unicode_white_space(decode_at(s, start, len)) || start + len != s.size()) break;
    s.remove_suffix(len);
  }
  return s;
}

// True when the line, apart from leading stars and spaces and surrounding white space, is exactly
// the flag between `#__` or `@__` and `__`. Other words on the same line make it fail.
bool line_is_flag(std::string_view line, std::string_view flag) {
  size_t i = 0;
  while (i < line.size() && (line[i] == '*' || line[i] == ' ')) ++i;
  line = trim_white_space(line.substr(i));
  // The 5 is the marker and four underscores: "PURE" needs 9 characters. This test also keeps the
  // fixed indexes below within the line.
  if (line.size() != flag.size() + 5) return false;
  if (line[0] != '#' && line[0] != '@') return false;
  if (line[1] != '_' || line[2] != '_') return false;
  if (line[line.size() - 1] != '_' || line[line.size() - 2] != '_') return false;
  return line.substr(3, flag.size()) == flag;
}

}  // namespace

// `borrows_` is 0 when free, the number of readers when positive, and -1 under an exclusive
// borrow. The check precedes the change, so a refused borrow leaves the count as it was.
CommentCell::Shared::Shared(const CommentCell& cell) : cell_(&cell) {
  if (cell.borrows_ < 0) internal_error("comments store already mutably borrowed");
  ++cell.borrows_;
}

CommentCell::Exclusive::Exclusive(CommentCell& cell) : cell_(&cell) {
  if (cell.borrows_ != 0) internal_error("comments store already borrowed");
  cell.borrows_ = -1;
}

// Looks at each line of a block comment separately, so a flag may stand on its own line among
// other text. Line comments never carry one.
bool comment_has_flag(const Comment& comment, std::string_view flag) {
  if (comment.kind == CommentKind::Line) return false;
  std::string_view text = comment.text.str();
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line_is_flag(line, flag)) return true;
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return false;
}

namespace {
struct CellPair {
  CommentCell leading, trailing;
};
}  // namespace

// One allocation for both maps; the two pointers share its count.
SingleThreadedComments::SingleThreadedComments() {
  auto both = std::make_shared<CellPair>();
  // Read while `both` still owns the pair, which it gives up below. Either pointer alone then
  // keeps both cells alive.
  CommentCell* trailing = &both->trailing;
  leading_ = std::shared_ptr<CommentCell>(both, &both->leading);
  trailing_ = std::shared_ptr<CommentCell>(std::move(both), trailing);
}

void SingleThreadedComments::add_leading_comment(BytePos pos, Comment c) {
  add_one(*leading_, pos, std::move(c));
}
void SingleThreadedComments::add_leading_comments(BytePos pos, CommentList cs) {
  add_many(*leading_, pos, std::move(cs));
}
bool SingleThreadedComments::has_leading_comments(BytePos pos) const {
  return has_any(*leading_, pos);
}
void SingleThreadedComments::move_leading_comments(BytePos from, BytePos to) {
  move(*leading_, from, to);
}
std::optional<CommentList> SingleThreadedComments::take_leading_comments(BytePos pos) {
  return take(*leading_, pos);
}
std::optional<CommentList> SingleThreadedComments::get_leading_comments(BytePos pos) const {
  return get(*leading_, pos);
}
void SingleThreadedComments::add_trailing_comment(BytePos pos, Comment c) {
  add_one(*trailing_, pos, std::move(c));
}
void SingleThreadedComments::add_trailing_comments(BytePos pos, CommentList cs) {
  add_many(*trailing_, pos, std::move(cs));
}
bool SingleThreadedComments::has_trailing_comments(BytePos pos) const {
  return has_any(*trailing_, pos);
}
void SingleThreadedComments::move_trailing_comments(BytePos from, BytePos to) {
  move(*trailing_, from, to);
}
std::optional<CommentList> SingleThreadedComments::take_trailing_comments(BytePos pos) {
  return take(*trailing_, pos);
}
std::optional<CommentList> SingleThreadedComments::get_trailing_comments(BytePos pos) const {
  return get(*trailing_, pos);
}

// Adds the comment at most once per position, comparing by text alone. One exclusive borrow covers
// both the search and the insertion, so this must not call `add_leading_comment`, which would
// borrow again and stop.
void SingleThreadedComments::add_pure_comment(BytePos pos) {
  check_pure_position(pos);
  CommentCell::Exclusive map(*leading_);
  CommentList& list = list_at(*map, pos);
  const Atom& text = pure_text();
  for (const Comment& c : list)
    if (c.text.str() == text.str()) return;
  list.push_back(Comment{CommentKind::Block, Span::dummy(), text});
}

// Searches the leading comments only; trailing ones have no say.
bool SingleThreadedComments::has_flag(BytePos pos, std::string_view flag) const {
  CommentCell::Shared map(*leading_);
  auto it = map->find(pos);
  if (it == map->end()) return false;
  for (const Comment& c : it->second)
    if (comment_has_flag(c, flag)) return true;
  return false;
}

// While the caller holds either guard, every operation on that map stops with an internal error,
// even a mere query.
std::pair<CommentCell::Exclusive, CommentCell::Exclusive> SingleThreadedComments::borrow_all_mut() {
  CommentCell::Exclusive leading(*leading_);
  // When the trailing map is busy, `leading` is released as the stop unwinds.
  CommentCell::Exclusive trailing(*trailing_);
  return {std::move(leading), std::move(trailing)};
}

void MaybeComments::add_leading_comment(BytePos pos, Comment c) {
  if (inner_) inner_->add_leading_comment(pos, std::move(c));
}
void MaybeComments::add_leading_comments(BytePos pos, CommentList cs) {
  if (inner_) inner_->add_leading_comments(pos, std::move(cs));
}
bool MaybeComments::has_leading_comments(BytePos pos) const {
  return inner_ && inner_->has_leading_comments(pos);
}
void MaybeComments::move_leading_comments(BytePos from, BytePos to) {
  if (inner_) inner_->move_leading_comments(from, to);
}
std::optional<CommentList> MaybeComments::take_leading_comments(BytePos pos) {
  return inner_ ? inner_->take_leading_comments(pos) : std::nullopt;
}
std::optional<CommentList> MaybeComments::get_leading_comments(BytePos pos) const {
  return inner_ ? inner_->get_leading_comments(pos) : std::nullopt;
}
void MaybeComments::add_trailing_comment(BytePos pos, Comment c) {
  if (inner_) inner_->add_trailing_comment(pos, std::move(c));
}
void MaybeComments::add_trailing_comments(BytePos pos, CommentList cs) {
  if (inner_) inner_->add_trailing_comments(pos, std::move(cs));
}
bool MaybeComments::has_trailing_comments(BytePos pos) const {
  return inner_ && inner_->has_trailing_comments(pos);
}
void MaybeComments::move_trailing_comments(BytePos from, BytePos to) {
  if (inner_) inner_->move_trailing_comments(from, to);
}
std::optional<CommentList> MaybeComments::take_trailing_comments(BytePos pos) {
  return inner_ ? inner_->take_trailing_comments(pos) : std::nullopt;
}
std::optional<CommentList> MaybeComments::get_trailing_comments(BytePos pos) const {
  return inner_ ? inner_->get_trailing_comments(pos) : std::nullopt;
}
void MaybeComments::add_pure_comment(BytePos pos) {
  // Checked before looking for a store, so a zero position stops even when there is none.
  check_pure_position(pos);
  if (inner_) inner_->add_pure_comment(pos);
}
bool MaybeComments::has_flag(BytePos pos, std::string_view flag) const {
  return inner_ && inner_->has_flag(pos, flag);
}

}  // namespace quarn
