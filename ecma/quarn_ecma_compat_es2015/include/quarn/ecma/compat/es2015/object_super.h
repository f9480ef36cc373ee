#pragma once
// super inside the methods of object literals: the literal is captured in a
// temporary (`_obj = {...}`) that serves as the home object, and accesses
// become _get, _set and _get_prototype_of calls on it.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class ObjectSuperPass : public ast::NoTypesVisitMut {
 public:
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_param(ast::Param& p) override;
  void visit_mut_assign_pat(ast::AssignPat& p) override;
  void visit_mut_assign_pat_prop(ast::AssignPatProp& p) override;
  void visit_mut_for_stmt(ast::ForStmt& s) override;
  void visit_mut_for_in_stmt(ast::ForInStmt& s) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& s) override;
  void visit_mut_while_stmt(ast::WhileStmt& s) override;
  void visit_mut_do_while_stmt(ast::DoWhileStmt& s) override;
  void visit_mut_function(ast::Function& f) override;

 private:
  // A loop body makes a literal once per iteration: each gets a home object
  // of its own.
  void loop_body(ast::Stmt& body);
  // Home objects of the literals of the list being walked.
  ast::Vec<ast::Ident> obj_temps_;
  // Walking a parameter list, whose defaults need home objects of their own.
  bool in_params_ = false;
  // Walking a loop body of the current function.
  bool in_loop_ = false;
};

ObjectSuperPass object_super();

}  // namespace quarn::compat::es2015
