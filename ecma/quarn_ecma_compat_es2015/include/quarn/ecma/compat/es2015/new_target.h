#pragma once
// new.target in ES5 terms: `this.constructor` in a constructor, `void 0` in a
// method, and in a function `this instanceof F ? this.constructor : void 0`.

#include <optional>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class NewTargetLowering : public ast::NoTypesVisitMut {
 public:
  void visit_mut_fn_decl(ast::FnDecl& f) override;
  void visit_mut_fn_expr(ast::FnExpr& f) override;
  void visit_mut_constructor(ast::Constructor& c) override;
  void visit_mut_class_method(ast::ClassMethod& m) override;
  void visit_mut_method_prop(ast::MethodProp& p) override;
  void visit_mut_getter_prop(ast::GetterProp& p) override;
  void visit_mut_setter_prop(ast::SetterProp& p) override;
  void visit_mut_expr(ast::Expr& e) override;

 private:
  enum class Context { None, Function, Constructor, Method };
  void visit_function_in(ast::Function& f, const ast::Ident& name);
  void visit_not_constructible(ast::Function& f);
  Context context_ = Context::None;
  ast::Ident fn_name_;
};

NewTargetLowering new_target();

}  // namespace quarn::compat::es2015
