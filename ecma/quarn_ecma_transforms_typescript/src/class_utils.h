#pragma once
// Small tree utilities the lowering needs for classes.

#include <vector>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::typescript {

// Inserts `exprs`, in order, as statements right after every super(...) call
// of the constructor's body (a super call inside an expression becomes
// `(super(...), e1, ..., this)`), or at the start of the body when there is
// none. Non-arrow functions and classes inside the body are not entered.
void inject_after_super_call(ast::Constructor& c, std::vector<ast::Box<ast::Expr>> exprs);

// A literal other than a regular expression, a template without expressions,
// or an array or object literal of such values; through parentheses and type
// wrappers.
bool is_literal_expr(const ast::Expr& e);

}  // namespace quarn::transforms::typescript
