#pragma once
// Anonymous function and class expressions named after the binding,
// assignment target or property key that receives them, as ES2015 names
// them at run time:
//
//   var f = function () {};   var f = function f() {};
//   o = { m: function () {} } o = { m: function m() {} }
//
// Only a function or class written directly (in parentheses at most) is
// named, as the language names it; names and keys built by other passes are
// left alone. A function that refers to the assigned variable stays
// anonymous; reserved words get an underscore (`default` as `_default`).

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2015 {

class FunctionNameHooks : public ast::HookMember {
 public:
  void exit_assign_expr(ast::AssignExpr& e);
  void exit_var_declarator(ast::VarDeclarator& d);
  // Key-value properties, taken at the property so that those an earlier
  // member of a shared walk made of methods are named too.
  void exit_prop(ast::Prop& p);
};

using FunctionNamePass = ast::HooksPass<FunctionNameHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline FunctionNamePass function_name() {
  return FunctionNamePass();
}

}  // namespace quarn::compat::es2015
