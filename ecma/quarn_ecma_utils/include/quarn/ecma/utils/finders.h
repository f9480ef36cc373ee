#pragma once
// Read-only questions about a subtree: does it use `this` or `arguments` of
// the enclosing function, does it read one binding. The flag is only ever
// set, and the walk always runs to the end of the subtree.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::utils {

// `this` outside nested non-arrow functions, constructors and the bodies of
// object-literal methods and accessors (class bodies do not stop it).
class ThisExprFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_expr(const ast::Expr& n) override;
  void visit_fn_expr(const ast::FnExpr&) override {}
  void visit_fn_decl(const ast::FnDecl&) override {}
  void visit_constructor(const ast::Constructor&) override {}
  void visit_class_method(const ast::ClassMethod& n) override;
  void visit_private_method(const ast::PrivateMethod&) override {}
  void visit_getter_prop(const ast::GetterProp& n) override;
  void visit_method_prop(const ast::MethodProp& n) override;
  void visit_setter_prop(const ast::SetterProp& n) override;
};

// A reference named `arguments` (any context) outside nested non-arrow
// functions and constructors; object-literal accessors are entered.
class ArgumentsFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_expr(const ast::Expr& n) override;
  void visit_prop(const ast::Prop& n) override;
  void visit_fn_expr(const ast::FnExpr&) override {}
  void visit_fn_decl(const ast::FnDecl&) override {}
  void visit_constructor(const ast::Constructor&) override {}
  void visit_class_method(const ast::ClassMethod& n) override;
  void visit_private_method(const ast::PrivateMethod&) override {}
  void visit_method_prop(const ast::MethodProp& n) override;
};

// An identifier expression with exactly the key `target`, anywhere.
class ExprIdentFinder : public ast::NoTypesVisit {
 public:
  explicit ExprIdentFinder(const ast::Id& target) : target(target) {}
  const ast::Id& target;
  bool found = false;
  void visit_expr(const ast::Expr& n) override;
};

// Convenience: one finder over one node.
template <class Node>
bool contains_this_expr(const Node& n) {
  ThisExprFinder f;
  ast::visit_with(n, f);
  return f.found;
}
template <class Node>
bool contains_arguments(const Node& n) {
  ArgumentsFinder f;
  ast::visit_with(n, f);
  return f.found;
}
template <class Node>
bool contains_ident_ref(const Node& n, const ast::Id& target) {
  ExprIdentFinder f(target);
  ast::visit_with(n, f);
  return f.found;
}

}  // namespace quarn::utils
