// Hoists jest mock registrations within their statement lists.

#include "quarn/ecma/transforms/test_mock_hoisting.h"

#include <array>
#include <utility>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms {

namespace {

// These names are matched exactly, both after a jest chain and as names imported from
// @jest/globals.
constexpr std::array<std::string_view, 5> kMethods = {"mock", "unmock", "deepUnmock",
                                                      "enableAutomock", "disableAutomock"};

bool is_hoisted_method(std::string_view name) {
  for (std::string_view m : kMethods)
    if (m == name) return true;
  return false;
}

// A directive is recognised by shape alone: an expression statement holding a string literal. Its
// position is for the caller to check.
bool is_directive(const ast::Stmt& s) {
  return s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str();
}
bool is_directive(const ast::ModuleItem& i) {
  return i.is_stmt() && is_directive(i.as_stmt());
}

const ast::Stmt* stmt_of(const ast::Stmt& s) {
  return &s;
}
// Imports and exports have no statement to give, so the null result keeps them from being hoisted.
const ast::Stmt* stmt_of(const ast::ModuleItem& i) {
  return i.is_stmt() ? &i.as_stmt() : nullptr;
}

}  // namespace

TestMockHoisting test_mock_hoisting() {
  return TestMockHoisting();
}

// Takes the callee, not the whole call. A bare identifier must be a recorded import, with both
// name and syntax context equal, so the same spelling in another context does not match.
bool TestMockHoisting::is_jest_mock_call(const ast::Expr& callee) const {
  if (callee.is_ident()) {
    const ast::Ident& id = callee.as_ident();
    for (const auto& [sym, ctxt] : imported_names_)
      if (sym == id.sym && ctxt == id.ctxt) return true;
    return false;
  }
  if (!callee.is_member() || !callee.as_member().prop.is_ident()) return false;
  Atom method = callee.as_member().prop.as_ident().sym;
  const ast::Expr* e = &*callee.as_member().obj;
  // Walks through members and calls to the root of the chain. For jest.mock('a').mock('b') it
  // steps from the inner call to its callee and ends at jest; for obj.jest.mock() it ends at obj
  // and the test fails.
  for (;;) {
    if (e->is_member()) {
      e = &*e->as_member().obj;
    } else if (e->is_call() && e->as_call().callee.is_expr()) {
      e = &*e->as_call().callee.as_expr();
    } else {
      break;
    }
  }
  // The method tested is the last one of the chain, so jest.fn().mock() counts and jest.fn() does
  // not.
  return e->is_ident() && e->as_ident().sym == "jest" && is_hoisted_method(method.str());
}

template <class T>
void TestMockHoisting::hoist(ast::Vec<T>& list) {
  // Nested lists are hoisted first, each within itself; a call in a function body does not leave
  // it.
  for (T& item : list) {
    if constexpr (std::is_same_v<T, ast::Stmt>)
      visit_mut_stmt(item);
    else
      visit_mut_module_item(item);
  }
  auto hoisted_call = [&](const T& item) {
    const ast::Stmt* s = stmt_of(item);
    if (!s || !s->is_expr()) return false;
    const ast::Expr& e = *s->as_expr().expr;
    return e.is_call() && e.as_call().callee.is_expr() &&
           is_jest_mock_call(*e.as_call().callee.as_expr());
  };
  bool any = false;
  for (const T& item : list) any |= hoisted_call(item);
  // A list without mock calls is left untouched.
  if (!any) return;
  ast::Vec<T> hoisted;
  hoisted.reserve(8);
  ast::Vec<T> kept;
  kept.reserve(list.size());
  // Splitting in one pass keeps the relative order in both groups. The test must come before the
  // move, since it reads the item.
  for (T& item : list) {
    if (hoisted_call(item))
      hoisted.push_back(std::move(item));
    else
      kept.push_back(std::move(item));
  }
  // With 'use strict', an import and jest.mock('a'), kept holds two items and n is 1, so the call
  // lands between them.
  uint32_t n = 0;
  while (n < kept.size() && is_directive(kept[n])) ++n;
  ast::Vec<T> out;
  out.reserve(list.size());
  for (uint32_t i = 0; i < n; ++i) out.push_back(std::move(kept[i]));
  for (T& h : hoisted) out.push_back(std::move(h));
  for (uint32_t i = n; i < kept.size(); ++i) out.push_back(std::move(kept[i]));
  list = std::move(out);
}

void TestMockHoisting::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  // Names are gathered from the whole module before hoist runs, because the nested lists it visits
  // look them up too.
  for (const ast::ModuleItem& item : items) {
    if (!item.is_module_decl() || !item.as_module_decl().is_import()) continue;
    const ast::ImportDecl& d = item.as_module_decl().as_import();
    if (d.src->value != "@jest/globals") continue;
    for (const ast::ImportSpecifier& s : d.specifiers) {
      if (!s.is_named() || s.as_named().is_type_only) continue;
      const ast::ImportNamedSpecifier& n = s.as_named();
      // The exported name decides and the local one is recorded: { mock as m } stores m. Without a
      // separate exported name the local one serves as both.
      Atom imported = !n.imported              ? n.local.sym
                      : n.imported->is_ident() ? n.imported->as_ident().sym
                                               : n.imported->as_str().value;
      if (is_hoisted_method(imported.str()))
        imported_names_.emplace_back(n.local.sym, n.local.ctxt);
    }
  }
  hoist(items);
}

void TestMockHoisting::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  hoist(stmts);
}

}  // namespace quarn::transforms
