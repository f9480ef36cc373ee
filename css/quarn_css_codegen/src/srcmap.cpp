#include <algorithm>
#include <cstdint>
#include <vector>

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
  // Columns count UTF-16 units from the line's start: the byte distance less
  // the continuation bytes, plus one for each four-byte character. Those
  // bytes are listed once with a running count, so a column is two binary
  // searches wherever the positions jump (a minified stylesheet is one line,
  // and a block's closing brace or a reordered calc() term maps far back).
  std::vector<uint32_t> special;  // offsets of continuation and four-byte lead bytes
  std::vector<int32_t> running;   // the count before each of them
  int32_t count = 0;
  for (uint32_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    special.push_back(i);
    running.push_back(count);
    count += (c & 0xC0) == 0x80 ? 1 : c >= 0xF0 ? -1 : 0;
  }
  auto extra_before = [&](uint32_t off) -> int32_t {
    auto it = std::lower_bound(special.begin(), special.end(), off);
    if (it == special.end()) return count;
    return running[static_cast<std::size_t>(it - special.begin())];
  };
  for (const SourcePosition& p : positions) {
    BytePos pos(p.pos);
    if (pos.is_reserved() || pos < file.start_pos() || pos > file.end_pos()) continue;
    auto it = std::upper_bound(starts.begin(), starts.end(), pos);
    std::size_t line = it == starts.begin() ? 0 : static_cast<std::size_t>(it - starts.begin()) - 1;
    uint32_t line_off = starts.empty() ? 0 : starts[line] - file.start_pos();
    uint32_t off = std::min<uint32_t>(pos - file.start_pos(), static_cast<uint32_t>(text.size()));
    if (line_off > off) line_off = off;
    auto col = static_cast<uint32_t>(static_cast<int64_t>(off - line_off) -
                                     (extra_before(off) - extra_before(line_off)));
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
