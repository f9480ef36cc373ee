#pragma once
// new.target in ES5 terms: `this.constructor` in a constructor, `void 0` in a
// method, and in a function `this instanceof F ? this.constructor : void 0`.

#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/subtree_census.h"
#include "quarn/ecma/visit/no_types.h"
#include "quarn/ecma/visit/traversal.h"

namespace quarn::compat::es2015 {

// The kind of function around a new.target.
enum class NewTargetContext { None, Function, Constructor, Method };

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
  using Context = NewTargetContext;
  void visit_function_in(ast::Function& f, const ast::Ident& name);
  void visit_not_constructible(ast::Function& f);
  Context context_ = Context::None;
  ast::Ident fn_name_;
  // Which functions hold a new.target, kept for the run.
  utils::SubtreeCensus census_;
};

NewTargetLowering new_target();

// The member in a shared walk: each function, constructor and method opens
// its context on entry (a function without new.target is skipped, as the
// member's own walk skips it), a computed key reopens the context around its
// owner, and new.target is replaced on entry, so that the members after it
// meet the replacement.
class NewTargetHooks : public ast::HookMember {
 public:
  void enter_fn_decl(ast::FnDecl& f);
  void exit_fn_decl(ast::FnDecl&) { frames_.pop_back(); }
  void enter_fn_expr(ast::FnExpr& f);
  void exit_fn_expr(ast::FnExpr&) { frames_.pop_back(); }
  void enter_constructor(ast::Constructor& c);
  void exit_constructor(ast::Constructor&) { frames_.pop_back(); }
  void enter_class_method(ast::ClassMethod& m);
  void exit_class_method(ast::ClassMethod&) { frames_.pop_back(); }
  void enter_method_prop(ast::MethodProp& p);
  void exit_method_prop(ast::MethodProp&) { frames_.pop_back(); }
  void enter_getter_prop(ast::GetterProp& p);
  void exit_getter_prop(ast::GetterProp&) { frames_.pop_back(); }
  void enter_setter_prop(ast::SetterProp& p);
  void exit_setter_prop(ast::SetterProp&) { frames_.pop_back(); }
  void enter_computed_prop_name(ast::ComputedPropName& k);
  void exit_computed_prop_name(ast::ComputedPropName& k);
  void enter_expr(ast::Expr& e);

 private:
  using Context = NewTargetContext;
  struct Frame {
    Context context = Context::None;
    ast::Ident name;
    // The owner's computed key, walked in the context around the owner.
    const ast::ComputedPropName* key = nullptr;
    // The key this frame was opened for.
    const ast::ComputedPropName* opened_by = nullptr;
  };
  void open(Context context, const ast::PropName* key, ast::Ident name = {});
  std::vector<Frame> frames_;
  utils::SubtreeCensus census_;
};

}  // namespace quarn::compat::es2015
