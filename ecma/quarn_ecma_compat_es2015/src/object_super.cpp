// super inside object-literal methods, against the literal as home object.

#include "quarn/ecma/compat/es2015/object_super.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <algorithm>
#include <type_traits>

#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helper_expr.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/assign_op.h"
#include "quarn/ecma/utils/call_temporaries.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Lowers `super` in object-literal methods and accessors to calls of the get, set and
// get_prototype_of helpers, against a private `_obj` to which the literal gets assigned.
// ObjectSuperRewriter handles the parameters and body of one member and makes `_obj` on the first
// access; a literal for which none was made stays unchanged. ObjectSuperPass drives it from its
// own tree walk, ObjectSuperHooks from enter and exit calls. Both track strict code and loop
// bodies, and collect the `_obj` names until a statement list, arrow or parameter default declares
// them.
ast::ExprOrSpread arg(ast::Expr e) {
  return b::expr_or_spread(boxed(std::move(e)));
}

using helpers::helper_call;

ast::Expr assign_to(const ast::Ident& id, ast::Expr value) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(id)),
                        boxed(std::move(value)));
}

ast::Vec<ast::VarDeclarator> declarators(ast::Vec<ast::Ident> ids) {
  ast::Vec<ast::VarDeclarator> decls;
  for (ast::Ident& id : ids) decls.push_back(b::var_declarator(b::pat_ident(id)));
  return decls;
}

ast::Stmt var_of(ast::Vec<ast::Ident> ids) {
  return b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(
      b::var_decl(ast::VarDeclKind::Var, {.decls = declarators(std::move(ids))}))));
}

bool is_super_prop(const ast::Expr& e) {
  return ast::unwrap_parens(e).is_super_prop();
}

// Whether a body's directive prologue makes it strict.
template <class Item>
bool says_strict(const ast::Vec<Item>& items) {
  for (const Item& item : items) {
    const ast::Stmt* s = nullptr;
    if constexpr (std::is_same_v<Item, ast::ModuleItem>) {
      // An import or export yields no statement and so ends the prologue.
      s = item.get_stmt();
    } else {
      s = &item;
    }
    if (s == nullptr || !s->is_expr() || !s->as_expr().expr->is_lit() ||
        !s->as_expr().expr->as_lit().is_str())
      return false;
    // The scan runs on through other string statements: `"a"; "use strict";` is strict, while
    // `f(); "use strict";` stops at the call and is not.
    if (ast::is_use_strict(*s)) return true;
  }
  return false;
}

bool says_strict(const ast::BlockStmt* body) {
  return body && says_strict(body->stmts);
}

bool says_strict(const ast::BlockStmtOrExpr& body) {
  return body.is_block_stmt() && says_strict(body.as_block_stmt().stmts);
}

// The methods of one literal: their super accesses against its "_obj".
class ObjectSuperRewriter : public ast::NoTypesVisitMut {
 public:
  // Empty until the first super access. The caller keeps it from one member to the next, so that
  // all members of a literal share one `_obj`.
  std::optional<ast::Ident> home_object;
  // Temporaries used by the current member; the caller declares them in that member's body and
  // must empty the list before the next one.
  ast::Vec<ast::Ident> method_temps;
  // A failed `super.x = v` throws only in strict code, as the native one.
  bool strict = true;

  // Nested literals are their own home objects: only what they evaluate
  // here is walked.
  void visit_mut_object_lit(ast::ObjectLit& o) override {
    for (ast::PropOrSpread& ps : o.props) {
      if (!ps.is_prop()) {
        visit_mut_expr(*ps.as_spread().expr);
        continue;
      }
      ast::Prop& p = *ps.as_prop();
      ast::PropName* key = nullptr;
      if (p.is_key_value()) key = &p.as_key_value().key;
      if (p.is_getter()) key = &p.as_getter().key;
      if (p.is_setter()) key = &p.as_setter().key;
      if (p.is_method()) key = &p.as_method().key;
      if (key && key->is_computed()) visit_mut_expr(*key->as_computed().expr);
      if (p.is_key_value()) {
        ast::Expr& v = *p.as_key_value().value;
        // Arrows do get walked here, because an arrow has no `super` of its own and uses that of
        // the method around it.
        if (!v.is_fn() && !v.is_class()) visit_mut_expr(v);
      }
    }
  }
  // Functions have a super of their own only as methods; a plain nested
  // function has none.
  void visit_mut_fn_expr(ast::FnExpr&) override {}
  void visit_mut_fn_decl(ast::FnDecl&) override {}
  // The `extends` expression and computed method keys are evaluated in the surrounding method, so
  // `super` there still means the literal's. Method bodies have their own and are skipped.
  void visit_mut_class(ast::Class& c) override {
    if (c.super_class) visit_mut_expr(**c.super_class);
    for (ast::ClassMember& m : c.body)
      if (m.is_method() && m.as_method().key.is_computed())
        visit_mut_expr(*m.as_method().key.as_computed().expr);
  }

