#include "quarn/plugins_core/transform.h"

#include "quarn/plugins_core/registry.h"

namespace quarn::plugins {

Result<TransformOutput, Error> run_transform(const TransformRequest& request) {
  std::optional<CompilerEntry> entry = find_compiler(request.id);
  if (!entry)
    return Err{Error("Compiler is released, maybe you are using compiler after call release()")};
  return Err{Error("the compilation driver is not part of this build yet")};
}

}  // namespace quarn::plugins
