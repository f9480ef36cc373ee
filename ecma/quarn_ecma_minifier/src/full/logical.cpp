// e && true and e || false over booleans: the right side decides nothing, so
// the value is e itself (as a boolean outside a test).
#include <utility>

#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::BinaryOp;
using ast::Expr;

void FullOptimizer::simplify_logical(Expr& e) {
  if (!options_.conditionals && !options_.reduce_vars) return;
  ast::BinExpr* n = e.get_bin();
  if (!n) return;
  if (n->op != BinaryOp::LogicalAnd && n->op != BinaryOp::LogicalOr) return;
  simplify_logical(*n->left);
  simplify_logical(*n->right);
  // A binary operand's type may read a whole chain below it: the other
  // operand's first.
  const Expr& first = n->left->is_bin() ? *n->right : *n->left;
  const Expr& second = n->left->is_bin() ? *n->left : *n->right;
  if (utils::expr_value_type(first) != utils::JsType::Bool ||
      utils::expr_value_type(second) != utils::JsType::Bool)
    return;
  utils::PureValue<bool> right = utils::expr_cast_to_bool(*n->right, eval_);
  if (!right.pure || !right.value || *right.value != (n->op == BinaryOp::LogicalAnd)) return;
  changed_ = true;
  Expr left = std::move(*n->left);
  if (ctx_.bool_only) {
    e = std::move(left);
  } else {
    Span span = ast::span_of(left);
    e = b::expr_unary(ast::UnaryOp::Bang,
                      b::boxed(b::expr_unary(ast::UnaryOp::Bang, b::boxed(std::move(left)))),
                      {.span = span});
  }
}

}  // namespace quarn::minifier::full
