// A class constructor as the function that bears the class's name. In a
// derived class, super(...) becomes a _call_super call assigned to `_this`,
// and `this` and `return` go through `_this`.

#include "quarn/ecma/utils/constructor.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/compat/es2015/classes.h"
#include "quarn/ecma/transforms/base/helpers/helper_expr.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/classes/super_field.h"
#include "quarn/ecma/utils/alias.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

using helpers::helper_call;

ast::ExprOrSpread arg(ast::Expr e) {
  return b::expr_or_spread(boxed(std::move(e)));
}

ast::Expr assign_to(const ast::Ident& id, ast::Expr value) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(id)),
                        boxed(std::move(value)));
}

// Rewrites one derived constructor body in a single walk. Its public fields are both inputs and
// results: lower_constructor sets the class names, flags and `arguments` context first, then reads
// `this_ident`, `this_use_count`, `super_called` and `super_prop_seen` to choose the declarations
// and the final return. The state is never reset, so each constructor needs a fresh instance.
class ConstructorBodyRewriter : public ast::NoTypesVisitMut {
 public:
  // Assignments lifted out of a nested class. visit_mut_stmts places them before the statement
  // being visited.
  ast::Vec<ast::Stmt> pending_stmts;
  ast::Ident class_name;
  std::optional<ast::Ident> super_class;
  std::optional<ast::Ident> this_ident;
  // Counts the references handed out by get_this. Zero lets lower_constructor leave out `var
  // _this`, unless a super property was seen.
  uint32_t this_use_count = 0;
  bool in_arrow = false;
  bool in_nested_class = false;
  bool is_injected = false;
  bool super_is_callable_constructor = false;
  // Flow state at the current point of the walk: set after a super call, and put back on leaving
  // code that may not run.
  bool super_called = false;
  bool super_prop_seen = false;
  SyntaxContext arguments_ctxt;

  // Creates the identifier on first use and returns that same one afterwards, so every reference
  // means one binding. Code that puts `_this` into the body during the walk must come through
  // here, or the count is too low and the declaration may be dropped.
  ast::Ident get_this() {
    ++this_use_count;
    if (!this_ident) this_ident = ast::ident_new_private("_this", Span());
    return *this_ident;
  }

  // These have their own `this` and `return`, so the walk stops at them.
  void visit_mut_constructor(ast::Constructor&) override {}
  void visit_mut_function(ast::Function&) override {}
  void visit_mut_getter_prop(ast::GetterProp&) override {}
  void visit_mut_setter_prop(ast::SetterProp&) override {}

  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override {
    ast::Vec<ast::Stmt> out;
    out.reserve(stmts.size());
    for (ast::Stmt& s : stmts) {
      visit_mut_stmt(s);
      // The lifted assignment must run before the statement whose nested class reads `_this`,
      // hence the push before `s`.
      if (!pending_stmts.empty()) {
        out.append(std::move(pending_stmts));
        pending_stmts = {};
      }
      out.push_back(std::move(s));
    }
    stmts = std::move(out);
  }

  void visit_mut_return_stmt(ast::ReturnStmt& r) override {
    // The argument goes first, while it still holds the source expression; a `this` inside it is
    // rewritten before the helper call wraps it.
    if (r.arg) visit_mut_expr(**r.arg);
    // A return inside an arrow ends the arrow, not the constructor, so its value stays unwrapped.
    if (in_arrow) return;
    helpers::request_helper_possible_constructor_return();
    ast::Vec<ast::ExprOrSpread> args;
    args.push_back(arg(ast::Expr(get_this())));
    // `return x` becomes `possible_constructor_return(_this, x)`; a bare `return` passes `_this`
    // alone.
    if (r.arg) args.push_back(b::expr_or_spread(ast::take(*r.arg)));
    r.arg = boxed(helper_call("possible_constructor_return", std::move(args)));
  }

  void visit_mut_super_prop(ast::SuperProp& p) override {
    // Only noted here. The access itself is rewritten later by SuperAccessRewriter, which
    // lower_constructor runs on a derived class only when this flag is set.
    super_prop_seen = true;
    if (p.is_computed()) visit_mut_expr(*p.as_computed().expr);
  }

