#pragma once
// Printing a finished program: code, its Source Map v3 document (composed with
// the input's map when there is one) as JSON text or an inline data URL, and
// the extra outputs of the passes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/error.h"
#include "quarn/common/file_name.h"
#include "quarn/common/json.h"
#include "quarn/common/result.h"
#include "quarn/common/source_map.h"
#include "quarn/compiler_base/config.h"
#include "quarn/driver/source_map_names.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/sourcemap/sourcemap.h"

namespace quarn::driver {

struct TransformOutput {
  std::string code;
  std::optional<std::string> map;     // the map's JSON when maps are on and not inline
  std::optional<std::string> output;  // the extra outputs as one JSON object
};

// A Source Map v3 document with the members the model leaves out.
struct SourceMapDoc {
  sourcemap::SourceMap map;
  std::optional<std::string> debug_id;
};

struct PrintRequest {
  std::optional<std::string> source_root;
  std::optional<std::string> source_file_name;  // when set, the only source entry
  std::optional<std::string> output_path;       // real paths become relative to it
  bool inline_sources_content = true;
  options::SourceMapsConfig source_maps;  // false, true or "inline"
  const SourceMapNames* source_map_names = nullptr;
  const SourceMapDoc* input_map = nullptr;
  Comments* comments = nullptr;
  bool emit_source_map_columns = true;
  std::string preamble;
  codegen::CodegenConfig codegen_config;
  std::optional<json::Object> extra_outputs;
};

// true and false stand for themselves, "inline" for true; any other text fails
// with "Source map must be true, false or inline".
Result<bool, Error> is_enabled(const options::SourceMapsConfig& source_maps);

// What the map builder consults per file.
struct OutputMapSettings {
  std::optional<std::string> source_file_name;
  std::optional<std::string> output_path;
  const SourceMapNames* source_map_names = nullptr;
  bool inline_sources_content = true;
  bool emit_source_map_columns = true;

  std::string source_name_for_file(const FileName& name) const;
  static bool is_hidden_file(const FileName& name);
};

// The path of `file` relative to `base`, by components; nullopt when there is
// none (an absolute base with a relative file, or a ".." in the base).
std::optional<std::string> relative_path(std::string_view file, std::string_view base);

// The map of the printer's entries, in the order they were recorded.
SourceMapDoc build_output_map(const SourceMap& cm, const std::vector<codegen::SrcmapEntry>& entries,
                              const OutputMapSettings& settings);
// Its "mappings" text, written as the entries are read, the way a print
// writes it.
std::string encode_output_mappings(const SourceMap& cm,
                                   const std::vector<codegen::SrcmapEntry>& entries,
                                   const OutputMapSettings& settings);

// The input map with its mappings replaced by the output's mappings traced
// through it: the result points into the input map's sources.
SourceMapDoc compose_with_input_map(const SourceMapDoc& output, const SourceMapDoc& input);

// Compact JSON: version, file, sources, sourceRoot, sourcesContent, names,
// mappings, debug_id, each only when it applies.
std::string write_map_json(const SourceMapDoc& doc);

// The output texts are a call's largest buffers. Freed at the top of the
// heap, their pages go back to the system and are faulted in again by the
// next call; so a caller that has copied a result's texts out gives them back
// here, and the calling thread's next print writes into them. A buffer too
// large to pin, or beyond the few kept, is freed.
void give_back_output(TransformOutput& output);

}  // namespace quarn::driver
