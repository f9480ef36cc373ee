// Async functions, arrows and methods as generator functions driven by the
// async runtime helpers.

#include "quarn/ecma/compat/es2017/async_to_generator.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helper_expr.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/finders.h"
#include "quarn/ecma/utils/function/fn_env_hoister.h"
#include "quarn/ecma/utils/function/function_wrapper.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/utils/stmt_list.h"
#include "quarn/ecma/utils/subtree_census.h"

namespace quarn::compat::es2017 {

namespace b = ast::build;
using helpers::HelperId;

namespace {

using ast::build::boxed;

ast::Expr call(ast::Expr callee, ast::Vec<ast::ExprOrSpread> args = {}, Span span = {}) {
  return b::expr_call(b::callee_expr(boxed(std::move(callee))),
                      {.span = span, .args = std::move(args)});
}

ast::ExprOrSpread arg(ast::Expr e) {
  return b::expr_or_spread(boxed(std::move(e)));
}

// With `generators_only` only async generators are converted: async
// functions stay native and are searched through. With a census, each
// function and class is read once per run.
class AsyncFinder : public ast::NoTypesVisit {
 public:
  AsyncFinder(bool generators_only, utils::SubtreeCensus* census)
      : generators_only_(generators_only), census_(census) {}
  bool found = false;
  void visit_function(const ast::Function& f) override {
    read(&f, [&] {
      // An `async function*` matches in both modes, a plain `async function` in the full mode
      // alone. With generators_only_ set the plain one falls through to the walk below, because an
      // async generator may sit inside it. A match returns without reading the body: one hit
      // answers the question.
      if (f.is_async && (f.is_generator || !generators_only_)) {
        found = true;
        return;
      }
      ast::Visit::visit_function(f);
    });
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    read(&a, [&] {
      if (a.is_async && !generators_only_) {
        found = true;
        return;
      }
      ast::Visit::visit_arrow_expr(a);
    });
  }
  void visit_class(const ast::Class& c) override {
    read(&c, [&] { ast::Visit::visit_class(c); });
  }

 private:
  template <class Read>
  void read(const void* node, Read&& r) {
    utils::SubtreeCensus::read(census_, node, found, r);
  }
  bool generators_only_;
  utils::SubtreeCensus* census_;
};

template <class N>
bool has_async(const N& n, bool generators_only, utils::SubtreeCensus* census = nullptr) {
  AsyncFinder f(generators_only, census);
  ast::visit_with(n, f);
  return f.found;
}

// `super` outside nested non-arrow functions: a generator function
// expression cannot hold it.
class SuperFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_super_prop_expr(const ast::SuperPropExpr&) override { found = true; }
  void visit_function(const ast::Function&) override {}
  void visit_constructor(const ast::Constructor&) override {}
  void visit_getter_prop(const ast::GetterProp& p) override { visit_prop_name(p.key); }
  void visit_setter_prop(const ast::SetterProp& p) override { visit_prop_name(p.key); }
};

// `await` and delegating `yield` inside the body being converted; nested
// functions are converted on their own.
class AsyncBodyRewriter : public ast::NoTypesVisitMut {
 public:
  explicit AsyncBodyRewriter(bool is_async_generator) : is_async_generator_(is_async_generator) {}

  // These bodies have their own `await` and `yield`, and rewriting them here would tie them to the
  // wrong function. Computed keys are different: they run in the body being converted, so the
  // overrides for accessors and class properties still visit the key.
  void visit_mut_function(ast::Function&) override {}
  void visit_mut_arrow_expr(ast::ArrowExpr&) override {}
  void visit_mut_constructor(ast::Constructor&) override {}
  void visit_mut_getter_prop(ast::GetterProp& p) override { visit_mut_prop_name(p.key); }
  void visit_mut_setter_prop(ast::SetterProp& p) override { visit_mut_prop_name(p.key); }
  void visit_mut_class_prop(ast::ClassProp& p) override { visit_mut_prop_name(p.key); }
  void visit_mut_private_prop(ast::PrivateProp&) override {}
  void visit_mut_static_block(ast::StaticBlock&) override {}

