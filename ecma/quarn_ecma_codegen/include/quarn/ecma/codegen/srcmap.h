#pragma once
// Turning the printer's source-map entries into a Source Map v3 document.

#include <string>
#include <vector>

#include "quarn/ecma/codegen/text_writer.h"
#include "quarn/sourcemap/sourcemap.h"

namespace quarn {
class SourceFile;
}

namespace quarn::codegen {

// One source: entries whose position lies outside `file` (generated nodes
// among them) are dropped. Source columns are UTF-16 code units, found by a
// cursor that walks forward through the file, so entries in source order cost
// linear time overall.
sourcemap::SourceMap build_source_map(const SourceFile& file,
                                      const std::vector<SrcmapEntry>& entries,
                                      std::string source_name, bool with_content);

}  // namespace quarn::codegen
