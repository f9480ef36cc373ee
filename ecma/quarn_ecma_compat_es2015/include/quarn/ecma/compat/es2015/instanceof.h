#pragma once
// `a instanceof B` as `_instanceof(a, B)`, which honours Symbol.hasInstance.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class InstanceOfPass : public ast::NoTypesVisitMut {
 public:
  void visit_mut_expr(ast::Expr& e) override;
};

InstanceOfPass instance_of();

}  // namespace quarn::compat::es2015