  void visit_mut_expr(ast::Expr& e) override {
    // Operands go first, so `await (await x)` becomes `yield (yield x)` from the inside out. The
    // nodes put in place below are not visited again, which matters for the `yield*` branch: its
    // result is a delegating yield too and would be wrapped twice.
    ast::VisitMut::visit_mut_expr(e);
    if (ast::YieldExpr* y = e.get_yield(); y && y->delegate && y->arg) {
      // y points into e, so the span and the operand are taken out before e is overwritten.
      // `yield* x` becomes a `yield*` over AsyncGeneratorDelegate, called with AsyncIterator(x)
      // and the AwaitAsyncGenerator helper itself, passed uncalled.
      Span span = y->span;
      ast::Expr delegate = helpers::helper_expr(HelperId::AsyncGeneratorDelegate);
      ast::Vec<ast::ExprOrSpread> inner;
      inner.push_back(arg(call(helpers::helper_expr(HelperId::AsyncIterator), [&] {
        ast::Vec<ast::ExprOrSpread> a;
        a.push_back(b::expr_or_spread(ast::take(*y->arg)));
        return a;
      }())));
      inner.push_back(arg(helpers::helper_expr(HelperId::AwaitAsyncGenerator)));
      e = b::expr_yield({.span = span,
                         .arg = boxed(call(std::move(delegate), std::move(inner), span)),
                         .delegate = true});
      return;
    }
    if (ast::AwaitExpr* a = e.get_await()) {
      Span span = a->span;
      ast::Box<ast::Expr> value = ast::take(a->arg);
      // In an async generator both awaits and yields end up as `yield`, so an awaited value is
      // wrapped to tell them apart: `await x` gives `yield AwaitAsyncGenerator(x)`. In a plain
      // async function there are no other yields, and `yield x` is enough.
      if (is_async_generator_) {
        ast::Vec<ast::ExprOrSpread> args;
        args.push_back(b::expr_or_spread(std::move(value)));
        value =
            boxed(call(helpers::helper_expr(HelperId::AwaitAsyncGenerator), std::move(args), span));
      }
      e = b::expr_yield({.span = span, .arg = std::move(value)});
    }
  }

  void visit_mut_stmt(ast::Stmt& s) override {
    if (ast::LabeledStmt* l = s.get_labeled()) {
      if (ast::ForOfStmt* loop = l->body->get_for_of(); loop && loop->is_await) {
        // The loop's parts are visited through the base method. This class's own visit_mut_stmt
        // would already lower the loop here, without the label, and a `continue` to that label
        // would no longer name a loop.
        ast::VisitMut::visit_mut_stmt(*l->body);
        ast::Stmt inner = std::move(*l->body);
        lower_for_await(inner, is_async_generator_, ast::Option<ast::Ident>(l->label));
        s = std::move(inner);
        return;
      }
    }
    ast::VisitMut::visit_mut_stmt(s);
    handle_await_for(s, is_async_generator_);
  }

