#include "quarn/ecma/codegen/srcmap.h"

#include <algorithm>

#include "quarn/common/source_file.h"

namespace quarn::codegen {

namespace {

// Maps byte positions of one file to (line, UTF-16 column), remembering the
// last answer so that the next position on the same line, further right,
// continues from there.
class Cursor {
 public:
  explicit Cursor(const SourceFile& file) : file_(file), text_(file.text()) {}

  bool locate(BytePos pos, uint32_t& line, uint32_t& column) {
    if (pos < file_.start_pos() || pos > file_.end_pos()) return false;
    uint32_t off = pos - file_.start_pos();
    const auto& starts = file_.line_starts();
    if (!(valid_ && off >= off_ && off < line_end_)) {
      auto it = std::upper_bound(starts.begin(), starts.end(), pos);
      size_t index = it == starts.begin() ? 0 : static_cast<size_t>(it - starts.begin()) - 1;
      line_ = static_cast<uint32_t>(index);
      off_ = starts.empty() ? 0 : starts[index] - file_.start_pos();
      line_end_ = index + 1 < starts.size() ? starts[index + 1] - file_.start_pos()
                                            : static_cast<uint32_t>(text_.size()) + 1;
      col_ = 0;
      valid_ = true;
    }
    for (; off_ < off && off_ < text_.size(); ++off_) {
      unsigned char c = static_cast<unsigned char>(text_[off_]);
      if ((c & 0xC0) != 0x80) col_ += c >= 0xF0 ? 2 : 1;
    }
    line = line_;
    column = col_;
    return true;
  }

 private:
  const SourceFile& file_;
  std::string_view text_;
  bool valid_ = false;
  uint32_t line_ = 0;
  uint32_t off_ = 0;
  uint32_t line_end_ = 0;
  uint32_t col_ = 0;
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
