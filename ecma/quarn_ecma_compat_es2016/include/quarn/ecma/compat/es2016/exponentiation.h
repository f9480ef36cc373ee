#pragma once
// The exponent operator for engines without it: `a ** b` becomes
// Math.pow(a, b) and `t **= v` a plain assignment of such a call. A member
// target reads and stores through temporaries, so its object and key are
// evaluated once, when the assignment runs; the temporaries are declared
// just before the statement that holds the assignment.
//
//   Exponentiation pass = exponentiation();
//   pass.visit_mut_module_items(module.body);

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2016 {

class Exponentiation : public ast::NoTypesVisitMut {
 public:
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_param(ast::Param& p) override;
  void visit_mut_assign_pat(ast::AssignPat& p) override;
  void visit_mut_assign_pat_prop(ast::AssignPatProp& p) override;

 private:
  template <class T>
  void visit_list(ast::Vec<T>& list);
  // Temporaries of the statement being walked, waiting for their `var`.
  ast::Vec<ast::VarDeclarator> vars_;
  // Walking a parameter list, whose defaults need temporaries of their own.
  bool in_params_ = false;
};

Exponentiation exponentiation();

}  // namespace quarn::compat::es2016
