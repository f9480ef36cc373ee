// Plug-in point: the dead-branch remover of the optimisation passes, fresh
// for every pass.
#include "quarn/ecma/minifier/compressor.h"
#include "quarn/ecma/transforms/optimization/branch.h"

namespace quarn::minifier {

bool run_dead_branch_remover(ast::Program& unit, const PassContext& cx) {
  namespace opt = transforms::optimization;
  opt::DeadBranchRemover r = opt::dead_branch_remover(cx.unresolved_mark);
  if (ast::Module* m = unit.get_module())
    opt::remove_dead_branches_in_module(r, m->body);
  else
    opt::remove_dead_branches_in_script(r, unit.as_script().body);
  return r.changed;
}

}  // namespace quarn::minifier
