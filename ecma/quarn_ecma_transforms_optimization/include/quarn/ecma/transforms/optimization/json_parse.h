#pragma once
// Large array and object literals made only of JSON values become
// `JSON.parse('...')`, which engines read faster than the literal.

#include <cstddef>
#include <limits>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::optimization {

class JsonParse : public ast::VisitMut {
 public:
  // The largest value switches the pass off.
  explicit JsonParse(std::size_t min_cost) : min_cost_(min_cost) {}
  void visit_mut_expr(ast::Expr& e) override;

 private:
  std::size_t min_cost_;
};

inline JsonParse json_parse(std::size_t min_cost) {
  return JsonParse(min_cost);
}

}  // namespace quarn::transforms::optimization