  void visit_mut_expr(ast::Expr& e) override {
    // Calls, updates and assignments are matched before the plain read. Otherwise the super access
    // inside them would become a bare get call, which loses the receiver of a call and cannot be
    // written to.
    if (e.is_call() && e.as_call().callee.is_expr() &&
        is_super_prop(*e.as_call().callee.as_expr())) {
      super_member_call(e);
    } else if (e.is_update() && is_super_prop(*e.as_update().arg)) {
      ast::UpdateExpr& u = e.as_update();
      ast::SuperPropExpr& sp = ast::unwrap_parens(*u.arg).as_super_prop();
      ast::AssignOp op =
          u.op == ast::UpdateOp::PlusPlus ? ast::AssignOp::AddAssign : ast::AssignOp::SubAssign;
      // `super.x++` is handled as `super.x += 1`, with the update flag set so that the old value
      // is converted to a number.
      e = super_to_set_call(sp.span, true, sp, op, boxed(b::expr_lit(b::lit_num(1.0))), u.prefix);
    } else if (e.is_assign() && e.as_assign().left.is_simple() &&
               e.as_assign().left.as_simple().is_super_prop()) {
      ast::AssignExpr& a = e.as_assign();
      ast::SuperPropExpr& sp = a.left.as_simple().as_super_prop();
      e = super_to_set_call(sp.span, false, sp, a.op, ast::take(a.right), false);
    } else if (e.is_super_prop()) {
      ast::SuperPropExpr& sp = e.as_super_prop();
      Span span = sp.span;
      ast::Box<ast::Expr> key = normalize_computed_expr(sp);
      e = super_to_get_call(span, get_proto(), std::move(key));
    }
    // Walks whatever now stands in `e`, so super accesses in the arguments, computed keys and
    // right-hand sides moved into the helper call are lowered as well.
    ast::VisitMut::visit_mut_expr(e);
  }

