#pragma once
// The dead-branch remover: drops code whose fate is settled at compile time
// (branches and loops with a known test, statements after a jump, empty
// blocks, labels and `try` parts, results nobody reads), keeping the names
// removed code declared with `var` or `function` and the side effects of
// removed tests.
//
// The simplifier group runs one remover for all its rounds; the minifier's
// compressor makes a fresh one each round. Both clear `changed` before a run
// and run again while it comes back raised.

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/transforms/optimization/leaf_skipping_visit.h"
#include "quarn/ecma/utils/eval.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::optimization {

class DeadBranchRemover : public LeafSkippingVisitMut {
 public:
  explicit DeadBranchRemover(Mark unresolved_mark);

  // Raised by a branch with a known test, a list cut after a jump, and an
  // `if` with an empty consequent; never cleared by the pass.
  bool changed = false;
  // Set while an item of an enclosing list is visited: tells a nested list
  // from the outermost one.
  bool normal_block = false;
  // Set in strict code, which binds the name of a function declared in a
  // block only inside that block.
  bool strict = false;
  // The switch whose case list is visited next: its other cases read the
  // lexical names a cut after a jump would drop.
  const ast::SwitchStmt* case_switch = nullptr;

  const utils::EvalContext& context() const { return ctx_; }

  void visit_mut_stmt(ast::Stmt& s) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_pat(ast::Pat& p) override;
  void visit_mut_object_pat_prop(ast::ObjectPatProp& p) override;
  void visit_mut_for_stmt(ast::ForStmt& s) override;
  void visit_mut_switch_stmt(ast::SwitchStmt& s) override;
  void visit_mut_seq_expr(ast::SeqExpr& s) override;
  void visit_mut_unary_expr(ast::UnaryExpr& e) override;
  void visit_mut_opt_vec_expr_or_spreads(ast::Vec<ast::Option<ast::ExprOrSpread>>& n) override;
  void visit_mut_prop_or_spreads(ast::Vec<ast::PropOrSpread>& n) override;
  void visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& n) override;
  void visit_mut_exprs(ast::Vec<ast::Box<ast::Expr>>& n) override;
  void visit_mut_var_declarators(ast::Vec<ast::VarDeclarator>& n) override;
  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script& n) override;
  void visit_mut_function(ast::Function& n) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;
  void visit_mut_class(ast::Class& n) override;

  // Pool jobs: a copy each, their flags merged back.
  DeadBranchRemover worker_copy() const {
    DeadBranchRemover copy(*this);
    copy.jumps_seen_ = 0;
    return copy;
  }
  void merge_worker(DeadBranchRemover&& w) {
    changed = changed || w.changed;
    jumps_seen_ += w.jumps_seen_;
  }

 private:
  template <class Item>
  void list_step(ast::Vec<Item>& items);
  template <class Item>
  void list_step_inner(ast::Vec<Item>& items);
  ast::Stmt rewrite_stmt(ast::Stmt s);
  ast::Stmt rewrite_switch(ast::Stmt s);
  void revisit_block(ast::Stmt& block);

  utils::EvalContext ctx_;
  // The next list's statements are visited already.
  bool items_visited_ = false;
  // `return`, `throw`, `break` and `continue` statements visited so far, and
  // whether the statement being rewritten may hold one: a search for jumps
  // in a nest is skipped where none was met (each level would walk all the
  // levels below it).
  uint64_t jumps_seen_ = 0;
  bool jumps_below_ = true;
};

DeadBranchRemover dead_branch_remover(Mark unresolved_mark);
void remove_dead_branches_in_module(DeadBranchRemover& r, ast::Vec<ast::ModuleItem>& items);
void remove_dead_branches_in_script(DeadBranchRemover& r, ast::Vec<ast::Stmt>& stmts);

// What of `e` must still be evaluated when its value is dropped; nothing
// when it has no side effect. Consumes `e`.
ast::Option<ast::Box<ast::Expr>> ignore_result(const utils::EvalContext& ctx, ast::Box<ast::Expr> e,
                                               bool drop_str_lit);

}  // namespace quarn::transforms::optimization