 private:
  bool is_async_generator_;
};

// Gives the parameters' bindings fresh contexts, so that the generator's
// parameters are not the forward function's copies.
class Renamer : public ast::NoTypesVisitMut {
 public:
  absl::flat_hash_map<ast::Id, SyntaxContext> map;
  void visit_mut_ident(ast::Ident& i) override {
    auto it = map.find(ast::to_id(i));
    if (it != map.end()) i.ctxt = it->second;
  }
};

// Builds the converted function value without calling it: `async function (a) { await a; }` gives
// `_async_to_generator(function* (a) { yield a; })`. Callers either hand it to a FunctionWrapper
// or add `()` or `.apply(...)` themselves. The function must be async on entry, since nothing here
// checks it.
ast::Expr make_fn_ref(ast::FnExpr fn) {
  Renamer renamer;
  for (const ast::Param& p : fn.function->params)
    utils::for_each_pat_binding_ident(p.pat, [&](const ast::Ident& i) {
      renamer.map[ast::to_id(i)] = SyntaxContext::empty().apply_mark(Mark::make());
    });
  if (!renamer.map.empty()) renamer.visit_mut_function(*fn.function);
  ast::Function& f = *fn.function;
  if (f.body) {
    // The rewriter and the helper below are chosen by the original is_generator. The flag is set
    // to true for both kinds afterwards; set any earlier, a plain async function would be treated
    // as an async generator.
    AsyncBodyRewriter body(f.is_generator);
    for (ast::Stmt& s : f.body->stmts) body.visit_mut_stmt(s);
  }
  f.is_async = false;
  ast::Expr callee = helpers::helper_expr(f.is_generator ? HelperId::WrapAsyncGenerator
                                                         : HelperId::AsyncToGenerator);
  f.is_generator = true;
  Span span = f.span;
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(arg(b::expr_fn(ast::take(fn.function))));
  return call(std::move(callee), std::move(args), span);
}

// True for `(a, b)` and for an empty list, false once there is a default, pattern or rest element.
// Binding plain identifiers runs no user code and cannot throw, so such parameters may stay on the
// outer method.
bool simple_params(const ast::Function& f) {
  for (const ast::Param& p : f.params)
    if (!p.pat.is_ident()) return false;
  return true;
}

size_t directive_count(const ast::Vec<ast::Stmt>& stmts) {
  size_t n = 0;
  for (const ast::Stmt& s : stmts) {
    const ast::ExprStmt* e = s.get_expr();
    if (!e || !e->expr->is_lit() || !e->expr->as_lit().is_str()) break;
    ++n;
  }
  return n;
}

void insert_after_directives(ast::Vec<ast::Stmt>& stmts, ast::Stmt s) {
  size_t at = directive_count(stmts);
  ast::Vec<ast::Stmt> out;
  out.reserve(stmts.size() + 1);
  for (size_t i = 0; i < stmts.size(); ++i) {
    if (i == at) out.push_back(std::move(s));
    out.push_back(std::move(stmts[i]));
  }
  // The loop places s before an existing statement. With an empty list, or one made up of
  // directives, there is no statement at that index and s is appended here.
  if (at >= stmts.size()) out.push_back(std::move(s));
  stmts = std::move(out);
}

// Converts the functions that one statement or module item reaches without entering a nested
// statement list. The result comes in three parts: the item changed in place, captured values
// gathered in `hoister`, and lazy functions in `extra_stmts`. visit_stmt_like makes a new instance
// per item and places the last two before and after it.
class AsyncFunctionRewriter : public ast::NoTypesVisitMut {
 public:
  AsyncFunctionRewriter(AsyncToGeneratorConfig config, SingleThreadedComments* comments,
                        SyntaxContext unresolved_ctxt, bool in_subclass, bool generators_only,
                        utils::SubtreeCensus* census)
      : hoister(unresolved_ctxt),
        config_(config),
        comments_(comments),
        unresolved_ctxt_(unresolved_ctxt),
        in_subclass_(in_subclass),
        generators_only_(generators_only),
        census_(census) {}

  utils::FnEnvHoister hoister;
  ast::Vec<ast::Stmt> extra_stmts;

  // Nested lists are left to the second walk of visit_stmt_like, which reaches them as lists of
  // their own. Converting them here would put their declarations and extra functions around the
  // outer statement, out of their scope.
  void visit_mut_stmts(ast::Vec<ast::Stmt>&) override {}

  void visit_mut_function(ast::Function& f) override {
    if (!has_async(f)) return;
    // Parameter defaults see this function's own `this` and `arguments`, not those outside, so
    // they are walked with an empty hoister and the outer one is put back after. The body is not
    // visited here; it just receives the declaration of what was captured, behind its directives.
    utils::FnEnvHoister saved = hoister.take();
    {
      ScopedAssign guard(in_params_, true);
      for (ast::Param& p : f.params) visit_mut_param(p);
    }
    visit_mut_decorators(f.decorators);
    utils::FnEnvHoister own = std::move(hoister);
    hoister = std::move(saved);
    ast::Option<ast::Stmt> decl = std::move(own).into_stmt();
    if (decl && f.body) insert_after_directives(f.body->stmts, std::move(*decl));
  }

  void visit_mut_class(ast::Class& c) override {
    if (!has_async(c)) return;
    bool saved = in_subclass_;
    if (c.super_class) in_subclass_ = true;
    ast::VisitMut::visit_mut_class(c);
    in_subclass_ = saved;
  }

