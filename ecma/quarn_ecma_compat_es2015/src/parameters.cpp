// Parameter lists lowered into statements at the top of the body.

#include "quarn/ecma/compat/es2015/parameters.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <optional>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/compat/es2015/arrow.h"
#include "quarn/ecma/utils/finders.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Index literals go through double, the number type of the language. Parameter positions are far
// too small to lose precision.
ast::Expr num(size_t i) {
  return b::expr_lit(b::lit_num(static_cast<double>(i)));
}

// Built with the empty context, so it names the `arguments` of whichever function ends up around
// the emitted code. That is why `visit_mut_expr` turns an arrow into a function before such reads
// can run.
ast::Expr arguments_ident() {
  return ast::Expr(ast::Ident(Span(), SyntaxContext::empty(), "arguments", false));
}

// arguments[i]
ast::Expr arguments_element(size_t i) {
  return b::expr_member(boxed(arguments_ident()), b::member_prop_computed(boxed(num(i))));
}

// arguments.length > i
ast::Expr arguments_longer_than(size_t i) {
  return b::expr_bin(
      ast::BinaryOp::Gt,
      boxed(b::expr_member(boxed(arguments_ident()), b::member_prop_ident("length"))),
      boxed(num(i)));
}

// Reads a parameter that has been dropped from the list. For i = 2 it gives `arguments.length > 2
// ? arguments[2] : void 0`. The length test matters because an index past the end would be looked
// up on the prototype chain instead of simply being undefined.
ast::Expr argument_or_undefined(size_t i) {
  return b::expr_cond(boxed(arguments_longer_than(i)), boxed(arguments_element(i)),
                      boxed(b::void_zero()));
}

// Shifts an index or a length by the position of the rest parameter. With i = 2, clamped, `_len`
// becomes `_len > 2 ? _len - 2 : 0`: a call with one argument yields 0, where `new Array(-1)`
// would throw. The loop index starts at i, so it can't go below zero and needs no clamp. With i =
// 0 nothing is subtracted.
ast::Expr minus_rest_index(const ast::Ident& id, size_t i, bool clamp) {
  if (i == 0) return ast::Expr(id);
  ast::Expr minus = b::expr_bin(ast::BinaryOp::Sub, boxed(ast::Expr(id)), boxed(num(i)));
  if (!clamp) return minus;
  return b::expr_cond(boxed(b::expr_bin(ast::BinaryOp::Gt, boxed(ast::Expr(id)), boxed(num(i)))),
                      boxed(std::move(minus)), boxed(num(0)));
}

ast::Stmt let_of(ast::Vec<ast::VarDeclarator> decls) {
  return b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Let, {.decls = std::move(decls)}))));
}

ast::VarDeclarator declarator(ast::Pat name, ast::Expr init) {
  return b::var_declarator(std::move(name), {.init = boxed(std::move(init))});
}

// `left` must be an identifier pattern, since its id is taken out with `as_ident`.
ast::Expr assign(ast::Pat left, ast::Expr right) {
  return b::expr_assign(
      ast::AssignOp::Assign,
      b::assign_target_simple(b::simple_assign_target_ident(std::move(left.as_ident().id))),
      boxed(std::move(right)));
}

// Whether the hoister holds nothing: it then declares nothing, and saving it
// around a nested environment saves nothing.
bool untouched(const utils::FnEnvHoister& env) {
  return !env.this_var && !env.arguments_var && !env.new_target_var && env.getter_helpers.empty() &&
         env.setter_helpers.empty() && env.update_helpers.empty() && env.pending_temps.empty() &&
         !env.keep_arguments && !env.keep_this && !env.keep_super && !env.in_pattern;
}

// What `walk` gathers in the hoister from empty, the hoister left as it was.
// Most lists hoist nothing: an untouched hoister is not moved out and back.
template <class Walk>
std::optional<utils::FnEnvHoister> gathered(utils::FnEnvHoister& env, Walk walk) {
  if (untouched(env)) {
    walk();
    if (untouched(env)) return std::nullopt;
    return env.take();
  }
  // The outer state is set aside before the walk and put back after the inner one has been taken
  // out. In another order the two environments would mix, and a nested scope would declare its
  // parent's variables.
  utils::FnEnvHoister outer = env.take();
  walk();
  utils::FnEnvHoister inner = env.take();
  env = std::move(outer);
  return inner;
}

