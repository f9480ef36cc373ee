#include "quarn/ecma/utils/call_temporaries.h"

#include <utility>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/utils/finders.h"

namespace quarn::utils {

namespace b = ast::build;

namespace {

ast::BlockStmtOrExpr block_with_vars(ast::Box<ast::Expr> value,
                                     ast::Vec<ast::VarDeclarator> decls) {
  ast::Vec<ast::Stmt> stmts;
  stmts.push_back(b::var_stmt(ast::VarDeclKind::Var, std::move(decls)));
  stmts.push_back(b::stmt_return({.arg = std::move(value)}));
  return b::block_stmt_or_expr_block_stmt({.stmts = std::move(stmts)});
}

}  // namespace

void declare_in_arrow_body(ast::ArrowExpr& arrow, ast::Vec<ast::VarDeclarator> decls) {
  if (decls.empty() || !arrow.body->is_expr()) return;
  *arrow.body = block_with_vars(ast::take(arrow.body->as_expr()), std::move(decls));
}

ast::Box<ast::Expr> call_with_own_vars(ast::Box<ast::Expr> value,
                                       ast::Vec<ast::VarDeclarator> decls) {
  if (decls.empty()) return value;
  ast::Expr arrow = b::expr_arrow(
      ast::Box<ast::BlockStmtOrExpr>(block_with_vars(std::move(value), std::move(decls))));
  return b::boxed(b::expr_call(b::callee_expr(b::boxed(std::move(arrow)))));
}

ast::Box<ast::Expr> call_plain_with_own_vars(ast::Box<ast::Expr> value,
                                             ast::Vec<ast::VarDeclarator> decls) {
  if (decls.empty()) return value;
  const bool receiver = contains_this_expr(*value) || contains_arguments(*value);
  ast::Vec<ast::Stmt> stmts;
  stmts.push_back(b::var_stmt(ast::VarDeclKind::Var, std::move(decls)));
  stmts.push_back(b::stmt_return({.arg = std::move(value)}));
  ast::Expr fn = b::expr_fn(
      ast::Box<ast::Function>(b::function({.body = b::block_stmt({.stmts = std::move(stmts)})})));
  if (!receiver) return b::boxed(b::expr_call(b::callee_expr(b::boxed(std::move(fn)))));
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(b::boxed(b::expr_this())));
  args.push_back(b::expr_or_spread(b::boxed(b::expr_ident(Atom("arguments")))));
  ast::Expr apply = b::expr_member(b::boxed(std::move(fn)), b::member_prop_ident("apply"));
  return b::boxed(
      b::expr_call(b::callee_expr(b::boxed(std::move(apply))), {.args = std::move(args)}));
}

ast::Vec<ast::VarDeclarator> declarators_of(const std::vector<ast::Ident>& ids) {
  ast::Vec<ast::VarDeclarator> out;
  for (const ast::Ident& id : ids) out.push_back(b::var_declarator(b::pat_ident(id)));
  return out;
}

}  // namespace quarn::utils