  void visit_mut_expr(ast::Expr& e) override {
    if (e.is_this()) {
      // After a certain super call plain `_this` is enough. Before one, the helper checks at run
      // time: `this.a` becomes `assert_this_initialized(_this).a`.
      if (super_called) {
        e = ast::Expr(get_this());
      } else {
        helpers::request_helper_assert_this_initialized();
        e = helper_call("assert_this_initialized",
                        b::list<ast::ExprOrSpread>(arg(ast::Expr(get_this()))));
      }
      return;
    }
    // Children come before the call itself. In `super(this)` the argument is therefore visited
    // while `super_called` is still false and gets the check, and the raw `this` that
    // transform_super_call adds afterwards is not turned into `_this`.
    ast::VisitMut::visit_mut_expr(e);
    if (e.is_call() && e.as_call().callee.is_super()) {
      ast::Expr call = transform_super_call(e.as_call());
      super_called = true;
      ast::Ident t = get_this();
      // Inside a nested class, as in `class C { [super()]() {} }`, the assignment moves in front
      // of the enclosing statement and only `_this` stays in place.
      if (in_nested_class) {
        pending_stmts.push_back(b::stmt_expr(boxed(assign_to(t, std::move(call)))));
        e = ast::Expr(t);
      } else {
        e = assign_to(t, std::move(call));
      }
    }
  }

  void visit_mut_if_stmt(ast::IfStmt& s) override {
    visit_mut_expr(*s.test);
    // A branch may not run, so its super call does not count after the statement: in `if (x)
    // super(); this.a` the last `this` keeps its check. The test lies outside the scope because it
    // is always evaluated.
    ScopedAssign g(super_called);
    visit_mut_stmt(*s.cons);
    if (s.alt) visit_mut_stmt(**s.alt);
  }
  void visit_mut_while_stmt(ast::WhileStmt& s) override {
    visit_mut_expr(*s.test);
    // The body may run zero times, so a super call in it proves nothing for the code after the
    // loop.
    ScopedAssign g(super_called);
    visit_mut_stmt(*s.body);
  }
  void visit_mut_do_while_stmt(ast::DoWhileStmt& s) override {
    visit_mut_expr(*s.test);
    ScopedAssign g(super_called);
    visit_mut_stmt(*s.body);
  }
  void visit_mut_for_stmt(ast::ForStmt& s) override {
    if (s.init) visit_mut_var_decl_or_expr(*s.init);
    if (s.test) visit_mut_expr(**s.test);
    ScopedAssign g(super_called);
    visit_mut_stmt(*s.body);
    if (s.update) visit_mut_expr(**s.update);
  }
  void visit_mut_for_of_stmt(ast::ForOfStmt& s) override {
    visit_mut_for_head(s.left);
    visit_mut_expr(*s.right);
    ScopedAssign g(super_called);
    visit_mut_stmt(*s.body);
  }
  void visit_mut_for_in_stmt(ast::ForInStmt& s) override {
    visit_mut_for_head(s.left);
    visit_mut_expr(*s.right);
    ScopedAssign g(super_called);
    visit_mut_stmt(*s.body);
  }
  void visit_mut_cond_expr(ast::CondExpr& c) override {
    visit_mut_expr(*c.test);
    ScopedAssign g(super_called);
    visit_mut_expr(*c.cons);
    visit_mut_expr(*c.alt);
  }
  void visit_mut_bin_expr(ast::BinExpr& e) override {
    visit_mut_expr(*e.left);
    // In `a && super()` the right side may be skipped, so its effect on `super_called` ends with
    // the expression.
    if (e.op == ast::BinaryOp::LogicalOr || e.op == ast::BinaryOp::LogicalAnd) {
      ScopedAssign g(super_called);
      visit_mut_expr(*e.right);
    } else {
      visit_mut_expr(*e.right);
    }
  }
  void visit_mut_try_stmt(ast::TryStmt& s) override {
    {
      ScopedAssign g(super_called);
      visit_mut_block_stmt(s.block);
      if (s.handler) visit_mut_catch_clause(*s.handler);
    }
    // Visited after the scope closes: the block may have thrown before its super call finished, so
    // `this` in `finally` must not rely on it.
    if (s.finalizer) visit_mut_block_stmt(*s.finalizer);
  }
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override {
    // An arrow may run later or not at all, so a super call inside it does not count for the code
    // after it.
    ScopedAssign g(super_called);
    ScopedAssign arrow(in_arrow);
    in_arrow = true;
    ast::VisitMut::visit_mut_arrow_expr(a);
  }
  void visit_mut_class(ast::Class& c) override {
    ScopedAssign g(in_nested_class);
    in_nested_class = true;
    ast::VisitMut::visit_mut_class(c);
  }

