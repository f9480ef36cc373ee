// The hoister's super-property rewriting: reads, assignments, updates and
// method calls become calls of helpers that the original method declares,
// where `super` still means what it meant.

#include "build.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/utils/assign_op.h"
#include "quarn/ecma/utils/function/fn_env_hoister.h"

namespace quarn::utils {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::Vec<ast::ExprOrSpread> args_of(ast::Box<ast::Expr> a) {
  return b::list<ast::ExprOrSpread>(build::arg(std::move(a)));
}
ast::Vec<ast::ExprOrSpread> args_of(ast::Box<ast::Expr> a, ast::Box<ast::Expr> c) {
  return b::list<ast::ExprOrSpread>(build::arg(std::move(a)), build::arg(std::move(c)));
}

// super.name or super[key]
ast::Expr super_access(ast::SuperProp prop) {
  return b::expr_super_prop(b::super_(), std::move(prop));
}

ast::Box<ast::Expr> assign_to(const ast::Ident& target, ast::Box<ast::Expr> value,
                              ast::AssignOp op = ast::AssignOp::Assign) {
  return boxed(b::expr_assign(op, b::assign_target_simple(b::simple_assign_target_ident(target)),
                              std::move(value)));
}

// The super access of a callee, parentheses looked through.
ast::SuperPropExpr& super_of(ast::Expr& e) {
  // A call through parentheses, such as (super.m)(a), keeps its receiver in JavaScript, so it is
  // handled exactly like super.m(a). The returned reference points into the callee and dies when
  // the callee is replaced.
  return ast::unwrap_parens(e).as_super_prop();
}

// These operators may skip both the right side and the write. They cannot be lowered to set(get()
// op v), which would write every time, so rewrite_super_assign gives them a form of their own.
bool is_logical(ast::AssignOp op) {
  return op == ast::AssignOp::AndAssign || op == ast::AssignOp::OrAssign ||
         op == ast::AssignOp::NullishAssign;
}

}  // namespace

// A plain read becomes a getter call: super.x gives get_x() and super[k] gives get(k). With
// in_pattern set the result has to be assignable, which a call is not, so it becomes the `_`
// property of an update helper, whose accessors forward to the getter and setter.
void FnEnvHoister::rewrite_super_read(ast::Expr& e) {
  ast::SuperPropExpr& sp = e.as_super_prop();
  // Copied out because sp points into e, and the assignments to e below destroy that node.
  Span span = sp.span;
  if (sp.prop.is_computed()) {
    // The key may itself hold super or this, as in super[this.k]. It is walked here because,
    // unlike in the assignment and call rewrites, the result is not walked afterwards.
    visit_mut_expr(*sp.prop.as_computed().expr);
    ast::Box<ast::Expr> key = ast::take(sp.prop.as_computed().expr);
    if (!in_pattern) {
      e = build::call_ident(super_get_computed(span), args_of(std::move(key)), span);
    } else {
      ast::Expr obj = build::call_ident(super_update_computed(span), args_of(std::move(key)), span);
      e = build::member_named(boxed(std::move(obj)), "_", span);
    }
    return;
  }
  // A named property needs no argument: the name is built into the helper, so each name has its
  // own.
  Atom name = sp.prop.as_ident().sym;
  if (!in_pattern)
    e = build::call_ident(super_get(name, span), {}, span);
  else
    e = build::member_named(build::ident_expr(super_update(name, span)), "_", span);
}