  void visit_mut_constructor(ast::Constructor& c) override {
    if (!has_async(c)) return;
    {
      ScopedAssign guard(in_params_, true);
      for (ast::ParamOrTsParamProp& p : c.params) visit_mut_param_or_ts_param_prop(p);
    }
    if (!c.body) return;
    utils::FnEnvHoister saved = hoister.take();
    // The body's statements are converted here, with the constructor's own
    // environment; what a conversion puts after a statement stays in the
    // body.
    ast::Vec<ast::Stmt> saved_extra = ast::take(extra_stmts);
    ast::Vec<ast::Stmt> out;
    for (ast::Stmt& s : c.body->stmts) {
      ast::VisitMut::visit_mut_stmt(s);
      out.push_back(std::move(s));
      for (ast::Stmt& e : extra_stmts) out.push_back(std::move(e));
      extra_stmts = ast::Vec<ast::Stmt>();
    }
    c.body->stmts = std::move(out);
    extra_stmts = std::move(saved_extra);
    utils::FnEnvHoister own = std::move(hoister);
    hoister = std::move(saved);
    // In a derived class `this` cannot be read until `super()` returns, so an ordinary capture at
    // the top of the constructor would throw. The assignment is placed after the super calls
    // instead. Elsewhere the capture can be made at once.
    if (in_subclass_) {
      utils::FnEnvHoister::SubclassDecl d = std::move(own).into_stmt_in_subclass();
      if (d.this_var) utils::init_this_after_super_calls(c.body->stmts, *d.this_var);
      if (d.stmt) insert_after_directives(c.body->stmts, std::move(*d.stmt));
    } else {
      ast::Option<ast::Stmt> d = std::move(own).into_stmt();
      if (d) insert_after_directives(c.body->stmts, std::move(*d));
    }
  }

  void visit_mut_getter_prop(ast::GetterProp& p) override { visit_mut_prop_name(p.key); }
  void visit_mut_setter_prop(ast::SetterProp& p) override {
    visit_mut_prop_name(p.key);
    utils::FnEnvHoister saved = hoister.take();
    {
      ScopedAssign guard(in_params_, true);
      visit_mut_pat(*p.param);
    }
    utils::FnEnvHoister own = std::move(hoister);
    hoister = std::move(saved);
    ast::Option<ast::Stmt> d = std::move(own).into_stmt();
    if (d && p.body) insert_after_directives(p.body->stmts, std::move(*d));
  }

  void visit_mut_module_item(ast::ModuleItem& item) override {
    if (!has_async(item)) return;
    if (ast::ModuleDecl* md = item.get_module_decl()) {
      if (ast::ExportDefaultDecl* ed = md->get_export_default_decl()) {
        if (ast::FnExpr* fe = ed->decl.get_fn(); fe && converts(*fe->function)) {
          visit_mut_function(*fe->function);
          utils::FunctionWrapper w = utils::FunctionWrapper::from_fn_expr(std::move(*fe));
          w.may_lose_name = config_.ignore_function_name;
          w.may_lose_length = config_.ignore_function_length;
          w.function = boxed(make_fn_ref(std::move(w.function->as_fn())));
          auto [forward, lazy] = std::move(w).into_fn_expr_and_decl();
          *fe = std::move(forward);
          extra_stmts.push_back(b::stmt_decl(b::decl_fn(lazy.ident, std::move(lazy.function))));
          return;
        }
      }
    }
    ast::VisitMut::visit_mut_module_item(item);
  }

  void visit_mut_fn_decl(ast::FnDecl& d) override {
    if (!has_async(d)) return;
    // Run even if the declaration itself is not converted: a plain function can have an async
    // function in a parameter default.
    visit_mut_function(*d.function);
    if (!converts(*d.function)) return;
    utils::FunctionWrapper w = utils::FunctionWrapper::from_fn_decl(std::move(d));
    w.may_lose_name = config_.ignore_function_name;
    w.may_lose_length = config_.ignore_function_length;
    w.function = boxed(make_fn_ref(std::move(w.function->as_fn())));
    auto [forward, lazy] = std::move(w).into_fn_decls();
    d = std::move(forward);
    extra_stmts.push_back(b::stmt_decl(b::decl_fn(lazy.ident, std::move(lazy.function))));
  }

