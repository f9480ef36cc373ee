#pragma once
// Whether syntax is a constant built only of literals (strings, numbers,
// booleans, null, nested arrays and objects with plain keys), and a size
// estimate that counts brackets, elements, keys and properties.

#include <cstddef>
#include <utility>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::utils {

class LiteralMeasure : public ast::Visit {
 public:
  explicit LiteralMeasure(bool allow_non_json) : allow_non_json(allow_non_json) {}
  std::size_t cost = 0;
  bool is_literal = true;
  // Array holes and infinite numbers are accepted.
  bool allow_non_json;

  void visit_expr(const ast::Expr& n) override;
  void visit_array_lit(const ast::ArrayLit& n) override;
  void visit_prop(const ast::Prop& n) override;
  void visit_prop_name(const ast::PropName& n) override;
  void visit_number(const ast::Number& n) override;
  void visit_pat(const ast::Pat& n) override;

 private:
  void visit_jsx_element_like(const ast::Vec<ast::JSXElementChild>& children,
                              const ast::Vec<ast::JSXAttrOrSpread>* attrs);
};

// (is literal, cost). `Node` is an expression, an optional expression, a list
// of array elements or object members, or one property.
template <class Node>
std::pair<bool, std::size_t> measure_literal(const Node& n, bool allow_non_json) {
  LiteralMeasure m(allow_non_json);
  if constexpr (std::is_same_v<Node, ast::Option<ast::Box<ast::Expr>>>) {
    if (n) m.visit_expr(**n);
  } else {
    ast::visit_with(n, m);
  }
  return {m.is_literal, m.cost};
}

template <class Node>
bool node_is_literal(const Node& n) {
  return measure_literal(n, true).first;
}

}  // namespace quarn::utils
