// Lowers `??` and `??=` to conditional expressions.

#include "quarn/ecma/compat/es2020/nullish_coalescing.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::es2020 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::Expr assign_to(const ast::Ident& id, ast::Expr value) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(id)),
                        boxed(std::move(value)));
}

ast::Stmt var_stmt(ast::Vec<ast::VarDeclarator> decls) {
  return b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(decls)}))));
}

// alias !== null && alias !== void 0 ? alias : alt, with `first` in place of
// the first read (it may assign the alias).
ast::Expr make_cond(bool no_document_all, Span span, const ast::Ident& alias, ast::Expr first,
                    ast::Expr alt) {
  ast::Expr test;
  if (no_document_all) {
    test = b::expr_bin(ast::BinaryOp::NotEq, boxed(std::move(first)),
                       boxed(b::expr_lit(b::lit_null())));
  } else {
    test = b::expr_bin(ast::BinaryOp::LogicalAnd,
                       boxed(b::expr_bin(ast::BinaryOp::NotEqEq, boxed(std::move(first)),
                                         boxed(b::expr_lit(b::lit_null())))),
                       boxed(b::expr_bin(ast::BinaryOp::NotEqEq, boxed(ast::Expr(alias)),
                                         boxed(b::expr_unary(ast::UnaryOp::Void,
                                                             boxed(b::expr_lit(b::lit_num(0))))))));
  }
  return b::expr_cond(boxed(std::move(test)), boxed(ast::Expr(alias)), boxed(std::move(alt)),
                      {.span = span});
}

}  // namespace

NullishCoalescing nullish_coalescing(bool no_document_all) {
  return NullishCoalescing(no_document_all);
}

template <class T>
void NullishCoalescing::visit_mut_stmt_like(ast::Vec<T>& list) {
  utils::visit_list_with_inserts(list, [&](T& item, utils::StmtInserts& inserts) {
    utils::visit_item(*this, item);
    if (!vars_.empty()) inserts.before.push_back(var_stmt(take(vars_)));
  });
}

void NullishCoalescing::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  visit_mut_stmt_like(items);
}

void NullishCoalescing::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  visit_mut_stmt_like(stmts);
}

void NullishCoalescing::visit_mut_block_stmt(ast::BlockStmt& block) {
  ast::Vec<ast::VarDeclarator> saved = take(vars_);
  visit_mut_stmts(block.stmts);
  vars_ = std::move(saved);
}

void NullishCoalescing::visit_mut_switch_case(ast::SwitchCase& c) {
  if (c.test) visit_mut_expr(**c.test);
  ast::Vec<ast::VarDeclarator> saved = take(vars_);
  visit_mut_stmts(c.cons);
  vars_ = std::move(saved);
}

void NullishCoalescing::visit_mut_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  ast::Vec<ast::VarDeclarator> saved = take(vars_);
  if (body.is_block_stmt()) {
    visit_mut_block_stmt(body.as_block_stmt());
  } else {
    visit_mut_expr(*body.as_expr());
    if (!vars_.empty()) {
      ast::Box<ast::Expr> value = take(body.as_expr());
      body = b::block_stmt_or_expr_block_stmt(
          {.stmts = b::list<ast::Stmt>(var_stmt(take(vars_)),
                                       b::stmt_return({.arg = std::move(value)}))});
    }
  }
  vars_ = std::move(saved);
}

void NullishCoalescing::visit_mut_expr(ast::Expr& e) {
  ast::NoTypesVisitMut::visit_mut_expr(e);
  if (e.is_bin() && e.as_bin().op == ast::BinaryOp::NullishCoalescing) {
    ast::BinExpr& bin = e.as_bin();
    auto [alias, aliased] = utils::ident_or_alias_for_expr(*bin.left, "ref");
    ast::Expr first;
    if (aliased) {
      vars_.push_back(b::var_declarator(b::pat_ident(alias)));
      first = assign_to(alias, std::move(*take(bin.left)));
    } else {
      first = ast::Expr(alias);
    }
    e = make_cond(no_document_all_, bin.span, alias, std::move(first), std::move(*take(bin.right)));
    return;
  }
  if (!e.is_assign() || e.as_assign().op != ast::AssignOp::NullishAssign ||
      !e.as_assign().left.is_simple())
    return;
  ast::AssignExpr& a = e.as_assign();
  ast::SimpleAssignTarget& target = a.left.as_simple();
  if (target.is_ident()) {
    ast::BindingIdent x = ast::clone(target.as_ident());
    ast::Expr cond =
        make_cond(no_document_all_, a.span, x.id, ast::Expr(x.id), std::move(*take(a.right)));
    e = b::expr_assign(ast::AssignOp::Assign,
                       b::assign_target_simple(ast::SimpleAssignTarget(std::move(x))),
                       boxed(std::move(cond)), {.span = a.span});
    return;
  }
  ast::Ident tmp = utils::alias_ident_for_simple_assign_target(target, "refs");
  vars_.push_back(b::var_declarator(b::pat_ident(tmp)));
  ast::SimpleAssignTarget write_target = ast::clone(target);
  ast::Expr write =
      b::expr_assign(ast::AssignOp::Assign, b::assign_target_simple(std::move(write_target)),
                     take(a.right), {.span = a.span});
  ast::Expr read = assign_to(tmp, std::move(*ast::expr_from_simple_assign_target(take(target))));
  ast::Expr cond = make_cond(no_document_all_, a.span, tmp, std::move(read), std::move(write));
  Span span = a.span;
  e = b::expr_assign(ast::AssignOp::Assign,
                     b::assign_target_simple(b::simple_assign_target_ident(tmp)),
                     boxed(std::move(cond)), {.span = span});
}

}  // namespace quarn::compat::es2020