  void visit_mut_var_declarator(ast::VarDeclarator& d) override {
    if (!has_async(d)) return;
    if (d.name.is_ident() && d.init) {
      ast::Expr& init = **d.init;
      bool named_form = false;
      if (const ast::ArrowExpr* a = init.get_arrow())
        named_form = (a->is_async && !generators_only_) || a->is_generator;
      if (const ast::FnExpr* f = init.get_fn())
        named_form = !f->ident && (f->function->is_async || f->function->is_generator);
      // The variable goes along as outer_name, since `const f = async () => {}` gives the function
      // the name f. A function expression with its own identifier is left out, as that name wins.
      if (named_form) {
        with_binding(init, d.name.as_ident().id, false);
        return;
      }
    }
    ast::VisitMut::visit_mut_var_declarator(d);
  }

  void visit_mut_expr(ast::Expr& e) override {
    if (!has_async(e)) return;
    with_binding(e, std::nullopt, false);
  }

  void visit_mut_call_expr(ast::CallExpr& c) override {
    if (!has_async(c)) return;
    // A callee such as `(async () => {})()` is called on the spot, so its parentheses are looked
    // through and in_iife keeps the pure comment off it. `super(...)` and `import(...)` have no
    // callee expression; their arguments are still converted.
    if (c.callee.is_expr())
      with_binding(ast::unwrap_parens(*c.callee.as_expr()), std::nullopt, true);
    for (ast::ExprOrSpread& a : c.args) visit_mut_expr(*a.expr);
  }

  void visit_mut_class_method(ast::ClassMethod& m) override {
    if (!has_async(m)) return;
    if (!m.function->body) return;
    visit_mut_prop_name(m.key);
    visit_mut_function(*m.function);
    if (m.kind != ast::MethodKind::Method || !converts(*m.function)) return;
    method_with_hoister(m.function);
  }

  void visit_mut_method_prop(ast::MethodProp& p) override {
    if (!has_async(p)) return;
    visit_mut_prop_name(p.key);
    visit_mut_function(*p.function);
    ast::Function& f = *p.function;
    if (!converts(f) || !f.body) return;
    // Scanning the body is enough: a parameter that could hold `super` has a default or a pattern,
    // so simple_params fails and the same branch is taken.
    SuperFinder sf;
    for (const ast::Stmt& s : f.body->stmts) sf.visit_stmt(s);
    if (sf.found || !simple_params(f)) {
      // A generator function cannot use super: reach it through the
      // environment hoister, as class methods do. Defaults and patterns
      // stay with the generator, so that their errors reject.
      method_with_hoister(p.function);
      return;
    }
    // Both flags are read before make_fn_ref moves the body away. With neither set the generator
    // is called plainly; `this` alone gives `.apply(this)`, and `arguments` gives `.apply(this,
    // arguments)`.
    bool uses_this = false, uses_arguments = false;
    for (const ast::Stmt& s : f.body->stmts) {
      uses_this |= utils::contains_this_expr(s);
      uses_arguments |= utils::contains_arguments(s);
    }
    // The parameters move to the new outer method before make_fn_ref runs, so the generator has
    // none and nothing is renamed: its body reads them from the enclosing method. `{ async m(a) {
    // await a; } }` becomes `m(a) { return _async_to_generator(function* () { yield a; })(); }`,
    // which also keeps `length` at 1.
    ast::Vec<ast::Param> params = ast::take(f.params);
    Span span = f.span;
    f.span = f.body->span;
    ast::Expr inner = make_fn_ref(b::fn_expr(ast::take(p.function)));
    ast::Expr c;
    if (uses_this || uses_arguments) {
      // The generator sees the method's `arguments` only when it is called
      // with them.
      ast::Vec<ast::ExprOrSpread> args;
      args.push_back(arg(b::expr_this()));
      if (uses_arguments) args.push_back(arg(b::expr_ident(Atom("arguments"))));
      c = call(b::expr_member(boxed(std::move(inner)), b::member_prop_ident(Atom("apply"))),
               std::move(args));
    } else {
      c = call(std::move(inner));
    }
    ast::Vec<ast::Stmt> body;
    body.push_back(b::stmt_return({.arg = boxed(std::move(c))}));
    p.function =
        ast::Box<ast::Function>(b::function({.params = std::move(params),
                                             .span = span,
                                             .body = b::block_stmt({.stmts = std::move(body)})}));
  }

