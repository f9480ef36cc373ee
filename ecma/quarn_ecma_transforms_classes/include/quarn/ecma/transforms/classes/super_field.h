#pragma once
// The rewriter of `super.x` and `super[k]` for code that leaves its class: a
// method body placed in a descriptor, constructor statements placed in a
// plain function. Reads, writes, updates and calls go through the runtime
// helpers _get, _set, _update and _get_prototype_of, or, when super is taken
// to be constant, through plain member accesses.
//
//   SuperAccessRewriter r{.class_name = name, .super_class = sup, .is_static = true};
//   ast::visit_mut_with(method.function, r);

#include <optional>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::transforms::classes {

class SuperAccessRewriter : public ast::NoTypesVisitMut {
 public:
  // The receiver is `_this` in this mark's context (a derived constructor).
  std::optional<Mark> this_binding_mark;
  // The alias of the constructor's `this` inside nested classes, made on
  // first need; the caller declares `var _this = this;` when it is set.
  std::optional<Mark> nested_this_mark;
  ast::Ident class_name;
  std::optional<ast::Ident> super_class;
  bool is_static = false;
  bool in_constructor = false;
  bool in_define_property_call = false;
  bool inside_nested_class = false;
  bool constant_super = false;
  bool in_pattern = false;

  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_pat(ast::Pat& p) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_class(ast::Class& c) override;
  void visit_mut_method_prop(ast::MethodProp& p) override;
  void visit_mut_getter_prop(ast::GetterProp& p) override;
  void visit_mut_setter_prop(ast::SetterProp& p) override;

 private:
  ast::Expr receiver() const;
  ast::Expr proto_operand();
  ast::Box<ast::Expr> key_of(ast::SuperPropExpr& sp);
  ast::Expr update_target(ast::SuperPropExpr& sp);
  ast::Expr read(ast::SuperPropExpr& sp);
  ast::Ident this_alias(Span span);
};

}  // namespace quarn::transforms::classes
