// Plug-in point: the dead-branch remover of the optimisation passes, once it
// lands; until then the step changes nothing.
#include "quarn/ecma/minifier/compressor.h"

namespace quarn::minifier {

bool run_dead_branch_remover(ast::Program&, const PassContext&) {
  return false;
}

}  // namespace quarn::minifier
