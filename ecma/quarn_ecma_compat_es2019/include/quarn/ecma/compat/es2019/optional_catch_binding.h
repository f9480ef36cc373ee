#pragma once
// `catch { ... }` becomes `catch (e) { ... }` with a parameter of its own
// (a fresh mark), which no name in the body refers to.

#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2019 {

class OptionalCatchBindingHooks : public ast::HookMember {
 public:
  void exit_catch_clause(ast::CatchClause& c);
};

using OptionalCatchBinding = ast::HooksPass<OptionalCatchBindingHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline OptionalCatchBinding optional_catch_binding() {
  return OptionalCatchBinding();
}

}  // namespace quarn::compat::es2019
