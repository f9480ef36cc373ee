#pragma once
// Object rest and object spread for engines without them. Rest elements of
// object patterns become separate bindings of
// _object_without_properties(source, [excluded keys]); object literals with
// spread elements become _object_spread / _object_spread_props calls. The
// chain runs the rest pass over the whole program, then the spread pass.
//
//   ObjectRest rest = object_rest({});
//   rest.visit_mut_module_items(module.body);
//   ObjectSpread spread = object_spread({});
//   spread.visit_mut_module_items(module.body);

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/subtree_census.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2018 {

struct ObjectRestSpreadConfig {
  // Rest: _object_without_properties_loose (own enumerable string keys only).
  bool no_symbol = false;
  // Spread: _extends (assignment) instead of _object_spread (definition).
  bool set_property = false;
  // Spread: one flat call, no _object_spread_props.
  bool pure_getters = false;
};

class ObjectSpread : public ast::NoTypesVisitMut {
 public:
  explicit ObjectSpread(ObjectRestSpreadConfig config) : config_(config) {}
  void visit_mut_expr(ast::Expr& e) override;

 private:
  ObjectRestSpreadConfig config_;
};

ObjectSpread object_spread(ObjectRestSpreadConfig config);

class ObjectRest : public ast::NoTypesVisitMut {
 public:
  explicit ObjectRest(ObjectRestSpreadConfig config) : config_(config) {}

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_stmt(ast::Stmt& s) override;
  void visit_mut_module_item(ast::ModuleItem& item) override;
  void visit_mut_var_declarators(ast::Vec<ast::VarDeclarator>& decls) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_pat(ast::Pat& p) override;
  void visit_mut_for_in_stmt(ast::ForInStmt& s) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& s) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_getter_prop(ast::GetterProp& p) override;
  void visit_mut_setter_prop(ast::SetterProp& p) override;
  void visit_mut_constructor(ast::Constructor& c) override;
  void visit_mut_catch_clause(ast::CatchClause& c) override;
  void visit_mut_param(ast::Param& p) override;
  void visit_mut_assign_pat(ast::AssignPat& p) override;
  void visit_mut_assign_pat_prop(ast::AssignPatProp& p) override;

  // Splits `pat` against `source`: rest targets are bound (declarators in
  // vars_, or assignments in rests_ with `as_assign`); computed keys with
  // effects get aliases inserted at `index`, which advances past them.
  ast::Pat fold_rest(size_t& index, ast::Pat pat, const ast::Expr& source, bool as_assign);

 private:
  template <class T>
  void visit_stmt_like(ast::Vec<T>& list);
  void fn_like(ast::Vec<ast::Param>& params, ast::BlockStmt& body);
  void for_head(ast::ForHead& left, ast::Box<ast::Expr>& right, ast::Box<ast::Stmt>& body);
  bool lower_export(ast::ModuleItem& item);
  void insert_var(size_t index, ast::VarDeclarator d);
  void push_var(ast::VarDeclarator d);

  ast::Vec<ast::VarDeclarator> vars_;
  ast::Vec<ast::VarDeclarator> mutable_vars_;
  ast::Vec<ast::Box<ast::Expr>> exprs_;
  // The rest assignments of the pattern being split, which run after the
  // properties it names are read.
  ast::Vec<ast::Box<ast::Expr>> rests_;
  // Walking a parameter list, whose defaults need temporaries of their own.
  bool in_params_ = false;
  ObjectRestSpreadConfig config_;
  // What the rest finder read, while the outermost list is lowered.
  utils::SubtreeCensus* census_ = nullptr;
};

ObjectRest object_rest(ObjectRestSpreadConfig config);

}  // namespace quarn::compat::es2018
