// Plug-in point: a fresh usage analysis and the full optimizer that reads it;
// until the optimizer exists the step changes nothing (and analyses nothing,
// since nothing would read the data).
#include "quarn/ecma/minifier/compressor.h"

namespace quarn::minifier {

bool run_full_optimizer(ast::Program&, const PassContext&) {
  return false;
}

}  // namespace quarn::minifier
