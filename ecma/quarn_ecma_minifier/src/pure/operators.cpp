// Binary operators: the simple operand first, the sign out of a product or
// quotient, and `??` of a literal.
#include <cmath>
#include <utility>

#include "optimizer.h"

namespace quarn::minifier::pure {

// 1 == a rather than a == 1: the simple operand first.
PureOptimizer::Next PureOptimizer::rewrite_swap_operands(Expr& e) {
  ast::BinExpr* bin = e.get_bin();
  BinaryOp op = bin->op;
  if (op == BinaryOp::Lt || op == BinaryOp::LtEq) {
    if (options_->comparisons && can_swap_operands(*bin->left, *bin->right, true)) {
      std::swap(bin->left, bin->right);
      bin->op = op == BinaryOp::Lt ? BinaryOp::Gt : BinaryOp::GtEq;
      changed_ = true;
    }
  } else if (op == BinaryOp::EqEq || op == BinaryOp::NotEq || op == BinaryOp::EqEqEq ||
             op == BinaryOp::NotEqEq || op == BinaryOp::Mul || op == BinaryOp::BitOr ||
             op == BinaryOp::BitXor || op == BinaryOp::BitAnd) {
    if (can_swap_operands(*bin->left, *bin->right, false)) {
      std::swap(bin->left, bin->right);
      changed_ = true;
    }
  }
  return Next::Go;
}

// l * -v is -(l * v): the sign comes out of the product or quotient.
PureOptimizer::Next PureOptimizer::rewrite_sign_out(Expr& e) {
  ast::BinExpr* bin = e.get_bin();
  if (!options_->evaluate || (bin->op != BinaryOp::Mul && bin->op != BinaryOp::Div))
    return Next::Go;
  Expr& r = *bin->right;
  if (is_num_lit(r) && std::signbit(r.as_lit().as_num().value)) {
    ast::Number& n = r.as_lit().as_num();
    n.value = -n.value;
    n.raw = {};
    Span span = bin->span;
    Expr product = std::move(e);
    e = b::expr_unary(UnaryOp::Minus, b::boxed(std::move(product)), {.span = span});
    changed_ = true;
  } else if (r.is_unary() && r.as_unary().op == UnaryOp::Minus) {
    // The operands convert in another order afterwards: only when one of
    // them converts without running code.
    auto lt = value_type(*bin->left);
    auto xt = utils::expr_value_type(*r.as_unary().arg);
    bool primitive = (lt && *lt != utils::JsType::Obj) || (xt && *xt != utils::JsType::Obj);
    if (primitive) {
      Span span = bin->span;
      bin->right = std::move(r.as_unary().arg);
      Expr product = std::move(e);
      e = b::expr_unary(UnaryOp::Minus, b::boxed(std::move(product)), {.span = span});
      changed_ = true;
    }
  }
  return Next::Go;
}

// null ?? r is r; any other literal stands.
PureOptimizer::Next PureOptimizer::rewrite_nullish_literal(Expr& e) {
  ast::BinExpr* bin = e.get_bin();
  if (bin->op != BinaryOp::NullishCoalescing || !bin->left->is_lit() ||
      bin->left->as_lit().is_jsx_text())
    return Next::Go;
  Expr out = bin->left->as_lit().is_null() ? std::move(*bin->right) : std::move(*bin->left);
  e = std::move(out);
  changed_ = true;
  return Next::Go;
}

}  // namespace quarn::minifier::pure
