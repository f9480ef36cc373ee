#pragma once
// A rest element whose argument is itself a pattern (`var [...[a, b]] = x;`)
// is later syntax than the rest of the destructuring forms: for targets that
// keep destructuring, a program holding one in a binding has its patterns
// lowered by the destructuring pass. Assignment patterns are left alone
// (their nested rest is older syntax). Generator parameters move into the
// body only where that cannot be told apart.
//
//   NestedRest pass = nested_rest({});
//   pass.visit_mut_program(program);

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/compat/es2015/destructuring.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class NestedRest : public ast::NoTypesVisitMut {
 public:
  explicit NestedRest(DestructuringConfig config) : config_(config) {}

  void visit_mut_program(ast::Program& p) override;

 private:
  DestructuringConfig config_;
};

NestedRest nested_rest(DestructuringConfig config);

// Whether a binding anywhere in the program holds `...` before a pattern.
bool has_nested_rest_binding(const ast::Program& p);

}  // namespace quarn::compat::es2015
