// The inline CSS source map of a style call: one mapping from the start of the
// CSS to the call's place in the source, with the source text embedded.
#include <string>

#include "quarn/common/base64.h"
#include "quarn/common/source_file.h"
#include "quarn/common/trace.h"
#include "quarn/emotion/emotion.h"
#include "quarn/sourcemap/sourcemap.h"

namespace quarn::emotion {

std::optional<std::string> css_source_map_comment(const SourceMap& cm, BytePos pos,
                                                  const std::string& file_path) {
  TraceSpan span(TraceLevel::Trace, "quarn_emotion", "create_sourcemap");
  // Generated nodes have no place in a file.
  if (pos.value == 0 || pos.value >= BytePos::kReservedStart) return std::nullopt;
  if (!cm.try_lookup_byte_offset(pos)) return std::nullopt;
  CharLocation loc = cm.lookup_char_pos(pos);
  if (!loc.file || loc.line == 0) return std::nullopt;
  sourcemap::SourceMap map;
  const bool text_path = is_valid_utf8(file_path);
  if (text_path) map.file = file_path;
  map.sources.push_back(text_path ? file_path : std::string());
  map.sources_content.emplace_back(std::string(loc.file->text()));
  sourcemap::Token token;
  token.src_id = 0;
  token.src_line = static_cast<uint32_t>(loc.line - 1);
  token.src_col = static_cast<uint32_t>(loc.display_column);
  map.tokens.push_back(token);
  std::string out = "/*# sourceMappingURL=data:application/json;charset=utf-8;base64,";
  base64_encode(out, map.to_json());
  out += " */";
  return out;
}

}  // namespace quarn::emotion
