#pragma once
// Values the expression simplifier builds: numbers (NaN as the global name),
// booleans and values that keep the side effects of what they replace.

#include <string>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/eval.h"
#include "quarn/ecma/utils/side_effects.h"

namespace quarn::transforms::optimization::expr_rules {

// What a value this pass drops runs: conversions run code, and a read of a
// declared name stays (it throws in a `let`'s dead zone; the pass does not
// know which names those are).
inline utils::UnusedRules dropped_value_rules() {
  utils::UnusedRules r = utils::UnusedRules::standard(utils::Conversions::Run);
  r.declared_reads = utils::UnusedRules::Reads::Keep;
  return r;
}

// The number as an expression: NaN is the identifier in the unresolved context.
ast::Expr number_expr(double v, Span span, const utils::EvalContext& ctx);

// The value, after the side effects of the sources (in order) when they have any.
ast::Expr bool_with_effects(const utils::EvalContext& ctx, Span span, bool value,
                            ast::Vec<ast::Box<ast::Expr>> sources);
ast::Expr value_with_effects(const utils::EvalContext& ctx, Span span, ast::Expr value,
                             ast::Vec<ast::Box<ast::Expr>> sources);

// A member read, `eval`, or an anonymous function or class: what a leading
// `0,` keeps from taking a `this`, a direct eval, or the name of the binding
// it is assigned to.
bool needs_zero_guard(const ast::Expr& e);

// The shortest digits that read back to `v`, never in exponent form.
std::string plain_decimal(double v);

}  // namespace quarn::transforms::optimization::expr_rules
