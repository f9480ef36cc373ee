// Plug-in point: the pure optimizer (local rewrites of one node and its close
// neighbours).
#include "../pure/pure_optimizer.h"
#include "quarn/ecma/minifier/compressor.h"

namespace quarn::minifier {

bool run_pure_optimizer(ast::Program& unit, const PassContext& cx, bool enable_join_vars) {
  return pure::optimize(unit, cx.options, cx.unresolved_mark, enable_join_vars,
                        cx.mode.tpl_to_str_with_newlines(), cx.pure_mark);
}

}  // namespace quarn::minifier
