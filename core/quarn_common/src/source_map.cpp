/*
 * Loads source texts, places each in one shared position space and turns positions and spans back
 * into files, lines, columns and text. Registration gives each file a range of its own and appends
 * it to files_ under the mutex, which keeps the list sorted by start. Lookups first find the file
 * by binary search, then leave the line and column work to SourceFile. Some lookups report a
 * failed search as an error value, while others treat it as an internal error.
 */
#include "quarn/common/source_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/internal_error.h"

namespace quarn {

// --- paths and loading ---------------------------------------------------

std::pair<std::string, bool> remap_path(const PathPrefixMap& mapping, const std::string& path) {
  if (mapping.empty()) return {path, false};
  auto parts = path_components(path);
  // Entries are tried from last to first and the first match wins. Whole components are compared,
  // so a prefix cannot match half a directory name. The flag returned tells that an entry matched,
  // even when its target equals the old path.
  for (auto it = mapping.rbegin(); it != mapping.rend(); ++it) {
    auto from = path_components(it->first);
    if (from.size() > parts.size() || !std::equal(from.begin(), from.end(), parts.begin())) {
      continue;
    }
    std::vector<std::string_view> rest(parts.begin() + static_cast<std::ptrdiff_t>(from.size()),
                                       parts.end());
    // The path is the prefix itself, so the target is returned as it stands, without a slash
    // added.
    if (rest.empty()) return {it->second, true};
    std::string out = it->second;
    // An empty target gets no slash, which would turn the remaining relative path into an absolute
    // one.
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out += join_components(rest);
    return {out, true};
  }
  return {path, false};
}

namespace {

IoError os_error(const std::string& path, int code) {
  return IoError{code, "cannot read " + path + ": " + std::strerror(code) + " (os error " +
                           std::to_string(code) + ")"};
}

// The current directory, read once per process.
const std::optional<std::string>& current_dir() {
  // A failure is remembered too, and a later chdir has no effect on paths made absolute here.
  static const std::optional<std::string> dir = []() -> std::optional<std::string> {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) == nullptr) return std::nullopt;
    return std::string(buf);
  }();
  return dir;
}

}  // namespace

