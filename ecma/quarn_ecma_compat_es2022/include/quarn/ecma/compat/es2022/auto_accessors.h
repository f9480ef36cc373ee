#pragma once
// Auto-accessors, which no engine runs yet, for the class-properties
// lowering: each one without decorators becomes a private storage field, a
// getter and a setter, in its place:
//
//   class A { accessor x = 1; }
//   class A { #__x_1 = 1; get x() { return this.#__x_1; } set x(_v) { this.#__x_1 = _v; } }
//
// A decorated one is the decorator lowering's; one whose computed key is
// not a literal stays (its key would be evaluated twice).

#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2022 {

// Whether `a` is one this lowering rewrites.
bool expands(const ast::AutoAccessor& a);
// Rewrites those of `c`'s own members.
void expand_auto_accessors(ast::Class& c);

// The rewrite on every class of a file, for targets whose classes stay:
// no engine parses `accessor`, whatever else it runs.
class AutoAccessors : public ast::NoTypesVisitMut {
 public:
  void visit_mut_class(ast::Class& c) override;
};

AutoAccessors auto_accessors();

}  // namespace quarn::compat::es2022
