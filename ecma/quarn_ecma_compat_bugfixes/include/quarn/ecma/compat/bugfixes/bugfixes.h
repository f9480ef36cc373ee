#pragma once
// The four browser bugfix passes of the target-driven chain.
//
//   edge_default_param: `({ a = 1 }) => a` becomes `({ a: a = 1 }) => a`.
//   async_arrows_in_class: an async arrow inside a class method becomes an
//     async function expression, `this` and the rest moved into variables.
//   template_literal_caching: every tagged template passes one strings
//     object, cached in a top-level variable, to its tag.
//   safari_id_destructuring_collision_in_function_expression: a parameter
//     named like its function expression is renamed, `(function a([a]) {})`.

#include <optional>

#include <absl/container/flat_hash_set.h>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::bugfixes {

class EdgeDefaultParam : public ast::NoTypesVisitMut {
 public:
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_object_pat(ast::ObjectPat& p) override;

 private:
  bool in_arrow_ = false;
};

class AsyncArrowsInClass : public ast::NoTypesVisitMut {
 public:
  explicit AsyncArrowsInClass(Mark unresolved_mark) : unresolved_mark_(unresolved_mark) {}

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_class(ast::Class& c) override;
  void visit_mut_class_method(ast::ClassMethod& m) override;
  void visit_mut_constructor(ast::Constructor& c) override;
  void visit_mut_class_prop(ast::ClassProp& p) override;
  void visit_mut_private_prop(ast::PrivateProp& p) override;
  void visit_mut_static_block(ast::StaticBlock& b) override;
  void visit_mut_expr(ast::Expr& e) override;

 private:
  template <class T>
  void place(ast::Vec<T>& list);
  void in_method(ast::Vec<ast::Param>& params, ast::Option<ast::BlockStmt>& body);

  ast::Vec<ast::VarDeclarator> vars_;
  Mark unresolved_mark_;
  bool in_class_method_ = false;
  bool in_derived_class_ = false;
};

class TemplateLiteralCaching : public ast::NoTypesVisitMut {
 public:
  void visit_mut_program(ast::Program& p) override;
  void visit_mut_expr(ast::Expr& e) override;

 private:
  ast::Vec<ast::VarDeclarator> decls_;
  std::optional<ast::Ident> identity_tag_;
};

class SafariIdDestructuringCollisionInFunctionExpression : public ast::NoTypesVisitMut {
 public:
  void visit_mut_fn_expr(ast::FnExpr& f) override;
  void visit_mut_binding_ident(ast::BindingIdent& b) override;
  void visit_mut_assign_pat_prop(ast::AssignPatProp& p) override;
  void visit_mut_ident(ast::Ident& i) override;
  void visit_mut_member_prop(ast::MemberProp& p) override;
  void visit_mut_prop_name(ast::PropName& p) override;

 private:
  void record(const ast::Ident& id);
  void visit_params_and_body(ast::Function& f);

  std::optional<SyntaxContext> collision_ctxt_;
  Atom fn_name_;
  absl::flat_hash_set<Atom> used_names_;
  bool in_body_ = false;
};

EdgeDefaultParam edge_default_param();
AsyncArrowsInClass async_arrows_in_class(Mark unresolved_mark);
TemplateLiteralCaching template_literal_caching();
SafariIdDestructuringCollisionInFunctionExpression
safari_id_destructuring_collision_in_function_expression();

}  // namespace quarn::compat::bugfixes
