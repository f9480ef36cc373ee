#pragma once
// `typeof` through the runtime helper `_type_of`, which names symbols
// "symbol" where the engine's own operator only knows polyfilled objects.
// Comparisons with a type name that is never "symbol" stay native.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2015 {

class TypeOfSymbolHooks : public ast::HookMember {
 public:
  void enter_fn_decl(ast::FnDecl& f);
  void enter_function(ast::Function& f);
  void enter_bin_expr(ast::BinExpr& b);
  void exit_expr(ast::Expr& e);
};

using TypeOfSymbolPass = ast::HooksPass<TypeOfSymbolHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline TypeOfSymbolPass typeof_symbol() {
  return TypeOfSymbolPass();
}

}  // namespace quarn::compat::es2015