// Walks a statement list with its own hoisting environment and declares at its top whatever the
// walk hoisted. The declaration goes after the directives, because a "use strict" that follows
// another statement is no longer a directive.
template <class Walk>
void hoisting_scope(utils::FnEnvHoister& env, Walk walk, ast::Vec<ast::Stmt>& stmts,
                    bool top_level = false) {
  std::optional<utils::FnEnvHoister> inner = gathered(env, walk);
  if (!inner) return;
  ast::Option<ast::Stmt> decl =
      top_level ? std::move(*inner).into_top_level_stmt() : std::move(*inner).into_stmt();
  if (decl) insert_stmt_after_directives(stmts, std::move(*decl));
}

// Names a new binding of `id`'s name, apart from it.
ast::Id apart(const ast::Id& id) {
  return ast::Id{id.sym, SyntaxContext::empty().apply_mark(Mark::make())};
}

// Every identifier of a binding in `map` takes its new context; shorthands
// keep their property names.
class Reassign : public ast::NoTypesVisitMut {
 public:
  explicit Reassign(const absl::flat_hash_map<ast::Id, ast::Id>& map) : map_(map) {}
  void visit_mut_ident(ast::Ident& i) override {
    auto it = map_.find(ast::to_id(i));
    if (it != map_.end()) i.ctxt = it->second.ctxt;
  }
  // A shorthand is both a property name and a reference, and only the reference may change. `{x}`
  // therefore becomes `{x: x}` with the new context on the value, so a later rename of the binding
  // can't alter the object's key.
  void visit_mut_prop(ast::Prop& p) override {
    if (p.is_shorthand() && map_.contains(ast::to_id(p.as_shorthand()))) {
      ast::Ident value = p.as_shorthand();
      visit_mut_ident(value);
      p = b::prop_key_value(b::prop_name_ident(value.sym), boxed(ast::Expr(value)));
      return;
    }
    ast::NoTypesVisitMut::visit_mut_prop(p);
  }
  // The pattern form of the same split: `{x = 1}` becomes `{x: x = 1}`, where the second `x` is
  // the reassigned target.
  void visit_mut_object_pat_prop(ast::ObjectPatProp& p) override {
    if (p.is_assign() && map_.contains(ast::to_id(p.as_assign().key))) {
      ast::AssignPatProp& a = p.as_assign();
      ast::Ident id = a.key.id;
      visit_mut_ident(id);
      ast::Pat value = b::pat_ident(id);
      // This branch returns without the default walk, so the default expression has to be visited
      // here, or references inside it would keep the old context. It is visited before being moved
      // into the new pattern.
      if (a.value) {
        visit_mut_expr(**a.value);
        value = b::pat_assign(ast::Box<ast::Pat>(std::move(value)), std::move(*a.value));
      }
      p = b::object_pat_prop_key_value(b::prop_name_ident(id.sym),
                                       ast::Box<ast::Pat>(std::move(value)));
      return;
    }
    ast::NoTypesVisitMut::visit_mut_object_pat_prop(p);
  }

 private:
  const absl::flat_hash_map<ast::Id, ast::Id>& map_;
};

// The `var`s of a body, its nested functions' own left out.
class BodyVars : public ast::NoTypesVisitMut {
 public:
  std::vector<ast::Id> ids;
  void visit_mut_var_decl(ast::VarDecl& v) override {
    if (v.kind == ast::VarDeclKind::Var)
      for (ast::VarDeclarator& d : v.decls)
        utils::for_each_pat_binding_ident(d.name,
                                          [&](ast::Ident& i) { ids.push_back(ast::to_id(i)); });
    // The walk goes on into the initializers, which can hold further statements only inside the
    // functions and classes skipped below.
    ast::NoTypesVisitMut::visit_mut_var_decl(v);
  }
  void visit_mut_function(ast::Function&) override {}
  void visit_mut_arrow_expr(ast::ArrowExpr&) override {}
  void visit_mut_class(ast::Class&) override {}
};

// Whether a parameter's expressions make a closure, which sees the
// parameters' scope and not the body's.
bool has_closure(ast::Vec<ast::Param>& params) {
  struct Finder : ast::NoTypesVisitMut {
    bool found = false;
    void visit_mut_function(ast::Function&) override { found = true; }
    void visit_mut_arrow_expr(ast::ArrowExpr&) override { found = true; }
    void visit_mut_class(ast::Class&) override { found = true; }
  } finder;
  // Looks at the patterns with their defaults and computed keys. One closure anywhere is enough,
  // whichever parameters it captures.
  for (ast::Param& p : params) finder.visit_mut_pat(p.pat);
  return finder.found;
}

