// Computed property names in object literals as definition steps.

#include "quarn/ecma/compat/es2015/computed_props.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <type_traits>
#include <utility>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/call_temporaries.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Finds a ComputedPropName anywhere below a node, nested literals, functions and classes included.
// The two overrides for member reads go straight to the expression between the brackets, so `a[k]`
// does not count while `a[{[k]: 1}]` does. Once a key is found the answer cannot change, so its
// own expression is not walked.
class ComputedKeyFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_computed_prop_name(const ast::ComputedPropName&) override { found = true; }
  // `a[k]` and `super[k]` read a property: not a computed name.
  void visit_member_prop(const ast::MemberProp& p) override {
    if (p.is_computed()) visit_expr(*p.as_computed().expr);
  }
  void visit_super_prop(const ast::SuperProp& p) override {
    if (p.is_computed()) visit_expr(*p.as_computed().expr);
  }
  void visit_expr(const ast::Expr& e) override {
    if (!found) ast::visit_children_with(e, *this);
  }
};

// True for a computed key at any depth: `{a: {[k]: 1}}` answers true here and false in
// has_own_computed_key. This costs a walk of the subtree, so exit_expr asks the cheaper questions
// first.
template <class Node>
bool has_computed_key(const Node& n) {
  ComputedKeyFinder f;
  ast::visit_with(n, f);
  return f.found;
}

