/*
 * Walks a tree and rewrites its arrows in place, with one hoister for each enclosing function-like
 * node. On the way down an environment puts a new FnEnvHoister into env_, and the outermost arrows
 * hand it their parameters and bodies. On the way back the collected declaration is inserted into
 * the environment's body. env_, in_arrow_ and derived_ carry the context between the visitors and
 * are set through Restore, so leaving a nested node brings the outer values back.
 */
#pragma once
// A test-only pass that applies the hoister the way the lowering passes will:
// to the arrows of each function, optionally turning them into function
// expressions. Shared by the table tests and by tools_tool.

#include <optional>
#include <string>
#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/function/fn_env_hoister.h"
#include "quarn/ecma/visit/visit.h"
#include "restore.h"

namespace quarn::utils::testing {

namespace tb = ast::build;

struct HoistOptions {
  bool to_function = false;  // arrows become function expressions
  bool subclass = false;     // derived constructors declare `var _this;`
  // The three keep flags are copied onto each hoister. keep_this still allows a `_this` where a
  // rewritten `super.m()` needs its receiver.
  bool keep_this = false;
  bool keep_arguments = false;
  bool keep_super = false;
};

// Every function, constructor, getter and setter is an environment: the
// arrows in it (outside nested environments) go through one hoister, whose
// declaration then opens the environment's body.
class HoistArrows : public ast::VisitMut {
 public:
  HoistArrows(SyntaxContext unresolved, HoistOptions o) : unresolved_(unresolved), o_(o) {}

  void visit_mut_class(ast::Class& c) override {
    Restore<bool> derived(derived_, c.super_class.has_value());
    ast::VisitMut::visit_mut_class(c);
  }
  void visit_mut_function(ast::Function& f) override {
    Restore<bool> not_derived(derived_, false);
    environment([&] { ast::VisitMut::visit_mut_function(f); }, f.body);
  }
  void visit_mut_constructor(ast::Constructor& c) override {
    environment([&] { ast::VisitMut::visit_mut_constructor(c); }, c.body);
  }
  void visit_mut_getter_prop(ast::GetterProp& p) override {
    Restore<bool> not_derived(derived_, false);
    environment([&] { ast::VisitMut::visit_mut_getter_prop(p); }, p.body);
  }
  void visit_mut_setter_prop(ast::SetterProp& p) override {
    Restore<bool> not_derived(derived_, false);
    environment([&] { ast::VisitMut::visit_mut_setter_prop(p); }, p.body);
  }
  void visit_mut_expr(ast::Expr& e) override {
    // Outside any environment an arrow is only walked, and it stays an arrow even with
    // to_function.
    if (!e.is_arrow() || !env_) {
      ast::VisitMut::visit_mut_expr(e);
      return;
    }
    ast::ArrowExpr& a = e.as_arrow();
    // A nested arrow is part of what its outermost arrow hands over, so it must not be handed over
    // again.
    if (!in_arrow_) {
      for (ast::Pat& p : a.params) env_->visit_mut_pat(p);
      env_->visit_mut_block_stmt_or_expr(*a.body);
    }
    {
      Restore<bool> inside(in_arrow_, true);
      ast::VisitMut::visit_mut_expr(e);
    }
    // Has to follow the hoisting, because a function expression binds its own `this` and
    // `arguments`.
    if (o_.to_function) e = to_function(std::move(a));
  }

 private:
  template <class Walk>
  void environment(Walk walk, ast::Option<ast::BlockStmt>& body) {
    FnEnvHoister fresh(unresolved_);
    fresh.keep_this = o_.keep_this;
    fresh.keep_arguments = o_.keep_arguments;
    fresh.keep_super = o_.keep_super;
    bool derived = derived_;
    Restore<std::optional<FnEnvHoister>> env(env_, std::move(fresh));
    Restore<bool> outside(in_arrow_, false);
    walk();
    // A signature without a body has nowhere to put a declaration.
    if (!body) return;
    ast::Vec<ast::Stmt>& stmts = body->stmts;
    // A derived constructor cannot read `this` before super() returns, so `_this` is declared at
    // the top and assigned after the super calls.
    if (o_.subclass && derived) {
      auto [decl, this_id] = std::move(*env_).into_stmt_in_subclass();
      if (this_id) init_this_after_super_calls(stmts, *this_id);
      if (decl) stmts.insert(0, std::move(*decl));
    } else if (auto decl = std::move(*env_).into_stmt()) {
      stmts.insert(0, std::move(*decl));
    }
  }

  static ast::Expr to_function(ast::ArrowExpr a) {
    ast::VecBuilder<ast::Param> params;
    for (ast::Pat& p : a.params) params.push_back(tb::param(std::move(p)));
    ast::BlockStmt body;
    if (a.body->is_block_stmt()) {
      body = std::move(a.body->as_block_stmt());
    } else {
      // `(x) => x + 1` becomes `function(x) { return x + 1; }`.
      ast::Box<ast::Expr> value = ast::take(a.body->as_expr());
      body = tb::block_stmt(
          {.stmts = tb::list<ast::Stmt>(tb::stmt_return({.arg = std::move(value)}))});
    }
    return tb::expr_fn(ast::Box<ast::Function>(tb::function({.params = params.finish(),
                                                             .span = a.span,
                                                             .body = std::move(body),
                                                             .is_generator = a.is_generator,
                                                             .is_async = a.is_async})));
  }

  SyntaxContext unresolved_;
  HoistOptions o_;
  std::optional<FnEnvHoister> env_;
  bool in_arrow_ = false;
  bool derived_ = false;
};

}  // namespace quarn::utils::testing
