#pragma once
// The simplifier group: the expression simplifier, the dead-branch remover
// and the tree shaker, in rounds over the whole program until a round in
// which none of the three changed anything.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/transforms/optimization/branch.h"
#include "quarn/ecma/transforms/optimization/expr_simplifier.h"
#include "quarn/ecma/transforms/optimization/tree_shaker.h"

namespace quarn::transforms::optimization {

class Simplifier {
 public:
  Simplifier(Mark unresolved_mark, TreeShakerConfig shaker)
      : expr_(expr_simplifier(unresolved_mark)),
        branch_(dead_branch_remover(unresolved_mark)),
        shaker_(tree_shaker(std::move(shaker), unresolved_mark)) {}

  void run(ast::Program& program);
  // Rounds the last run took (the last one changed nothing).
  int rounds() const { return rounds_; }

 private:
  ExprSimplifier expr_;
  DeadBranchRemover branch_;
  TreeShaker shaker_;
  int rounds_ = 0;
};

Simplifier simplifier(Mark unresolved_mark, TreeShakerConfig shaker);

}  // namespace quarn::transforms::optimization
