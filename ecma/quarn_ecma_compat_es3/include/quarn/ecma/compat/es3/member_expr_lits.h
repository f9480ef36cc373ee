#pragma once
// `obj.class` becomes `obj["class"]`: ES3 accepts no reserved word (of any
// edition, ES3's own included) after a dot.

#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es3 {

class MemberExprLitsHooks : public ast::HookMember {
 public:
  void exit_member_expr(ast::MemberExpr& m);
};

using MemberExprLits = ast::HooksPass<MemberExprLitsHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline MemberExprLits member_expr_lits() {
  return MemberExprLits();
}

}  // namespace quarn::compat::es3
