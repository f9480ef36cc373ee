#pragma once
// The one reducer of values nobody reads: an expression whose value is no
// longer needed is taken apart, and the parts that must still run are
// appended to a list in evaluation order. `conv` says whether conversions
// count as free (see `Conversions`): a caller that drops code asks for
// `Conversions::Run`.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/eval.h"

namespace quarn::utils {

// The operator itself runs nothing beyond its operands: it converts none
// (`===`, `!==`, `&&`, `||`, `??`) or only operands that are `quiet` (by
// default `converts_quietly`; a caller that knows more types passes its
// own). `in` and `instanceof` throw on a right side that is no object.
template <class Quiet>
bool operands_convert_quietly(const ast::BinExpr& b, Quiet&& quiet) {
  switch (b.op) {
    case ast::BinaryOp::EqEqEq:
    case ast::BinaryOp::NotEqEq:
    case ast::BinaryOp::LogicalOr:
    case ast::BinaryOp::LogicalAnd:
    case ast::BinaryOp::NullishCoalescing:
      return true;
    case ast::BinaryOp::In:
    case ast::BinaryOp::InstanceOf:
      return false;
    default:
      return quiet(*b.left) && quiet(*b.right);
  }
}
bool operands_convert_quietly(const ast::BinExpr& b);
// `-`, `+` and `~` convert their operand to a number; the other unary
// operators convert nothing.
template <class Quiet>
bool operand_converts_quietly(const ast::UnaryExpr& u, Quiet&& quiet) {
  const bool converts =
      u.op == ast::UnaryOp::Minus || u.op == ast::UnaryOp::Plus || u.op == ast::UnaryOp::Tilde;
  return !converts || quiet(*u.arg);
}
bool operand_converts_quietly(const ast::UnaryExpr& u);

// Consumes `e`; appends its own nodes (never copies) to `out`. Items already
// in `out` stay in front. Builds nodes in the current arena.
void extract_side_effects_into(const EvalContext& ctx, Conversions conv,
                               ast::Vec<ast::Box<ast::Expr>>& out, ast::Box<ast::Expr> e);

}  // namespace quarn::utils
