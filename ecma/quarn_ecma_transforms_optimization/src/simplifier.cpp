/*
 * Runs the expression simplifier, the dead-branch remover and the tree shaker in rounds until a
 * whole round reports no change, since what one drops can open work for another. Flags are cleared
 * before each round, or the loop could not end.
 */
#include "quarn/ecma/transforms/optimization/simplifier.h"

namespace quarn::transforms::optimization {

Simplifier simplifier(Mark unresolved_mark, TreeShakerConfig shaker) {
  return Simplifier(unresolved_mark, std::move(shaker));
}

void Simplifier::run(ast::Program& program) {
  rounds_ = 0;
  for (;;) {
    ++rounds_;
    expr_.changed = false;
    branch_.changed = false;
    shaker_.reset();
    if (program.is_module()) {
      simplify_exprs_in_module(expr_, program.as_module().body);
      remove_dead_branches_in_module(branch_, program.as_module().body);
    } else {
      simplify_exprs_in_script(expr_, program.as_script().body);
      remove_dead_branches_in_script(branch_, program.as_script().body);
    }
    shaker_.visit_mut_program(program);
    if (!expr_.changed && !branch_.changed && !shaker_.changed) return;
  }
}

}  // namespace quarn::transforms::optimization
