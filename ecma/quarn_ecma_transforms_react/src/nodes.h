/*
 * Thin inline wrappers over the AST builders, which return owned nodes, bare or boxed, so that a
 * pass can nest them without spelling out the builders' option structs. Spans default to the empty
 * one, so a caller that wants a node tied to source text passes its own. Boxes and argument lists
 * are taken by value and moved into the new node.
 */
#pragma once
// The small nodes the React passes build, made in one place. Strings made here
// have no raw text, so the printer picks the quotes.

#include <string_view>
#include <utility>

#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/ast/builder.h"

namespace quarn::transforms::react::nodes {

namespace b = ast::build;

inline ast::Box<ast::Expr> boxed(ast::Expr e) {
  return ast::Box<ast::Expr>::make(std::move(e));
}

inline ast::Str str(Atom value, Span span = {}) {
  return b::str(value, {.span = span});
}
inline ast::Expr str_expr(Atom value, Span span = {}) {
  return b::expr_lit(b::lit_str(value, {.span = span}));
}
inline ast::Expr null_expr() {
  return b::expr_lit(b::lit_null());
}
inline ast::Expr bool_expr(bool value, Span span = {}) {
  return b::expr_lit(b::lit_bool({.span = span, .value = value}));
}
// `void 0`
inline ast::Expr void_zero() {
  return b::expr_unary(ast::UnaryOp::Void, boxed(b::expr_lit(b::lit_num(0))));
}
// With the default empty context only the text identifies the name; a reference to a particular
// binding needs that binding's `ctxt`.
inline ast::Ident ident(Atom sym, SyntaxContext ctxt = SyntaxContext::empty(), Span span = {}) {
  return b::ident(sym, {.span = span, .ctxt = ctxt});
}
// Taken by value: a caller that passes an lvalue keeps its identifier and can build further
// references from it.
inline ast::Box<ast::Expr> ident_expr(ast::Ident id) {
  return boxed(ast::Expr(std::move(id)));
}
inline ast::ExprOrSpread arg(ast::Box<ast::Expr> e) {
  return b::expr_or_spread(std::move(e));
}
inline ast::Expr call(Span span, ast::Box<ast::Expr> callee, ast::Vec<ast::ExprOrSpread> args) {
  return b::expr_call(b::callee_expr(std::move(callee)), {.span = span, .args = std::move(args)});
}
inline ast::PropName ident_key(Atom name, Span span = {}) {
  return b::prop_name_ident(name, {.span = span});
}
inline ast::PropOrSpread key_value(ast::PropName key, ast::Box<ast::Expr> value) {
  return b::prop_or_spread_prop(
      ast::Box<ast::Prop>::make(b::prop_key_value(std::move(key), std::move(value))));
}
inline ast::Stmt expr_stmt(ast::Box<ast::Expr> e, Span span = {}) {
  return b::stmt_expr(std::move(e), {.span = span});
}
inline ast::Pat binding(ast::Ident id) {
  return b::pat_ident(std::move(id));
}

}  // namespace quarn::transforms::react::nodes