// Whether a key of the literal itself is computed.
bool has_own_computed_key(const ast::ObjectLit& lit) {
  // Reads keys alone and does not enter a value, so the cost is the number of properties. Spreads
  // have no key, and the kinds under `default`, such as shorthand, cannot have a computed one.
  for (const ast::PropOrSpread& ps : lit.props) {
    if (!ps.is_prop()) continue;
    const ast::Prop& p = *ps.as_prop();
    switch (p.kind()) {
      case ast::Prop::Kind::KeyValue:
        if (p.as_key_value().key.is_computed()) return true;
        break;
      case ast::Prop::Kind::Method:
        if (p.as_method().key.is_computed()) return true;
        break;
      case ast::Prop::Kind::Getter:
        if (p.as_getter().key.is_computed()) return true;
        break;
      case ast::Prop::Kind::Setter:
        if (p.as_setter().key.is_computed()) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// `__proto__: v` (not computed) sets the prototype; defined as a property it
// would be an own property named `__proto__`.
bool is_proto_setter(const ast::PropOrSpread& ps) {
  // Only the `key: value` form sets the prototype. The shorthand `{__proto__}`, a method of that
  // name and the computed `["__proto__"]` make ordinary own properties, and so answer false.
  if (!ps.is_prop() || !ps.as_prop()->is_key_value()) return false;
  const ast::PropName& key = ps.as_prop()->as_key_value().key;
  return (key.is_ident() && key.as_ident().sym == "__proto__") ||
         (key.is_str() && key.as_str().value == "__proto__");
}

// The key as the value of `_define_property`'s second argument.
ast::Expr key_value(ast::PropName key) {
  // Consumes the key. An identifier turns into a string literal, `a` into `"a"`, since a bare `a`
  // as an argument would read a variable; a computed key gives up the expression from between its
  // brackets.
  switch (key.kind()) {
    case ast::PropName::Kind::Ident: {
      ast::IdentName& id = key.as_ident();
      return b::expr_lit(b::lit_str(id.sym, {.span = id.span}));
    }
    case ast::PropName::Kind::Str:
      return b::expr_lit(ast::Lit(std::move(key.as_str())));
    case ast::PropName::Kind::Num:
      return b::expr_lit(ast::Lit(std::move(key.as_num())));
    case ast::PropName::Kind::BigInt:
      return b::expr_lit(ast::Lit(std::move(key.as_big_int())));
    case ast::PropName::Kind::Computed:
      return std::move(*key.as_computed().expr);
  }
  QUARN_UNREACHABLE();
}

ast::Expr member_of(const ast::Ident& obj, ast::PropName key, bool loose) {
  if (loose && key.is_ident())
    return b::expr_member(boxed(ast::Expr(obj)), b::member_prop_ident(key.as_ident().sym));
  return b::expr_member(boxed(ast::Expr(obj)),
                        b::member_prop_computed(boxed(key_value(std::move(key)))));
}

ast::Expr assign(ast::Expr target, ast::Expr value, Span span) {
  auto t = ast::assign_target_from_expr(boxed(std::move(target)));
  return b::expr_assign(ast::AssignOp::Assign, std::move(t).value(), boxed(std::move(value)),
                        {.span = span});
}

ast::Expr define_property(ast::Expr obj, ast::Expr key, ast::Expr value, Span span) {
  // Requests the helper along with the call that names it, so that one does not appear without the
  // other. The short form in rewrite uses the call as the value of the whole literal and so relies
  // on the helper returning its first argument.
  helpers::request_helper_define_property();
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(boxed(std::move(obj))));
  args.push_back(b::expr_or_spread(boxed(std::move(key))));
  args.push_back(b::expr_or_spread(boxed(std::move(value))));
  return b::expr_call(
      b::callee_expr(boxed(ast::Expr(helpers::helper_ident("define_property", Span())))),
      {.span = span, .args = std::move(args)});
}

// A copy of the key for the mutator map, which names it three times.
ast::PropName copy_key(const ast::PropName& k) {
  return ast::clone(k);
}

// Properties before `first` stay in a literal and the rest become definition steps in source
// order. `{a: 1, [k]: 2, b: 3}` with `first` 1 becomes `(_obj = {a: 1}, _define_property(_obj, k,
// 2), _define_property(_obj, "b", 3), _obj)`. The literal is emptied on the way, and the
// temporaries are appended to `vars` for the caller's frame to declare.
ast::Expr rewrite(ast::ObjectLit& lit, uint32_t first, bool loose,
                  ast::Vec<ast::VarDeclarator>& vars) {
  Span span = lit.span;
  // A mark of its own keeps this `_obj` and `_mutatorMap` distinct from those of a nested or
  // neighbouring literal, whose names have the same text.
  Mark mark = Mark::fresh(Mark::root());
  SyntaxContext ctxt = SyntaxContext::empty().apply_mark(mark);
  ast::Ident obj(span, ctxt, Atom("_obj"), false);
  ast::Ident map(span, ctxt, Atom("_mutatorMap"), false);

  ast::Vec<ast::PropOrSpread> initial;
  for (uint32_t i = 0; i < first; ++i) initial.push_back(std::move(lit.props[i]));
  // A prototype written after the first computed key stays in the literal
  // too; its value is then read before the keys written before it.
  ast::Vec<ast::PropOrSpread> defined;
  for (uint32_t i = first; i < lit.props.size(); ++i)
    (is_proto_setter(lit.props[i]) ? initial : defined).push_back(std::move(lit.props[i]));
  lit.props = std::move(defined);
  // From here indexes refer to the shortened list: in the example above, `rest` is 2 and index 0
  // is `[k]`. If the sole property from `first` on was a prototype, the list is empty and `rest`
  // is 0.
  first = 0;
  uint32_t rest = lit.props.size() - first;
  bool has_accessors = false;
  for (uint32_t i = first; i < lit.props.size(); ++i) {
    // Reading a property without a spread test relies on lower, which gives up on a literal with a
    // spread at or after `first`.
    ast::Prop& p = *lit.props[i].as_prop();
    if (p.is_getter() || p.is_setter()) has_accessors = true;
  }
  ast::Expr initial_lit = b::expr_object({.props = std::move(initial)});

  // One plain property needs no temporary: `{a: 1, [k]: 2}` becomes `_define_property({a: 1}, k,
  // 2)`. Loose mode cannot take this form, because an assignment yields the assigned value and not
  // the object.
  if (!loose && rest == 1 && !has_accessors) {
    ast::Prop& p = *lit.props[first].as_prop();
    if (p.is_key_value()) {
      ast::KeyValueProp& kv = p.as_key_value();
      Span s = ast::span_of(kv);
      return define_property(std::move(initial_lit), key_value(std::move(kv.key)),
                             std::move(*kv.value), s);
    }
    // A shorthand holds no computed key, so it stands alone here only when the property at the
    // original `first` was a prototype whose value held one and which stayed in the literal.
    if (p.is_shorthand()) {
      ast::Ident id = p.as_shorthand();
      return define_property(std::move(initial_lit),
                             b::expr_lit(b::lit_str(id.sym, {.span = id.span})), ast::Expr(id),
                             id.span);
    }
    if (p.is_method()) {
      ast::MethodProp& m = p.as_method();
      Span s = m.function->span;
      return define_property(std::move(initial_lit), key_value(std::move(m.key)),
                             b::expr_fn(std::move(m.function)), s);
    }
  }

  ast::Vec<ast::Box<ast::Expr>> steps;
  steps.push_back(boxed(assign(ast::Expr(obj), std::move(initial_lit), Span())));
  // Each evaluation of the literal starts with a map of its own.
  if (has_accessors) steps.push_back(boxed(assign(ast::Expr(map), b::expr_object(), Span())));
  // The accessors gathered so far are defined before the next plain
  // property, so that keys keep their order; the map starts afresh, so that
  // a later value of the same key is not overwritten by an accessor again.
  bool pending = false;
  auto flush = [&](bool reset) {
    helpers::request_helper_define_enumerable_properties();
    ast::Vec<ast::ExprOrSpread> args;
    args.push_back(b::expr_or_spread(boxed(ast::Expr(obj))));
    args.push_back(b::expr_or_spread(boxed(ast::Expr(map))));
    steps.push_back(boxed(b::expr_call(b::callee_expr(boxed(ast::Expr(helpers::helper_ident(
                                           "define_enumerable_properties", Span())))),
                                       {.span = span, .args = std::move(args)})));
    if (reset) steps.push_back(boxed(assign(ast::Expr(map), b::expr_object(), Span())));
    pending = false;
  };
  for (uint32_t i = first; i < lit.props.size(); ++i) {
    ast::Prop& p = *lit.props[i].as_prop();
    // Adjacent accessors share one map, so a getter and a setter of the same key end up in one
    // descriptor.
    if (pending && !p.is_getter() && !p.is_setter()) flush(true);
    ast::PropName key;
    ast::Expr value;
    Span s;
    if (p.is_key_value()) {
      ast::KeyValueProp& kv = p.as_key_value();
      s = ast::span_of(kv);
      key = std::move(kv.key);
      value = std::move(*kv.value);
    } else if (p.is_shorthand()) {
      ast::Ident id = p.as_shorthand();
      s = id.span;
      key = b::prop_name_ident(id.sym, {.span = id.span});
      value = ast::Expr(id);
    } else if (p.is_method()) {
      ast::MethodProp& m = p.as_method();
      s = m.function->span;
      key = std::move(m.key);
      value = b::expr_fn(std::move(m.function));
    } else if (p.is_getter() || p.is_setter()) {
      bool getter = p.is_getter();
      Span as = getter ? p.as_getter().span : p.as_setter().span;
      ast::PropName& k = getter ? p.as_getter().key : p.as_setter().key;
      // Captures `k` by reference and clones it at each call, so slots built after the key is
      // replaced by the temporary name the temporary.
      auto slot = [&] { return member_of(map, copy_key(k), false); };
      ast::Expr first_slot = slot();
      // A key that is not a literal is evaluated and converted to a property
      // key once, into a temporary the other two reads use.
      if (k.is_computed() && !k.as_computed().expr->is_lit()) {
        ast::Ident key = ast::ident_new_private(Atom("_key"), Span());
        helpers::request_helper_to_property_key();
        ast::Vec<ast::ExprOrSpread> args;
        args.push_back(b::expr_or_spread(boxed(std::move(*k.as_computed().expr))));
        ast::Expr computed = b::expr_call(
            b::callee_expr(boxed(ast::Expr(helpers::helper_ident("to_property_key", Span())))),
            {.args = std::move(args)});
        // Takes the place of the slot built above: `_mutatorMap[_key = _to_property_key(k)] =
        // _mutatorMap[_key] || {}`. The target's key is evaluated before the right-hand side, so
        // `_key` is set by the time it is read.
        first_slot = b::expr_member(
            boxed(ast::Expr(map)),
            b::member_prop_computed(boxed(assign(ast::Expr(key), std::move(computed), Span()))));
        *k.as_computed().expr = ast::Expr(key);
        vars.push_back(b::var_declarator(b::pat_ident(key)));
      }
      // The `||` keeps a descriptor made by the paired accessor: after `get a`, the step for `set
      // a` finds the object holding `get` and adds `set` to it.
      ast::Expr init = b::expr_bin(ast::BinaryOp::LogicalOr, boxed(slot()),
                                   boxed(b::expr_object({.span = as})), {.span = as});
      steps.push_back(boxed(assign(std::move(first_slot), std::move(init), as)));
      ast::Vec<ast::Param> params;
      ast::Option<ast::BlockStmt> body;
      if (getter) {
        body = std::move(p.as_getter().body);
      } else {
        params.push_back(b::param(std::move(*p.as_setter().param)));
        body = std::move(p.as_setter().body);
      }
      ast::Expr fn = b::expr_fn(ast::Box<ast::Function>(
          b::function({.params = std::move(params), .span = as, .body = std::move(body)})));
      ast::Expr target =
          b::expr_member(boxed(slot()), b::member_prop_ident(getter ? "get" : "set"));
      steps.push_back(boxed(assign(std::move(target), std::move(fn), as)));
      pending = true;
      continue;
    } else {
      QUARN_UNREACHABLE();
    }
    if (loose) {
      steps.push_back(boxed(assign(member_of(obj, std::move(key), true), std::move(value), s)));
    } else {
      steps.push_back(
          boxed(define_property(ast::Expr(obj), key_value(std::move(key)), std::move(value), s)));
    }
  }
  if (pending) flush(false);
  steps.push_back(boxed(ast::Expr(obj)));
  vars.push_back(b::var_declarator(b::pat_ident(obj), {.span = span}));
  if (has_accessors) vars.push_back(b::var_declarator(b::pat_ident(map)));
  return b::expr_seq({.exprs = std::move(steps)});
}

}  // namespace

void ComputedPropsHooks::enter_stmts(ast::Vec<ast::Stmt>& stmts) {
  open(&stmts, Frame::List);
  in_params_.push_back(false);
}

void ComputedPropsHooks::exit_stmts(ast::Vec<ast::Stmt>&) {
  in_params_.pop_back();
  frames_.pop_back();
}

void ComputedPropsHooks::leave_stmt() {
  Frame& f = frames_.back();
  // Zero means that the statement left stands directly in the list, not inside another. Its
  // temporaries go into one `var` just before it, and taking them leaves the frame empty for the
  // next statement.
  if (--f.depth == 0 && !f.vars.empty())
    insert_before(b::stmt_decl(b::decl_var(
        ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = ast::take(f.vars)})))));
}