 private:
  ast::Ident get_obj_ref() {
    if (!home_object) home_object = ast::ident_new_private("_obj", Span());
    return *home_object;
  }
  ast::Expr get_proto() {
    helpers::request_helper_get_prototype_of();
    return helper_call("get_prototype_of",
                       b::list<ast::ExprOrSpread>(arg(ast::Expr(get_obj_ref()))));
  }
  // A computed key is moved out of the node, so this may run only once per access. A plain name
  // becomes a string: `super.x` gives `"x"`.
  ast::Box<ast::Expr> normalize_computed_expr(ast::SuperPropExpr& sp) {
    if (sp.prop.is_computed()) return ast::take(sp.prop.as_computed().expr);
    const ast::IdentName& n = sp.prop.as_ident();
    return boxed(b::expr_lit(b::lit_str(n.sym, {.span = n.span})));
  }
  // The lookup starts at the prototype of `_obj`, but the receiver passed is `this`, so a getter
  // found there sees the object the method was called on.
  ast::Expr super_to_get_call(Span span, ast::Expr proto, ast::Box<ast::Expr> key) {
    helpers::request_helper_get();
    return helper_call(
        "get",
        b::list<ast::ExprOrSpread>(arg(std::move(proto)), b::expr_or_spread(std::move(key)),
                                   arg(b::expr_this({.span = span}))),
        span);
  }
  ast::Expr call_set_helper(Span span, ast::Box<ast::Expr> key, ast::Expr value) {
    helpers::request_helper_set();
    return helper_call(
        "set",
        b::list<ast::ExprOrSpread>(arg(get_proto()), b::expr_or_spread(std::move(key)),
                                   arg(std::move(value)), arg(b::expr_this({.span = span})),
                                   arg(b::expr_lit(b::lit_bool({.value = strict})))),
        span);
  }
  ast::Expr super_to_set_call(Span span, bool update, ast::SuperPropExpr& sp, ast::AssignOp op,
                              ast::Box<ast::Expr> rhs, bool prefix) {
    // A compound `super.x += 2` becomes a set of `"x"` whose value is the get of `"x"` plus 2.
    // Plain `=` returns early, as it must not read the old value.
    bool computed = sp.prop.is_computed();
    ast::Box<ast::Expr> key = normalize_computed_expr(sp);
    if (op == ast::AssignOp::Assign) return call_set_helper(span, std::move(key), std::move(*rhs));
    ast::Expr proto = get_proto();
    ast::Box<ast::Expr> set_key;
    ast::Box<ast::Expr> get_key;
    // A computed key must run once although both helpers need it. `super[k()] += 1` passes `_ref =
    // k()` as the set key and `_ref` as the get key; this works because the set key is an earlier
    // argument than the value containing the get.
    if (computed) {
      ast::Ident ref = utils::alias_ident_for_expr(*rhs, "_ref");
      ref = ast::ident_new_private(ref.sym, ref.span);
      method_temps.push_back(ref);
      set_key = boxed(assign_to(ref, std::move(*key)));
      get_key = boxed(ast::Expr(ref));
    } else {
      // A string literal has no side effects, so a copy serves instead of a temporary.
      set_key = boxed(ast::clone(*key));
      get_key = std::move(key);
    }
    ast::Expr left = super_to_get_call(span, std::move(proto), std::move(get_key));
    ast::BinaryOp bin = utils::compound_binary_op(op);
    if (!update) {
      return call_set_helper(span, std::move(set_key),
                             b::expr_bin(bin, boxed(std::move(left)), std::move(rhs)));
    }
    // The unary plus gives `++` its numeric meaning: with `"5"` stored, `+"5" + 1` is 6, where
    // `"5" + 1` would be `"51"`.
    ast::Expr plus = b::expr_unary(ast::UnaryOp::Plus, boxed(std::move(left)));
    if (prefix) {
      return call_set_helper(span, std::move(set_key),
                             b::expr_bin(bin, boxed(std::move(plus)), std::move(rhs)));
    }
    // Postfix must yield the value before the change. With 5 stored, `super.x++` becomes a
    // sequence that sets `(_super = +get) + 1`, storing 6, and then evaluates to `_super`, which
    // is 5.
    ast::Ident old = utils::alias_ident_for_expr(*rhs, "_super");
    old = ast::ident_new_private(old.sym, old.span);
    method_temps.push_back(old);
    ast::Expr set =
        call_set_helper(span, std::move(set_key),
                        b::expr_bin(bin, boxed(assign_to(old, std::move(plus))), std::move(rhs)));
    return b::expr_seq(
        {.exprs = b::list<ast::Box<ast::Expr>>(boxed(std::move(set)), boxed(ast::Expr(old)))});
  }
  void super_member_call(ast::Expr& e) {
    ast::CallExpr& c = e.as_call();
    ast::SuperPropExpr& sp = ast::unwrap_parens(*c.callee.as_expr()).as_super_prop();
    Span span = sp.span;
    ast::Box<ast::Expr> key = normalize_computed_expr(sp);
    ast::Expr getter = super_to_get_call(span, get_proto(), std::move(key));
    // `super.f(1)` ends up as `get(...).call(this, 1)`. A lone `arguments` goes to `apply`
    // instead, which takes the list itself, so the spread mark is dropped.
    bool apply = c.args.size() == 1 && utils::is_named_arguments(c.args[0]);
    c.callee = b::callee_expr(boxed(
        b::expr_member(boxed(std::move(getter)), b::member_prop_ident(apply ? "apply" : "call"))));
    if (apply) c.args[0].spread = ast::None;
    c.args.insert(0, arg(b::expr_this()));
    c.ctxt = SyntaxContext::empty();
    c.type_args = ast::None;
  }
};

