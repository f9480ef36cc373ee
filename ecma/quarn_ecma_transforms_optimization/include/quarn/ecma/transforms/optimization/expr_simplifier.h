#pragma once
// The expression simplifier: folds constant expressions and drops
// evaluation nobody can observe (arithmetic and comparisons on known values,
// `typeof` of literals, reads of literal strings, arrays and objects, known
// conditionals and logical operators, sequence elements without effects).
//
// `changed` is only ever set by the visitor; callers that repeat it (the
// simplifier group, the minifier's compressor) clear it between runs.

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/transforms/optimization/leaf_skipping_visit.h"
#include "quarn/ecma/utils/eval.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::optimization {

class ExprSimplifier : public LeafSkippingVisitMut {
 public:
  explicit ExprSimplifier(Mark unresolved_mark);

  bool changed = false;
  // The expression being visited is written to / is what a call invokes.
  bool in_write_position = false;
  bool in_callee_position = false;

  const utils::EvalContext& context() const { return ctx_; }

  // Folds one expression in place, children first.
  void simplify_expr(ast::Expr& e);

  void visit_mut_expr(ast::Expr& e) override { simplify_expr(e); }
  void visit_mut_stmts(ast::Vec<ast::Stmt>& n) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& n) override;
  void visit_mut_stmt(ast::Stmt& s) override;
  void visit_mut_with_stmt(ast::WithStmt& s) override;
  void visit_mut_for_head(ast::ForHead& h) override;
  void visit_mut_opt_var_decl_or_expr(ast::Option<ast::VarDeclOrExpr>& n) override;
  void visit_mut_pat(ast::Pat& p) override;
  void visit_mut_update_expr(ast::UpdateExpr& e) override;
  void visit_mut_assign_expr(ast::AssignExpr& e) override;
  void visit_mut_tagged_tpl(ast::TaggedTpl& e) override;
  void visit_mut_opt_chain_expr(ast::OptChainExpr&) override {}
  void visit_mut_call_expr(ast::CallExpr& e) override;
  void visit_mut_seq_expr(ast::SeqExpr& e) override;
  void visit_mut_opt_vec_expr_or_spreads(ast::Vec<ast::Option<ast::ExprOrSpread>>& n) override;
  void visit_mut_prop_or_spreads(ast::Vec<ast::PropOrSpread>& n) override;
  void visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& n) override;
  void visit_mut_exprs(ast::Vec<ast::Box<ast::Expr>>& n) override;

  ExprSimplifier worker_copy() const { return *this; }
  void merge_worker(ExprSimplifier&& w) { changed = changed || w.changed; }

 private:
  template <class Item>
  void visit_list_as_child(ast::Vec<Item>& items);
  void fold_unary(ast::Expr& e, const ast::Expr* unknown_bang);
  void fold_member(ast::Expr& e);
  void fold_binary(ast::Expr& e);
  void fold_cond(ast::Expr& e);

  utils::EvalContext ctx_;
  // Facts of the binary nodes this walk has finished and not changed since.
  utils::BinFacts facts_;
  // The `!x` node whose fold just ended with no known truth value for `x`.
  const ast::Expr* unknown_bang_ = nullptr;
};

ExprSimplifier expr_simplifier(Mark unresolved_mark);
void simplify_exprs_in_module(ExprSimplifier& s, ast::Vec<ast::ModuleItem>& items);
void simplify_exprs_in_script(ExprSimplifier& s, ast::Vec<ast::Stmt>& stmts);

}  // namespace quarn::transforms::optimization
