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

 private:
  ast::Vec<ast::Ident> obj_temps_;
};

ObjectSuperPass object_super();

}  // namespace quarn::compat::es2015
