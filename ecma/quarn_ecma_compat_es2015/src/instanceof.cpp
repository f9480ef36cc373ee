// instanceof through the runtime helper.

#include "quarn/ecma/compat/es2015/instanceof.h"

#include <algorithm>
#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

// Turns `a instanceof b` into a call of the `instanceof` helper with both operands moved in as its
// arguments, left first, so they still run in source order.
void InstanceOfHooks::exit_expr(ast::Expr& e) {
  if (!e.is_bin() || e.as_bin().op != ast::BinaryOp::InstanceOf) return;
  ast::BinExpr& bin = e.as_bin();
  helpers::request_helper_instanceof();
  // The callee maps to the operator between the operands.
  BytePos lo = ast::span_of(*bin.left).hi;
  // Min and max below keep the span ordered: a left operand ending at 20 and a right one starting
  // at 5 give 5 to 20.
  BytePos hi = ast::span_of(*bin.right).lo;
  ast::Ident callee = helpers::helper_ident("instanceof", Span(std::min(lo, hi), std::max(lo, hi)));
  Span span = bin.span;
  e = b::expr_call(b::callee_expr(ast::Box<ast::Expr>(ast::Expr(std::move(callee)))),
                   {.span = span,
                    .args = b::list<ast::ExprOrSpread>(b::expr_or_spread(ast::take(bin.left)),
                                                       b::expr_or_spread(ast::take(bin.right)))});
}

}  // namespace quarn::compat::es2015
