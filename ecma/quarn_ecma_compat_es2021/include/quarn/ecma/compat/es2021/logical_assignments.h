#pragma once
// `a ||= b` becomes `a || (a = b)` (likewise `&&=` and `??=`). A member
// target's object (unless `this`) and computed key are stored in temporaries
// so that each is evaluated once; the temporaries are declared by one `var`
// at the top of the statement list that made them, after its directives.

#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2021 {

class LogicalAssignments : public ast::NoTypesVisitMut {
 public:
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_param(ast::Param& p) override;
  void visit_mut_assign_pat(ast::AssignPat& p) override;
  void visit_mut_assign_pat_prop(ast::AssignPatProp& p) override;

 private:
  template <class T>
  void visit_list(ast::Vec<T>& list);
  ast::Vec<ast::VarDeclarator> vars_;
  // Walking a parameter list, whose defaults need temporaries of their own.
  bool in_params_ = false;
};

LogicalAssignments logical_assignments();

}  // namespace quarn::compat::es2021
