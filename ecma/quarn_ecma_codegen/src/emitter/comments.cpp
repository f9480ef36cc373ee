// Comments: the filters that make most position tests one comparison, the
// leading and trailing comments of a position, flushing and skipping; and the
// trailing comma of a list as the source wrote it.

#include <algorithm>
#include <vector>

#include "emitter/parts.h"

namespace quarn::codegen {

void Emitter::build_comment_filters() {
  if (!comments) {
    // Nothing to print: every test answers no.
    leading_filter_.mode = trailing_filter_.mode = PositionFilter::Exact;
    next_pos_ = UINT32_MAX;
    return;
  }
  auto* store = dynamic_cast<SingleThreadedComments*>(comments);
  if (!store) return;
  auto [leading_map, trailing_map] = store->borrow_all_mut();
  // The positions that hold comments, gathered once from each table: the
  // filters and the sorted keys are made from these lists, not by walking
  // the tables again.
  auto gather = [](const CommentMap& map) {
    std::vector<uint32_t> out;
    out.reserve(map.size());
    for (const auto& [pos, list] : map)
      if (!list.empty()) out.push_back(pos.value);
    return out;
  };
  std::vector<uint32_t> leading_at = gather(*leading_map);
  std::vector<uint32_t> trailing_at = gather(*trailing_map);
  // In order, for the bounds of the filters and the keys, the union of the
  // two lists. Sorting costs less than reading the order back from a
  // filter's bits, which span the whole range however few comments it has.
  std::sort(leading_at.begin(), leading_at.end());
  std::sort(trailing_at.begin(), trailing_at.end());
  auto fill = [](PositionFilter& f, const std::vector<uint32_t>& at, size_t table_size) {
    if (at.empty()) {
      f.mode = PositionFilter::Exact;
      return;
    }
    uint32_t lo = at.front(), hi = at.back();
    // A bit per position up to 32 MiB of bits; beyond, hashed by the low bits.
    constexpr uint32_t kExactLimit = 1u << 28;
    if (hi - lo < kExactLimit) {
      f.mode = PositionFilter::Exact;
      f.base = lo;
      f.size = hi - lo + 1;
      f.bits.assign((f.size + 63) / 64, 0);
      for (uint32_t pos : at) {
        uint32_t i = pos - lo;
        f.bits[i >> 6] |= uint64_t{1} << (i & 63);
      }
      return;
    }
    uint32_t size = 64;
    while (size < table_size * 64 && size < (1u << 24)) size <<= 1;
    f.mode = PositionFilter::Hashed;
    f.bits.assign(size / 64, 0);
    f.size = size - 1;
    for (uint32_t pos : at) {
      uint32_t i = pos & f.size;
      f.bits[i >> 6] |= uint64_t{1} << (i & 63);
    }
  };
  fill(leading_filter_, leading_at, leading_map->size());
  fill(trailing_filter_, trailing_at, trailing_map->size());
  keys_.reserve(keys_.size() + leading_at.size() + trailing_at.size());
  auto keep = [](uint32_t pos) { return pos != 0 && pos < kGeneratedPos; };
  size_t i = 0, j = 0;
  while (i < leading_at.size() || j < trailing_at.size()) {
    uint32_t pos;
    if (j == trailing_at.size() || (i < leading_at.size() && leading_at[i] < trailing_at[j]))
      pos = leading_at[i++];
    else if (i == leading_at.size() || trailing_at[j] < leading_at[i])
      pos = trailing_at[j++];
    else
      pos = (++j, leading_at[i++]);
    if (keep(pos)) keys_.push_back(pos);
  }
  set_next_key(0);
}

void Emitter::leading_slow(BytePos at) {
  flush_below(at.value + 1);
  if (leading_filter_.maybe(at)) emit_leading_comments_at(at);
}

void Emitter::trailing_slow(BytePos pos, bool prefix_space) {
  flush_below(pos.value);
  if (trailing_filter_.maybe(pos)) emit_trailing_comments_at(pos, prefix_space);
}

void Emitter::skip_slow(uint32_t prev_hi, uint32_t next_lo) {
  flush_below(prev_hi + 1);
  if (next_key_ < keys_.size() && keys_[next_key_] < next_lo) {
    size_t end = std::lower_bound(keys_.begin() + next_key_, keys_.end(), next_lo) - keys_.begin();
    uint32_t lo = keys_[next_key_], hi = keys_[end - 1];
    if (skipped_size_ != 0) {
      lo = std::min(lo, skipped_lo_);
      hi = std::max(hi, skipped_lo_ + skipped_size_ - 1);
    }
    skipped_lo_ = lo;
    skipped_size_ = hi - lo + 1;
    set_next_key(end);
  }
}

void Emitter::flush_slow(uint32_t end) {
  while (next_key_ < keys_.size() && keys_[next_key_] < end) {
    BytePos at{keys_[next_key_]};
    set_next_key(next_key_ + 1);
    // After the token that ends here, then before the one that starts here.
    if (trailing_filter_.maybe(at)) emit_trailing_comments_at(at, false);
    if (leading_filter_.maybe(at)) emit_leading_comments_at(at);
  }
}

void Emitter::flush_leading_slow(uint32_t end) {
  while (next_key_ < keys_.size() && keys_[next_key_] < end) {
    BytePos at{keys_[next_key_]};
    if (trailing_filter_.maybe(at) && comments->has_trailing_comments(at)) return;
    set_next_key(next_key_ + 1);
    if (leading_filter_.maybe(at)) emit_leading_comments_at(at);
  }
}

void Emitter::write_comment(const Comment& c, bool prefix_space) {
  // The space before a comment follows from the text before it, not from
  // where the comment was keyed, so that the print of a print is the same.
  switch (wr.last_char()) {
    case 0:  // another writer: as asked
      if (prefix_space && !cfg.minify) wr.write_comment(" ");
      break;
    case '/':                            // "a / /* c */ b" must not open a line comment
      if (wr.prev_char() == '*') break;  // the end of a comment
      [[fallthrough]];
    case '<':  // nor "A<// c" a closing tag
      wr.write_space();
      break;
    case ' ':
    case '\t':
    case '\n':
    case '(':
    case '[':
    case '{':
      break;
    default:
      if (!cfg.minify) wr.write_comment(" ");
  }
  if (c.kind == CommentKind::Block) {
    mark(c.span.lo);
    wr.write_comment("/*");
    wr.write_comment(c.text.str());
    if (c.span.hi.value > 2) wr.add_srcmap(c.span.hi - 2);
    wr.write_comment("*/");
    if (!cfg.minify) wr.write_space();
  } else {
    mark(c.span.lo);
    wr.write_comment("//");
    wr.write_comment(c.text.str());
    mark(c.span.hi);
    wr.write_line();
  }
}

void Emitter::emit_leading_comments_at(BytePos at) {
  if (!may_have_leading(at)) return;
  auto list = comments->take_leading_comments(at);
  leading_filter_.taken(at);
  if (!list) return;
  for (const Comment& c : *list) write_comment(c);
}

void Emitter::emit_trailing_comments_at(BytePos pos, bool prefix_space) {
  if (!may_have_trailing(pos)) return;
  auto list = comments->take_trailing_comments(pos);
  trailing_filter_.taken(pos);
  if (!list) return;
  for (const Comment& c : *list) write_comment(c, prefix_space);
}

namespace {
bool breaks_line(const Comment& c) {
  if (c.kind == CommentKind::Line) return true;
  // One pass for LF, CR and the two separators (E2 80 A8, E2 80 A9).
  std::string_view t = c.text.str();
  for (size_t i = 0; i < t.size(); ++i) {
    char ch = t[i];
    if (ch == '\n' || ch == '\r') return true;
    if (ch == '\xE2' && i + 2 < t.size() && t[i + 1] == '\x80' &&
        (t[i + 2] == '\xA8' || t[i + 2] == '\xA9'))
      return true;
  }
  return false;
}
}  // namespace

bool Emitter::has_line_break_comment(BytePos pos) const {
  if (pos.value == 0 || !leading_filter_.maybe(pos) || !comments->has_leading_comments(pos))
    return false;
  auto list = comments->get_leading_comments(pos);
  if (!list) return false;
  for (const Comment& c : *list)
    if (breaks_line(c)) return true;
  return false;
}

bool Emitter::line_break_comment_below(BytePos pos) const {
  if (pos.value == 0 || pos.value > kGeneratedPos) return false;
  for (size_t i = next_key_; i < keys_.size() && keys_[i] < pos.value; ++i) {
    BytePos at{keys_[i]};
    for (bool lead : {false, true}) {
      if (!(lead ? leading_filter_ : trailing_filter_).maybe(at)) continue;
      auto list = lead ? comments->get_leading_comments(at) : comments->get_trailing_comments(at);
      if (list)
        for (const Comment& c : *list)
          if (breaks_line(c)) return true;
    }
  }
  return false;
}

bool Emitter::has_comment_before_close(Span span) const {
  if (span.is_dummy() || span.hi.value == 0) return false;
  if (leading_filter_.maybe(span.hi - 1) && comments->has_leading_comments(span.hi - 1))
    return true;
  // Any comment still inside, such as "{ // c" on the opening line.
  auto it = std::lower_bound(keys_.begin() + next_key_, keys_.end(), span.lo.value + 1);
  for (; it != keys_.end() && *it < span.hi.value; ++it)
    if (leading_filter_.maybe(BytePos{*it}) || trailing_filter_.maybe(BytePos{*it})) return true;
  return false;
}

bool Emitter::has_line_break_trailing(BytePos pos) const {
  if (pos.value == 0 || !trailing_filter_.maybe(pos) || !comments->has_trailing_comments(pos))
    return false;
  auto list = comments->get_trailing_comments(pos);
  if (!list) return false;
  for (const Comment& c : *list)
    if (breaks_line(c)) return true;
  return false;
}

bool Emitter::comment_below(BytePos pos) const {
  if (pos.value == 0 || pos.value > kGeneratedPos) return false;
  for (size_t i = next_key_; i < keys_.size() && keys_[i] < pos.value; ++i) {
    BytePos at{keys_[i]};
    if (leading_filter_.maybe(at) && comments->has_leading_comments(at)) return true;
    if (trailing_filter_.maybe(at) && comments->has_trailing_comments(at)) return true;
  }
  return false;
}

// Printing a node flushes what is keyed up to its start, so the comments
// printed before the first token of `e` are those keyed at or below the last
// start on its left edge, and those at the starts on the way.
bool Emitter::line_break_before_first_token(const Expr& start) const {
  if (!comments) return false;
  uint32_t last = 0;
  auto at = [&](BytePos p) {
    if (p.value != 0 && p.value < kGeneratedPos) last = std::max(last, p.value);
    return has_line_break_comment(p);
  };
  const Expr* e = &start;
  while (e != nullptr) {
    if (at(span_of(*e).lo)) return true;
    const Expr* next = nullptr;
    switch (e->kind()) {
      case Expr::Kind::Bin:
        next = &*e->as_bin().left;
        break;
      case Expr::Kind::Member:
        next = &*e->as_member().obj;
        break;
      case Expr::Kind::Cond:
        next = &*e->as_cond().test;
        break;
      case Expr::Kind::Call: {
        const Callee& c = e->as_call().callee;
        if (c.is_super()) {
          if (at(c.as_super().span.lo)) return true;
        } else if (c.is_import()) {
          if (at(c.as_import().span.lo)) return true;
        } else {
          next = &*c.as_expr();
        }
        break;
      }
      case Expr::Kind::Seq:
        if (!e->as_seq().exprs.empty()) next = &*e->as_seq().exprs[0];
        break;
      case Expr::Kind::OptChain: {
        const OptChainBase& b = *e->as_opt_chain().base;
        next = b.is_member() ? &*b.as_member().obj : &*b.as_call().callee;
        break;
      }
      case Expr::Kind::SuperProp:
        if (at(e->as_super_prop().obj.span.lo)) return true;
        break;
      case Expr::Kind::Update:
        if (!e->as_update().prefix) next = &*e->as_update().arg;
        break;
      case Expr::Kind::TaggedTpl:
        next = &*e->as_tagged_tpl().tag;
        break;
      case Expr::Kind::TsAs:
        next = &*e->as_ts_as().expr;
        break;
      case Expr::Kind::TsSatisfies:
        next = &*e->as_ts_satisfies().expr;
        break;
      case Expr::Kind::TsNonNull:
        next = &*e->as_ts_non_null().expr;
        break;
      case Expr::Kind::TsConstAssertion:
        next = &*e->as_ts_const_assertion().expr;
        break;
      case Expr::Kind::TsInstantiation:
        next = &*e->as_ts_instantiation().expr;
        break;
      case Expr::Kind::Assign: {
        const AssignExpr& a = e->as_assign();
        if (leading_filter_.maybe(a.span.lo) && comments->has_leading_comments(a.span.lo))
          return true;
        if (a.left.is_pat()) {
          const AssignTargetPat& p = a.left.as_pat();
          if (p.is_array() && at(p.as_array().span.lo)) return true;
          if (p.is_object() && at(p.as_object().span.lo)) return true;
          break;
        }
        const SimpleAssignTarget& t = a.left.as_simple();
        if (t.is_ident()) {
          if (at(t.as_ident().id.span.lo)) return true;
        } else if (t.is_member()) {
          next = &*t.as_member().obj;
        } else if (t.is_super_prop()) {
          if (at(t.as_super_prop().span.lo)) return true;
        }
        break;
      }
      default:
        break;
    }
    e = next;
  }
  return last != 0 && line_break_comment_below(BytePos{last + 1});
}

// ---- lists

std::optional<std::string_view> Emitter::source_view(Span span) const {
  if (!text_map_checked_) {
    text_map_checked_ = true;
    text_map_ = dynamic_cast<const SourceMap*>(cm);
  }
  if (!text_map_ || span.lo.value == 0 || span.lo > span.hi) return std::nullopt;
  if (!text_file_ || span.lo < text_file_->start_pos() || span.lo > text_file_->end_pos()) {
    auto found = text_map_->find_source_file(span.lo);
    if (!found) return std::nullopt;
    text_file_ = std::move(found).value();
    if (span.lo < text_file_->start_pos() || span.lo > text_file_->end_pos()) {
      text_file_ = nullptr;
      return std::nullopt;
    }
  }
  const SourceFile& f = *text_file_;
  // Files hold disjoint ranges, so an end within this one is in no other.
  if (span.hi > f.end_pos()) return std::nullopt;
  std::string_view text = f.text();
  size_t begin = span.lo - f.start_pos(), end = span.hi - f.start_pos();
  if (end > text.size() || end > f.end_pos() - f.start_pos()) return std::nullopt;
  auto on_boundary = [&](size_t i) {
    return i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  };
  if (!on_boundary(begin) || !on_boundary(end)) return std::nullopt;
  return text.substr(begin, end - begin);
}

bool Emitter::trailing_comma_from_source(Span parent) const {
  if (!cm || parent.is_dummy()) return false;
  // The usual source map lends its text; any other copies it out.
  std::optional<std::string_view> view = source_view(parent);
  std::string copy;
  if (!view) {
    auto text = cm->span_to_source(parent);
    if (!text) return false;
    copy = std::move(*text);
    view = copy;
  }
  std::string_view t = *view;
  if (t.size() < 3) return false;
  // Drop the last whole character.
  size_t end = t.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) --end;
  t = t.substr(0, end);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' ||
                        t.back() == '\r' || t.back() == '\f' || t.back() == '\v'))
    t.remove_suffix(1);
  return !t.empty() && t.back() == ',';
}

}  // namespace quarn::codegen
