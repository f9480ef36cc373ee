#pragma once
// Arrow functions as function expressions. What an arrow takes from its
// surroundings (`this`, `arguments`, `new.target`, super properties) goes
// through variables declared at the start of the enclosing function, getter,
// setter, constructor, module or script:
//
//   function f() { return () => this.x; }
//   function f() { var _this = this; return function () { return _this.x; }; }

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/function/fn_env_hoister.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class ArrowPass : public ast::NoTypesVisitMut {
 public:
  explicit ArrowPass(Mark unresolved_mark);

  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_constructor(ast::Constructor& c) override;
  void visit_mut_class(ast::Class& c) override;
  void visit_mut_getter_prop(ast::GetterProp& p) override;
  void visit_mut_setter_prop(ast::SetterProp& p) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_script(ast::Script& s) override;

  // The hoisted state, for a pass that converts one arrow on its own.
  utils::FnEnvHoister env_hoister;
  bool in_derived_class = false;

 private:
  template <class Walk>
  void scope(ast::Vec<ast::Stmt>* stmts, bool subclass, Walk walk);
};

ArrowPass arrow_pass(Mark unresolved_mark);

// Inserts `s` after the leading string-literal statements of `stmts`.
void insert_stmt_after_directives(ast::Vec<ast::Stmt>& stmts, ast::Stmt s);

}  // namespace quarn::compat::es2015
