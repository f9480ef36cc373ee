/*
 * Builds expression, statement and declarator nodes from plain values, so that callers need not
 * box operands or fill the builder's option structs themselves. The functions nest: the result of
 * one is passed as an operand to the next. Node arguments are taken by value and moved into the
 * new node, so an expression can stand in one place only, and a caller that needs it twice must
 * make a second one.
 */
#pragma once
// Small node builders the decorator passes share.

#include <string_view>
#include <utility>
#include <vector>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::transforms::proposal::dec {

namespace b = ast::build;

using ast::build::boxed;

inline ast::Expr str(std::string_view text, Span span = Span()) {
  return b::expr_lit(b::lit_str(Atom(text), {.span = span}));
}

inline ast::Expr num(double v) {
  return b::expr_lit(b::lit_num(v));
}

// A list of move-only expressions (an initializer list would copy them).
template <class... A>
std::vector<ast::Expr> exprs(A&&... a) {
  // Arguments are forwarded, so pass temporaries or moved nodes; an lvalue would ask for a copy.
  std::vector<ast::Expr> out;
  out.reserve(sizeof...(A));
  (out.push_back(std::forward<A>(a)), ...);
  return out;
}

inline ast::Expr plain_ident(std::string_view name) {
  return ast::Expr(b::ident(Atom(name)));
}

using ast::build::void_zero;

inline ast::Expr member(ast::Expr obj, std::string_view prop) {
  return b::member_named(boxed(std::move(obj)), Atom(prop));
}

inline ast::Expr call(ast::Expr callee, std::vector<ast::Expr> args = {}) {
  ast::Vec<ast::ExprOrSpread> list;
  for (ast::Expr& a : args) list.push_back(b::expr_or_spread(boxed(std::move(a))));
  return b::expr_call(b::callee_expr(boxed(std::move(callee))), {.args = std::move(list)});
}

inline ast::Expr array(std::vector<ast::Expr> elems) {
  ast::Vec<ast::Option<ast::ExprOrSpread>> list;
  // The list's slots are optional because an array literal may have holes; every slot is filled
  // here, so `[a, , b]` cannot be built this way.
  for (ast::Expr& e : elems) list.push_back(b::expr_or_spread(boxed(std::move(e))));
  return b::expr_array({.elems = std::move(list)});
}

// The value of a sequence is that of its last element: `(a, b, c)` yields `c`, so order matters to
// the caller.
inline ast::Expr seq(std::vector<ast::Expr> exprs) {
  ast::Vec<ast::Box<ast::Expr>> list;
  for (ast::Expr& e : exprs) list.push_back(boxed(std::move(e)));
  return b::expr_seq({.exprs = std::move(list)});
}

inline ast::Expr assign(ast::Ident target, ast::Expr value) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(std::move(target))),
                        boxed(std::move(value)));
}

inline ast::Stmt expr_stmt(ast::Expr e) {
  return b::stmt_expr(boxed(std::move(e)));
}

// Has no initializer, as in `var x;`.
inline ast::VarDeclarator declarator(ast::Ident id) {
  return b::var_declarator(b::pat_ident(std::move(id)));
}

using ast::build::var_stmt;

// A call of a runtime helper, requested by the caller.
inline ast::Expr helper(std::string_view name) {
  return ast::Expr(helpers::helper_ident(name, Span()));
}

inline ast::Ident private_ident(std::string_view name, Span span = Span()) {
  return ast::ident_new_private(Atom(name), span);
}

}  // namespace quarn::transforms::proposal::dec
