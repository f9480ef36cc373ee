#pragma once
// `a instanceof B` as `_instanceof(a, B)`, which honours Symbol.hasInstance.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2015 {

class InstanceOfHooks : public ast::HookMember {
 public:
  void exit_expr(ast::Expr& e);
};

using InstanceOfPass = ast::HooksPass<InstanceOfHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline InstanceOfPass instance_of() {
  return InstanceOfPass();
}

}  // namespace quarn::compat::es2015