// Turns an assignment to a super property into a setter call whose value is the assigned value,
// since the setter arrow returns its assignment. Operator, value, key and name are all taken out
// of the old node first, because each branch overwrites e.
void FnEnvHoister::rewrite_super_assign(ast::Expr& e) {
  ast::AssignExpr& a = e.as_assign();
  Span span = a.span;
  ast::AssignOp op = a.op;
  ast::SuperPropExpr& sp = a.left.as_simple().as_super_prop();
  ast::Box<ast::Expr> value = ast::take(a.right);
  bool computed = sp.prop.is_computed();
  ast::Box<ast::Expr> key;
  Atom name;
  Span name_span;
  if (computed) {
    key = ast::take(sp.prop.as_computed().expr);
  } else {
    name = sp.prop.as_ident().sym;
    name_span = sp.prop.as_ident().span;
  }

  // Plain assignment uses the key just once, so no temporary is needed: super.x = v gives
  // set_x(v), and super[k] = v gives set(k, v).
  if (op == ast::AssignOp::Assign) {
    e = computed ? build::call_ident(super_set_computed(span),
                                     args_of(std::move(key), std::move(value)), span)
                 : build::call_ident(super_set(name, span), args_of(std::move(value)), span);
  } else if (!computed) {
    ast::Ident setter = super_set(name, span);
    ast::Box<ast::Expr> read = boxed(build::call_ident(super_get(name, name_span), {}, name_span));
    if (is_logical(op)) {
      // a ||= v assigns only when a is falsy: a || set(v).
      ast::Box<ast::Expr> write = boxed(build::call_ident(setter, args_of(std::move(value))));
      e = b::expr_bin(compound_binary_op(op), std::move(read), std::move(write), {.span = span});
    } else {
      // super.x += 2 gives set_x(get_x() + 2). The old value is read before the right side runs,
      // as in the original operator.
      ast::Box<ast::Expr> combined =
          boxed(b::expr_bin(compound_binary_op(op), std::move(read), std::move(value)));
      e = build::call_ident(setter, args_of(std::move(combined)), span);
    }
  } else {
    // The key is evaluated once, into a temporary of the enclosing block.
    ast::Ident tmp = ast::ident_new_private("tmp", Span());
    pending_temps.push_back(tmp);
    ast::Ident setter = super_set_computed(span);
    ast::Ident getter = super_get_computed(Span());
    // In both forms below the assignment to tmp must sit in the argument that runs first, since
    // the other use of the key only reads tmp.
    if (is_logical(op)) {
      // super[k] ||= v gives get(tmp = k) || set(tmp, v). The getter call always runs and fills
      // tmp; the setter call runs only if the operator reaches its right side.
      ast::Box<ast::Expr> read =
          boxed(build::call_ident(getter, args_of(assign_to(tmp, std::move(key)))));
      ast::Box<ast::Expr> write =
          boxed(build::call_ident(setter, args_of(build::ident_expr(tmp), std::move(value))));
      e = b::expr_bin(compound_binary_op(op), std::move(read), std::move(write), {.span = span});
    } else {
      // super[k] += 1 gives set(tmp = k, get(tmp) + 1). Arguments are evaluated from left to
      // right, so tmp already holds the key when the getter reads it.
      ast::Box<ast::Expr> read = boxed(build::call_ident(getter, args_of(build::ident_expr(tmp))));
      ast::Box<ast::Expr> combined =
          boxed(b::expr_bin(compound_binary_op(op), std::move(read), std::move(value)));
      e = build::call_ident(setter, args_of(assign_to(tmp, std::move(key)), std::move(combined)),
                            span);
    }
  }
  // The moved key and value are walked in their new places.
  ast::VisitMut::visit_mut_expr(e);
}

// super.m(a) becomes get_m().call(_this, a). The getter returns the bare function, so the receiver
// that a super call passes implicitly has to be handed over through `call`.
void FnEnvHoister::rewrite_super_call(ast::Expr& e) {
  ast::CallExpr& c = e.as_call();
  Span span = c.span;
  // sp points into the callee, so the getter call must be complete, with the key taken out, before
  // c.callee is replaced below.
  ast::SuperPropExpr& sp = super_of(*c.callee.as_expr());
  ast::Expr getter = sp.prop.is_computed()
                         ? build::call_ident(super_get_computed(span),
                                             args_of(ast::take(sp.prop.as_computed().expr)), span)
                         : build::call_ident(super_get(sp.prop.as_ident().sym, span), {}, span);
  c.callee =
      b::callee_expr(boxed(build::member_named(boxed(std::move(getter)), "call", span, span)));
  // The receiver goes in front of the existing arguments, which keep their order: (a, b) becomes
  // (_this, a, b).
  c.args.insert(0, build::arg(build::ident_expr(this_ident())));
  c.ctxt = SyntaxContext::empty();
  c.type_args = ast::None;
  // The arguments and a computed key have not been visited yet. The qualified call runs the base
  // class walk over the new node instead of dispatching to an override for e itself.
  ast::VisitMut::visit_mut_expr(e);
}

