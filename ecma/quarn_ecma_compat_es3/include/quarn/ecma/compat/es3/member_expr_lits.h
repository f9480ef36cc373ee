#pragma once
// `obj.class` becomes `obj["class"]`: ES3 accepts no reserved word (of any
// edition, ES3's own included) after a dot.

#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es3 {

class MemberExprLits : public ast::NoTypesVisitMut {
 public:
  void visit_mut_member_expr(ast::MemberExpr& m) override;
};

MemberExprLits member_expr_lits();

}  // namespace quarn::compat::es3
