// Plug-in point: the expression simplifier of the optimisation passes, fresh
// for every pass.
#include "quarn/ecma/minifier/compressor.h"
#include "quarn/ecma/transforms/optimization/expr_simplifier.h"

namespace quarn::minifier {

bool run_expr_simplifier(ast::Program& unit, const PassContext& cx) {
  namespace opt = transforms::optimization;
  opt::ExprSimplifier s = opt::expr_simplifier(cx.unresolved_mark);
  if (ast::Module* m = unit.get_module())
    opt::simplify_exprs_in_module(s, m->body);
  else
    opt::simplify_exprs_in_script(s, unit.as_script().body);
  return s.changed;
}

}  // namespace quarn::minifier
