#pragma once
// The one reducer of values nobody reads: an expression whose value is no
// longer needed is taken apart, and the parts that must still run are
// appended to a list in evaluation order. `conv` says whether conversions
// count as free (see `Conversions`): a caller that drops code asks for
// `Conversions::Run`.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/eval.h"

namespace quarn::utils {

// Consumes `e`; appends its own nodes (never copies) to `out`. Items already
// in `out` stay in front. Builds nodes in the current arena.
void extract_side_effects_into(const EvalContext& ctx, Conversions conv,
                               ast::Vec<ast::Box<ast::Expr>>& out, ast::Box<ast::Expr> e);

}  // namespace quarn::utils