// super.m?.(a) keeps its receiver: _superprop_get_m()?.call(_this, a).
void FnEnvHoister::rewrite_super_opt_call(ast::Expr& e) {
  ast::OptChainExpr& chain = e.as_opt_chain();
  ast::OptCall& c = chain.base->as_call();
  Span span = c.span;
  ast::SuperPropExpr& sp = super_of(*c.callee);
  ast::Expr getter = sp.prop.is_computed()
                         ? build::call_ident(super_get_computed(span),
                                             args_of(ast::take(sp.prop.as_computed().expr)), span)
                         : build::call_ident(super_get(sp.prop.as_ident().sym, span), {}, span);
  // The optional test moves from the call to the `.call` member. It must check whether the method
  // exists, and `call` would be looked up on a nullish value if the test stayed on the outer link.
  ast::Expr callee = b::expr_opt_chain(
      ast::Box<ast::OptChainBase>(b::opt_chain_base_member(
          boxed(std::move(getter)), b::member_prop_ident("call", {.span = span}), {.span = span})),
      {.span = span, .optional = chain.optional});
  c.callee = boxed(std::move(callee));
  c.args.insert(0, build::arg(build::ident_expr(this_ident())));
  c.ctxt = SyntaxContext::empty();
  c.type_args = ast::None;
  // Cleared only after the flag was copied to the inner link above; in the other order the `?.`
  // would be lost.
  chain.optional = false;
  ast::VisitMut::visit_mut_expr(e);
}

// ---- helper declarations

namespace {

// Helpers are arrows because an arrow has no super of its own and uses that of the method in which
// it is declared. An ordinary function could not contain super at all.
ast::Expr arrow(ast::Vec<ast::Pat> params, ast::Expr body) {
  return b::expr_arrow(
      ast::Box<ast::BlockStmtOrExpr>(b::block_stmt_or_expr_expr(boxed(std::move(body)))),
      {.params = std::move(params)});
}

ast::Pat param(const ast::Ident& id) {
  return b::pat_ident(id);
}

// { get _() { return GET; }, set _(v) { SET(v); } } where GET and SET are
// given the key first when there is one.
ast::Expr update_object(const ast::Ident& getter, const ast::Ident& setter, const ast::Ident* key) {
  // A private identifier, so the setter's parameter cannot be confused with a user variable called
  // v.
  ast::Ident v = ast::ident_new_private("v", Span());
  ast::Vec<ast::ExprOrSpread> get_args;
  ast::Vec<ast::ExprOrSpread> set_args;
  if (key) {
    get_args.push_back(build::arg(build::ident_expr(*key)));
    set_args.push_back(build::arg(build::ident_expr(*key)));
  }
  set_args.push_back(build::arg(build::ident_expr(v)));
  ast::Stmt get_body =
      b::stmt_return({.arg = boxed(build::call_ident(getter, std::move(get_args)))});
  ast::Box<ast::Expr> set_call = boxed(build::call_ident(setter, std::move(set_args)));
  // JavaScript ignores what a setter returns, so the two forms behave alike when the property is
  // assigned.
  ast::Stmt set_body =
      key ? b::stmt_return({.arg = std::move(set_call)}) : b::stmt_expr(std::move(set_call));
  ast::Prop get =
      b::prop_getter(b::prop_name_ident("_"),
                     {.body = b::block_stmt({.stmts = b::list<ast::Stmt>(std::move(get_body))})});
  ast::Prop set =
      b::prop_setter(b::prop_name_ident("_"), ast::Box<ast::Pat>(param(v)),
                     {.body = b::block_stmt({.stmts = b::list<ast::Stmt>(std::move(set_body))})});
  return b::expr_object({.props = b::list<ast::PropOrSpread>(
                             b::prop_or_spread_prop(ast::Box<ast::Prop>(std::move(get))),
                             b::prop_or_spread_prop(ast::Box<ast::Prop>(std::move(set))))});
}

// Each update helper is built from the getter and setter of the same name, so both must have been
// registered along with it. A gap is an internal error, not a case to skip.
const ast::Ident& lookup(const SuperHelperSet& set, Atom name, const char* missing) {
  const ast::Ident* found = set.find(name);
  if (!found) internal_error(missing);
  return *found;
}

const ast::Ident& lookup_computed(const SuperHelperSet& set, const char* missing) {
  if (!set.computed) internal_error(missing);
  return *set.computed;
}

}  // namespace