// Lowered, the parameters become declarations of the body. A function
// declaration of the body named like a parameter is the body's binding, set
// when the body starts; where a closure of the parameters could see it, a
// body `var` named like a parameter is the body's own too, starting with the
// parameter's value. Either takes a binding apart from the parameter.
void separate_body_bindings(ast::Vec<ast::Param>& params, ast::BlockStmt& body) {
  bool plain = true;
  for (const ast::Param& p : params)
    if (!p.pat.is_ident()) plain = false;
  // In a list of bare identifiers, the language lets a body `var` or function share the
  // parameter's binding, so there is nothing to take apart.
  if (plain) return;
  absl::flat_hash_set<ast::Id> names;
  for (ast::Param& p : params)
    utils::for_each_pat_binding_ident(p.pat, [&](ast::Ident& i) { names.insert(ast::to_id(i)); });
  absl::flat_hash_map<ast::Id, ast::Id> map;
  // Only functions declared directly in the body count, not those in nested blocks. For two
  // declarations of one name, `emplace` keeps the first fresh id, so both end up as the same
  // binding.
  for (const ast::Stmt& s : body.stmts)
    if (s.is_decl() && s.as_decl().is_fn() && names.contains(ast::to_id(s.as_decl().as_fn().ident)))
      map.emplace(ast::to_id(s.as_decl().as_fn().ident),
                  apart(ast::to_id(s.as_decl().as_fn().ident)));
  std::vector<ast::Id> copied;
  if (has_closure(params)) {
    BodyVars vars;
    for (ast::Stmt& s : body.stmts) vars.visit_mut_stmt(s);
    for (const ast::Id& id : vars.ids) {
      // Skips variables that are not parameters, repeated declarations, and names already taken by
      // a body function. The last must not be copied: the function is set when the body starts,
      // and a copy of the parameter would overwrite it.
      if (!names.contains(id) || map.contains(id)) continue;
      map.emplace(id, apart(id));
      copied.push_back(id);
    }
  }
  if (map.empty()) return;
  Reassign reassign(map);
  // Only the body is rewritten. Parameter defaults and the closures in them keep the old ids and
  // so go on seeing the parameters.
  for (ast::Stmt& s : body.stmts) reassign.visit_mut_stmt(s);
  if (copied.empty()) return;
  ast::VecBuilder<ast::VarDeclarator> decls;
  for (const ast::Id& id : copied)
    decls.push_back(declarator(b::pat_ident(b::ident(id.sym, {.ctxt = map.at(id).ctxt})),
                               ast::Expr(b::ident(id.sym, {.ctxt = id.ctxt}))));
  // Emits `var x = x`, with the new context on the left and the parameter's on the right.
  // `visit_mut_fn_like` later inserts its statements ahead of this one, so the parameter already
  // has its value when it is copied.
  insert_stmt_after_directives(
      body.stmts, b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(
                      b::var_decl(ast::VarDeclKind::Var, {.decls = decls.finish()})))));
}

}  // namespace

// `env_hoister_` is built from `unresolved_context_`, so the class must declare
// `unresolved_context_` first: members are initialised in order of declaration.
ParametersPass::ParametersPass(bool loose_parameters, Mark unresolved_mark)
    : unresolved_context_(SyntaxContext::empty().apply_mark(unresolved_mark)),
      env_hoister_(unresolved_context_),
      loose_parameters_(loose_parameters) {}

ParametersPass parameters_pass(bool loose_parameters, Mark unresolved_mark) {
  return ParametersPass(loose_parameters, unresolved_mark);
}

