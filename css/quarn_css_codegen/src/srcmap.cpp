#include <algorithm>
#include <cstdint>

#include "quarn/common/source_file.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/sourcemap/sourcemap.h"

namespace quarn::css {

sourcemap::SourceMap build_css_source_map(const SourceFile& file,
                                          const std::vector<SourcePosition>& positions,
                                          std::string source_name, bool with_content) {
  sourcemap::SourceMap map;
  map.sources.push_back(std::move(source_name));
  if (with_content) map.sources_content.emplace_back(std::string(file.text()));
  std::string_view text = file.text();
  const auto& starts = file.line_starts();
  // Columns count UTF-16 units from the line's start. Positions mostly move
  // forward, so the count goes on from the last one on the same line (a
  // minified stylesheet is one line: counting from its start each time was
  // quadratic).
  std::size_t last_line = SIZE_MAX;
  uint32_t last_off = 0;
  uint32_t last_col = 0;
  for (const SourcePosition& p : positions) {
    BytePos pos(p.pos);
    if (pos.is_reserved() || pos < file.start_pos() || pos > file.end_pos()) continue;
    auto it = std::upper_bound(starts.begin(), starts.end(), pos);
    std::size_t line = it == starts.begin() ? 0 : static_cast<std::size_t>(it - starts.begin()) - 1;
    uint32_t line_off = starts.empty() ? 0 : starts[line] - file.start_pos();
    uint32_t off = pos - file.start_pos();
    uint32_t from = line_off;
    uint32_t col = 0;
    if (line == last_line && off >= last_off) {
      from = last_off;
      col = last_col;
    }
    for (uint32_t i = from; i < off && i < text.size(); ++i) {
      auto c = static_cast<unsigned char>(text[i]);
      if ((c & 0xC0) != 0x80) col += c >= 0xF0 ? 2 : 1;
    }
    last_line = line;
    last_off = off;
    last_col = col;
    sourcemap::Token t;
    t.dst_line = p.line;
    t.dst_col = p.column;
    t.src_line = static_cast<uint32_t>(line);
    t.src_col = col;
    t.src_id = 0;
    if (!map.tokens.empty() && map.tokens.back().dst_line == t.dst_line &&
        map.tokens.back().dst_col == t.dst_col) {
      map.tokens.back() = t;
      continue;
    }
    map.tokens.push_back(t);
  }
  return map;
}

}  // namespace quarn::css
