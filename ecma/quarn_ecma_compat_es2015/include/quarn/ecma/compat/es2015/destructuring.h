#pragma once
// Array and object patterns lowered to plain bindings and assignments that
// read the value through a temporary: in declarations, assignments,
// parameters, catch clauses and for-in/for-of heads.
//
//   var [a, { b = 1 }] = f();
//   var _f = _sliced_to_array(f(), 2), a = _f[0], _f_ = _f[1],
//       _f__b = _f_.b, b = _f__b === void 0 ? 1 : _f__b;
//
// Parameter and loop-head patterns move into a declaration at the top of the
// body first, which the statement lowering then handles. Patterns holding an
// object rest are left for the object-rest lowering that runs before.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/subtree_census.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

struct DestructuringConfig {
  // Arrays are read by index as they are, without the iterator helpers.
  bool loose = false;
};

class Destructuring : public ast::NoTypesVisitMut {
 public:
  explicit Destructuring(DestructuringConfig config) : config_(config) {}

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_setter_prop(ast::SetterProp& p) override;
  void visit_mut_getter_prop(ast::GetterProp& p) override;
  void visit_mut_catch_clause(ast::CatchClause& c) override;
  void visit_mut_constructor(ast::Constructor& c) override;
  void visit_mut_for_in_stmt(ast::ForInStmt& s) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& s) override;

 private:
  template <class T>
  void visit_mut_stmt_like(ast::Vec<T>& list);
  // Pattern parameters become temporaries read by one `let` at the top.
  void visit_mut_fn_like(ast::Vec<ast::Param>& params, ast::BlockStmt& body);
  void lower_for_head(ast::ForHead& left, ast::Box<ast::Stmt>& body);

  DestructuringConfig config_;
  // What the destructuring finder read, while the outermost list is lowered.
  utils::SubtreeCensus* census_ = nullptr;
};

Destructuring destructuring(DestructuringConfig config);

}  // namespace quarn::compat::es2015
