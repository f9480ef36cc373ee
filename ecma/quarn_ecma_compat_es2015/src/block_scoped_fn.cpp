// Block-level function declarations as block-scoped function expressions.

#include "quarn/ecma/compat/es2015/block_scoped_fn.h"

#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

BlockScopedFunctionsPass block_scoped_fn() {
  return BlockScopedFunctionsPass();
}

namespace {

bool is_str_stmt(const ast::Stmt& s) {
  return s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str();
}

bool has_use_strict(const ast::Vec<ast::Stmt>& stmts) {
  for (const ast::Stmt& s : stmts) {
    if (!is_str_stmt(s)) return false;
    if (s.as_expr().expr->as_lit().as_str().value == "use strict") return true;
  }
  return false;
}

// Sloppy code may declare a function twice in one list: the last one is what
// the name holds when the list starts, the others are never seen.
// Only plain functions may repeat: with an async function or a generator
// among them the list is an early error, left for the engine to report.
void drop_repeated_functions(ast::Vec<ast::Stmt>& stmts) {
  absl::flat_hash_map<ast::Id, uint32_t> last;
  for (uint32_t i = 0; i < stmts.size(); ++i) {
    if (!stmts[i].is_decl() || !stmts[i].as_decl().is_fn()) continue;
    const ast::Function& f = *stmts[i].as_decl().as_fn().function;
    if (f.is_async || f.is_generator) return;
    last[ast::to_id(stmts[i].as_decl().as_fn().ident)] = i;
  }
  if (last.size() == 0) return;
  for (uint32_t i = 0; i < stmts.size(); ++i)
    if (stmts[i].is_decl() && stmts[i].as_decl().is_fn() &&
        last[ast::to_id(stmts[i].as_decl().as_fn().ident)] != i)
      stmts[i] = b::stmt_empty();
}

ast::Stmt fn_binding(ast::FnDecl& fn, ast::VarDeclKind kind) {
  ast::Expr value = b::expr_fn(std::move(fn.function), {.ident = fn.ident});
  ast::Vec<ast::VarDeclarator> decls;
  decls.push_back(
      b::var_declarator(b::pat_ident(fn.ident), {.init = ast::Box<ast::Expr>(std::move(value))}));
  return b::stmt_decl(
      b::decl_var(ast::Box<ast::VarDecl>(b::var_decl(kind, {.decls = std::move(decls)}))));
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

void BlockScopedFunctionsPass::visit_mut_module(ast::Module& m) {
  strict_ = true;
  ast::NoTypesVisitMut::visit_mut_module(m);
}

void BlockScopedFunctionsPass::visit_mut_script(ast::Script& s) {
  strict_ = has_use_strict(s.body);
  ast::NoTypesVisitMut::visit_mut_script(s);
}

void BlockScopedFunctionsPass::visit_mut_class(ast::Class& c) {
  bool saved = std::exchange(strict_, true);
  ast::NoTypesVisitMut::visit_mut_class(c);
  strict_ = saved;
}

void BlockScopedFunctionsPass::visit_mut_function(ast::Function& f) {
  if (!f.body) return;
  bool saved = strict_;
  strict_ = strict_ || has_use_strict(f.body->stmts);
  for (ast::Param& p : f.params) {
    visit_mut_decorators(p.decorators);
    visit_mut_pat(p.pat);
  }
  // The body's own statements, not the body as a block: its declarations
  // are function-wide already.
  for (ast::Stmt& s : f.body->stmts) visit_mut_stmt(s);
  strict_ = saved;
}

// A switch's functions are made when the switch starts, whichever case runs:
// they become bindings in a block around it.
void BlockScopedFunctionsPass::visit_mut_module_item(ast::ModuleItem& i) {
  strict_ = true;
  ast::NoTypesVisitMut::visit_mut_module_item(i);
}

void BlockScopedFunctionsPass::visit_mut_stmt(ast::Stmt& s) {
  if (!in_stmt_ && prologue_) {
    if (!is_str_stmt(s))
      prologue_ = false;
    else if (s.as_expr().expr->as_lit().as_str().value == "use strict")
      strict_ = true;
  }
  bool saved = std::exchange(in_stmt_, true);
  ast::NoTypesVisitMut::visit_mut_stmt(s);
  in_stmt_ = saved;
  // A strict switch's functions are its own, as a block's; and one with an
  // async function or a generator may not repeat a name.
  if (!s.is_switch() || strict_) return;
  ast::SwitchStmt& sw = s.as_switch();
  bool any = false;
  for (const ast::SwitchCase& c : sw.cases) {
    for (const ast::Stmt& st : c.cons) {
      if (!st.is_decl() || !st.as_decl().is_fn()) continue;
      const ast::Function& f = *st.as_decl().as_fn().function;
      if (f.is_async || f.is_generator) return;
      any = true;
    }
  }
  if (!any) return;
  absl::flat_hash_map<ast::Id, uint32_t> at;
  ast::Vec<ast::Stmt> stmts;
  ast::VarDeclKind kind = ast::VarDeclKind::Var;
  for (ast::SwitchCase& c : sw.cases) {
    for (ast::Stmt& st : c.cons) {
      if (!st.is_decl() || !st.as_decl().is_fn()) continue;
      ast::FnDecl& fn = st.as_decl().as_fn();
      ast::Id id = ast::to_id(fn.ident);
      ast::Stmt binding = fn_binding(fn, kind);
      st = b::stmt_empty();
      auto [it, fresh] = at.try_emplace(id, stmts.size());
      if (fresh)
        stmts.push_back(std::move(binding));
      else
        stmts[it->second] = std::move(binding);
    }
  }
  stmts.push_back(std::move(s));
  s = b::stmt_block({.stmts = std::move(stmts)});
}

void BlockScopedFunctionsPass::visit_mut_ident(ast::Ident& i) {
  for (Watched& w : watched_)
    if (w.sym == i.sym && w.ctxt == i.ctxt) w.used = true;
}

void BlockScopedFunctionsPass::visit_mut_block_stmt(ast::BlockStmt& block) {
  if (!strict_) drop_repeated_functions(block.stmts);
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