// A `yield` or `await` of the function itself, which an arrow around the
// literal could not hold.
bool suspends(const ast::Expr& e) {
  struct Finder : ast::NoTypesVisit {
    bool found = false;
    void visit_yield_expr(const ast::YieldExpr&) override { found = true; }
    void visit_await_expr(const ast::AwaitExpr&) override { found = true; }
    // Nested functions and arrows are not entered: a `yield` or `await` inside them suspends them,
    // not the function that evaluates the literal.
    void visit_function(const ast::Function&) override {}
    void visit_arrow_expr(const ast::ArrowExpr&) override {}
  } finder;
  ast::visit_with(e, finder);
  return finder.found;
}

}  // namespace

ObjectSuperPass object_super() {
  return ObjectSuperPass();
}

void ObjectSuperPass::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  // The walk starts at the program's list: a module's is strict code.
  if (!walking_) strict_ = true;
  ScopedAssign walking(walking_, true);
  // Each statement list collects its own names. The outer list's are set aside here and put back
  // at the end, so an inner list does not declare them.
  ast::Vec<ast::Ident> saved = std::move(obj_temps_);
  obj_temps_ = {};
  ast::VisitMut::visit_mut_module_items(items);
  // Placed after the directives, since a `var` in front of `"use strict"` would turn it into an
  // ordinary string statement.
  if (!obj_temps_.empty()) utils::insert_after_directives(items, var_of(std::move(obj_temps_)));
  obj_temps_ = std::move(saved);
}

void ObjectSuperPass::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  // Only the outermost list sets the strictness from its own prologue; for lists inside it,
  // functions, arrows and classes decide.
  if (!walking_) strict_ = says_strict(stmts);
  ScopedAssign walking(walking_, true);
  // A function body inside a parameter default is ordinary code again, whose names can be declared
  // in its own list.
  ScopedAssign body(in_params_, false);
  ast::Vec<ast::Ident> saved = std::move(obj_temps_);
  obj_temps_ = {};
  ast::VisitMut::visit_mut_stmts(stmts);
  if (!obj_temps_.empty()) utils::insert_after_directives(stmts, var_of(std::move(obj_temps_)));
  obj_temps_ = std::move(saved);
}

void ObjectSuperPass::visit_mut_arrow_expr(ast::ArrowExpr& a) {
  {
    ScopedAssign params(in_params_, true);
    for (ast::Pat& p : a.params) visit_mut_pat(p);
  }
  ScopedAssign body(in_params_, false);
  // Each call of the arrow has variables of its own, so a literal in its body needs no
  // per-iteration wrapper even when the arrow stands in a loop.
  ScopedAssign loop(in_loop_, false);
  ScopedAssign strict(strict_, strict_ || says_strict(*a.body));
  ScopedAssign taken(obj_temps_, {});
  visit_mut_block_stmt_or_expr(*a.body);
  utils::declare_in_arrow_body(a, declarators(ast::take(obj_temps_)));
}

void ObjectSuperPass::visit_mut_param(ast::Param& p) {
  ScopedAssign params(in_params_, true);
  ast::VisitMut::visit_mut_param(p);
}

void ObjectSuperPass::visit_mut_assign_pat(ast::AssignPat& p) {
  // A destructuring default outside a parameter list can use the enclosing list's `var`. One
  // inside a parameter list has no such place, so its value is wrapped together with its own
  // declarations.
  if (!in_params_) return ast::VisitMut::visit_mut_assign_pat(p);
  visit_mut_pat(*p.left);
  ScopedAssign taken(obj_temps_, {});
  visit_mut_expr(*p.right);
  p.right = utils::call_with_own_vars(ast::take(p.right), declarators(ast::take(obj_temps_)));
}

void ObjectSuperPass::visit_mut_assign_pat_prop(ast::AssignPatProp& p) {
  if (!in_params_ || !p.value) return ast::VisitMut::visit_mut_assign_pat_prop(p);
  ScopedAssign taken(obj_temps_, {});
  visit_mut_expr(**p.value);
  *p.value = utils::call_with_own_vars(ast::take(*p.value), declarators(ast::take(obj_temps_)));
}

void ObjectSuperPass::loop_body(ast::Stmt& body) {
  ScopedAssign loop(in_loop_, true);
  visit_mut_stmt(body);
}

