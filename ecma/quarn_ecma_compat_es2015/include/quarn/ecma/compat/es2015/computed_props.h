#pragma once
// Object literals with computed keys rebuilt from the properties before the
// first computed one, then one definition per remaining property:
//
//   {a: 1, [k]: 2}        _define_property({a: 1}, k, 2)
//   {[k]: 1, b}           (_obj = {}, _define_property(_obj, k, 1),
//                          _define_property(_obj, "b", b), _obj)
//
// With `loose` the definitions are assignments (`_obj[k] = 1`); accessors go
// through a mutator map applied by `_define_enumerable_properties`. The
// temporaries are declared right before the statement holding the literal.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/subtree_census.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

struct ComputedPropsConfig {
  bool loose = false;
};

class ComputedPropsPass : public ast::NoTypesVisitMut {
 public:
  explicit ComputedPropsPass(ComputedPropsConfig config) : config_(config) {}

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_param(ast::Param& p) override;
  void visit_mut_assign_pat(ast::AssignPat& p) override;
  void visit_mut_assign_pat_prop(ast::AssignPatProp& p) override;

 private:
  template <class T>
  void visit_mut_stmt_like(ast::Vec<T>& list);
  ast::Expr rewrite(ast::ObjectLit& lit, uint32_t first);

  ComputedPropsConfig config_;
  ast::Vec<ast::VarDeclarator> vars_;
  // What the key finder read, while the outermost list is lowered.
  utils::SubtreeCensus* census_ = nullptr;
  // Walking a parameter list, whose defaults need temporaries of their own.
  bool in_params_ = false;
};

ComputedPropsPass computed_props(ComputedPropsConfig config);

}  // namespace quarn::compat::es2015
