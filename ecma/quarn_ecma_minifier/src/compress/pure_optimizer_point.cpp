// Plug-in point: the pure optimizer (local rewrites of one node and its close
// neighbours); until it exists the step changes nothing.
#include "quarn/ecma/minifier/compressor.h"

namespace quarn::minifier {

bool run_pure_optimizer(ast::Program&, const PassContext&, bool) {
  return false;
}

}  // namespace quarn::minifier
