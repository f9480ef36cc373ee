#pragma once
// Shorthands over the generated node builder (builder.h) that many passes
// share; they add no shape of their own.

#include <utility>

#include "quarn/ecma/ast/builder.h"

namespace quarn::ast::build {

// The expression in a box of its own, where a field holds a Box<Expr>.
inline Box<Expr> boxed(Expr e) {
  return Box<Expr>(std::move(e));
}

// A call argument that is not spread.
inline ExprOrSpread arg(Box<Expr> e) {
  return expr_or_spread(std::move(e));
}

// `void 0`
inline Expr void_zero() {
  return expr_unary(UnaryOp::Void, expr_lit(lit_num(0)));
}

// obj.name
inline Expr member_named(Box<Expr> obj, Atom name, Span span = {}, Span name_span = {}) {
  return expr_member(std::move(obj), member_prop_ident(name, {.span = name_span}), {.span = span});
}

// var / let / const <decls>;
inline Stmt var_stmt(VarDeclKind kind, Vec<VarDeclarator> decls) {
  return stmt_decl(decl_var(Box<VarDecl>(var_decl(kind, {.decls = std::move(decls)}))));
}

}  // namespace quarn::ast::build
