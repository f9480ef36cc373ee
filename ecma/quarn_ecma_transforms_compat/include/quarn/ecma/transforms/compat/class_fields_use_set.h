#pragma once
// Class fields that come into being by assignment, not definition, so that
// setters up the prototype chain run: instance fields become `this.x = v` in
// the constructor, static fields `static { this.x = v; }` where they stood,
// fields without a value disappear. A computed key that could have effects
// is evaluated once, at class definition, into a `let prop` declared before
// the statement that holds the class.

#include "quarn/ecma/visit/no_types.h"

namespace quarn::transforms::compat {

class ClassFieldsUseSet : public ast::NoTypesVisitMut {
 public:
  explicit ClassFieldsUseSet(bool pure_getters) : pure_getters_(pure_getters) {}

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_class(ast::Class& c) override;

 private:
  template <class T>
  void visit_list(ast::Vec<T>& list);
  bool pure_getters_;
};

ClassFieldsUseSet class_fields_use_set(bool pure_getters);

}  // namespace quarn::transforms::compat
