// Plug-in point: the expression simplifier of the optimisation passes, once
// it lands; until then the step changes nothing.
#include "quarn/ecma/minifier/compressor.h"

namespace quarn::minifier {

bool run_expr_simplifier(ast::Program&, const PassContext&) {
  return false;
}

}  // namespace quarn::minifier