// Sorts the parameters into those kept in the list and those turned into statements at the top of
// the body. By default, `function f(a, b = 1, c)` becomes `function f(a)` with `let b =
// arguments.length > 1 && arguments[1] !== void 0 ? arguments[1] : 1, c = arguments.length > 2 ?
// arguments[2] : void 0`. The list is cut at the first default, so the function's `length` stays
// 1. A list of bare identifiers is left untouched.
void ParametersPass::visit_mut_fn_like(ast::Vec<ast::Param>& params, ast::BlockStmt& body,
                                       bool for_setter, bool copy_kept) {
  bool plain = true;
  for (const ast::Param& p : params)
    if (!p.pat.is_ident()) plain = false;
  if (plain) return;

  // A setter must have exactly one parameter, so its default can't be dropped from the list and
  // read through `arguments`. It takes the loose form even when the option is off.
  bool loose = for_setter || loose_parameters_;
  // Once set, no later parameter may stay in the list: it would move up to a lower position and
  // receive the wrong argument.
  bool past_default = false;
  ast::VecBuilder<ast::Param> kept;
  ast::VecBuilder<ast::VarDeclarator> decls;
  std::vector<ast::Stmt> loose_statements;
  ast::Option<ast::Stmt> rest_loop;
  ast::VecBuilder<ast::VarDeclarator> rest_decls;
  bool any_decls = false;
  bool any_rest_decls = false;

  for (size_t i = 0; i < params.size(); ++i) {
    ast::Param& param = params[static_cast<uint32_t>(i)];
    ast::Pat& pat = param.pat;
    if (pat.is_ident()) {
      if (past_default) {
        decls.push_back(declarator(std::move(pat), argument_or_undefined(i)));
        any_decls = true;
      } else if (copy_kept) {
        // The list is simple once lowered, which maps `arguments` onto the
        // parameters in sloppy code: the body gets a copy that is not mapped.
        ast::Ident& own = pat.as_ident().id;
        // The private name is made from `own` before the pattern is moved away on the next line,
        // as `own` refers into that pattern. The body keeps using the source's binding, and the
        // list gets the new one.
        ast::Ident id = ast::ident_new_private(own.sym, Span());
        decls.push_back(declarator(std::move(pat), ast::Expr(id)));
        any_decls = true;
        kept.push_back(b::param(b::pat_ident(id),
                                {.span = param.span, .decorators = std::move(param.decorators)}));
      } else {
        kept.push_back(std::move(param));
      }
    } else if (pat.is_array() || pat.is_object()) {
      if (past_default) {
        decls.push_back(declarator(std::move(pat), argument_or_undefined(i)));
        any_decls = true;
        continue;
      }
      // `function f({a})` becomes `function f(param) { let {a} = param; }`. The temporary holds
      // the position in the list, so `length` and the later indices don't shift. The pattern
      // itself is left as it is, now in a declaration.
      ast::Ident id = ast::ident_new_private("param", Span());
      kept.push_back(b::param(b::pat_ident(id),
                              {.span = param.span, .decorators = std::move(param.decorators)}));
      ast::VarDeclarator d = declarator(std::move(pat), ast::Expr(id));
      if (loose_parameters_) {
        // In loose mode defaults turn into `if` statements, which can't sit inside one shared
        // `let`. Patterns therefore get a `let` each, in source order among them, so that a
        // default can read names bound by an earlier pattern.
        loose_statements.push_back(let_of(b::list<ast::VarDeclarator>(std::move(d))));
      } else {
        decls.push_back(std::move(d));
        any_decls = true;
      }
    } else if (pat.is_assign()) {
      ast::AssignPat& ap = pat.as_assign();
      if (!loose) {
        past_default = true;
        // The length is tested first, then the value, so an explicit `undefined` also takes the
        // default. `f(1, undefined)` uses it, while `f(1, null)` keeps null.
        ast::Expr test =
            b::expr_bin(ast::BinaryOp::LogicalAnd, boxed(arguments_longer_than(i)),
                        boxed(b::expr_bin(ast::BinaryOp::NotEqEq, boxed(arguments_element(i)),
                                          boxed(b::void_zero()))));
        decls.push_back(declarator(std::move(*ap.left),
                                   b::expr_cond(boxed(std::move(test)), boxed(arguments_element(i)),
                                                ast::take(ap.right))));
        any_decls = true;
      } else if (ap.left->is_ident()) {
        // The loose form keeps the parameter in the list and adds `if (b === void 0) b = 1;`. The
        // function's `length` then counts it, unlike in the default form.
        ast::Ident id = ap.left->as_ident().id;
        kept.push_back(b::param(b::pat_ident(id), {.span = param.span}));
        ast::Expr test =
            b::expr_bin(ast::BinaryOp::EqEqEq, boxed(ast::Expr(id)), boxed(b::void_zero()));
        ast::Stmt set = b::stmt_expr(boxed(assign(b::pat_ident(id), std::move(*ap.right))));
        loose_statements.push_back(
            b::stmt_if(boxed(std::move(test)), ast::Box<ast::Stmt>(std::move(set))));
      } else {
        // A pattern with a default needs a temporary to test: `{a} = {}` becomes `let {a} = param
        // === void 0 ? {} : param`.
        ast::Ident id = ast::ident_new_private("param", Span());
        kept.push_back(b::param(b::pat_ident(id)));
        ast::Expr value = b::expr_cond(
            boxed(b::expr_bin(ast::BinaryOp::EqEqEq, boxed(ast::Expr(id)), boxed(b::void_zero()))),
            ast::take(ap.right), boxed(ast::Expr(id)));
        loose_statements.push_back(
            let_of(b::list<ast::VarDeclarator>(declarator(std::move(*ap.left), std::move(value)))));
      }
    } else if (pat.is_rest()) {
      QUARN_ASSERT(!rest_loop);
      ast::RestPat& rp = pat.as_rest();
      // One fresh mark is shared by the generated names, which keeps them apart from a `_len`,
      // `_key` or `_tmp` in the source.
      SyntaxContext ctxt = SyntaxContext::empty().apply_mark(Mark::make());
      ast::Ident len(Span(), ctxt, "_len", false);
      ast::Ident key(Span(), ctxt, "_key", false);
      ast::Ident array =
          rp.arg->is_ident() ? rp.arg->as_ident().id : ast::Ident(Span(), ctxt, "_tmp", false);
      // The loop can fill only a plain variable. For `...[a, b]` it fills `_tmp`, and `let [a, b]
      // = _tmp` follows once the loop has finished.
      if (!rp.arg->is_ident()) {
        rest_decls.push_back(declarator(std::move(*rp.arg), ast::Expr(array)));
        any_rest_decls = true;
      }
      // `Array` carries the unresolved context so that it means the global, even where the source
      // declares its own `Array`.
      ast::Expr new_array =
          b::expr_new(boxed(ast::Expr(ast::Ident(Span(), unresolved_context_, "Array", false))),
                      {.args = b::list<ast::ExprOrSpread>(
                           b::expr_or_spread(boxed(minus_rest_index(len, i, true))))});
      ast::VecBuilder<ast::VarDeclarator> init;
      init.push_back(declarator(b::pat_ident(len), b::expr_member(boxed(arguments_ident()),
                                                                  b::member_prop_ident("length"))));
      init.push_back(declarator(b::pat_ident(array), std::move(new_array)));
      init.push_back(declarator(b::pat_ident(key), num(i)));
      ast::Expr element = b::expr_member(
          boxed(ast::Expr(array)), b::member_prop_computed(boxed(minus_rest_index(key, i, false))));
      ast::Expr copy =
          b::expr_assign(ast::AssignOp::Assign,
                         b::assign_target_simple(b::simple_assign_target_member(
                             boxed(ast::Expr(array)),
                             b::member_prop_computed(boxed(minus_rest_index(key, i, false))))),
                         boxed(b::expr_member(boxed(arguments_ident()),
                                              b::member_prop_computed(boxed(ast::Expr(key))))));
      (void)element;
      // For a rest parameter `r` at position 2 the loop is `for (var _len = arguments.length, r =
      // new Array(_len > 2 ? _len - 2 : 0), _key = 2; _key < _len; _key++) { r[_key - 2] =
      // arguments[_key]; }`. Called with four arguments, it allocates two slots and copies
      // arguments 2 and 3 into slots 0 and 1. The declaration is a `var` because the body still
      // needs `r` after the loop.
      ast::Stmt loop = b::stmt_for(
          ast::Box<ast::Stmt>(
              b::stmt_block({.stmts = b::list<ast::Stmt>(b::stmt_expr(boxed(std::move(copy))))})),
          {.span = param.span,
           .init = b::var_decl_or_expr_var_decl(ast::Box<ast::VarDecl>(
               b::var_decl(ast::VarDeclKind::Var, {.decls = init.finish()}))),
           .test =
               boxed(b::expr_bin(ast::BinaryOp::Lt, boxed(ast::Expr(key)), boxed(ast::Expr(len)))),
           .update = boxed(b::expr_update(ast::UpdateOp::PlusPlus, boxed(ast::Expr(key))))});
      rest_loop = std::move(loop);
    } else {
      QUARN_UNREACHABLE();
    }
  }

  // The order here is the order of evaluation: defaults and patterns first, then the rest loop,
  // then the pattern that takes the rest array apart.
  std::vector<ast::Stmt> inserted;
  if (loose) inserted = std::move(loose_statements);
  if (any_decls) inserted.push_back(let_of(decls.finish()));
  if (rest_loop) inserted.push_back(std::move(*rest_loop));
  if (any_rest_decls) inserted.push_back(let_of(rest_decls.finish()));
  uint32_t at = 0;
  // Leading string statements may be directives, so the new statements go in behind them.
  // Advancing `at` with each insertion keeps their order.
  while (at < body.stmts.size() && body.stmts[at].is_expr() &&
         body.stmts[at].as_expr().expr->is_lit() &&
         body.stmts[at].as_expr().expr->as_lit().is_str())
    ++at;
  for (ast::Stmt& s : inserted) body.stmts.insert(at++, std::move(s));
  params = kept.finish();
}

