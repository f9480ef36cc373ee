// Sequences: one of one element is the element, and an operator or an
// assignment whose operand is a sequence moves into its last element.
#include "optimizer.h"

namespace quarn::minifier::pure {

// A sequence of one left by an earlier rewrite is its element.
PureOptimizer::Next PureOptimizer::rewrite_seq_of_one(Expr& e) {
  if (e.as_seq().exprs.size() == 1) {
    Expr only = std::move(*e.as_seq().exprs[0]);
    e = std::move(only);
  }
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::rewrite_seq_trivial(Expr& e) {
  ast::SeqExpr& seq = e.as_seq();
  if (seq.exprs.empty()) {
    e = ast::placeholder<Expr>();
    return Next::Stop;
  }
  if (seq.exprs.size() == 1) {
    Expr only = std::move(*seq.exprs[0]);
    e = std::move(only);
    changed_ = true;
  }
  return Next::Go;
}

// (a, b) op c: the operator moves into the sequence's last element.
PureOptimizer::Next PureOptimizer::rewrite_seq_operand_into_tail(Expr& e) {
  ast::BinExpr* bin = e.get_bin();
  if (!bin->left->is_seq() || bin->left->as_seq().exprs.empty()) return Next::Go;
  ast::SeqExpr& seq = bin->left->as_seq();
  Span seq_span = seq.span;
  Span span = bin->span;
  ast::Box<Expr> last = seq.exprs.pop_back();
  seq.exprs.push_back(
      b::boxed(b::expr_bin(bin->op, std::move(last), std::move(bin->right), {.span = seq_span})));
  ast::Vec<ast::Box<Expr>> exprs = std::move(seq.exprs);
  e = b::expr_seq({.span = span, .exprs = std::move(exprs)});
  changed_ = true;
  return Next::Go;
}

// x = (a, t) ? c : d is (a, x = t ? c : d). A name only: a member target
// is evaluated before the test.
PureOptimizer::Next PureOptimizer::rewrite_assign_seq_test(Expr& e) {
  ast::AssignExpr* as = e.get_assign();
  if (options_->sequences == 0 || as->op != ast::AssignOp::Assign || !as->left.is_simple() ||
      !as->left.as_simple().is_ident() || !as->right->is_cond() ||
      !as->right->as_cond().test->is_seq() || as->right->as_cond().test->as_seq().exprs.size() < 2)
    return Next::Go;
  ast::SeqExpr& seq = as->right->as_cond().test->as_seq();
  ast::Box<Expr> last = seq.exprs.pop_back();
  as->right->as_cond().test = std::move(last);
  ast::Vec<ast::Box<Expr>> exprs = std::move(seq.exprs);
  Span span = as->span;
  Expr assign = std::move(e);
  exprs.push_back(b::boxed(std::move(assign)));
  e = b::expr_seq({.span = span, .exprs = std::move(exprs)});
  changed_ = true;
  return Next::Go;
}

}  // namespace quarn::minifier::pure
