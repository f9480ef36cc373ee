#pragma once
// `{a}` as `{a: a}` and `{m() {}}` as `{m: function () {}}`; a "__proto__"
// key becomes computed so that it still defines an own property.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class ShorthandPropertyPass : public ast::NoTypesVisitMut {
 public:
  void visit_mut_prop(ast::Prop& p) override;
};

ShorthandPropertyPass shorthand_property();

}  // namespace quarn::compat::es2015
