#pragma once
// A regular-expression literal with the sticky flag as a RegExp call, which
// engines without the flag's syntax still parse: `/a+/y` as
// `new RegExp("a+", "y")`.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2015 {

class StickyRegexHooks : public ast::HookMember {
 public:
  void exit_expr(ast::Expr& e);
};

using StickyRegexPass = ast::HooksPass<StickyRegexHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline StickyRegexPass sticky_regex() {
  return StickyRegexPass();
}

}  // namespace quarn::compat::es2015