// Appends a declarator for every helper collected so far. Update helpers come first although they
// mention getters and setters, which is fine because those names are read only when an accessor
// runs, after all the declarators have been initialized.
void FnEnvHoister::super_decls(ast::Vec<ast::VarDeclarator>& out) {
  // The sets move into locals and the members are reset, so a second call does not declare the
  // same helpers again. The locals also keep alive the identifiers that the lookups return by
  // reference.
  SuperHelperSet getters = std::move(getter_helpers);
  SuperHelperSet setters = std::move(setter_helpers);
  SuperHelperSet updates = std::move(update_helpers);
  getter_helpers = {};
  setter_helpers = {};
  update_helpers = {};

  // For a fixed name one object serves every use, so it is declared directly, without an arrow
  // around it.
  for (const auto& [name, id] : updates.named) {
    const ast::Ident& get = lookup(getters, name, "getter not found");
    const ast::Ident& set = lookup(setters, name, "setter not found");
    out.push_back(build::declarator(id, boxed(update_object(get, set, nullptr))));
  }
  if (updates.computed) {
    const ast::Ident& get = lookup_computed(getters, "getter computed not found");
    const ast::Ident& set = lookup_computed(setters, "setter computed not found");
    // Both accessors capture this parameter. In update(k)._ += 1 the key is therefore evaluated
    // once, when the arrow is called, and then shared by the read and the write.
    ast::Ident prop = ast::ident_new_private("_prop", Span());
    out.push_back(build::declarator(
        *updates.computed,
        boxed(arrow(b::list<ast::Pat>(param(prop)), update_object(get, set, &prop)))));
  }
  // Yields () => super.name. The property is looked up anew on each call, so later changes to it
  // are seen.
  for (const auto& [name, id] : getters.named) {
    out.push_back(build::declarator(id, boxed(arrow({}, super_access(b::super_prop_ident(name))))));
  }
  if (getters.computed) {
    ast::Ident prop = ast::ident_new_private("_prop", Span());
    out.push_back(build::declarator(
        *getters.computed,
        boxed(arrow(b::list<ast::Pat>(param(prop)),
                    super_access(b::super_prop_computed(build::ident_expr(prop)))))));
  }
  for (const auto& [name, id] : setters.named) {
    ast::Ident value = ast::ident_new_private("_value", Span());
    // The body is the assignment itself, (_value) => super.name = _value, so the call returns the
    // value and can stand where the original assignment expression stood.
    ast::Expr assign = b::expr_assign(ast::AssignOp::Assign,
                                      b::assign_target_simple(b::simple_assign_target_super_prop(
                                          b::super_(), b::super_prop_ident(name))),
                                      build::ident_expr(value));
    out.push_back(
        build::declarator(id, boxed(arrow(b::list<ast::Pat>(param(value)), std::move(assign)))));
  }
  if (setters.computed) {
    ast::Ident prop = ast::ident_new_private("_prop", Span());
    ast::Ident value = ast::ident_new_private("_value", Span());
    // Yields (_prop, _value) => super[_prop] = _value. The key comes first, matching the argument
    // order used by rewrite_super_assign and update_object.
    ast::Expr assign =
        b::expr_assign(ast::AssignOp::Assign,
                       b::assign_target_simple(b::simple_assign_target_super_prop(
                           b::super_(), b::super_prop_computed(build::ident_expr(prop)))),
                       build::ident_expr(value));
    out.push_back(build::declarator(
        *setters.computed,
        boxed(arrow(b::list<ast::Pat>(param(prop), param(value)), std::move(assign)))));
  }
}

}  // namespace quarn::utils
