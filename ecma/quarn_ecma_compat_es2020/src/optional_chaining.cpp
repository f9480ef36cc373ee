// The optional-chaining pass: each chain is lowered by the shared chain
// lowering, and the temporaries it makes are declared where they belong.

#include "quarn/ecma/compat/es2020/optional_chaining.h"

#include <type_traits>
#include <utility>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/compat/es2020/optional_chain.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::es2020 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::Stmt var_stmt(ast::Vec<ast::VarDeclarator> decls) {
  return b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(decls)}))));
}

bool is_delete_of_chain(const ast::Expr& e) {
  return e.is_unary() && e.as_unary().op == ast::UnaryOp::Delete &&
         e.as_unary().arg->is_opt_chain();
}

}  // namespace

OptionalChaining::OptionalChaining(OptionalChainingConfig config, Mark unresolved_mark)
    : config_(config), unresolved_ctxt_(SyntaxContext::empty().apply_mark(unresolved_mark)) {}

OptionalChaining optional_chaining(OptionalChainingConfig config, Mark unresolved_mark) {
  return OptionalChaining(config, unresolved_mark);
}

template <class T>
void OptionalChaining::visit_mut_list(ast::Vec<T>& list) {
  ast::Vec<ast::VarDeclarator> saved = take(pending_);
  if constexpr (std::is_same_v<T, ast::Stmt>)
    ast::NoTypesVisitMut::visit_mut_stmts(list);
  else
    ast::NoTypesVisitMut::visit_mut_module_items(list);
  if (!pending_.empty()) utils::insert_after_directives(list, var_stmt(take(pending_)));
  pending_ = std::move(saved);
}

void OptionalChaining::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  visit_mut_list(items);
}

void OptionalChaining::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  visit_mut_list(stmts);
}

void OptionalChaining::visit_mut_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  if (body.is_block_stmt()) {
    visit_mut_stmts(body.as_block_stmt().stmts);
    return;
  }
  ast::Vec<ast::VarDeclarator> saved = take(pending_);
  visit_mut_expr(*body.as_expr());
  if (!pending_.empty()) {
    ast::Box<ast::Expr> value = take(body.as_expr());
    body = b::block_stmt_or_expr_block_stmt(
        {.stmts = b::list<ast::Stmt>(var_stmt(take(pending_)),
                                     b::stmt_return({.arg = std::move(value)}))});
  }
  pending_ = std::move(saved);
}

void OptionalChaining::visit_mut_pat(ast::Pat& p) {
  if (!p.is_assign()) {
    ast::NoTypesVisitMut::visit_mut_pat(p);
    return;
  }
  ast::AssignPat& a = p.as_assign();
  ast::Vec<ast::VarDeclarator> saved = take(pending_);
  visit_mut_expr(*a.right);
  if (!pending_.empty()) {
    // `(() => { var _a; return value; })()`: evaluated where the default is.
    ast::Box<ast::Expr> value = take(a.right);
    ast::BlockStmtOrExpr body = b::block_stmt_or_expr_block_stmt(
        {.stmts = b::list<ast::Stmt>(var_stmt(take(pending_)),
                                     b::stmt_return({.arg = std::move(value)}))});
    a.right = boxed(b::expr_call(
        b::callee_expr(boxed(b::expr_arrow(ast::Box<ast::BlockStmtOrExpr>(std::move(body)))))));
  }
  pending_ = std::move(saved);
  visit_mut_pat(*a.left);
}

void OptionalChaining::visit_mut_expr(ast::Expr& e) {
  if (e.is_opt_chain() || is_delete_of_chain(e)) {
    OptionalChainSettings settings{config_.no_document_all, config_.pure_getters, unresolved_ctxt_};
    lower_optional_chain(e, settings, pending_);
    // The chain's own base, computed keys and arguments: chains of their own
    // are lowered in the result.
  } else if (is_call_of_chain_member(e)) {
    OptionalChainSettings settings{config_.no_document_all, config_.pure_getters, unresolved_ctxt_};
    lower_optional_callee(e.as_call(), settings, pending_);
  } else if (is_tag_of_chain_member(e)) {
    OptionalChainSettings settings{config_.no_document_all, config_.pure_getters, unresolved_ctxt_};
    lower_optional_tag(e.as_tagged_tpl(), settings, pending_);
  }
  ast::NoTypesVisitMut::visit_mut_expr(e);
}

}  // namespace quarn::compat::es2020
