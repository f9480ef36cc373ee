#pragma once
// The CSS minify service behind `minifyCss` and `minifyCssSync`: one
// stylesheet parsed, minified and printed, with an optional source map. Each
// call is self-contained and may run on any thread.

#include <string>

#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/plugins_core/transform.h"

namespace quarn::plugins {

struct MinifyCssOptions {
  bool source_map = true;
  bool inline_source_content = true;  // read, but the map never carries the text
};

Result<TransformOutput, Error> minify_css_file(const MinifyCssOptions& options,
                                               const std::string& filename, std::string code);

}  // namespace quarn::plugins