ast::Vec<ast::VarDeclarator> ComputedPropsHooks::close() {
  ast::Vec<ast::VarDeclarator> made = ast::take(frames_.back().vars);
  frames_.pop_back();
  return made;
}

// The body of an arrow: no parameter list, and an expression body's own
// temporaries.
void ComputedPropsHooks::enter_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  in_params_.push_back(false);
  if (body.is_expr()) open(&body, Frame::Body);
}

void ComputedPropsHooks::exit_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  in_params_.pop_back();
  // No Body frame was opened for a block body, so the top frame belongs to something else and must
  // stay.
  if (frames_.empty() || frames_.back().owner != &body || frames_.back().kind != Frame::Body)
    return;
  ast::Vec<ast::VarDeclarator> made = close();
  // An expression body that needed no temporaries keeps its form. Otherwise `() => e` becomes `()
  // => { var _obj; return e; }`.
  if (made.empty() || !body.is_expr()) return;
  ast::Box<ast::Expr> value = ast::take(body.as_expr());
  body = b::block_stmt_or_expr_block_stmt(
      {.stmts = b::list<ast::Stmt>(b::var_stmt(ast::VarDeclKind::Var, std::move(made)),
                                   b::stmt_return({.arg = std::move(value)}))});
}

// Remembers the default by address; enter_expr opens its frame when the walk arrives there.
// Outside a parameter list the temporaries can go to the enclosing frame.
void ComputedPropsHooks::enter_assign_pat(ast::AssignPat& p) {
  if (in_params()) defaults_.push_back(p.right.get());
}

