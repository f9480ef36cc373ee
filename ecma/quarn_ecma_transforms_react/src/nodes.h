#pragma once
// The small nodes the React passes build, made in one place. Strings made here
// have no raw text, so the printer picks the quotes.

#include <string_view>
#include <utility>

#include "quarn/ecma/ast/ast.h"

namespace quarn::transforms::react::nodes {

inline ast::Box<ast::Expr> boxed(ast::Expr e) {
  return ast::Box<ast::Expr>::make(std::move(e));
}

inline ast::Str str(Atom value, Span span = {}) {
  return ast::Str(span, value, ast::None);
}
inline ast::Expr str_expr(Atom value, Span span = {}) {
  return ast::Expr(ast::Lit(str(value, span)));
}
inline ast::Expr null_expr() {
  return ast::Expr(ast::Lit(ast::Null(Span())));
}
inline ast::Expr bool_expr(bool value, Span span = {}) {
  return ast::Expr(ast::Lit(ast::Bool(span, value)));
}
// `void 0`
inline ast::Expr void_zero() {
  return ast::Expr(ast::UnaryExpr(Span(), ast::UnaryOp::Void,
                                  boxed(ast::Expr(ast::Lit(ast::Number(Span(), 0, ast::None))))));
}
inline ast::Ident ident(Atom sym, SyntaxContext ctxt = SyntaxContext::empty(), Span span = {}) {
  return ast::Ident(span, ctxt, sym, false);
}
inline ast::Box<ast::Expr> ident_expr(ast::Ident id) {
  return boxed(ast::Expr(std::move(id)));
}
inline ast::ExprOrSpread arg(ast::Box<ast::Expr> e) {
  return ast::ExprOrSpread(ast::None, std::move(e));
}
inline ast::Expr call(Span span, ast::Box<ast::Expr> callee, ast::Vec<ast::ExprOrSpread> args) {
  return ast::Expr(ast::CallExpr(span, SyntaxContext::empty(), ast::Callee(std::move(callee)),
                                 std::move(args), ast::None));
}
inline ast::PropName ident_key(Atom name, Span span = {}) {
  return ast::PropName(ast::IdentName(span, name));
}
inline ast::PropOrSpread key_value(ast::PropName key, ast::Box<ast::Expr> value) {
  return ast::PropOrSpread(
      ast::Box<ast::Prop>::make(ast::Prop(ast::KeyValueProp(std::move(key), std::move(value)))));
}
inline ast::Stmt expr_stmt(ast::Box<ast::Expr> e, Span span = {}) {
  return ast::Stmt(ast::ExprStmt(span, std::move(e)));
}
inline ast::Pat binding(ast::Ident id) {
  return ast::Pat(ast::BindingIdent(std::move(id), ast::None));
}

}  // namespace quarn::transforms::react::nodes
