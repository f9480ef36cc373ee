#include "quarn/ecma/codegen/srcmap.h"

#include <algorithm>

#include "quarn/common/source_file.h"

namespace quarn::codegen {

namespace {

// Maps byte positions of one file to (line, UTF-16 column). It remembers the
// line of the last answer and the file's multi-byte characters on it: on a
// line without any the column is the byte offset, otherwise the offset less
// the extra bytes of the characters before the position.
class Cursor {
 public:
  explicit Cursor(const SourceFile& file)
      : file_(file), text_(file.text()), mb_(file.multibyte_table()) {}

  bool locate(BytePos pos, uint32_t& line, uint32_t& column) {
    if (pos < file_.start_pos() || pos > file_.end_pos()) return false;
    if (!(valid_ && pos >= line_start_ && pos < line_end_)) enter_line(pos);
    uint32_t col = pos - line_start_;
    for (size_t i = mb_begin_; i < mb_end_ && mb_[i].pos < pos; ++i) {
      const MultiByteEntry& e = mb_[i];
      if (pos - e.pos >= e.len) {
        col -= e.extra_bytes();
      } else {
        // Inside the character: its lead counts, its other bytes do not.
        col -= (pos - e.pos) - (e.len == 4 ? 2 : 1);
      }
    }
    line = line_;
    column = col;
    return true;
  }

 private:
  void enter_line(BytePos pos) {
    const auto& starts = file_.line_starts();
    size_t index;
    if (valid_ && pos >= line_end_) {
      // Forward, mostly by a line or a few (blank lines, comments): gallop
      // from the current line, then search the last stride.
      size_t lo = line_ + 1, step = 1, hi = lo + 1;
      while (hi < starts.size() && starts[hi] <= pos) {
        lo = hi;
        step *= 2;
        hi = lo + step;
      }
      hi = std::min(hi, starts.size());
      auto it = std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(lo) + 1,
                                 starts.begin() + static_cast<std::ptrdiff_t>(hi), pos);
      index = static_cast<size_t>(it - starts.begin()) - 1;
    } else if (valid_ && pos < line_start_ && line_ > 0 && pos >= starts[line_ - 1]) {
      index = line_ - 1;
    } else {
      auto it = std::upper_bound(starts.begin(), starts.end(), pos);
      index = it == starts.begin() ? 0 : static_cast<size_t>(it - starts.begin()) - 1;
    }
    line_ = static_cast<uint32_t>(index);
    line_start_ = starts.empty() ? file_.start_pos() : starts[index];
    // One past the last position of the file belongs to the last line.
    line_end_ = index + 1 < starts.size() ? starts[index + 1] : file_.end_pos() + 1;
    auto by_pos = [](const MultiByteEntry& e, BytePos p) { return e.pos < p; };
    if (mb_.empty()) {
      mb_begin_ = mb_end_ = 0;
    } else {
      mb_begin_ = static_cast<size_t>(
          std::lower_bound(mb_.begin(), mb_.end(), line_start_, by_pos) - mb_.begin());
      mb_end_ = mb_begin_;
      while (mb_end_ < mb_.size() && mb_[mb_end_].pos < line_end_) ++mb_end_;
    }
    valid_ = true;
  }

  const SourceFile& file_;
  std::string_view text_;
  const std::vector<MultiByteEntry>& mb_;
  bool valid_ = false;
  uint32_t line_ = 0;
  BytePos line_start_;
  BytePos line_end_;
  size_t mb_begin_ = 0;
  size_t mb_end_ = 0;
};

}  // namespace

sourcemap::SourceMap build_source_map(const SourceFile& file,
                                      const std::vector<SrcmapEntry>& entries,
                                      std::string source_name, bool with_content) {
  sourcemap::SourceMap map;
  map.sources.push_back(std::move(source_name));
  if (with_content) map.sources_content.emplace_back(std::string(file.text()));
  map.tokens.reserve(entries.size());
  Cursor cursor(file);
  for (const SrcmapEntry& e : entries) {
    if (e.pos.is_reserved()) continue;
    uint32_t line = 0, column = 0;
    if (!cursor.locate(e.pos, line, column)) continue;
    sourcemap::Token t;
    t.dst_line = e.line;
    t.dst_col = e.column;
    t.src_line = line;
    t.src_col = column;
    t.src_id = 0;
    if (!map.tokens.empty() && map.tokens.back().dst_line == t.dst_line &&
        map.tokens.back().dst_col == t.dst_col) {
      map.tokens.back() = t;  // one segment per output place: the latest mark wins
      continue;
    }
    map.tokens.push_back(t);
  }
  return map;
}

}  // namespace quarn::codegen
