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

ShorthandPropertyPass shorthand_property();

}  // namespace quarn::compat::es2015