// A default's temporaries are held by a plain function: an arrow made here
// would come after the arrows of this walk were lowered.
void ComputedPropsHooks::exit_assign_pat(ast::AssignPat& p) {
  if (closes(p.right.get())) p.right = utils::call_plain_with_own_vars(ast::take(p.right), close());
}

void ComputedPropsHooks::enter_assign_pat_prop(ast::AssignPatProp& p) {
  if (in_params() && p.value) defaults_.push_back((*p.value).get());
}

void ComputedPropsHooks::exit_assign_pat_prop(ast::AssignPatProp& p) {
  if (p.value && closes((*p.value).get()))
    *p.value = utils::call_plain_with_own_vars(ast::take(*p.value), close());
}

void ComputedPropsHooks::enter_member_prop(ast::MemberProp& p) {
  // Notes the bracketed key of a member read, so that exit_computed_prop_name can tell it from a
  // property name and leaves the count alone.
  if (p.is_computed()) member_keys_.push_back(&p.as_computed());
}

void ComputedPropsHooks::enter_super_prop(ast::SuperProp& p) {
  if (p.is_computed()) member_keys_.push_back(&p.as_computed());
}

void ComputedPropsHooks::exit_computed_prop_name(ast::ComputedPropName& c) {
  if (!member_keys_.empty() && member_keys_.back() == &c)
    member_keys_.pop_back();
  else
    ++computed_seen_;
}