void ObjectSuperPass::visit_mut_class(ast::Class& c) {
  ScopedAssign strict(strict_, true);
  ast::VisitMut::visit_mut_class(c);
}

void ObjectSuperPass::visit_mut_function(ast::Function& f) {
  ScopedAssign loop(in_loop_, false);
  // Strictness only ever gets added on the way in: a function in strict code is strict whatever
  // its own prologue says.
  ScopedAssign strict(strict_, strict_ || says_strict(f.body ? &*f.body : nullptr));
  ast::VisitMut::visit_mut_function(f);
}

void ObjectSuperPass::visit_mut_for_stmt(ast::ForStmt& s) {
  if (s.init) visit_mut_var_decl_or_expr(*s.init);
  if (s.test) visit_mut_expr(**s.test);
  if (s.update) visit_mut_expr(**s.update);
  loop_body(*s.body);
}

void ObjectSuperPass::visit_mut_for_in_stmt(ast::ForInStmt& s) {
  visit_mut_for_head(s.left);
  visit_mut_expr(*s.right);
  loop_body(*s.body);
}

void ObjectSuperPass::visit_mut_for_of_stmt(ast::ForOfStmt& s) {
  visit_mut_for_head(s.left);
  visit_mut_expr(*s.right);
  loop_body(*s.body);
}

void ObjectSuperPass::visit_mut_while_stmt(ast::WhileStmt& s) {
  visit_mut_expr(*s.test);
  loop_body(*s.body);
}

void ObjectSuperPass::visit_mut_do_while_stmt(ast::DoWhileStmt& s) {
  loop_body(*s.body);
  visit_mut_expr(*s.test);
}

void ObjectSuperPass::visit_mut_expr(ast::Expr& e) {
  // Inner expressions come first, so literals nested in this one already have their own home
  // objects when the rewriter runs over its members.
  ast::VisitMut::visit_mut_expr(e);
  if (!e.is_object()) return;
  // One rewriter serves all the properties, which is how they come to share a single `_obj`.
  ObjectSuperRewriter r;
  for (ast::PropOrSpread& ps : e.as_object().props) {
    if (!ps.is_prop()) continue;
    ast::Prop& p = *ps.as_prop();
    ast::Function* fn = nullptr;
    ast::BlockStmt* body = nullptr;
    if (p.is_method()) {
      fn = &*p.as_method().function;
      if (fn->body) body = &*fn->body;
      r.strict = strict_ || says_strict(body);
      r.visit_mut_params(fn->params);
    } else if (p.is_getter() && p.as_getter().body) {
      body = &*p.as_getter().body;
      r.strict = strict_ || says_strict(body);
    } else if (p.is_setter()) {
      if (p.as_setter().body) body = &*p.as_setter().body;
      r.strict = strict_ || says_strict(body);
      r.visit_mut_pat(*p.as_setter().param);
    }
    if (!body) continue;
    r.visit_mut_stmts(body->stmts);
    if (!r.method_temps.empty()) {
      utils::insert_after_directives(body->stmts, var_of(std::move(r.method_temps)));
      // Emptied so that the next member does not declare this one's temporaries again.
      r.method_temps = {};
    }
  }
  if (!r.home_object) return;
  // A `var _obj` is shared by all iterations, so methods made in an earlier one would find the
  // last literal as their home object. An arrow parameter is new on each call. With a `yield` or
  // `await` in the literal the arrow cannot be used, and the plain form below applies.
  if (in_loop_ && !suspends(e)) {
    // `(_obj => _obj = {...})()`: the home object of this iteration.
    ast::Expr made = assign_to(*r.home_object, std::move(e));
    ast::Expr arrow = b::expr_arrow(
        ast::Box<ast::BlockStmtOrExpr>(b::block_stmt_or_expr_expr(boxed(std::move(made)))),
        {.params = b::list<ast::Pat>(b::pat_ident(*r.home_object))});
    e = b::expr_call(b::callee_expr(boxed(std::move(arrow))));
    return;
  }
  // The name is queued for the nearest enclosing owner to declare, and the literal becomes `_obj =
  // {...}`, which still evaluates to the object.
  obj_temps_.push_back(*r.home_object);
  e = assign_to(*r.home_object, std::move(e));
}