namespace {
// The parameters of a generator or an async function are evaluated when it is
// called, its body only when it is first resumed: moved into the body, their
// errors would come late. Their lists stay for the passes that lower them.
bool evaluates_body_later(const ast::Function& f) {
  return f.is_async || f.is_generator;
}

// Scans only the leading run of string statements. "use strict" counts after another directive,
// but not after any other statement.
bool has_use_strict(const ast::Vec<ast::Stmt>& stmts) {
  for (const ast::Stmt& s : stmts) {
    const ast::ExprStmt* e = s.get_expr();
    if (!e || !e->expr->is_lit() || !e->expr->as_lit().is_str()) return false;
    if (e->expr->as_lit().as_str().value == "use strict") return true;
  }
  return false;
}

// A direct eval sees `arguments` too.
bool reads_arguments(const ast::Function& f) {
  for (const ast::Param& p : f.params)
    if (utils::contains_arguments(p)) return true;
  utils::ArgumentsFinder args;
  ast::visit_with(*f.body, args);
  if (args.found) return true;
  struct EvalFinder : ast::NoTypesVisit {
    bool found = false;
    void visit_expr(const ast::Expr& n) override {
      if (ast::is_ident_ref_to(n, "eval")) found = true;
      ast::visit_children_with(n, *this);
    }
    void visit_fn_expr(const ast::FnExpr&) override {}
    void visit_fn_decl(const ast::FnDecl&) override {}
  } eval;
  ast::visit_with(*f.body, eval);
  return eval.found;
}
}  // namespace

