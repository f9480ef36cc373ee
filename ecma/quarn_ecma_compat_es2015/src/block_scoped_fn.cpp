// Block-level function declarations as block-scoped function expressions.

#include "quarn/ecma/compat/es2015/block_scoped_fn.h"

#include <utility>
#include <vector>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

BlockScopedFunctionsPass block_scoped_fn() {
  return BlockScopedFunctionsPass();
}

void BlockScopedFunctionsPass::visit_mut_function(ast::Function& f) {
  if (!f.body) return;
  for (ast::Param& p : f.params) {
    visit_mut_decorators(p.decorators);
    visit_mut_pat(p.pat);
  }
  // The body's own statements, not the body as a block: its declarations
  // are function-wide already.
  for (ast::Stmt& s : f.body->stmts) visit_mut_stmt(s);
}

namespace {

bool is_str_stmt(const ast::Stmt& s) {
  return s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str();
}

// Whether the block's statements would move: a function declaration, or a
// string statement that goes to the front past another statement.
bool reorders(const ast::Vec<ast::Stmt>& stmts) {
  bool prologue = true;
  for (const ast::Stmt& s : stmts) {
    if (is_str_stmt(s) && (prologue || s.as_expr().expr->as_lit().as_str().value != "use strict")) {
      if (!prologue) return true;
      continue;
    }
    prologue = false;
    if (s.is_decl() && s.as_decl().is_fn()) return true;
  }
  return false;
}

}  // namespace

void BlockScopedFunctionsPass::visit_mut_ident(ast::Ident& i) {
  for (Watched& w : watched_)
    if (w.sym == i.sym && w.ctxt == i.ctxt) w.used = true;
}

void BlockScopedFunctionsPass::visit_mut_block_stmt(ast::BlockStmt& block) {
  if (!reorders(block.stmts)) {
    for (ast::Stmt& s : block.stmts) visit_mut_stmt(s);
    return;
  }
  // Whether each declaration names itself is seen on the way through it, not
  // by reading it again.
  std::vector<bool> names_itself(block.stmts.size());
  for (uint32_t i = 0; i < block.stmts.size(); ++i) {
    ast::Stmt& s = block.stmts[i];
    if (!s.is_decl() || !s.as_decl().is_fn()) {
      visit_mut_stmt(s);
      continue;
    }
    ast::FnDecl& fn = s.as_decl().as_fn();
    ast::deep([&] {
      visit_mut_ident(fn.ident);
      watched_.push_back({fn.ident.sym, fn.ident.ctxt, false});
      visit_mut_function(*fn.function);
      names_itself[i] = watched_.back().used;
      watched_.pop_back();
    });
  }
  std::vector<ast::Stmt> front;
  std::vector<ast::Stmt> back;
  bool prologue = true;
  for (uint32_t i = 0; i < block.stmts.size(); ++i) {
    ast::Stmt& s = block.stmts[i];
    bool is_str = is_str_stmt(s);
    // A "use strict" from further down would become the directive of an
    // arrow's body at the front: it keeps its place.
    if (is_str && (prologue || s.as_expr().expr->as_lit().as_str().value != "use strict")) {
      front.push_back(std::move(s));
      continue;
    }
    prologue = false;
    if (s.is_decl() && s.as_decl().is_fn() && !names_itself[i]) {
      ast::FnDecl& fn = s.as_decl().as_fn();
      ast::Expr value = b::expr_fn(std::move(fn.function), {.ident = fn.ident});
      ast::Vec<ast::VarDeclarator> decls;
      decls.push_back(b::var_declarator(b::pat_ident(fn.ident),
                                        {.init = ast::Box<ast::Expr>(std::move(value))}));
      // A sloppy block function the resolver bound in its function (or
      // script) is that function's binding: it stays one once lowered.
      ast::VarDeclKind kind =
          fn.ident.ctxt == block.ctxt ? ast::VarDeclKind::Let : ast::VarDeclKind::Var;
      front.push_back(b::stmt_decl(
          b::decl_var(ast::Box<ast::VarDecl>(b::var_decl(kind, {.decls = std::move(decls)})))));
      continue;
    }
    back.push_back(std::move(s));
  }
  ast::Vec<ast::Stmt> out;
  out.reserve(block.stmts.size());
  for (ast::Stmt& s : front) out.push_back(std::move(s));
  for (ast::Stmt& s : back) out.push_back(std::move(s));
  block.stmts = std::move(out);
}

}  // namespace quarn::compat::es2015