bool RealFileLoader::exists(const std::string& path) const {
  struct stat st;
  // Follows symbolic links and also accepts directories; any failure of stat counts as absent.
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> RealFileLoader::absolute_path(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  const auto& cwd = current_dir();
  if (!cwd) return std::nullopt;
  if (path.empty()) return *cwd;
  std::string out = *cwd;
  // Only the root directory already ends in a slash. The parts are joined as text, so "." and ".."
  // remain in the result.
  if (out.back() != '/') out.push_back('/');
  return out + path;
}

Result<std::string, IoError> RealFileLoader::read_to_text(const std::string& path) const {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Err{os_error(path, errno)};
  std::string text;
  struct stat st;
  // The size is just a hint to reserve room. The loop reads until read returns 0, so files that
  // report size 0 or grow meanwhile are still read to their end.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno.
      int code = errno;
      ::close(fd);
      return Err{os_error(path, code)};
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Bad text becomes an ordinary error here, whereas the SourceFile constructor would raise an
  // internal error for it.
  if (!is_valid_utf8(text)) {
    return Err{IoError{EILSEQ, "cannot read " + path + ": stream did not contain valid UTF-8"}};
  }
  return text;
}

// Hashes the name, the remapped flag and the unmapped name, the last behind a byte that tells
// whether it is there. Neither the text nor the start position takes part, so two files registered
// under the same names share a key.
SourceFileKey source_file_key(const SourceFile& file) {
  SipHasher h = SipHasher::sip13_128();
  file.name()->hash_into(h);
  h.write_u8(file.remapped() ? 1 : 0);
  if (file.unmapped_name()) {
    h.write_u8(1);
    file.unmapped_name()->hash_into(h);
  } else {
    h.write_u8(0);
  }
  return SourceFileKey{h.finish128()};
}

// --- error texts ----------------------------------------------------------

std::string PositionLookupError::to_debug_string() const {
  return "NoFileFor(" + pos.to_debug_string() + ")";
}

namespace {

std::string file_pos_text(const FilePos& f) {
  return "(" + (f.name ? f.name->to_string() : std::string()) + ", " +
         f.start_pos.to_debug_string() + ")";
}

std::string different_files_text(const DifferentFiles& d) {
  return "DifferentFiles { begin: " + file_pos_text(d.begin) + ", end: " + file_pos_text(d.end) +
         " }";
}

std::string reversed_text(const ReversedSpan& r) {
  return "ReversedSpan(" + r.span.to_debug_string() + ")";
}

std::string name_text(const FileNamePtr& n) {
  return n ? n->to_string() : std::string();
}

}  // namespace

std::string LinesError::to_debug_string() const {
  if (const auto* r = std::get_if<ReversedSpan>(&kind)) return reversed_text(*r);
  return different_files_text(std::get<DifferentFiles>(kind));
}

std::string SourceTextError::to_debug_string() const {
  // The case numbers follow the order of the alternatives in the variant; reordering those means
  // changing the cases as well.
  switch (kind.index()) {
    case 0:
      return "DummyPosition";
    case 1:
      return reversed_text(std::get<ReversedSpan>(kind));
    case 2:
      return different_files_text(std::get<DifferentFiles>(kind));
    case 3: {
      const auto& o = std::get<OutsideFile>(kind);
      return "OutsideFile { name: " + name_text(o.name) +
             ", source_len: " + std::to_string(o.source_len) +
             ", begin: " + std::to_string(o.begin) + ", end: " + std::to_string(o.end) + " }";
    }
    case 4:
      return "SourceUnavailable { name: " + name_text(std::get<SourceUnavailable>(kind).name) +
             " }";
    default:
      return "LookupFailed(" + std::get<PositionLookupError>(kind).to_debug_string() + ")";
  }
}

// --- the map --------------------------------------------------------------

struct SourceMap::KeyIndex {
  // Filled on demand by source_file_by_key and guarded by the map's mutex.
  absl::flat_hash_map<SourceFileKey, SourceFilePtr> map;
  std::size_t indexed = 0;  // files_[0, indexed) are in the map
};

SourceMap::SourceMap() : SourceMap(PathPrefixMap{}) {}

// Defined here because destroying the unique_ptr to KeyIndex needs the complete type.
SourceMap::~SourceMap() = default;

namespace {

const RealFileLoader& real_file_loader() {
  static const RealFileLoader loader;
  return loader;
}

}  // namespace

// loader_ points either to the loader owned by this map or to the shared one that lives until
// exit. It is set from own_loader_, as the parameter has been moved from, so own_loader_ must be
// declared first.
SourceMap::SourceMap(PathPrefixMap path_mapping, std::unique_ptr<FileLoader> loader)
    : path_mapping_(std::move(path_mapping)),
      own_loader_(std::move(loader)),
      loader_(own_loader_ ? own_loader_.get() : &real_file_loader()) {}

SourceFilePtr SourceMap::new_source_file(FileNamePtr name, std::string text) {
  // A leading UTF-8 byte order mark is removed before positions are given out, so offset 0 is the
  // first character after it.
  if (text.size() > 2 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return new_source_file_shared(std::move(name),
                                std::make_shared<const std::string>(std::move(text)));
}

namespace {

// Keeps a name and its text in one allocation with a single reference count.
struct NamedText {
  NamedText(FileName n, std::string t) : name(std::move(n)), text(std::move(t)) {}
  FileName name;
  std::string text;
};

}  // namespace

SourceFilePtr SourceMap::new_source_file_named(FileName name, std::string text) {
  auto held = std::make_shared<NamedText>(std::move(name), std::move(text));
  std::string& held_text = held->text;
  if (held_text.size() > 2 && held_text.compare(0, 3, "\xEF\xBB\xBF") == 0) held_text.erase(0, 3);
  // Both pointers share ownership of the whole NamedText while pointing at one member, so it lives
  // until the last of them is gone.
  FileNamePtr name_ptr(held, &held->name);
  // The address comes from the reference held_text, which stays valid although held is moved from
  // in this same call.
  std::shared_ptr<const std::string> text_ptr(std::move(held), &held_text);
  return new_source_file_shared(std::move(name_ptr), std::move(text_ptr));
}

SourceFilePtr SourceMap::new_source_file_shared(FileNamePtr name,
                                                std::shared_ptr<const std::string> text) {
  QUARN_ASSERT(name != nullptr && text != nullptr);
  // An unchanged name is shared, not copied; the references move on
  // (each copy of one is an atomic count).
  FileNamePtr unmapped = name;
  FileNamePtr mapped = std::move(name);
  bool remapped = false;
  // Only real file names go through the prefix map; other kinds keep their name and count as not
  // remapped.
  if (mapped->is_real() && !path_mapping_.empty()) {
    auto [path, changed] = remap_path(path_mapping_, mapped->payload());
    if (changed) mapped = std::make_shared<const FileName>(FileName::real(std::move(path)));
    remapped = changed;
  }

  // Taking the range and appending the file must happen under one lock. Otherwise two threads
  // could append in the wrong order, and the binary search in find_source_file needs rising
  // starts.
  std::lock_guard lock(mutex_);
  std::size_t len = text->size();
  // The extra position keeps the end of one file apart from the start of the next, and gives empty
  // files distinct starts too. A 10-byte text at 1 ends at 11, and the next one starts at 12.
  std::size_t start = next_start_.fetch_add(len + 1);
  // Positions past the last file must stay below the reserved range, or they
  // would read as dummy spans (and past 32 bits, wrap into other files).
  if (start >= BytePos::kReservedStart || len >= BytePos::kReservedStart - start) {
    internal_error("source map is full: the loaded texts exceed the position space");
  }
  auto file =
      std::make_shared<const SourceFile>(std::move(mapped), remapped, std::move(unmapped),
                                         std::move(text), BytePos(static_cast<uint32_t>(start)));
  files_.push_back(file);
  return file;
}

std::vector<SourceFilePtr> SourceMap::files() const {
  std::lock_guard lock(mutex_);
  // The list is copied under the lock, so later registrations do not disturb a caller that
  // iterates over it.
  return std::vector<SourceFilePtr>(files_.begin(), files_.end());
}

SourceFilePtr SourceMap::source_file_by_key(const SourceFileKey& key) const {
  std::lock_guard lock(mutex_);
  if (!by_key_) by_key_ = std::make_unique<KeyIndex>();
  // Only files added since the previous call are hashed. When two files have the same key, the
  // later one replaces the earlier.
  for (; by_key_->indexed < files_.size(); ++by_key_->indexed) {
    const SourceFilePtr& file = files_[by_key_->indexed];
    by_key_->map.insert_or_assign(source_file_key(*file), file);
  }
  auto it = by_key_->map.find(key);
  return it == by_key_->map.end() ? nullptr : it->second;
}

// Returns the last file that starts at or before pos. Ends are not compared, so a position beyond
// a file's text but before the next start still gives that file, and one below the first start
// gives the first file. Position 0 and an empty map are errors.
Result<SourceFilePtr, PositionLookupError> SourceMap::find_source_file(BytePos pos) const {
  std::lock_guard lock(mutex_);
  if (pos.value == 0 || files_.empty()) return Err{PositionLookupError{pos}};
  std::size_t lo = 0, hi = files_.size();
  // The range [lo, hi) always holds the result. With starts 1, 12 and 20, position 15 moves lo to
  // 1, then hi to 2, and gives the second file.
  while (hi - lo > 1) {
    std::size_t mid = (lo + hi) / 2;
    if (pos < files_[mid]->start_pos())
      hi = mid;
    else
      lo = mid;
  }
  return files_[lo];
}

namespace {

// UTF-16 offset of pos in file, with the check that pos does not sit inside
// the extra bytes counted before it.
Utf16Offset checked_char_pos(const SourceFile& file, BytePos pos, CharPosCursor& cursor) {
  Utf16Offset chpos = bytepos_to_char_pos(file, pos, cursor);
  // The first test must come before the subtraction, which would wrap for a position ahead of the
  // file.
  if (pos < file.start_pos() || pos - file.start_pos() < cursor.total_extra) {
    internal_error("map.start_pos = " + file.start_pos().to_debug_string() +
                   "; total_extra_bytes = " + std::to_string(cursor.total_extra) +
                   "; bpos = " + pos.to_debug_string());
  }
  return chpos;
}

}  // namespace

Result<CharLocation, PositionLookupError> SourceMap::lookup_char_pos_in_file(
    const SourceFilePtr& file, BytePos pos) const {
  QUARN_ASSERT(file != nullptr);
  const SourceFile& f = *file;
  if (auto line = f.lookup_line(pos)) {
    QUARN_ASSERT_MSG(*line < f.line_starts().size(),
                     "assertion failed: line_index < self.lines.len() as isize");
    BytePos line_start = f.line_starts()[*line];
    // One cursor serves both conversions: the first leaves it at pos, and the second walks back
    // only over the characters of this line.
    CharPosCursor cursor;
    Utf16Offset chpos = checked_char_pos(f, pos, cursor);
    Utf16Offset line_chpos = bytepos_to_char_pos(f, line_start, cursor);
    if (pos < line_start) {
      internal_error(f.name()->to_string() + ": bpos = " + pos.to_debug_string() +
                     "; linebpos = " + line_start.to_debug_string() + ";");
    }
    Utf16Offset column = chpos - line_chpos;
    // Lines count from 1 here, while columns still count from 0.
    return CharLocation{file, *line + 1, column, f.display_column(line_start, pos, column)};
  }
  SourceFilePtr owner = QUARN_TRY(find_source_file(pos));
  CharPosCursor cursor;
  Utf16Offset column = checked_char_pos(*owner, pos, cursor);
  // Position 0 lies before every table entry, so all the entries before pos are counted.
  return CharLocation{file, 0, column, f.display_column(BytePos(0), pos, column)};
}

Result<FileOffset, PositionLookupError> SourceMap::try_lookup_byte_offset(BytePos pos) const {
  SourceFilePtr file = QUARN_TRY(find_source_file(pos));
  // Computed before file is moved into the result, which leaves it null.
  uint32_t offset = pos - file->start_pos();
  return FileOffset{std::move(file), offset};
}

SourceFilePtr SourceMap::require_file(BytePos pos) const {
  auto found = find_source_file(pos);
  if (!found) {
    // internal_error must not return, because the value is taken right after it.
    internal_error("position outside every source file: " + found.error().to_debug_string());
  }
  return std::move(found).value();
}

CharLocation SourceMap::lookup_char_pos(BytePos pos) const {
  auto loc = lookup_char_pos_in_file(require_file(pos), pos);
  if (!loc) internal_error("position outside every source file: " + loc.error().to_debug_string());
  return std::move(loc).value();
}

FileOffset SourceMap::lookup_byte_offset(BytePos pos) const {
  SourceFilePtr file = require_file(pos);
  uint32_t offset = pos - file->start_pos();
  return FileOffset{std::move(file), offset};
}

std::pair<SourceFilePtr, std::optional<std::size_t>> SourceMap::lookup_line(BytePos pos) const {
  SourceFilePtr file = require_file(pos);
  // The line is looked up before the return statement moves file away.
  auto line = file->lookup_line(pos);
  return {std::move(file), line};
}

FileNamePtr SourceMap::span_to_filename(Span span) const {
  return require_file(span.lo)->name();
}

// Gives "name:line:column: line:column", with columns raised by one to count from 1. The end is
// resolved by its own lookup and printed without a file name.
std::string SourceMap::span_to_string(Span span) const {
  if (span.is_dummy()) return "no-location";
  CharLocation lo = lookup_char_pos(span.lo);
  CharLocation hi = lookup_char_pos(span.hi);
  return lo.file->name()->to_string() + ":" + std::to_string(lo.line) + ":" +
         std::to_string(lo.column + 1) + ": " + std::to_string(hi.line) + ":" +
         std::to_string(hi.column + 1);
}

namespace {

std::size_t count_chars(std::string_view s) {
  std::size_t n = 0;
  // Every byte except a continuation byte, 10xxxxxx, starts a code point, so this counts code
  // points.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

Result<SpanLines, LinesError> SourceMap::span_to_lines(Span span) const {
  if (span.lo > span.hi) return Err{LinesError{ReversedSpan{span}}};
  CharLocation lo = lookup_char_pos(span.lo);
  CharLocation hi = lookup_char_pos(span.hi);
  // Each file has its own start, so comparing starts tells whether both ends lie in the same file.
  if (lo.file->start_pos() != hi.file->start_pos()) {
    return Err{LinesError{DifferentFiles{{lo.file->name(), lo.file->start_pos()},
                                         {hi.file->name(), hi.file->start_pos()}}}};
  }
  QUARN_ASSERT(hi.line >= lo.line);
  SpanLines out{lo.file, {}};
  if (lo.file->text().empty()) return out;
  out.lines.reserve(hi.line - lo.line + 1);
  std::size_t start_col = lo.column;
  for (std::size_t k = lo.line - 1; k + 1 < hi.line; ++k) {
    auto text = lo.file->line_text(k);
    out.lines.push_back({k, start_col, text ? count_chars(*text) : 0});
    start_col = 0;
  }
  out.lines.push_back({hi.line - 1, start_col, hi.column});
  return out;
}

Result<std::string, SourceTextError> SourceMap::span_to_source(Span span) const {
  using E = SourceTextError;
  if (span.lo > span.hi) return Err{E{ReversedSpan{span}}};
  // The file lookup would refuse position 0 as well, but here it gets an error kind of its own.
  if (span.lo.value == 0 || span.hi.value == 0) return Err{E{E::DummyPosition{}}};
  auto lo_file = find_source_file(span.lo);
  if (!lo_file) return Err{E{lo_file.error()}};
  auto hi_file = find_source_file(span.hi);
  if (!hi_file) return Err{E{hi_file.error()}};
  const SourceFile& f = **lo_file;
  const SourceFile& g = **hi_file;
  if (f.start_pos() != g.start_pos()) {
    return Err{E{DifferentFiles{{f.name(), f.start_pos()}, {g.name(), g.start_pos()}}}};
  }
  std::size_t begin = span.lo - f.start_pos();
  std::size_t end = span.hi - f.start_pos();
  std::size_t len = f.end_pos() - f.start_pos();
  std::string_view text = f.text();
  // The end of the text counts as a boundary and must be tested first, since there is no byte to
  // read there. The caller checks end against len before it calls this, so no larger index
  // arrives.
  auto on_boundary = [&](std::size_t i) {
    return i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  };
  // An end inside a character would cut it: such a range is not text of the
  // file either.
  if (begin <= end && end <= len && on_boundary(begin) && on_boundary(end)) {
    return std::string(text.substr(begin, end - begin));
  }
  // Reached when an end lies past the text or inside a character; begin and end are reported
  // relative to the file's start.
  return Err{E{E::OutsideFile{f.name(), len, begin, end}}};
}

std::optional<Span> SourceMap::merge_spans(Span left, Span right) const {
  // Spans of generated nodes have no line: nothing to merge.
  auto l_file = find_source_file(left.hi);
  auto r_file = find_source_file(right.lo);
  if (!l_file || !r_file) return std::nullopt;
  auto l_line = (*l_file)->lookup_line(left.hi);
  auto r_line = (*r_file)->lookup_line(right.lo);
  if (!l_line || !r_line || *l_line != *r_line) return std::nullopt;
  // The left span must end at or before the start of the right one; touching is allowed, overlap
  // is not. 5..8 and 10..12 merge to 5..12, gap included.
  if (left.lo <= right.lo && left.hi <= right.lo) {
    return Span(std::min(left.lo, right.lo), std::max(left.hi, right.hi));
  }
  return std::nullopt;
}

std::size_t SourceMap::doctest_offset_line(std::size_t line) const {
  if (!doctest_offset_) return line;
  return static_cast<std::size_t>(static_cast<int64_t>(line) + doctest_offset_->second);
}

}  // namespace quarn