void ParametersPass::visit_mut_function(ast::Function& f) {
  if (!f.body) return;
  bool derived = in_derived_class_, field = in_instance_field_;
  // A nested function has its own `this`, so being inside a derived constructor or a field
  // initializer no longer applies to its contents. The flags are restored at the end for the
  // siblings that follow.
  in_derived_class_ = in_instance_field_ = false;
  bool strict = strict_;
  strict_ = strict_ || has_use_strict(f.body->stmts);
  // The contents are lowered first, so arrows in the defaults and the body are already in their
  // final form when this list is moved into the body.
  ast::NoTypesVisitMut::visit_mut_function(f);
  // Whichever pass lowers a generator's parameters, its body's bindings are
  // apart from them first.
  separate_body_bindings(f.params, *f.body);
  if (!evaluates_body_later(f)) {
    bool plain = true;
    for (const ast::Param& p : f.params) plain = plain && p.pat.is_ident();
    // Copies are asked for only where lowering changes behaviour: a sloppy function whose list was
    // not simple and that may read `arguments`. In strict code `arguments` is not tied to the
    // parameters.
    visit_mut_fn_like(f.params, *f.body, false, !plain && !strict_ && reads_arguments(f));
  }
  strict_ = strict;
  in_derived_class_ = derived;
  in_instance_field_ = field;
}

void ParametersPass::visit_setter_function(ast::Function& f) {
  if (!f.body) return;
  bool derived = in_derived_class_, field = in_instance_field_;
  in_derived_class_ = in_instance_field_ = false;
  visit_mut_params(f.params);
  visit_mut_decorators(f.decorators);
  visit_mut_block_stmt(*f.body);
  separate_body_bindings(f.params, *f.body);
  visit_mut_fn_like(f.params, *f.body, true);
  in_derived_class_ = derived;
  in_instance_field_ = field;
}

void ParametersPass::visit_mut_class(ast::Class& c) {
  bool strict = strict_;
  strict_ = true;
  bool derived = in_derived_class_, field = in_instance_field_;
  // Read by `visit_mut_constructor`, which treats `this` differently where `super()` has to run
  // first.
  in_derived_class_ = c.super_class.has_value();
  in_instance_field_ = false;
  ast::NoTypesVisitMut::visit_mut_class(c);
  in_derived_class_ = derived;
  in_instance_field_ = field;
  strict_ = strict;
}

void ParametersPass::visit_mut_class_method(ast::ClassMethod& m) {
  if (m.kind == ast::MethodKind::Setter) return visit_setter_function(*m.function);
  if (m.key.is_computed()) visit_mut_prop_name(m.key);
  visit_mut_function(*m.function);
}

void ParametersPass::visit_mut_private_method(ast::PrivateMethod& m) {
  if (m.kind == ast::MethodKind::Setter) return visit_setter_function(*m.function);
  visit_mut_function(*m.function);
}

void ParametersPass::visit_mut_class_prop(ast::ClassProp& p) {
  if (p.key.is_computed()) visit_mut_prop_name(p.key);
  bool field = in_instance_field_;
  // Only an instance field sets this. It makes arrows in the initializer carry their own hoisted
  // variables, as `visit_mut_expr` shows. The computed key has been visited already, outside the
  // flag.
  in_instance_field_ = !p.is_static;
  if (p.value) visit_mut_expr(**p.value);
  in_instance_field_ = field;
}

void ParametersPass::visit_mut_private_prop(ast::PrivateProp& p) {
  bool field = in_instance_field_;
  in_instance_field_ = !p.is_static;
  if (p.value) visit_mut_expr(**p.value);
  in_instance_field_ = field;
}

