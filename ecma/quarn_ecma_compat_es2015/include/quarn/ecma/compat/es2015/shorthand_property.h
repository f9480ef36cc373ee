#pragma once
// `{a}` as `{a: a}` and `{m() {}}` as `{m: function () {}}`; a "__proto__"
// key becomes computed so that it still defines an own property.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2015 {

class ShorthandPropertyHooks : public ast::HookMember {
 public:
  void exit_prop(ast::Prop& p);
};

using ShorthandPropertyPass = ast::HooksPass<ShorthandPropertyHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline ShorthandPropertyPass shorthand_property() {
  return ShorthandPropertyPass();
}

}  // namespace quarn::compat::es2015