 private:
  // Builds the parent call without the assignment to `_this`. With the helper, `super(a, b)` gives
  // `call_super(this, Name, [a, b])`; with a callable parent it gives `Super.call(this, a, b) ||
  // this`. The arguments are moved out of `c`, so `c` must be replaced afterwards.
  ast::Expr transform_super_call(ast::CallExpr& c) {
    Span first_span = c.args.empty() ? Span() : ast::span_of(*c.args[0].expr);
    bool named_arguments = c.args.size() == 1 && utils::is_named_arguments(c.args[0]);
    ast::Expr arguments = b::expr_ident("arguments", {.span = first_span, .ctxt = arguments_ctxt});
    if (!super_is_callable_constructor) {
      helpers::request_helper_call_super();
      ast::Vec<ast::ExprOrSpread> args;
      args.push_back(arg(b::expr_this()));
      ast::Ident name = class_name;
      name.span = Span();
      args.push_back(arg(ast::Expr(name)));
      // The `arguments` object is forwarded as it is. An injected constructor needs this because
      // lower_constructor has emptied its parameter list.
      if (is_injected || named_arguments) {
        // With no arguments the third operand is left out, so `super()` gives `call_super(this,
        // Name)`.
        args.push_back(arg(std::move(arguments)));
      } else if (!c.args.empty()) {
        ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
        for (ast::ExprOrSpread& a : c.args) elems.push_back(std::move(a));
        args.push_back(arg(b::expr_array({.elems = std::move(elems)})));
      }
      return b::expr_call(
          b::callee_expr(boxed(ast::Expr(helpers::helper_ident("call_super", Span())))),
          {.span = c.span, .args = std::move(args)});
    }
    ast::Ident sup = super_class ? *super_class : b::ident("undefined");
    sup.span = Span();
    ast::Expr call;
    if (is_injected || named_arguments) {
      call = b::expr_call(
          b::callee_expr(
              boxed(b::expr_member(boxed(ast::Expr(sup)), b::member_prop_ident("apply")))),
          {.span = c.span,
           .args = b::list<ast::ExprOrSpread>(arg(b::expr_this()), arg(std::move(arguments)))});
    } else {
      ast::Vec<ast::ExprOrSpread> args = ast::take(c.args);
      args.insert(0, arg(b::expr_this()));
      call = b::expr_call(b::callee_expr(boxed(
                              b::expr_member(boxed(ast::Expr(sup)), b::member_prop_ident("call")))),
                          {.span = c.span, .args = std::move(args)});
    }
    // A parent called as a plain function may return nothing; `|| this` then keeps the current
    // object.
    return b::expr_bin(ast::BinaryOp::LogicalOr, boxed(std::move(call)), boxed(b::expr_this()));
  }
};

// The last statement that is not empty.
ast::Stmt* last_non_empty(ast::Vec<ast::Stmt>& stmts) {
  for (uint32_t i = stmts.size(); i > 0; --i)
    if (!stmts[i - 1].is_empty()) return &stmts[i - 1];
  return nullptr;
}

}  // namespace

// Looks through parentheses and takes the last item of a sequence, so `(a, super())` counts and
// `(super(), a)` does not.
bool is_super_call_expr(const ast::Expr& e) {
  const ast::Expr& inner = ast::unwrap_parens(e);
  if (inner.is_seq()) {
    const ast::Vec<ast::Box<ast::Expr>>& exprs = inner.as_seq().exprs;
    return !exprs.empty() && is_super_call_expr(*exprs.back());
  }
  return inner.is_call() && inner.as_call().callee.is_super();
}

