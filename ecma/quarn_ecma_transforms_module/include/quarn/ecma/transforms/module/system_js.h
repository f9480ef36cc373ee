#pragma once
// SystemJS output: one `System.register` call per module.

#include <memory>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/transforms/module/path.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::module {

struct SystemJsPassConfig {
  Mark unresolved_mark;
  bool allow_top_level_this = false;
  // Carried for the resolver the driver builds; the pass itself never reads it.
  bool resolve_fully = false;
  ModuleSourceResolver source_resolver;
};

std::unique_ptr<ast::Fold> system_js_pass(SystemJsPassConfig config);

}  // namespace quarn::transforms::module
