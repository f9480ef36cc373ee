#pragma once
// The few node shapes the TypeScript pass builds, in one place. Every node
// gets the dummy span unless one is passed; strings get no raw text.

#include <utility>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::typescript::mk {

using ast::Box;
using ast::Expr;
using ast::Vec;

inline Box<Expr> ident(ast::Ident id) {
  id.optional = false;
  return Box<Expr>(Expr(std::move(id)));
}
inline ast::Ident name(Atom sym, SyntaxContext ctxt = SyntaxContext::empty()) {
  return ast::Ident(Span(), ctxt, std::move(sym), false);
}
inline Box<Expr> str(Atom value) {
  return Box<Expr>(Expr(ast::Lit(ast::Str(Span(), std::move(value), ast::None))));
}
inline Box<Expr> num(double value) {
  return Box<Expr>(Expr(ast::Lit(ast::Number(Span(), value, ast::None))));
}
inline Box<Expr> paren(Box<Expr> e) {
  return Box<Expr>(Expr(ast::ParenExpr(Span(), std::move(e))));
}
// obj.prop
inline ast::MemberExpr member(Box<Expr> obj, Atom prop) {
  return ast::MemberExpr(Span(), std::move(obj), ast::MemberProp(ast::IdentName(Span(), prop)));
}
inline Box<Expr> member_expr(Box<Expr> obj, Atom prop) {
  return Box<Expr>(Expr(member(std::move(obj), std::move(prop))));
}
// obj[key]
inline ast::MemberExpr computed(Box<Expr> obj, Box<Expr> key) {
  return ast::MemberExpr(Span(), std::move(obj),
                         ast::MemberProp(ast::ComputedPropName(Span(), std::move(key))));
}
inline Box<Expr> assign(ast::AssignTarget target, Box<Expr> value) {
  return Box<Expr>(
      Expr(ast::AssignExpr(Span(), ast::AssignOp::Assign, std::move(target), std::move(value))));
}
inline ast::AssignTarget target_ident(ast::Ident id) {
  id.optional = false;
  return ast::AssignTarget(ast::SimpleAssignTarget(ast::binding_ident_from(std::move(id))));
}
inline ast::AssignTarget target_member(ast::MemberExpr m) {
  return ast::AssignTarget(ast::SimpleAssignTarget(std::move(m)));
}
inline Box<Expr> bin(ast::BinaryOp op, Box<Expr> left, Box<Expr> right) {
  return Box<Expr>(Expr(ast::BinExpr(Span(), op, std::move(left), std::move(right))));
}
inline Box<Expr> unary(ast::UnaryOp op, Box<Expr> arg) {
  return Box<Expr>(Expr(ast::UnaryExpr(Span(), op, std::move(arg))));
}
inline Box<Expr> void0() {
  return unary(ast::UnaryOp::Void, num(0));
}
inline Box<Expr> call(Box<Expr> callee, Vec<ast::ExprOrSpread> args, Span span = Span()) {
  return Box<Expr>(Expr(ast::CallExpr(span, SyntaxContext::empty(), ast::Callee(std::move(callee)),
                                      std::move(args), ast::None)));
}
inline ast::ExprOrSpread arg(Box<Expr> e) {
  return ast::ExprOrSpread(ast::None, std::move(e));
}
inline Box<Expr> seq(Vec<Box<Expr>> exprs) {
  return Box<Expr>(Expr(ast::SeqExpr(Span(), std::move(exprs))));
}
inline Box<Expr> empty_object() {
  return Box<Expr>(Expr(ast::ObjectLit(Span(), {})));
}

inline ast::Stmt expr_stmt(Box<Expr> e, Span span = Span()) {
  return ast::Stmt(ast::ExprStmt(span, std::move(e)));
}
inline ast::Stmt empty_stmt(Span span = Span()) {
  return ast::Stmt(ast::EmptyStmt(span));
}
inline ast::VarDeclarator declarator(ast::Pat name, ast::Option<Box<Expr>> init,
                                     Span span = Span()) {
  return ast::VarDeclarator(span, std::move(name), std::move(init), false);
}
inline ast::Pat binding(ast::Ident id) {
  id.optional = false;
  return ast::Pat(ast::binding_ident_from(std::move(id)));
}
inline Box<ast::VarDecl> var_decl(ast::VarDeclKind kind, Vec<ast::VarDeclarator> decls,
                                  Span span = Span()) {
  return Box<ast::VarDecl>(
      ast::VarDecl(span, SyntaxContext::empty(), kind, false, std::move(decls)));
}
inline ast::Stmt decl_stmt(Box<ast::VarDecl> d) {
  return ast::Stmt(ast::Decl(std::move(d)));
}

// Moves a list out of its slot, leaving the slot empty.
template <class T>
Vec<T> take_list(Vec<T>& slot) {
  Vec<T> out = std::move(slot);
  slot = Vec<T>();
  return out;
}

template <class T>
Vec<T> vec_of(T a) {
  Vec<T> v;
  v.push_back(std::move(a));
  return v;
}
template <class T>
Vec<T> vec_of(T a, T b) {
  Vec<T> v;
  v.reserve(2);
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  return v;
}

}  // namespace quarn::transforms::typescript::mk