void ComputedPropsHooks::enter_expr(ast::Expr& e) {
  if (!defaults_.empty() && defaults_.back() == &e) {
    defaults_.pop_back();
    open(&e, Frame::Default);
  }
  if (e.is_arrow()) {
    // Its parameters are a parameter list.
    arrows_.push_back(&e);
    in_params_.push_back(true);
  } else if (e.is_object()) {
    objects_.emplace_back(&e, computed_seen_);
  }
}

void ComputedPropsHooks::exit_expr(ast::Expr& e) {
  if (!arrows_.empty() && arrows_.back() == &e) {
    arrows_.pop_back();
    in_params_.pop_back();
  }
  if (!objects_.empty() && objects_.back().first == &e) {
    uint64_t seen = objects_.back().second;
    objects_.pop_back();
    if (e.is_object()) {
      // Skips the literal when no name was counted inside it and no key of its own is computed.
      // This spares a full has_computed_key walk at each level of nested literals.
      if (seen == computed_seen_ && !has_own_computed_key(e.as_object())) return;
      lower(e);
    }
  }
}

void ComputedPropsHooks::lower(ast::Expr& e) {
  ast::ObjectLit& lit = e.as_object();
  // Finds the first property with a computed key anywhere inside. Inner literals were lowered on
  // leaving them, so the outer literal of `{a: {[k]: 1}}` has none left and stays as written.
  for (uint32_t i = 0; i < lit.props.size(); ++i) {
    if (!has_computed_key(lit.props[i])) continue;
    // Object spread is lowered before; a literal still holding one after the
    // first computed key keeps its form, and its computed keys count for the
    // literals around it.
    for (uint32_t j = i; j < lit.props.size(); ++j) {
      if (lit.props[j].is_spread()) {
        ++computed_seen_;
        return;
      }
    }
    if (frames_.empty()) internal_error("computed properties walked outside a statement list");
    // The new expression is built in full before it replaces `e`, which owns `lit`. Its
    // temporaries belong to the innermost open frame.
    e = rewrite(lit, i, config_.loose, frames_.back().vars);
    return;
  }
}

}  // namespace quarn::compat::es2015