 private:
  // m(a) { var _this = this; return _async_to_generator(function* () {...})(); }
  // With defaults or patterns the parameters are the generator's, evaluated
  // when it starts: m(_) { ...; return _async_to_generator(function* ({ a }) {
  // ... }).apply(this, arguments); }
  void method_with_hoister(ast::Box<ast::Function>& fn) {
    ast::Function& f = *fn;
    bool simple = simple_params(f);
    utils::FnEnvHoister h(unresolved_ctxt_);
    ast::Vec<ast::Param> params;
    // Plain parameters stay on the outer method, where the generator reads them as outer
    // variables. Otherwise the outer method gets placeholders from length_preserving_params, and
    // the real list stays with the generator. That list is walked by the hoister too, because
    // `this` or `super` in a default now sits in another function.
    if (simple) {
      params = ast::take(f.params);
    } else {
      params = utils::length_preserving_params(f.params);
      for (ast::Param& p : f.params) h.visit_mut_pat(p.pat);
    }
    if (f.body) h.visit_mut_block_stmt(*f.body);
    Span span = f.span;
    ast::Expr inner = make_fn_ref(b::fn_expr(ast::take(fn)));
    ast::Option<ast::Stmt> d = std::move(h).into_stmt();
    ast::Vec<ast::Stmt> body;
    if (d) body.push_back(std::move(*d));
    ast::Expr c;
    if (simple) {
      c = call(std::move(inner));
    } else {
      ast::Vec<ast::ExprOrSpread> args;
      args.push_back(arg(b::expr_this()));
      args.push_back(arg(b::expr_ident(Atom("arguments"))));
      c = call(b::expr_member(boxed(std::move(inner)), b::member_prop_ident(Atom("apply"))),
               std::move(args));
    }
    body.push_back(b::stmt_return({.arg = boxed(std::move(c))}));
    fn = ast::Box<ast::Function>(b::function({.params = std::move(params),
                                              .span = span,
                                              .body = b::block_stmt({.stmts = std::move(body)})}));
  }

  void with_binding(ast::Expr& e, std::optional<ast::Ident> binding, bool in_iife) {
    ast::VisitMut::visit_mut_expr(e);
    bool converted = false;
    if (ast::FnExpr* fe = e.get_fn(); fe && converts(*fe->function)) {
      utils::FunctionWrapper w = utils::FunctionWrapper::from_fn_expr(std::move(*fe));
      w.outer_name = binding;
      w.may_lose_name = config_.ignore_function_name;
      w.may_lose_length = config_.ignore_function_length;
      w.function = boxed(make_fn_ref(std::move(w.function->as_fn())));
      e = std::move(w).into_expr();
      converted = true;
    } else if (ast::ArrowExpr* a = e.get_arrow(); a && a->is_async && !generators_only_) {
      // In a parameter list the function body's declarations are out of
      // reach: the captured `this` and `arguments` are declared in an arrow
      // called right there instead.
      std::optional<utils::FnEnvHoister> local;
      if (in_params_) {
        local.emplace(unresolved_ctxt_);
        local->walked_arrows = hoister.walked_arrows;
      }
      // The arrow is about to become a generator function, with a `this` and `arguments` of its
      // own, so in `async () => this.x` the `this` must be replaced by a captured variable first.
      // That has to happen before the arrow is moved into the wrapper.
      utils::FnEnvHoister& h = local ? *local : hoister;
      // Walked already by the hoister of an arrow around it.
      if (!h.walked(*a)) {
        for (ast::Pat& p : a->params) h.visit_mut_pat(p);
        h.visit_mut_block_stmt_or_expr(*a->body);
      }
      utils::FunctionWrapper w = utils::FunctionWrapper::from_arrow_expr(std::move(*a));
      w.outer_name = binding;
      w.may_lose_name = config_.ignore_function_name;
      w.may_lose_length = config_.ignore_function_length;
      w.function = boxed(make_fn_ref(std::move(w.function->as_fn())));
      e = std::move(w).into_expr();
      // The wrapping arrow is made when something was captured: `(() => { var _this = this; return
      // ...; })()`. An arrow is used because it sees the same `this` and `arguments` as the
      // parameter list around it.
      if (local) {
        if (ast::Option<ast::Stmt> d = std::move(*local).into_stmt()) {
          ast::Vec<ast::Stmt> stmts;
          stmts.push_back(std::move(*d));
          stmts.push_back(b::stmt_return({.arg = boxed(std::move(e))}));
          ast::Expr iife = b::expr_arrow(ast::Box<ast::BlockStmtOrExpr>(
              b::block_stmt_or_expr_block_stmt({.stmts = std::move(stmts)})));
          e = call(std::move(iife));
        }
      }
      converted = true;
    }
    // The expression is now a call, which a minifier must keep unless it is marked pure. A
    // position of 0 means there is none to attach a comment to.
    if (converted && !in_iife && comments_) {
      BytePos lo = ast::span_lo(e);
      if (lo.value != 0) comments_->add_pure_comment(lo);
    }
  }

