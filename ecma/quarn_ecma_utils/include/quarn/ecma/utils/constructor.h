#pragma once
// Adding code to class constructors: expressions that run right after every
// super(...) call, and the constructor of a class that declares none.

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

// Places the expressions after every super(...) call of the constructor's
// body, inside the same expression (super(a); becomes super(a), e1, e2; and
// a call whose value is used becomes [super(a), e1, e2][0]); each call gets
// its own copies. Without a super call they become the first statements.
// An empty list changes nothing; a non-empty one needs a body.
void inject_after_super_call(ast::Constructor& ctor, ast::Vec<ast::Box<ast::Expr>> exprs);

// constructor(...args) { super(...args); } with a super class, else
// constructor() {}.
ast::Constructor make_default_constructor(bool has_super);

}  // namespace quarn::utils
