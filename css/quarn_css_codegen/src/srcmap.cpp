#include <algorithm>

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
  for (const SourcePosition& p : positions) {
    BytePos pos(p.pos);
    if (pos.is_reserved() || pos < file.start_pos() || pos > file.end_pos()) continue;
    auto it = std::upper_bound(starts.begin(), starts.end(), pos);
    std::size_t line = it == starts.begin() ? 0 : static_cast<std::size_t>(it - starts.begin()) - 1;
    uint32_t line_off = starts.empty() ? 0 : starts[line] - file.start_pos();
    uint32_t off = pos - file.start_pos();
    uint32_t col = 0;
    for (uint32_t i = line_off; i < off && i < text.size(); ++i) {
      auto c = static_cast<unsigned char>(text[i]);
      if ((c & 0xC0) != 0x80) col += c >= 0xF0 ? 2 : 1;
    }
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