  AsyncToGeneratorConfig config_;
  SingleThreadedComments* comments_;
  SyntaxContext unresolved_ctxt_;
  bool in_subclass_;
  bool generators_only_;
  bool in_params_ = false;
  utils::SubtreeCensus* census_;

  template <class N>
  bool has_async(const N& n) const {
    return es2017::has_async(n, generators_only_, census_);
  }
  // Has to agree with the test in AsyncFinder::visit_function: the visits here are guarded by
  // has_async, so a function the finder does not report is not reached.
  bool converts(const ast::Function& f) const {
    return f.is_async && (f.is_generator || !generators_only_);
  }
};

// The for-await loops left once the async generators are converted: each
// sits in an async function that stays native (or at a module's top level).
class NativeForAwait : public ast::NoTypesVisitMut {
 public:
  void visit_mut_stmt(ast::Stmt& s) override {
    if (ast::LabeledStmt* l = s.get_labeled()) {
      if (ast::ForOfStmt* loop = l->body->get_for_of(); loop && loop->is_await) {
        // Visits the loop's parts first, so loops nested in its body are lowered even when this
        // one is then left as it is for its `using` head. The base method is used so that the loop
        // is not lowered before its label can be passed on.
        ast::VisitMut::visit_mut_stmt(*l->body);
        if (loop->left.is_using_decl()) return;
        ast::Stmt inner = std::move(*l->body);
        utils::RewriteRecord::note();
        lower_for_await(inner, false, ast::Option<ast::Ident>(l->label), true);
        s = std::move(inner);
        return;
      }
    }
    ast::VisitMut::visit_mut_stmt(s);
    ast::ForOfStmt* loop = s.get_for_of();
    if (loop && loop->is_await && !loop->left.is_using_decl()) {
      utils::RewriteRecord::note();
      lower_for_await(s, false, {}, true);
    }
  }
};

}  // namespace

bool contains_async(const ast::Stmt& s) {
  return has_async(s, false);
}
bool contains_async(const ast::Expr& e) {
  return has_async(e, false);
}

AsyncToGenerator async_to_generator(AsyncToGeneratorConfig config,
                                    std::optional<SingleThreadedComments> comments,
                                    Mark unresolved_mark) {
  return AsyncToGenerator(config, std::move(comments),
                          SyntaxContext::empty().apply_mark(unresolved_mark));
}

AsyncToGenerator async_generator_functions(AsyncToGeneratorConfig config,
                                           std::optional<SingleThreadedComments> comments,
                                           Mark unresolved_mark) {
  return AsyncToGenerator(config, std::move(comments),
                          SyntaxContext::empty().apply_mark(unresolved_mark), true);
}

template <class T>
void AsyncToGenerator::visit_top_list(ast::Vec<T>& list) {
  // Both list visitors come through here, and the first list met is the outermost. Later ones
  // share its tables. A block at the top of a script is nested but has fn_depth_ 0, so it still
  // counts as top level; the body of a top-level function has depth 1 and does not.
  if (nested_) {
    visit_stmt_like(list, fn_depth_ == 0);
    return;
  }
  {
    ScopedAssign guard(nested_, true);
    utils::SubtreeCensus census;
    ScopedAssign census_guard(census_, &census);
    std::unordered_map<const ast::ArrowExpr*, Span> walked;
    ScopedAssign walked_guard(walked_arrows_, &walked);
    visit_stmt_like(list, true);
  }
  // Runs after the conversion and from the outermost list: loops inside async generators are
  // lowered by then, and those left sit in code that stays native. It also runs if no async
  // generator was found, as visit_stmt_like then returns early without touching the loops.
  if (!generators_only_) return;
  NativeForAwait loops;
  for (T& item : list) {
    if constexpr (std::is_same_v<T, ast::ModuleItem>)
      loops.visit_mut_module_item(item);
    else
      loops.visit_mut_stmt(item);
  }
}

