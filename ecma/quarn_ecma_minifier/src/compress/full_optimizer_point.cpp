// Plug-in point: the full optimizer, built afresh for every pass and run once
// over the whole unit.
#include "../full/optimizer.h"
#include "quarn/ecma/minifier/compressor.h"

namespace quarn::minifier {

bool run_full_optimizer(ast::Program& unit, const PassContext& cx) {
  // Blocks that stand for several statements are dissolved within the pass
  // that made them.
  full::FullOptimizer opt(cx, Mark::make());
  opt.analyze_unit(unit);
  if (ast::Module* m = unit.get_module())
    opt.optimize_module(*m);
  else
    opt.optimize_script(unit.as_script());
  return opt.changed();
}

}  // namespace quarn::minifier