namespace {

template <class Homes>
ast::Vec<ast::Ident> ids_of(Homes& homes) {
  ast::Vec<ast::Ident> ids;
  for (auto& h : homes) ids.push_back(h.id);
  return ids;
}

template <class P, class Homes>
void gather(P& p, Homes& out) {
  for (auto& h : p.homes) out.push_back(h);
  for (P& inner : p.inner) gather(inner, out);
}

// The block of an arrow called in place that an earlier member of the walk
// wrapped `v` in, or null.
ast::BlockStmt* wrapper_block(ast::Expr& v, const void* walked) {
  // An address equal to `walked` means the value is still the node it was when its walk began, so
  // nobody has wrapped it.
  if (v.address() == walked || !v.is_call() || !v.as_call().callee.is_expr()) return nullptr;
  ast::Expr& callee = *v.as_call().callee.as_expr();
  if (!callee.is_arrow() || !callee.as_arrow().body->is_block_stmt()) return nullptr;
  return &callee.as_arrow().body->as_block_stmt();
}

template <class T>
void declare_at_head(ast::Vec<T>& list, ast::Vec<ast::Ident> ids) {
  if (!ids.empty()) utils::insert_after_directives(list, var_of(std::move(ids)));
}

}  // namespace

// Takes the names off the top frame and removes that frame, so it must run exactly once for each
// frame opened.
ast::Vec<ast::Ident> ObjectSuperHooks::close() {
  ast::Vec<ast::Ident> ids = ids_of(temps_.back());
  temps_.pop_back();
  return ids;
}

void ObjectSuperHooks::declare(ast::Vec<ast::ModuleItem>& items) {
  declare_at_head(items, close());
}

void ObjectSuperHooks::declare(ast::Vec<ast::Stmt>& stmts) {
  declare_at_head(stmts, close());
}

void ObjectSuperHooks::declare(ast::ArrowExpr& a) {
  ast::Vec<ast::Ident> ids = close();
  // Returning here keeps an arrow without homes exactly as written.
  if (ids.empty()) return;
  if (a.body->is_expr())
    utils::declare_in_arrow_body(a, declarators(std::move(ids)));
  else
    utils::insert_after_directives(a.body->as_block_stmt().stmts, var_of(std::move(ids)));
}

void ObjectSuperHooks::declare_own(Pending& p) {
  // Values nested in this one are closed first, each around its own names; a value without names
  // gets no wrapper.
  for (Pending& inner : p.inner) declare_own(inner);
  if (!p.homes.empty())
    *p.value = utils::call_with_own_vars(ast::take(*p.value), declarators(ids_of(p.homes)));
}

// Where an earlier member wrapped the value in an arrow called in place, the
// member's own walk declares what the value and the defaults inside it made
// in that arrow; inside a value of a default of the same parameter list, what
// that value is decides; otherwise each value declares its own.
void ObjectSuperHooks::close_default(ast::Box<ast::Expr>& value, ObjectSuperDefault d) {
  Pending item{.value = &value, .homes = std::move(temps_.back()), .inner = std::move(d.inner)};
  temps_.pop_back();
  if (ast::BlockStmt* block = wrapper_block(*value, d.walked)) {
    std::vector<Home> all;
    gather(item, all);
    // Gathering goes by nesting, not by creation: an outer value holding home 2 with inner homes 0
    // and 1 comes out as 2, 0, 1. Sorting on the order number restores 0, 1, 2 for the
    // declaration.
    std::sort(all.begin(), all.end(),
              [](const Home& a, const Home& b) { return a.order < b.order; });
    if (!all.empty()) utils::insert_after_directives(block->stmts, var_of(ids_of(all)));
    return;
  }
  // Searches from the innermost open default outwards, passing over entries without a walked
  // value. The first one with such a value takes the item over if it is on the same level; a
  // different level ends the search, and the item is declared on the spot.
  for (size_t i = defaults_.size(); i-- > 0;) {
    if (!defaults_[i].walked) continue;
    if (defaults_[i].level != d.level) break;
    defaults_[i].inner.push_back(std::move(item));
    return;
  }
  declare_own(item);
}

