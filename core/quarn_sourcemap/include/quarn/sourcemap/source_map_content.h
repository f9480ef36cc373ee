#pragma once
// The content of the minifier's `sourceMap` option: either a whole Source Map
// v3 document as text or its fields given as an object.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quarn/common/error.h"
#include "quarn/common/json.h"
#include "quarn/common/result.h"
#include "quarn/sourcemap/sourcemap.h"

namespace quarn {

struct ParsedSourceMapContent {
  std::vector<std::string> sources;
  std::vector<std::string> names;
  std::string mappings;
  std::string range_mappings;  // read but not used
  std::optional<std::string> file;
  std::optional<std::string> source_root;
  std::optional<std::vector<std::optional<std::string>>> sources_content;
};

struct SourceMapContent {
  std::variant<std::string, ParsedSourceMapContent> value;

  // A string is the Text form, an object the Parsed form; anything else fails
  // with "data did not match any variant of untagged enum SourceMapContent".
  static Result<SourceMapContent, Error> from_json(const json::Value& value);
  Result<sourcemap::SourceMap, Error> build_source_map() const;
};

}  // namespace quarn
