#pragma once
// The simplifier group: the expression simplifier, then the dead-branch
// remover, in rounds over the whole program until a round changes nothing.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/transforms/optimization/branch.h"
#include "quarn/ecma/transforms/optimization/expr_simplifier.h"

namespace quarn::transforms::optimization {

class Simplifier {
 public:
  explicit Simplifier(Mark unresolved_mark)
      : expr_(expr_simplifier(unresolved_mark)), branch_(dead_branch_remover(unresolved_mark)) {}

  void run(ast::Program& program);
  // Rounds the last run took (the last one changed nothing).
  int rounds() const { return rounds_; }

 private:
  ExprSimplifier expr_;
  DeadBranchRemover branch_;
  int rounds_ = 0;
};

Simplifier simplifier(Mark unresolved_mark);

}  // namespace quarn::transforms::optimization