void ObjectSuperHooks::enter_stmt(ast::Stmt& s) {
  // `bodies_` holds the address of a loop body still to be entered. Only that very statement
  // switches the loop state on; it then moves to `in_bodies_` so that its exit can be matched.
  if (bodies_.empty() || bodies_.back() != &s) return;
  bodies_.pop_back();
  in_bodies_.push_back(&s);
  loops_.push_back(true);
}

void ObjectSuperHooks::exit_stmt(ast::Stmt& s) {
  if (in_bodies_.empty() || in_bodies_.back() != &s) return;
  in_bodies_.pop_back();
  loops_.pop_back();
}

void ObjectSuperHooks::enter_module_items(ast::Vec<ast::ModuleItem>& items) {
  TempFrames::enter_module_items(items);
  // Runs for the first list only: once `strict_` has an entry, inner lists leave it alone.
  if (strict_.empty()) strict_.push_back(true);
}

void ObjectSuperHooks::enter_stmts(ast::Vec<ast::Stmt>& stmts) {
  TempFrames::enter_stmts(stmts);
  if (strict_.empty()) strict_.push_back(says_strict(stmts));
}

void ObjectSuperHooks::enter_function(ast::Function& f) {
  // The function's body does not count as being in the loop around the function, as each call has
  // its own variables.
  loops_.push_back(false);
  strict_.push_back(strict() || says_strict(f.body ? &*f.body : nullptr));
}

void ObjectSuperHooks::enter_arrow_expr(ast::ArrowExpr& a) {
  TempFrames::enter_arrow_expr(a);
  strict_.push_back(strict() || says_strict(*a.body));
}

void ObjectSuperHooks::enter_expr(ast::Expr& e) {
  enter_value(e);
  // The literal is known by the address of its expression, which exit_expr compares, so the node
  // has to stay in place until then.
  if (e.is_object()) literals_.push_back({.slot = &e});
}

void ObjectSuperHooks::exit_prop(ast::Prop& p) {
  if (literals_.empty() || !(p.is_method() || p.is_getter() || p.is_setter())) return;
  ObjectSuperRewriter r;
  // Lent to a new rewriter for this member and handed back at the end. Without the return trip, a
  // second method using `super` would make a second `_obj`.
  r.home_object = std::move(literals_.back().home_object);
  ast::BlockStmt* body = nullptr;
  if (p.is_method()) {
    ast::Function& fn = *p.as_method().function;
    if (fn.body) body = &*fn.body;
    r.strict = strict() || says_strict(body);
    r.visit_mut_params(fn.params);
  } else if (p.is_getter()) {
    if (p.as_getter().body) body = &*p.as_getter().body;
    r.strict = strict() || says_strict(body);
  } else {
    if (p.as_setter().body) body = &*p.as_setter().body;
    r.strict = strict() || says_strict(body);
    r.visit_mut_pat(*p.as_setter().param);
  }
  if (body) {
    r.visit_mut_stmts(body->stmts);
    if (!r.method_temps.empty())
      utils::insert_after_directives(body->stmts, var_of(std::move(r.method_temps)));
  }
  literals_.back().home_object = std::move(r.home_object);
}

void ObjectSuperHooks::exit_expr(ast::Expr& e) {
  // Other expressions, including those inside the literal, do not match the slot and pass through
  // untouched.
  if (literals_.empty() || literals_.back().slot != &e) return;
  std::optional<ast::Ident> home = std::move(literals_.back().home_object);
  literals_.pop_back();
  if (!home) return;
  if (in_loop() && !suspends(e)) {
    ast::Expr made = assign_to(*home, std::move(e));
    ast::Expr arrow = b::expr_arrow(
        ast::Box<ast::BlockStmtOrExpr>(b::block_stmt_or_expr_expr(boxed(std::move(made)))),
        {.params = b::list<ast::Pat>(b::pat_ident(*home))});
    e = b::expr_call(b::callee_expr(boxed(std::move(arrow))));
    return;
  }
  // The running number records the order in which homes were made, for close_default to sort by
  // when it merges several frames.
  temps_.back().push_back({.order = made_++, .id = *home});
  e = assign_to(*home, std::move(e));
}

}  // namespace quarn::compat::es2015