template <class T>
void AsyncToGenerator::visit_stmt_like(ast::Vec<T>& list, bool top_level) {
  constexpr bool kModule = std::is_same_v<T, ast::ModuleItem>;
  bool any = false;
  for (const T& item : list) any = any || has_async(item, generators_only_, census_);
  if (!any) return;
  utils::RewriteRecord::note();
  SingleThreadedComments* comments = comments_ ? &*comments_ : nullptr;
  utils::visit_list_with_inserts(list, [&](T& item, utils::StmtInserts& inserts) {
    if (!has_async(item, generators_only_, census_)) return;
    AsyncFunctionRewriter r(config_, comments, unresolved_ctxt_, in_subclass_, generators_only_,
                            census_);
    r.hoister.walked_arrows = walked_arrows_;
    utils::visit_item(r, item);
    // Captures go before the item, so they hold their values when it runs; lazy functions go after
    // it. A top-level list uses another form of declaration, because a script binds no `arguments`
    // there.
    ast::Option<ast::Stmt> decl =
        top_level ? std::move(r.hoister).into_top_level_stmt() : std::move(r.hoister).into_stmt();
    if (decl) inserts.before.push_back(std::move(*decl));
    for (ast::Stmt& s : r.extra_stmts) inserts.after.push_back(std::move(s));
  });
  // Second walk, for async functions inside nested statement lists, which the rewriter skipped.
  // Converted functions have lost their async flag, so what is still found lies deeper. Inner
  // lists come back through visit_top_list with nested_ set.
  for (T& item : list) {
    if (!has_async(item, generators_only_, census_)) continue;
    if constexpr (kModule)
      ast::VisitMut::visit_mut_module_item(item);
    else
      ast::VisitMut::visit_mut_stmt(item);
  }
}

void AsyncToGenerator::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  visit_top_list(items);
}

void AsyncToGenerator::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  visit_top_list(stmts);
}

void AsyncToGenerator::visit_mut_class(ast::Class& c) {
  if (!has_async(c, generators_only_, census_)) return;
  // Restored, not cleared: a class nested in a derived class's method leaves
  // the outer constructor derived.
  bool saved = in_subclass_;
  if (c.super_class) in_subclass_ = true;
  ast::VisitMut::visit_mut_class(c);
  in_subclass_ = saved;
}

void AsyncToGenerator::visit_mut_stmt(ast::Stmt& s) {
  if (!has_async(s, generators_only_, census_)) return;
  ast::VisitMut::visit_mut_stmt(s);
}

void AsyncToGenerator::visit_mut_expr(ast::Expr& e) {
  if (!has_async(e, generators_only_, census_)) return;
  ast::VisitMut::visit_mut_expr(e);
}

void AsyncToGenerator::visit_mut_function(ast::Function& f) {
  // The depth covers parameters and body. Arrows are not counted, as they bind no `arguments`: a
  // list inside a top-level arrow still has depth 0.
  ScopedAssign depth(fn_depth_, fn_depth_ + 1);
  ast::VisitMut::visit_mut_function(f);
}

void AsyncToGenerator::visit_mut_constructor(ast::Constructor& c) {
  // Constructors and accessors hold their bodies directly rather than in a Function, so they raise
  // the depth themselves.
  ScopedAssign depth(fn_depth_, fn_depth_ + 1);
  ast::VisitMut::visit_mut_constructor(c);
}

void AsyncToGenerator::visit_mut_getter_prop(ast::GetterProp& p) {
  ScopedAssign depth(fn_depth_, fn_depth_ + 1);
  ast::VisitMut::visit_mut_getter_prop(p);
}

void AsyncToGenerator::visit_mut_setter_prop(ast::SetterProp& p) {
  ScopedAssign depth(fn_depth_, fn_depth_ + 1);
  ast::VisitMut::visit_mut_setter_prop(p);
}

}  // namespace quarn::compat::es2017
