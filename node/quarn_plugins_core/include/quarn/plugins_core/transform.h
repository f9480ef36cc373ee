#pragma once
// The compile service behind `transform` and `transformSync`: one file of a
// registered compiler, compiled with the build tool's plugins.

#include <cstdint>
#include <optional>
#include <string>

#include "quarn/common/error.h"
#include "quarn/common/result.h"

namespace quarn::plugins {

struct TransformRequest {
  std::string code;
  std::string filename;  // possibly empty
  std::optional<std::string> map;
  uint32_t id = 0;
};

struct TransformOutput {
  std::string code;
  std::optional<std::string> map;
  std::optional<std::string> output;
};

// On whichever thread calls it. A failure's message is what the user sees:
// the rendered diagnostics of a failed compilation, or the road's own error.
Result<TransformOutput, Error> run_transform(const TransformRequest& request);

}  // namespace quarn::plugins
