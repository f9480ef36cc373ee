/*
 * Rewrites the tree bottom-up: children are visited before the async function that holds them, so
 * nested ones are already wrapped when FunctionWrapper takes the outer one. Expressions are
 * replaced in place. A declaration becomes two, so the list visitors for statements and module
 * items handle it and rebuild their lists. A variable's name reaches its initialiser through one
 * member, set by the declarator and taken by the first expression visited after it.
 */
#pragma once
// A test-only pass that sends async functions through the function wrapper.
// Shared by the table tests and by tools_tool.

#include <optional>
#include <string>
#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/function/function_wrapper.h"
#include "quarn/ecma/visit/visit.h"
#include "restore.h"

namespace quarn::utils::testing {

namespace tb = ast::build;

// Copied unchanged onto each wrapper. tools_tool passes {}, so both stay false there.
struct WrapOptions {
  bool may_lose_name = false;
  bool may_lose_length = false;
};

// Async functions go through the function wrapper: expressions and arrows
// (named after the variable they initialise) become the wrapper's expression,
// declarations the forward and lazy declarations, a default-exported function
// the forward expression and the lazy declaration.
class WrapAsync : public ast::VisitMut {
 public:
  explicit WrapAsync(WrapOptions o) : o_(o) {}

  // The pattern is visited before the name is set, so an async function in a destructuring default
  // never picks up a name from here. A destructuring pattern leaves the name empty for the
  // initialiser too.
  void visit_mut_var_declarator(ast::VarDeclarator& d) override {
    visit_mut_pat(d.name);
    if (!d.init) return;
    std::optional<ast::Ident> name;
    if (d.name.is_ident()) name = d.name.as_ident().id;
    Restore<std::optional<ast::Ident>> outer(outer_name_, name);
    visit_mut_expr(**d.init);
  }
  void visit_mut_expr(ast::Expr& e) override {
    // Taking the name also clears it for the children: in `var f = g(async () => {})` the call
    // takes `f`, and the arrow inside gets no name.
    std::optional<ast::Ident> outer = std::exchange(outer_name_, std::nullopt);
    ast::VisitMut::visit_mut_expr(e);
    std::optional<FunctionWrapper> w;
    if (e.is_fn() && e.as_fn().function->is_async)
      w = FunctionWrapper::from_fn_expr(std::move(e.as_fn()));
    else if (e.is_arrow() && e.as_arrow().is_async)
      w = FunctionWrapper::from_arrow_expr(std::move(e.as_arrow()));
    if (!w) return;
    w->outer_name = outer;
    w->may_lose_name = o_.may_lose_name;
    w->may_lose_length = o_.may_lose_length;
    e = std::move(*w).into_expr();
  }
  // One async declaration yields two statements, so the list is rebuilt in order: `a; async
  // function f() {} b;` gives a, forward, lazy, b.
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override {
    ast::VecBuilder<ast::Stmt> out;
    for (ast::Stmt& s : stmts) {
      visit_mut_stmt(s);
      if (!is_async_decl(s)) {
        out.push_back(std::move(s));
        continue;
      }
      auto [forward, lazy] = wrap_decl(std::move(s.as_decl().as_fn()));
      out.push_back(tb::stmt_decl(ast::Decl(std::move(forward))));
      out.push_back(tb::stmt_decl(ast::Decl(std::move(lazy))));
    }
    stmts = out.finish();
  }
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override {
    ast::VecBuilder<ast::ModuleItem> out;
    for (ast::ModuleItem& item : items) {
      visit_mut_module_item(item);
      // Stays empty unless this item is split. The forward half takes the item's place, so an
      // `export` stays on it, and the lazy half follows as a plain statement.
      std::optional<ast::FnDecl> lazy;
      if (item.is_stmt() && is_async_decl(item.as_stmt())) {
        auto [forward, l] = wrap_decl(std::move(item.as_stmt().as_decl().as_fn()));
        item = ast::ModuleItem(tb::stmt_decl(ast::Decl(std::move(forward))));
        lazy = std::move(l);
      } else if (item.is_module_decl() && item.as_module_decl().is_export_decl() &&
                 is_async_fn_decl(item.as_module_decl().as_export_decl().decl)) {
        ast::ExportDecl& ex = item.as_module_decl().as_export_decl();
        auto [forward, l] = wrap_decl(std::move(ex.decl.as_fn()));
        ex.decl = ast::Decl(std::move(forward));
        lazy = std::move(l);
      } else if (item.is_module_decl() && item.as_module_decl().is_export_default_decl() &&
                 item.as_module_decl().as_export_default_decl().decl.is_fn() &&
                 item.as_module_decl().as_export_default_decl().decl.as_fn().function->is_async) {
        ast::DefaultDecl& d = item.as_module_decl().as_export_default_decl().decl;
        // A default export holds a function expression, not an FnDecl, so wrap_decl cannot serve
        // here and the flags are set by hand.
        FunctionWrapper w = FunctionWrapper::from_fn_expr(std::move(d.as_fn()));
        flags(w);
        auto [forward, l] = std::move(w).into_fn_expr_and_decl();
        d = ast::DefaultDecl(std::move(forward));
        lazy = std::move(l);
      }
      out.push_back(std::move(item));
      if (lazy) out.push_back(ast::ModuleItem(tb::stmt_decl(ast::Decl(std::move(*lazy)))));
    }
    items = out.finish();
  }

 private:
  static bool is_async_fn_decl(const ast::Decl& d) {
    return d.is_fn() && d.as_fn().function->is_async;
  }
  static bool is_async_decl(const ast::Stmt& s) {
    return s.is_decl() && is_async_fn_decl(s.as_decl());
  }
  // Must run before the into_ call, which consumes the wrapper.
  void flags(FunctionWrapper& w) const {
    w.may_lose_name = o_.may_lose_name;
    w.may_lose_length = o_.may_lose_length;
  }
  std::pair<ast::FnDecl, ast::FnDecl> wrap_decl(ast::FnDecl d) {
    FunctionWrapper w = FunctionWrapper::from_fn_decl(std::move(d));
    flags(w);
    return std::move(w).into_fn_decls();
  }

  WrapOptions o_;
  std::optional<ast::Ident> outer_name_;
};

}  // namespace quarn::utils::testing
