#pragma once
// The compile service behind `transform` and `transformSync`: one file of a
// registered compiler, compiled with the build tool's plugins.

#include <cstdint>
#include <optional>
#include <string>

#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/compiler_base/config.h"
#include "quarn/driver/print.h"

namespace quarn::plugins {

struct TransformRequest {
  std::string code;
  std::string filename;  // possibly empty
  std::optional<std::string> map;
  uint32_t id = 0;
};

using TransformOutput = driver::TransformOutput;

// On whichever thread calls it. A failure's message is what the user sees:
// the rendered diagnostics of a failed compilation, or the road's own error.
// The request's code becomes the source file's text without a copy.
Result<TransformOutput, Error> run_transform(TransformRequest request);

// A file name of JavaScript (".js", ".jsx", ".mjs", ".cjs" ...) under TypeScript
// options is parsed as ECMAScript with the same JSX and decorators flags.
void js_file_syntax(std::string_view filename, options::Options& options);

}  // namespace quarn::plugins
