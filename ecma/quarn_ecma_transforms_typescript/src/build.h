/*
 * Each helper takes its operands by value and moves them into a builder call, so calls nest freely
 * and the result owns everything passed in. A subtree needed in two places must therefore be
 * cloned by the caller first. The expression helpers return boxed expressions that can serve as
 * operands of one another, while member and computed return a bare member node, which
 * target_member can turn into an assignment target. Statements are made last, by expr_stmt or by
 * var_decl followed by decl_stmt.
 */
#pragma once
// The few node shapes the TypeScript pass builds, in one place, on top of the
// generated builder. Every node gets the dummy span unless one is passed;
// strings get no raw text.

#include <utility>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::typescript::mk {

using ast::Box;
using ast::Expr;
using ast::Vec;
namespace b = ast::build;

// An identifier taken from a declaration such as `x?` may carry the optional flag, which has no
// place in an expression, so it is cleared. target_ident and binding do the same for their
// positions.
inline Box<Expr> ident(ast::Ident id) {
  id.optional = false;
  return Box<Expr>(Expr(std::move(id)));
}
// An identifier key is the text together with the context. With the default empty context the
// result does not match a binding whose context carries a mark, so pass that binding's context to
// refer to it.
inline ast::Ident name(Atom sym, SyntaxContext ctxt = SyntaxContext::empty()) {
  return b::ident(std::move(sym), {.ctxt = ctxt});
}
inline Box<Expr> str(Atom value) {
  return b::expr_lit(b::lit_str(std::move(value)));
}
inline Box<Expr> num(double value) {
  return b::expr_lit(b::lit_num(value));
}
// Needed around a sequence that stands as one operand: `f((a, b))` passes one argument, `f(a, b)`
// two.
inline Box<Expr> paren(Box<Expr> e) {
  return b::expr_paren(std::move(e));
}
// obj.prop
inline ast::MemberExpr member(Box<Expr> obj, Atom prop) {
  return b::member_expr(std::move(obj), b::member_prop_ident(std::move(prop)));
}
inline Box<Expr> member_expr(Box<Expr> obj, Atom prop) {
  return b::member_named(std::move(obj), prop);
}
// obj[key]
inline ast::MemberExpr computed(Box<Expr> obj, Box<Expr> key) {
  return b::member_expr(std::move(obj), b::member_prop_computed(std::move(key)));
}
inline Box<Expr> assign(ast::AssignTarget target, Box<Expr> value) {
  return b::expr_assign(ast::AssignOp::Assign, std::move(target), std::move(value));
}
inline ast::AssignTarget target_ident(ast::Ident id) {
  id.optional = false;
  return b::assign_target_simple(b::simple_assign_target_ident(std::move(id)));
}
inline ast::AssignTarget target_member(ast::MemberExpr m) {
  return b::assign_target_simple(ast::SimpleAssignTarget(std::move(m)));
}
inline Box<Expr> bin(ast::BinaryOp op, Box<Expr> left, Box<Expr> right) {
  return b::expr_bin(op, std::move(left), std::move(right));
}
inline Box<Expr> unary(ast::UnaryOp op, Box<Expr> arg) {
  return b::expr_unary(op, std::move(arg));
}
inline Box<Expr> void0() {
  return b::void_zero();
}
using b::arg;
// Pass the span of the replaced source when the call should keep its position.
inline Box<Expr> call(Box<Expr> callee, Vec<ast::ExprOrSpread> args, Span span = Span()) {
  return b::expr_call(b::callee_expr(std::move(callee)), {.span = span, .args = std::move(args)});
}
inline Box<Expr> seq(Vec<Box<Expr>> exprs) {
  return b::expr_seq({.exprs = std::move(exprs)});
}
inline Box<Expr> empty_object() {
  return b::expr_object();
}
inline Box<Expr> this_expr() {
  return b::expr_this();
}

inline ast::Stmt expr_stmt(Box<Expr> e, Span span = Span()) {
  return b::stmt_expr(std::move(e), {.span = span});
}
inline ast::Stmt empty_stmt(Span span = Span()) {
  return b::stmt_empty({.span = span});
}
inline ast::VarDeclarator declarator(ast::Pat name, ast::Option<Box<Expr>> init,
                                     Span span = Span()) {
  return b::var_declarator(std::move(name), {.span = span, .init = std::move(init)});
}
inline ast::Pat binding(ast::Ident id) {
  id.optional = false;
  return b::pat_ident(std::move(id));
}
inline Box<ast::VarDecl> var_decl(ast::VarDeclKind kind, Vec<ast::VarDeclarator> decls,
                                  Span span = Span()) {
  return Box<ast::VarDecl>(b::var_decl(kind, {.span = span, .decls = std::move(decls)}));
}
inline ast::Stmt decl_stmt(Box<ast::VarDecl> d) {
  return ast::Stmt(ast::Decl(std::move(d)));
}
// `name;`: a field declared without value.
inline ast::ClassMember field_decl(Atom name) {
  return ast::ClassMember(b::class_prop(b::prop_name_ident(std::move(name))));
}
// function (param) { body }
inline Box<Expr> fn_expr(ast::Pat param, Vec<ast::Stmt> body) {
  Vec<ast::Param> params;
  params.push_back(b::param(std::move(param)));
  return b::expr_fn(Box<ast::Function>(b::function(
      {.params = std::move(params), .body = b::block_stmt({.stmts = std::move(body)})})));
}

// Moves a list out of its slot, leaving the slot empty.
template <class T>
Vec<T> take_list(Vec<T>& slot) {
  return ast::take(slot);
}

template <class T>
Vec<T> vec_of(T a) {
  // Pushing moves the element in; a braced initializer list would have to copy it.
  Vec<T> v;
  v.push_back(std::move(a));
  return v;
}
template <class T>
Vec<T> vec_of(T a, T b) {
  Vec<T> v;
  // The size is known, so both elements fit without a second growth.
  v.reserve(2);
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  return v;
}

}  // namespace quarn::transforms::typescript::mk
