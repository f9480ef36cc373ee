#pragma once
// The expressions below a node, reached as the generic walk reaches them (through the schema's
// child walks), for the passes that walk the commonest expressions without their entries: each
// expression goes to `v.visit_mut_expr`, lists one element after another, and the nodes that
// only carry expressions (arguments, callees, member and computed names) are gone through here.
// What holds no expression is passed over, types among it.

#include <type_traits>

#include "quarn/ecma/visit/children.h"

namespace quarn::transforms::typescript {

template <class V, class N>
void visit_expr_children(V& v, N& n);

template <class V, class T>
void visit_expr_child(V& v, T& c) {
  if constexpr (!ast::kHoldsExpr<T>) {
    return;
  } else if constexpr (std::is_same_v<T, ast::Expr>) {
    v.visit_mut_expr(c);
  } else if constexpr (ast::kIsBox<T>) {
    visit_expr_child(v, *c);
  } else if constexpr (ast::kIsOption<T>) {
    if (c) visit_expr_child(v, *c);
  } else if constexpr (ast::kIsVec<T>) {
    for (auto& x : c) visit_expr_child(v, x);
  } else if constexpr (std::is_same_v<T, ast::ExprOrSpread> || std::is_same_v<T, ast::Callee> ||
                       std::is_same_v<T, ast::MemberProp> ||
                       std::is_same_v<T, ast::ComputedPropName>) {
    visit_expr_children(v, c);
  } else {
    ast::visit_mut_entry(v, c);
  }
}

template <class V, class N>
void visit_expr_children(V& v, N& n) {
  ast::for_each_runtime_child(n, [&v](auto& c) { visit_expr_child(v, c); });
}

}  // namespace quarn::transforms::typescript
