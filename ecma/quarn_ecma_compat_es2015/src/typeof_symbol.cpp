// typeof through the runtime helper, guarded for undeclared names.

#include "quarn/ecma/compat/es2015/typeof_symbol.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

bool is_typeof(const ast::Expr& e) {
  return e.is_unary() && e.as_unary().op == ast::UnaryOp::TypeOf;
}

bool is_non_symbol_literal(const ast::Expr& e) {
  if (!e.is_lit() || !e.as_lit().is_str()) return false;
  const Atom& v = e.as_lit().as_str().value;
  return v == "number" || v == "string" || v == "boolean" || v == "function" || v == "undefined";
}

// The helper's own body, when it is compiled with the program.
bool is_helper_body(const ast::Function& f) {
  if (!f.body || f.body->stmts.empty()) return false;
  const ast::Stmt& s = f.body->stmts[0];
  if (!s.is_expr() || !s.as_expr().expr->is_lit() || !s.as_expr().expr->as_lit().is_str())
    return false;
  const Atom& v = s.as_expr().expr->as_lit().as_str().value;
  return v == "@babel/helpers - typeof" || v == "@quarn/helpers - typeof";
}

}  // namespace

// The helper itself keeps the native operator.
void TypeOfSymbolHooks::enter_fn_decl(ast::FnDecl& f) {
  if (f.ident.sym == "_type_of") skip_subtree();
}

void TypeOfSymbolHooks::enter_function(ast::Function& f) {
  if (is_helper_body(f)) skip_subtree();
}

void TypeOfSymbolHooks::enter_bin_expr(ast::BinExpr& bin) {
  switch (bin.op) {
    case ast::BinaryOp::EqEq:
    case ast::BinaryOp::NotEq:
    case ast::BinaryOp::EqEqEq:
    case ast::BinaryOp::NotEqEq:
      if ((is_typeof(*bin.left) && is_non_symbol_literal(*bin.right)) ||
          (is_typeof(*bin.right) && is_non_symbol_literal(*bin.left)))
        skip_subtree();
      break;
    default:
      break;
  }
}

void TypeOfSymbolHooks::exit_expr(ast::Expr& e) {
  if (!is_typeof(e)) return;
  ast::UnaryExpr& u = e.as_unary();
  Span span = u.span;
  helpers::request_helper_type_of();
  ast::Ident helper = helpers::helper_ident("type_of", Span());
  auto call = [&](ast::Box<ast::Expr> arg) {
    return b::expr_call(
        b::callee_expr(boxed(ast::Expr(helper))),
        {.span = span, .args = b::list<ast::ExprOrSpread>(b::expr_or_spread(std::move(arg)))});
  };
  if (u.arg->is_ident()) {
    // An undeclared name must not throw: typeof leaves it "undefined".
    ast::Ident x = u.arg->as_ident();
    ast::Expr test = b::expr_bin(ast::BinaryOp::EqEqEq,
                                 boxed(b::expr_unary(ast::UnaryOp::TypeOf, boxed(ast::Expr(x)))),
                                 boxed(b::expr_lit(b::lit_str("undefined"))));
    ast::Expr alt = call(ast::take(u.arg));
    e = b::expr_cond(boxed(std::move(test)), boxed(b::expr_lit(b::lit_str("undefined"))),
                     boxed(std::move(alt)), {.span = span});
    return;
  }
  e = call(ast::take(u.arg));
}

}  // namespace quarn::compat::es2015
