#pragma once
// A rewrite that removes or splices statements must not turn a string
// statement into a directive ("use strict" after a dropped `var x;`): the
// leading string statements of a list that were not leading before had no
// effect, and they go.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::optimization {

inline const ast::Stmt* string_stmt(const ast::Stmt& s) {
  return s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str() ? &s
                                                                                          : nullptr;
}
inline const ast::Stmt* string_stmt(const ast::ModuleItem& i) {
  const ast::Stmt* s = i.get_stmt();
  return s ? string_stmt(*s) : nullptr;
}

// A "use strict" among the leading string statements.
inline bool has_use_strict_directive(const ast::Vec<ast::Stmt>& stmts) {
  for (const ast::Stmt& s : stmts) {
    if (string_stmt(s) == nullptr) return false;
    if (ast::is_use_strict(s)) return true;
  }
  return false;
}

// The leading string statements, by node.
template <class Item>
std::vector<const void*> directives_of(const ast::Vec<Item>& items) {
  std::vector<const void*> out;
  for (const Item& i : items) {
    const ast::Stmt* s = string_stmt(i);
    if (s == nullptr) break;
    out.push_back(s->as_expr().expr->address());
  }
  return out;
}

template <class Item>
void keep_directives(ast::Vec<Item>& items, const std::vector<const void*>& before) {
  uint32_t i = 0;
  while (i < items.size()) {
    const ast::Stmt* s = string_stmt(items[i]);
    if (s == nullptr) return;
    if (std::find(before.begin(), before.end(), s->as_expr().expr->address()) != before.end()) {
      ++i;
      continue;
    }
    items.remove(i);
  }
}

}  // namespace quarn::transforms::optimization
