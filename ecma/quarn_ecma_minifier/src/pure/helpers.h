#pragma once
// Expression helpers of the pure optimizer: negation with the size model
// that says when it pays, and a few lookups. No state, no change flags.

#include <string_view>

#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/utils/eval.h"

namespace quarn::minifier::pure {

// Negates `e` in place; whether anything changed. `bool_ctx`: only the
// truthiness counts; `value_ignored`: the value is not used at all.
bool negate_expr(const utils::EvalContext& ctx, ast::Expr& e, bool bool_ctx, bool value_ignored);
// The size change negating `e` would make (below zero: shorter).
int negation_cost(const utils::EvalContext& ctx, const ast::Expr& e, bool bool_ctx,
                  bool value_ignored);
bool can_negate_logical_rhs(const utils::EvalContext& ctx, const ast::Expr& e);
// Globals whose reads never run code.
bool is_pure_member_global(std::string_view name);
// Properties of well-known globals that are plain data or methods.
bool is_side_effect_free_global_member(std::string_view obj, const ast::MemberProp& prop);
// A function, class or regular expression literal anywhere in `e`: code
// that may hold an early error the program must still report.
bool holds_code(const ast::Expr& e);
// A non-literal anywhere in a chain of binary operations.
bool bin_chain_has_non_literal(const ast::Expr& e);

}  // namespace quarn::minifier::pure
