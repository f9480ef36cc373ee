#pragma once
// The few nodes the utilities build, in one place.

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils::build {

inline ast::Box<ast::Expr> ident_expr(ast::Ident i) {
  return ast::Box<ast::Expr>(ast::Expr(std::move(i)));
}

// { key: value } with an identifier key.
inline ast::Prop key_value_prop(ast::IdentName key, ast::Box<ast::Expr> value) {
  return ast::Prop(ast::KeyValueProp(ast::PropName(std::move(key)), std::move(value)));
}

// { key: value } in an object pattern, with an identifier key.
inline ast::ObjectPatProp key_value_pat_prop(ast::IdentName key, ast::Pat value) {
  return ast::ObjectPatProp(
      ast::KeyValuePatProp(ast::PropName(std::move(key)), ast::Box<ast::Pat>(std::move(value))));
}

inline ast::Pat assign_pat(ast::Pat left, ast::Box<ast::Expr> right) {
  return ast::Pat(ast::AssignPat(Span(), ast::Box<ast::Pat>(std::move(left)), std::move(right)));
}

}  // namespace quarn::utils::build

namespace quarn::utils::build {

inline ast::Expr str_expr(Span span, Atom value) {
  return ast::Expr(ast::Lit(ast::Str(span, std::move(value), ast::None)));
}

}  // namespace quarn::utils::build

namespace quarn::utils::build {

inline ast::Box<ast::Expr> object_expr(Span span, ast::Vec<ast::PropOrSpread> props) {
  return ast::Box<ast::Expr>(ast::Expr(ast::ObjectLit(span, std::move(props))));
}

}  // namespace quarn::utils::build

#include "quarn/ecma/ast/build_shorthands.h"

namespace quarn::utils::build {

// The shapes the rewriting tools (hoister, super calls, function wrapper)
// share; every node has the dummy span and the empty context unless given.

using ast::build::arg;
using ast::build::member_named;

// callee(args...) with an identifier callee.
inline ast::Expr call_ident(const ast::Ident& callee, ast::Vec<ast::ExprOrSpread> args,
                            Span span = {}) {
  return ast::build::expr_call(ast::build::callee_expr(ident_expr(callee)),
                               {.span = span, .args = std::move(args)});
}

inline ast::VarDeclarator declarator(const ast::Ident& name,
                                     ast::Option<ast::Box<ast::Expr>> init) {
  return ast::build::var_declarator(ast::build::pat_ident(name), {.init = std::move(init)});
}

// var <decls>;
inline ast::Stmt var_stmt(ast::Vec<ast::VarDeclarator> decls) {
  return ast::build::var_stmt(ast::VarDeclKind::Var, std::move(decls));
}

inline ast::Param param_of(ast::Pat pat, Span span = {}) {
  return ast::build::param(std::move(pat), {.span = span});
}

}  // namespace quarn::utils::build
