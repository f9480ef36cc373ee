/*
 * Puts the helpers a file uses at its top, after its directives. In external mode a module gets
 * imports and a script gets `require` variables; otherwise the helpers' own statements are copied
 * in. A `require` variable holds the module object and not the function, so the script path then
 * walks the statements and turns a helper reference `x` into `x._`. The helper flags must be
 * complete before the pass runs, since a helper requested later is not added.
 */
#include "quarn/ecma/transforms/base/helpers/inject_helpers.h"

#include <string>

#include "helpers/helper_nodes.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/base/helpers/inline_helpers.h"

namespace quarn::helpers {
namespace {

bool is_directive(const ast::Stmt& s) {
  const ast::ExprStmt* e = s.get_expr();
  if (e == nullptr) return false;
  const ast::Lit* lit = e->expr->get_lit();
  return lit != nullptr && lit->is_str();
}

bool is_directive(const ast::ModuleItem& item) {
  const ast::Stmt* s = item.get_stmt();
  return s != nullptr && is_directive(*s);
}

// Counts only the leading run: a string statement that follows any other statement is no
// directive. Code placed ahead of "use strict" would cancel its effect, so this count is the
// insertion point.
template <class T>
uint32_t count_directives(const ast::Vec<T>& list) {
  uint32_t n = 0;
  while (n < list.size() && is_directive(list[n])) ++n;
  return n;
}

// Moves `items` into `list` before position `at`, keeping both orders.
template <class T>
void insert_all(ast::Vec<T>& list, uint32_t at, ast::Vec<T>&& items) {
  // `at` must not exceed the list's size. With the list [d, a], `at` 1 and the items [h], the
  // result is [d, h, a].
  if (items.empty()) return;
  ast::Vec<T> merged;
  merged.reserve(list.size() + items.size());
  for (uint32_t i = 0; i < at; ++i) merged.push_back(std::move(list[i]));
  for (T& item : items) merged.push_back(std::move(item));
  for (uint32_t i = at; i < list.size(); ++i) merged.push_back(std::move(list[i]));
  list = std::move(merged);
}

}  // namespace

void build_helper_imports(ast::Vec<ast::ModuleItem>& out) {
  const Helpers& helpers = HELPERS.get();
  // The reader stays open during the loop, so a `request` made meanwhile raises an internal error
  // instead of changing the flags.
  Helpers::Reader reader = helpers.read();
  SyntaxContext ctxt = helpers.context();
  for (std::size_t i = 0; i < kHelperCount; ++i) {
    if (!reader.used()[i]) continue;
    const HelperInfo& info = detail::kHelperTable[i];
    out.push_back(nodes::import_underscore(info.ident, ctxt, info.module_path));
  }
}

ast::Stmt build_helper_require(Mark global_mark, std::string_view name, Mark helper_mark) {
  // The name `extend` gives the variable `_extend` and the path `@quarn/helpers/_/_extend`.
  std::string ident = "_" + std::string(name);
  // The context is derived from the mark in the same way as in `Helpers::context`, so that
  // `visit_mut_expr` recognises references to this variable.
  return nodes::require_var(ident, SyntaxContext::empty().apply_mark(helper_mark),
                            SyntaxContext::empty().apply_mark(global_mark),
                            "@quarn/helpers/_/" + ident);
}

void build_helper_requires(ast::Vec<ast::Stmt>& out, Mark global_mark) {
  const Helpers& helpers = HELPERS.get();
  Helpers::Reader reader = helpers.read();
  for (std::size_t i = 0; i < kHelperCount; ++i) {
    if (reader.used()[i])
      out.push_back(
          build_helper_require(global_mark, detail::kHelperTable[i].name, helpers.mark()));
  }
}

void InjectHelpers::visit_module_items(ast::Vec<ast::ModuleItem>& items) {
  const Helpers& helpers = HELPERS.get();
  ast::Vec<ast::ModuleItem> added;
  if (helpers.external()) {
    if (any_helper_used()) {
      helper_ctxt_ = helpers.context();
      build_helper_imports(added);
    }
  } else {
    ast::Vec<ast::Stmt> stmts;
    build_inline_helpers(stmts);
    for (ast::Stmt& s : stmts) added.push_back(ast::ModuleItem(std::move(s)));
  }
  insert_all(items, count_directives(items), std::move(added));
}

void InjectHelpers::visit_script_stmts(ast::Vec<ast::Stmt>& stmts) {
  const Helpers& helpers = HELPERS.get();
  ast::Vec<ast::Stmt> added;
  if (helpers.external()) {
    if (any_helper_used()) {
      helper_ctxt_ = helpers.context();
      build_helper_requires(added, global_mark_);
    }
  } else {
    build_inline_helpers(added);
  }
  if (added.empty()) return;
  insert_all(stmts, count_directives(stmts), std::move(added));
  // The added declarations are walked too but keep their names: a declared name is a binding and
  // not an expression, and `require` carries the global mark.
  for (ast::Stmt& s : stmts) visit_mut_stmt(s);
}

void InjectHelpers::visit_mut_module(ast::Module& n) {
  visit_module_items(n.body);
}

void InjectHelpers::visit_mut_script(ast::Script& n) {
  visit_script_stmts(n.body);
}

void InjectHelpers::visit_mut_expr(ast::Expr& n) {
  if (const ast::Ident* id = n.get_ident();
      id != nullptr && helper_ctxt_ && id->ctxt == *helper_ctxt_) {
    n = nodes::underscore_member(*id, id->span);
    // Stops here, since walking the new member would match its object again and wrap it without
    // end.
    return;
  }
  ast::visit_mut_children_with(n, *this);
}

InjectHelpers inject_helpers(Mark global_mark) {
  return InjectHelpers(global_mark);
}

void inject_helpers_visit_mut_module(InjectHelpers& pass, ast::Vec<ast::ModuleItem>& items) {
  pass.visit_module_items(items);
}

void inject_helpers_visit_mut_script(InjectHelpers& pass, ast::Vec<ast::Stmt>& stmts) {
  pass.visit_script_stmts(stmts);
}

void rewrite_helper_reference(InjectHelpers& pass, ast::Expr& expr) {
  pass.visit_mut_expr(expr);
}

}  // namespace quarn::helpers
