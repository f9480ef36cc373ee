#pragma once
// An anonymous `export default class` is named "default" natively; lowered,
// its constructor takes the name of the binding it is declared as.

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

// Whether a static member defines `name` itself (or may, through a computed key).
bool defines_static_name(const ast::Class& c);

// `(Object.getOwnPropertyDescriptor(C, "name") || {}).configurable !== false &&
// Object.defineProperty(C, "name", { value: "default" })`: engines from before
// ES2015 made a function's name non-configurable, and defining it there throws.
ast::Expr name_class_default(const ast::Ident& cls);

}  // namespace quarn::utils
