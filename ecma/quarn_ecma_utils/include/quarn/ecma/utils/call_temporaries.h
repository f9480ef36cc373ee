#pragma once
// Temporaries a lowering makes are declared with `var` at the top of the
// statement list around the expression, so that every call of the enclosing
// function has its own. An expression-bodied arrow and a parameter's default
// value have no list of their own: declared outside, one temporary would be
// shared by re-entrant and recursive calls and keep the last value alive.

#include <vector>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

// Gives the expression-bodied `arrow` the body `{ var <decls>; return <expr>; }`.
void declare_in_arrow_body(ast::ArrowExpr& arrow, ast::Vec<ast::VarDeclarator> decls);

// `(() => { var <decls>; return <value>; })()`: an arrow called at once sees
// the `this`, `arguments` and parameters of the function whose default
// value it replaces.
ast::Box<ast::Expr> call_with_own_vars(ast::Box<ast::Expr> value,
                                       ast::Vec<ast::VarDeclarator> decls);

// The same with a plain function, for a default that is lowered after the
// arrows are: `function () { ... }()`, or `.apply(this, arguments)` when the
// value reads either.
ast::Box<ast::Expr> call_plain_with_own_vars(ast::Box<ast::Expr> value,
                                             ast::Vec<ast::VarDeclarator> decls);

// Declarators without initialisers for the identifiers of `ids`.
ast::Vec<ast::VarDeclarator> declarators_of(const std::vector<ast::Ident>& ids);

}  // namespace quarn::utils
