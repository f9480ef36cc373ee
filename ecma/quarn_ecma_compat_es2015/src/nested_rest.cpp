// Binding patterns with a pattern after `...`, lowered with the rest of the
// program's destructuring.

#include "quarn/ecma/compat/es2015/nested_rest.h"

namespace quarn::compat::es2015 {

namespace {

class NestedRestFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_rest_pat(const ast::RestPat& r) override {
    if (r.arg->is_array() || r.arg->is_object()) found = true;
    if (!found) ast::NoTypesVisit::visit_rest_pat(r);
  }
  // An assignment's target is not a binding.
  void visit_assign_expr(const ast::AssignExpr& e) override { ast::visit_with(*e.right, *this); }
};

}  // namespace

bool has_nested_rest_binding(const ast::Program& p) {
  NestedRestFinder f;
  ast::visit_with(p, f);
  return f.found;
}

NestedRest nested_rest(DestructuringConfig config) {
  return NestedRest(config);
}

void NestedRest::visit_mut_program(ast::Program& p) {
  if (!has_nested_rest_binding(p)) return;
  Destructuring pass(config_);
  if (p.is_module())
    pass.visit_mut_module_items(p.as_module().body);
  else
    pass.visit_mut_stmts(p.as_script().body);
}

}  // namespace quarn::compat::es2015
