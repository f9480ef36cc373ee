#pragma once
// The statement-list walk of passes that lower a statement into statements
// placed beside it: each element is walked, then what its walk asked for goes
// before and after it. The list is rebuilt once, so inserting beside every
// element stays linear. Passes that hoist one declaration to the head of the
// list use `insert_after_directives`.

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

// What the walk of one element asks to insert beside it.
struct StmtInserts {
  std::vector<ast::Stmt> before;
  std::vector<ast::Stmt> after;
};

// A statement as an element of a list of `T` (a statement or a module item).
template <class T>
T stmt_item(ast::Stmt s) {
  if constexpr (std::is_same_v<T, ast::Stmt>)
    return s;
  else
    return ast::build::module_item_stmt(std::move(s));
}

// Walks one element with the visitor's own operation for it.
template <class V, class T>
void visit_item(V& v, T& item) {
  if constexpr (std::is_same_v<T, ast::Stmt>)
    v.visit_mut_stmt(item);
  else
    v.visit_mut_module_item(item);
}

// `visit(T& item, StmtInserts& inserts)` walks one element and fills
// `inserts`; the statements are placed in the order they were added.
template <class T, class F>
void visit_list_with_inserts(ast::Vec<T>& list, F&& visit) {
  ast::Vec<T> old = ast::take(list);
  list.reserve(old.size());
  StmtInserts inserts;
  for (T& item : old) {
    visit(item, inserts);
    for (ast::Stmt& s : inserts.before) list.push_back(stmt_item<T>(std::move(s)));
    list.push_back(std::move(item));
    for (ast::Stmt& s : inserts.after) list.push_back(stmt_item<T>(std::move(s)));
    inserts.before.clear();
    inserts.after.clear();
  }
}

// A string-literal expression statement, as the directives heading a body.
inline bool is_directive(const ast::Stmt& s) {
  return s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str();
}
inline bool is_directive(const ast::ModuleItem& item) {
  return item.is_stmt() && is_directive(item.as_stmt());
}

// Inserts `s` after the directives heading the list.
template <class T>
void insert_after_directives(ast::Vec<T>& list, ast::Stmt s) {
  uint32_t at = 0;
  while (at < list.size() && is_directive(list[at])) ++at;
  list.insert(at, stmt_item<T>(std::move(s)));
}

}  // namespace quarn::utils
