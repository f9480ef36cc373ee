#pragma once
// Sets of the identifiers a piece of code names, for the optimizers' tests of
// whether code may move past other code, and the minifier's short boolean.
//
// Every identifier node counts: references, bindings (also `{ a = 1 }` in a
// pattern), function and class names, labels, the leftmost name of a JSX
// member tag and a JSX element's name. Member and property names count only
// when computed; private names never. TypeScript types are not walked.

#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/ident_visitors.h"

namespace quarn::utils {

using IdSet = absl::flat_hash_set<ast::Id, IdHash>;

// Everything the input names, nested functions included.
IdSet collect_used_ids(const ast::Function& f);
IdSet collect_used_ids(const ast::Vec<ast::Pat>& pats);
IdSet collect_used_ids(const ast::Vec<ast::Param>& params);

// What the input names outside nested functions: a function (its
// parameters too), a constructor, a method, getter or setter is not entered;
// an arrow's parameters are, its body not. The name of a function or class
// is still counted, so a function declaration gives its name alone.
IdSet collect_used_ids_ignoring_nested(const ast::FnDecl& f);
IdSet collect_used_ids_ignoring_nested(const ast::Expr& e);
IdSet collect_used_ids_ignoring_nested(const ast::Expr* e);

// What is named inside the functions, constructors, accessor bodies and
// arrow bodies nested in the input (a declaration's own name is outside its
// function).
IdSet collect_nested_fn_ids(const ast::BlockStmt* block);
IdSet collect_nested_fn_ids(const ast::Vec<ast::Stmt>& stmts);

// `!0` for true, `!1` for false: the minifier's boolean.
void make_bool_expr(ast::Expr& slot, Span span, bool value);
ast::Expr make_bool_expr(Span span, bool value);

}  // namespace quarn::utils
