#pragma once
// Default values, rest parameters and parameter patterns moved into the
// function body. The parameters from the first default value on are read from
// `arguments`, so that the function's `length` stays exact; with
// `loose_parameters` they stay and defaults become checks for undefined.
//
//   function f(a = 1, ...r) {}
//   function f() {
//     let a = arguments.length > 0 && arguments[0] !== void 0 ? arguments[0] : 1;
//     for (var _len = arguments.length, r = new Array(_len > 1 ? _len - 1 : 0),
//          _key = 1; _key < _len; _key++) r[_key - 1] = arguments[_key];
//   }
//
// An arrow whose lowered body reads `arguments` becomes a function expression.

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/function/fn_env_hoister.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class ParametersPass : public ast::NoTypesVisitMut {
 public:
  ParametersPass(bool loose_parameters, Mark unresolved_mark);

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_block_stmt_or_expr(ast::BlockStmtOrExpr& body) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_class(ast::Class& c) override;
  void visit_mut_class_method(ast::ClassMethod& m) override;
  void visit_mut_private_method(ast::PrivateMethod& m) override;
  void visit_mut_class_prop(ast::ClassProp& p) override;
  void visit_mut_private_prop(ast::PrivateProp& p) override;
  void visit_mut_constructor(ast::Constructor& c) override;
  void visit_mut_getter_prop(ast::GetterProp& p) override;
  void visit_mut_setter_prop(ast::SetterProp& p) override;
  void visit_mut_catch_clause(ast::CatchClause& c) override;

  // Lowers one parameter list into `body`; `copy_kept` gives the parameters
  // that stay in the list a copy in the body.
  void visit_mut_fn_like(ast::Vec<ast::Param>& params, ast::BlockStmt& body, bool for_setter,
                         bool copy_kept = false);

 private:
  void visit_setter_function(ast::Function& f);
  SyntaxContext unresolved_context_;
  utils::FnEnvHoister env_hoister_;
  bool in_derived_class_ = false;
  bool in_instance_field_ = false;
  // Code whose `arguments` is never mapped to the parameters.
  bool strict_ = false;
  bool seen_body_ = false;
  bool loose_parameters_;
};

ParametersPass parameters_pass(bool loose_parameters, Mark unresolved_mark);

}  // namespace quarn::compat::es2015