// The parameter list keeps its form here; only the expressions inside it are visited. The body
// gets its hoisting scope by hand instead of through `visit_mut_stmts`, because a derived class
// needs a different declaration for `this`.
void ParametersPass::visit_mut_constructor(ast::Constructor& c) {
  for (ast::ParamOrTsParamProp& p : c.params) visit_mut_param_or_ts_param_prop(p);
  if (!c.body) return;
  ast::Vec<ast::Stmt>& stmts = c.body->stmts;
  std::optional<utils::FnEnvHoister> gathered_env = gathered(env_hoister_, [&] {
    for (ast::Stmt& s : stmts) visit_mut_stmt(s);
  });
  if (!gathered_env) return;
  utils::FnEnvHoister& inner = *gathered_env;
  if (in_derived_class_) {
    auto [decl, this_id] = std::move(inner).into_stmt_in_subclass();
    if (!decl) return;
    // In a derived constructor, reading `this` before `super()` returns throws. A hoisted `this`
    // is therefore assigned after the `super` calls and not where it is declared. The calls are
    // rewritten before the declaration is inserted.
    if (this_id) utils::init_this_after_super_calls(stmts, *this_id);
    insert_stmt_after_directives(stmts, std::move(*decl));
  } else if (ast::Option<ast::Stmt> decl = std::move(inner).into_stmt()) {
    insert_stmt_after_directives(stmts, std::move(*decl));
  }
}

void ParametersPass::visit_mut_getter_prop(ast::GetterProp& p) {
  if (!p.body) return;
  if (p.key.is_computed()) visit_mut_prop_name(p.key);
  visit_mut_block_stmt(*p.body);
}

void ParametersPass::visit_mut_setter_prop(ast::SetterProp& p) {
  if (!p.body) return;
  if (p.key.is_computed()) visit_mut_prop_name(p.key);
  if (p.this_param) visit_mut_pat(*p.this_param);
  visit_mut_pat(*p.param);
  visit_mut_block_stmt(*p.body);
  // An object setter holds a bare pattern and not a list. It is wrapped in a list of one for the
  // shared code and unwrapped afterwards. The setter form keeps the parameter in the list, which
  // the assertion relies on.
  ast::Vec<ast::Param> list = b::list<ast::Param>(b::param(std::move(*p.param)));
  separate_body_bindings(list, *p.body);
  visit_mut_fn_like(list, *p.body, true);
  QUARN_ASSERT(list.size() == 1);
  *p.param = std::move(list[0].pat);
}

void ParametersPass::visit_mut_catch_clause(ast::CatchClause& c) {
  if (c.param) visit_mut_pat(*c.param);
  visit_mut_block_stmt(c.body);
  if (!c.param) return;
  // A catch parameter is handled like a function's single parameter: `catch ({message})` becomes
  // `catch (param) { let {message} = param; }`. A plain identifier comes back unchanged.
  ast::Vec<ast::Param> list = b::list<ast::Param>(b::param(std::move(*c.param)));
  visit_mut_fn_like(list, c.body, false);
  QUARN_ASSERT(list.size() <= 1);
  if (list.empty())
    c.param = ast::None;
  else
    *c.param = std::move(list[0].pat);
}

void ParametersPass::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  // The first list is the body of a script.
  bool top_level = !seen_body_;
  if (!seen_body_) {
    // Set before the walk, so that the lists nested in this one are not taken for the top level as
    // well.
    seen_body_ = true;
    strict_ = has_use_strict(stmts);
  }
  hoisting_scope(
      env_hoister_, [&] { ast::NoTypesVisitMut::visit_mut_stmts(stmts); }, stmts, top_level);
}

void ParametersPass::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  // Marks the body as seen, so no statement list inside a module counts as a script's top level.
  // Module code is strict without a directive.
  seen_body_ = true;
  strict_ = true;
  ast::NoTypesVisitMut::visit_mut_module_items(items);
  // Collects what was hoisted from items that sit directly in the module, outside any nested scope
  // that declares its own.
  ast::Option<ast::Stmt> decl = env_hoister_.take().into_top_level_stmt();
  if (!decl) return;
  utils::insert_after_directives(items, std::move(*decl));
}

void ParametersPass::visit_mut_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  if (body.is_block_stmt()) {
    ast::NoTypesVisitMut::visit_mut_block_stmt_or_expr(body);
    return;
  }
  // An expression body has no statement list to hold a declaration. If the walk hoisted something,
  // the body becomes a block with the declaration followed by `return` of the expression;
  // otherwise it stays an expression.
  std::optional<utils::FnEnvHoister> inner =
      gathered(env_hoister_, [&] { visit_mut_expr(*body.as_expr()); });
  if (!inner) return;
  ast::Option<ast::Stmt> decl = std::move(*inner).into_stmt();
  if (!decl) return;
  ast::Box<ast::Expr> value = ast::take(body.as_expr());
  body = b::block_stmt_or_expr_block_stmt(
      {.stmts = b::list<ast::Stmt>(std::move(*decl), b::stmt_return({.arg = std::move(value)}))});
}

