// Lowers `??` and `??=` to conditional expressions.

#include "quarn/ecma/compat/es2020/nullish_coalescing.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <optional>
#include <utility>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/alias.h"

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

ast::Vec<ast::VarDeclarator>& NullishCoalescingHooks::vars() {
  // The walk starts at a statement list or a program.
  if (frames_.empty()) internal_error("nullish coalescing walked outside a statement list");
  return frames_.back().vars;
}

void NullishCoalescingHooks::leave_stmt() {
  Frame& f = frames_.back();
  if (--f.depth == 0 && !f.vars.empty()) insert_before(var_stmt(take(f.vars)));
}

void NullishCoalescingHooks::enter_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  if (body.is_expr()) open(&body, true);
}

void NullishCoalescingHooks::exit_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  if (frames_.empty() || frames_.back().owner != &body || !frames_.back().body) return;
  ast::Vec<ast::VarDeclarator> made = take(frames_.back().vars);
  frames_.pop_back();
  if (made.empty()) return;
  if (body.is_block_stmt()) {
    // A member before this one in the walk made the body a block around the
    // returned value: the declaration goes right before that return.
    ast::Vec<ast::Stmt>& stmts = body.as_block_stmt().stmts;
    stmts.insert(stmts.size() - 1, var_stmt(std::move(made)));
    return;
  }
  ast::Box<ast::Expr> value = take(body.as_expr());
  body = b::block_stmt_or_expr_block_stmt(
      {.stmts = b::list<ast::Stmt>(var_stmt(std::move(made)),
                                   b::stmt_return({.arg = std::move(value)}))});
}

void NullishCoalescingHooks::enter_expr(ast::Expr& e) {
  if (!defaults_.empty() && defaults_.back() == &e) {
    defaults_.pop_back();
    open(&e);
    frames_.back().default_value = true;
    if (e.is_call() && e.as_call().callee.is_expr())
      frames_.back().callee = e.as_call().callee.as_expr().get();
  }
  if (e.is_bin() && e.as_bin().op == ast::BinaryOp::NullishCoalescing) {
    auto [alias, aliased] = utils::ident_or_alias_for_expr(*e.as_bin().left, "ref");
    named_.push_back({&e, std::move(alias), aliased, false});
    return;
  }
  if (!e.is_assign() || e.as_assign().op != ast::AssignOp::NullishAssign ||
      !e.as_assign().left.is_simple() || e.as_assign().left.as_simple().is_ident())
    return;
  // `o[k] ??= v` is rewritten before the walk goes below it: the target is
  // copied, and members sharing the walk that rewrite on entry (chains in
  // `k`) must meet both copies, as a walk of theirs after this one would.
  // The target's own `??` are lowered first, so that both copies hold the
  // same temporaries.
  ast::AssignExpr& a = e.as_assign();
  ast::SimpleAssignTarget& target = a.left.as_simple();
  ast::Ident tmp = utils::alias_ident_for_simple_assign_target(target, "refs");
  {
    NullishCoalescingHooks inner(no_document_all_);
    inner.open(nullptr);
    ast::TraversalVisitMut<ast::HookChain<NullishCoalescingHooks>> walk(
        ast::HookChain<NullishCoalescingHooks>(std::move(inner)));
    walk.visit_mut_simple_assign_target(target);
    for (ast::VarDeclarator& d : walk.hooks().member<0>().frames_.back().vars)
      vars().push_back(std::move(d));
  }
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
  // Declared at the exit, after what the value's walk declares.
  named_.push_back({&e, std::move(tmp), true, true});
}

void NullishCoalescingHooks::exit_expr(ast::Expr& e) {
  std::optional<Named> named;
  if (!named_.empty() && named_.back().at == &e) {
    named = std::move(named_.back());
    named_.pop_back();
  }
  if (frames_.empty() || frames_.back().owner != &e || !frames_.back().default_value)
    return lower(e, std::move(named));
  ast::Expr* value = &e;
  ast::Vec<ast::Stmt>* wrapper = nullptr;
  if (e.is_call() && e.as_call().callee.is_expr() &&
      e.as_call().callee.as_expr().get() != frames_.back().callee &&
      e.as_call().callee.as_expr()->is_arrow() &&
      e.as_call().callee.as_expr()->as_arrow().body->is_block_stmt()) {
    wrapper = &e.as_call().callee.as_expr()->as_arrow().body->as_block_stmt().stmts;
    if (wrapper->empty() || !wrapper->back().is_return() || !wrapper->back().as_return().arg)
      internal_error("a default value wrapped without its value returned");
    value = &**wrapper->back().as_return().arg;
  }
  lower(*value, std::move(named));
  ast::Vec<ast::VarDeclarator> made = take(frames_.back().vars);
  frames_.pop_back();
  if (made.empty()) return;
  if (wrapper) {
    wrapper->insert(wrapper->size() - 1, var_stmt(std::move(made)));
  } else {
    for (ast::VarDeclarator& d : made) vars().push_back(std::move(d));
  }
}

void NullishCoalescingHooks::lower(ast::Expr& e, std::optional<Named> named) {
  if (named && named->assign) {
    vars().push_back(b::var_declarator(b::pat_ident(named->alias)));
    return;
  }
  if (e.is_bin() && e.as_bin().op == ast::BinaryOp::NullishCoalescing) {
    ast::BinExpr& bin = e.as_bin();
    // An operator a member before this one made here was not seen on entry.
    if (!named) {
      auto [alias, aliased] = utils::ident_or_alias_for_expr(*bin.left, "ref");
      named = Named{&e, std::move(alias), aliased, false};
    }
    const ast::Ident& alias = named->alias;
    ast::Expr first;
    if (named->aliased) {
      vars().push_back(b::var_declarator(b::pat_ident(alias)));
      first = assign_to(alias, std::move(*take(bin.left)));
    } else {
      first = ast::Expr(alias);
    }
    e = make_cond(no_document_all_, bin.span, alias, std::move(first), std::move(*take(bin.right)));
    return;
  }
  // `x ??= v`: the target is read again, nothing is copied.
  if (!e.is_assign() || e.as_assign().op != ast::AssignOp::NullishAssign ||
      !e.as_assign().left.is_simple() || !e.as_assign().left.as_simple().is_ident())
    return;
  ast::AssignExpr& a = e.as_assign();
  ast::BindingIdent x = ast::clone(a.left.as_simple().as_ident());
  ast::Expr cond =
      make_cond(no_document_all_, a.span, x.id, ast::Expr(x.id), std::move(*take(a.right)));
  e = b::expr_assign(ast::AssignOp::Assign,
                     b::assign_target_simple(ast::SimpleAssignTarget(std::move(x))),
                     boxed(std::move(cond)), {.span = a.span});
}

}  // namespace quarn::compat::es2020