// Assembles the function as the class check, then the `_this` declarations, then the rewritten
// body. The steps depend on each other: the shape of the last statement is read before the rewrite
// destroys it, and SuperAccessRewriter runs last because it needs the mark of the `_this` chosen
// before.
ast::FnDecl lower_constructor(std::optional<ast::Constructor> ctor, const ast::Ident& class_name,
                              const std::optional<ast::Ident>& super_class,
                              const ClassLoweringFlags& flags, SyntaxContext arguments_ctxt) {
  if (!ctor) ctor = utils::make_default_constructor(super_class.has_value());
  // A dummy span is what marks a constructor as injected. Its parameters are dropped, and its
  // super call forwards `arguments` instead.
  bool injected = ctor->span.is_dummy();
  if (injected) ctor->params = {};

  ast::Vec<ast::Param> params;
  for (ast::ParamOrTsParamProp& p : ctor->params) {
    if (!p.is_param()) internal_error("All TS params should be converted");
    params.push_back(std::move(p.as_param()));
  }

  ast::Vec<ast::Stmt> leading;
  if (!flags.no_class_calls) {
    helpers::request_helper_class_call_check();
    ast::Ident name = class_name;
    name.span = Span();
    leading.push_back(b::stmt_expr(
        boxed(helper_call("class_call_check",
                          b::list<ast::ExprOrSpread>(arg(b::expr_this()), arg(ast::Expr(name)))))));
  }
  if (!ctor->body) internal_error("a class constructor without a body");
  ast::BlockStmt body = std::move(*ctor->body);
  ast::Vec<ast::Stmt> stmts = std::move(body.stmts);

  std::optional<Mark> this_mark;
  bool run_super_props = true;
  if (super_class) {
    // Recorded before the walk, since no `super(...)` callee is left to recognize after it.
    bool ends_with_super = false;
    bool ends_with_expr_stmt = false;
    if (ast::Stmt* last = last_non_empty(stmts)) {
      if (last->is_expr() && is_super_call_expr(*last->as_expr().expr)) {
        ends_with_super = true;
        ends_with_expr_stmt = true;
      } else if (last->is_return() && last->as_return().arg &&
                 is_super_call_expr(**last->as_return().arg)) {
        ends_with_super = true;
      }
    }
    ConstructorBodyRewriter r;
    r.class_name = class_name;
    r.super_class = super_class;
    r.is_injected = injected;
    r.super_is_callable_constructor = flags.super_is_callable_constructor;
    r.arguments_ctxt = arguments_ctxt;
    r.visit_mut_stmts(stmts);

    if (ends_with_expr_stmt) {
      // Lifted statements go in front of their statement, so the last non-empty one is still the
      // one examined above.
      ast::Stmt* last = last_non_empty(stmts);
      ast::Box<ast::Expr> expr = ast::take(last->as_expr().expr);
      Span span = last->as_expr().span;
      ast::Expr& inner = *expr;
      // For a body of just `super();` the assignment is the only use: the count is 1, is set to 0,
      // and the result is `return call_super(this, Name)` with no variable. With any other use the
      // whole assignment is returned, so `_this` is still set.
      if (inner.is_assign() && inner.as_assign().left.is_simple() &&
          inner.as_assign().left.as_simple().is_ident() && r.this_ident &&
          ast::to_id(inner.as_assign().left.as_simple().as_ident().id) ==
              ast::to_id(*r.this_ident) &&
          r.this_use_count == 1) {
        r.this_use_count = 0;
        *last = b::stmt_return({.span = span, .arg = ast::take(inner.as_assign().right)});
      } else {
        *last = b::stmt_return({.span = span, .arg = std::move(expr)});
      }
    }
    // A super property needs the variable even at count 0, because its rewriter is given the mark
    // of this binding.
    if (r.this_use_count != 0 || r.super_prop_seen) {
      ast::Ident t = r.this_ident ? *r.this_ident : r.get_this();
      leading.push_back(b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(b::var_decl(
          ast::VarDeclKind::Var,
          {.decls = b::list<ast::VarDeclarator>(b::var_declarator(b::pat_ident(t)))})))));
      this_mark = t.ctxt.outer();
    }
    if (!ends_with_super) {
      // The scopes have been undone by now, so true means a super call outside conditional code,
      // and `_this` can be returned directly. Otherwise the helper decides at run time, with `void
      // 0` as operand if no `_this` was declared.
      if (r.super_called) {
        stmts.push_back(b::stmt_return({.arg = boxed(ast::Expr(*r.this_ident))}));
      } else {
        helpers::request_helper_possible_constructor_return();
        ast::Expr operand = this_mark ? ast::Expr(*r.this_ident) : b::void_zero();
        stmts.push_back(b::stmt_return(
            {.arg = boxed(helper_call("possible_constructor_return",
                                      b::list<ast::ExprOrSpread>(arg(std::move(operand)))))}));
      }
    }
    run_super_props = r.super_prop_seen;
  }

  // Always runs for a class without a parent, where nothing has looked for super properties yet.
  if (run_super_props) {
    transforms::classes::SuperAccessRewriter sr;
    sr.this_binding_mark = this_mark;
    sr.class_name = class_name;
    sr.super_class = super_class;
    sr.in_constructor = true;
    sr.constant_super = flags.constant_super;
    for (ast::Stmt& s : stmts) sr.visit_mut_stmt(s);
    // The rewriter reports a mark when it needs an alias of `this`. The declaration is built with
    // that same mark and initialized from the real `this`, ahead of the body that reads it.
    if (sr.nested_this_mark) {
      ast::Ident alias =
          b::ident("_this", {.ctxt = SyntaxContext::empty().apply_mark(*sr.nested_this_mark)});
      leading.push_back(b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(b::var_decl(
          ast::VarDeclKind::Var, {.decls = b::list<ast::VarDeclarator>(b::var_declarator(
                                      b::pat_ident(alias), {.init = boxed(b::expr_this())}))})))));
    }
  }

  leading.append(std::move(stmts));
  ast::Ident name = class_name;
  return b::fn_decl(
      name, ast::Box<ast::Function>(b::function(
                {.params = std::move(params),
                 .body = b::block_stmt({.span = body.span, .stmts = std::move(leading)})})));
}

}  // namespace quarn::compat::es2015