void ParametersPass::visit_mut_expr(ast::Expr& e) {
  if (!e.is_arrow()) {
    ast::NoTypesVisitMut::visit_mut_expr(e);
    return;
  }
  ast::ArrowExpr& a = e.as_arrow();
  // Arrow bodies recurse here rather than through the default walk's guard.
  ast::deep([&] {
    for (ast::Pat& p : a.params) visit_mut_pat(p);
    visit_mut_block_stmt_or_expr(*a.body);
  });
  if (a.is_async) return;
  // Rest parameters, and defaults outside loose mode, are lowered to reads of `arguments`, which
  // an arrow doesn't have. Such an arrow must become a function. Patterns alone, or loose
  // defaults, leave it an arrow.
  bool needs_fn = false;
  for (const ast::Pat& p : a.params)
    if (p.is_rest() || (!loose_parameters_ && p.is_assign())) needs_fn = true;
  std::optional<utils::FnEnvHoister> own;
  if (needs_fn) {
    utils::FnEnvHoister* env = &env_hoister_;
    // A field initializer has no statement list around it where a hoisted `this` could be
    // declared, so the arrow gets a hoister of its own.
    if (in_instance_field_) env = &own.emplace(unresolved_context_);
    // Replaces the arrow's uses of the outer `this` and `arguments`, which a function would
    // rebind. This must come before `visit_mut_fn_like`, whose own `arguments` reads are meant for
    // the new function and must not be redirected.
    for (ast::Pat& p : a.params) env->visit_mut_pat(p);
    env->visit_mut_block_stmt_or_expr(*a.body);
  }
  bool expr_body = a.body->is_expr();
  ast::VecBuilder<ast::Param> list;
  for (ast::Pat& p : a.params) list.push_back(b::param(std::move(p)));
  ast::Vec<ast::Param> params = list.finish();
  ast::BlockStmt body;
  // The lowering inserts statements, so an expression body is first wrapped as a single `return`.
  if (expr_body)
    body = b::block_stmt(
        {.stmts = b::list<ast::Stmt>(b::stmt_return({.arg = ast::take(a.body->as_expr())}))});
  else
    body = std::move(a.body->as_block_stmt());
  separate_body_bindings(params, body);
  visit_mut_fn_like(params, body, false);
  if (needs_fn) {
    ast::Expr fn = b::expr_fn(ast::Box<ast::Function>(b::function({.params = std::move(params),
                                                                   .span = a.span,
                                                                   .body = std::move(body),
                                                                   .is_generator = a.is_generator,
                                                                   .is_async = a.is_async})));
    ast::Option<ast::Stmt> decl;
    if (own) decl = std::move(*own).into_stmt();
    if (!decl) {
      e = std::move(fn);
      return;
    }
    // In a field, the declaration and the function are wrapped in an arrow that is called at once,
    // along the lines of `(() => { var _this = this; return function () { ... }; })()`. The
    // wrapper is an arrow so that `this` inside it is still the instance.
    ast::BlockStmtOrExpr wrapper = b::block_stmt_or_expr_block_stmt(
        {.stmts =
             b::list<ast::Stmt>(std::move(*decl), b::stmt_return({.arg = boxed(std::move(fn))}))});
    e = b::expr_call(
        b::callee_expr(boxed(b::expr_arrow(ast::Box<ast::BlockStmtOrExpr>(std::move(wrapper))))));
    return;
  }
  ast::VecBuilder<ast::Pat> pats;
  for (ast::Param& p : params) pats.push_back(std::move(p.pat));
  a.params = pats.finish();
  // If no statement was added, the wrapped `return` is undone and `x => x + 1` stays an expression
  // arrow. `({a}) => a` gained a `let`, so it keeps its block.
  if (expr_body && body.stmts.size() == 1 && body.stmts[0].is_return() &&
      body.stmts[0].as_return().arg) {
    a.body = ast::Box<ast::BlockStmtOrExpr>(
        b::block_stmt_or_expr_expr(std::move(*body.stmts[0].as_return().arg)));
  } else {
    a.body = ast::Box<ast::BlockStmtOrExpr>(
        b::block_stmt_or_expr_block_stmt({.stmts = std::move(body.stmts)}));
  }
}

}  // namespace quarn::compat::es2015
