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

#include <cstdint>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/ident_visitors.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2015 {

class FunctionNameHooks : public ast::HookMember {
 public:
  void enter_assign_expr(ast::AssignExpr& e);
  void exit_assign_expr(ast::AssignExpr& e);
  void exit_var_declarator(ast::VarDeclarator& d);
  // Key-value properties, taken at the property so that those an earlier
  // member of a shared walk made of methods are named too.
  void exit_prop(ast::Prop& p);

  using Names = absl::flat_hash_set<ast::Id, utils::IdHash>;

 private:
  // An assignment asks whether its name occurs in the function or class it
  // names. Asked inside another such assignment, the question keeps the names
  // it read here, by node, and the outer question takes them instead of
  // reading that subtree again: nested named functions cost the size of the
  // tree, not its depth times its size. Nothing this walk adds can change an
  // answer (the names it gives have fresh contexts), and nodes are not freed
  // within a run.
  absl::flat_hash_map<const void*, Names> names_below_;
  // Per assignment being walked, whether it will ask; and how many of them do.
  std::vector<bool> asks_;
  uint32_t open_ = 0;
};

using FunctionNamePass = ast::HooksPass<FunctionNameHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline FunctionNamePass function_name() {
  return FunctionNamePass();
}

}  // namespace quarn::compat::es2015
