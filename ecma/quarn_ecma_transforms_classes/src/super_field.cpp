// Rewrites super property accesses of one class member.

#include "quarn/ecma/transforms/classes/super_field.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::transforms::classes {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::Expr ident_expr(const ast::Ident& i) {
  return ast::Expr(i);
}

// Only builds the call; it does not ask for the helper's definition. Each use of a helper name is
// therefore paired with the matching `request_helper_...` call just before it, and a new use needs
// the same pair.
ast::Expr helper_call(std::string_view name, ast::Vec<ast::ExprOrSpread> args, Span span = {}) {
  return b::expr_call(b::callee_expr(boxed(ident_expr(helpers::helper_ident(name, Span())))),
                      {.span = span, .args = std::move(args)});
}

ast::ExprOrSpread arg(ast::Expr e) {
  return b::expr_or_spread(boxed(std::move(e)));
}

ast::Expr member(ast::Expr obj, Atom name) {
  return b::expr_member(boxed(std::move(obj)), b::member_prop_ident(name));
}

// The mark goes into the identifier's syntax context, which keeps this `_this` apart from a
// `_this` in the user's code. Two identifiers made from the same mark name the same variable.
ast::Ident this_ident_in(Mark mark, Span span = {}) {
  return b::ident("_this", {.span = span, .ctxt = SyntaxContext::empty().apply_mark(mark)});
}

// Sees through parentheses, so `(super.x)++` counts too. A caller has to unwrap the expression
// again before it takes the node as a super access.
bool is_super_prop(const ast::Expr& e) {
  return ast::unwrap_parens(e).is_super_prop();
}

}  // namespace

ast::Expr SuperAccessRewriter::receiver() const {
  if (this_binding_mark) return ident_expr(this_ident_in(*this_binding_mark));
  return b::expr_this();
}

// The mark is made once and then reused, so every alias in the walk refers to one variable. The
// caller can tell whether to declare it only after the walk has ended.
ast::Ident SuperAccessRewriter::this_alias(Span span) {
  if (!nested_this_mark) nested_this_mark = Mark::make();
  return this_ident_in(*nested_this_mark, span);
}

// _get_prototype_of(A.prototype), or A.prototype itself under constantSuper.
ast::Expr SuperAccessRewriter::proto_operand() {
  ast::Expr base = ident_expr(class_name);
  base.as_ident().span = Span();
  if (!is_static) base = member(std::move(base), "prototype");
  if (constant_super) return base;
  helpers::request_helper_get_prototype_of();
  ast::Expr proto =
      helper_call("get_prototype_of", b::list<ast::ExprOrSpread>(arg(std::move(base))));
  // In a derived constructor the check is put in front: `(_assert_this_initialized(_this),
  // _get_prototype_of(A.prototype))`. A sequence yields its last expression, so the prototype must
  // stay second.
  if (!this_binding_mark) return proto;
  helpers::request_helper_assert_this_initialized();
  ast::Expr check =
      helper_call("assert_this_initialized", b::list<ast::ExprOrSpread>(arg(receiver())));
  return b::expr_seq(
      {.exprs = b::list<ast::Box<ast::Expr>>(boxed(std::move(check)), boxed(std::move(proto)))});
}

// `super.x` gives the string "x", and `super[k]` gives `k` itself. A computed key is moved out of
// the node, so this may run only once for each access.
ast::Box<ast::Expr> SuperAccessRewriter::key_of(ast::SuperPropExpr& sp) {
  if (sp.prop.is_computed()) return ast::take(sp.prop.as_computed().expr);
  const ast::IdentName& name = sp.prop.as_ident();
  return boxed(b::expr_lit(b::lit_str(name.sym, {.span = name.span})));
}

// _update(<proto>, <key>, <receiver>, true)._
ast::Expr SuperAccessRewriter::update_target(ast::SuperPropExpr& sp) {
  helpers::request_helper_update();
  ast::Box<ast::Expr> key = key_of(sp);
  ast::Expr proto = proto_operand();
  ast::Expr call = helper_call(
      "update",
      b::list<ast::ExprOrSpread>(arg(std::move(proto)), b::expr_or_spread(std::move(key)),
                                 arg(receiver()), arg(b::expr_lit(b::lit_bool({.value = true})))),
      sp.span);
  // The `_` member gives an assignable place, which a bare call is not: `super.x++` ends up as
  // `_update(...)._++`.
  return member(std::move(call), "_");
}

// A read whose key has been walked already.
ast::Expr SuperAccessRewriter::read(ast::SuperPropExpr& sp) {
  Span span = sp.span;
  // With a super class B, `super.x` becomes `B.prototype.x`, or `B.x` in a static member. No
  // helper is involved.
  if (constant_super) {
    ast::Expr obj;
    if (super_class) {
      // A copy, because `super_class` is needed again for the next access.
      ast::Ident sup = *super_class;
      sup.span = Span();
      obj = is_static ? ident_expr(sup) : member(ident_expr(sup), "prototype");
    } else {
      // Without an `extends` clause a static member inherits from `Function.prototype` and an
      // instance member from `Object.prototype`.
      obj = member(b::expr_ident(is_static ? "Function" : "Object"), "prototype");
    }
    ast::MemberProp prop = sp.prop.is_computed()
                               ? b::member_prop_computed(ast::take(sp.prop.as_computed().expr))
                               : ast::MemberProp(sp.prop.as_ident());
    return b::expr_member(boxed(std::move(obj)), std::move(prop), {.span = span});
  }
  helpers::request_helper_get();
  ast::Box<ast::Expr> key = key_of(sp);
  ast::Expr proto = proto_operand();
  return helper_call("get",
                     b::list<ast::ExprOrSpread>(arg(std::move(proto)),
                                                b::expr_or_spread(std::move(key)), arg(receiver())),
                     span);
}

void SuperAccessRewriter::visit_mut_expr(ast::Expr& e) {
  switch (e.kind()) {
    case ast::Expr::Kind::This:
      if (inside_nested_class) e = ident_expr(this_alias(e.as_this().span));
      return;
    case ast::Expr::Kind::Update: {
      ast::UpdateExpr& u = e.as_update();
      // Only the operand is replaced, so the operator and its prefix or postfix position stay as
      // they were.
      if (is_super_prop(*u.arg)) {
        *u.arg = update_target(ast::unwrap_parens(*u.arg).as_super_prop());
        return;
      }
      break;
    }
    case ast::Expr::Kind::Assign: {
      ast::AssignExpr& a = e.as_assign();
      if (!a.left.is_simple() || !a.left.as_simple().is_super_prop()) break;
      // The branches below return without reaching the general walk at the end, so the right side
      // has to be walked here.
      visit_mut_expr(*a.right);
      ast::SuperPropExpr& sp = a.left.as_simple().as_super_prop();
      if (a.op != ast::AssignOp::Assign) {
        // `super.x += 1` becomes `_update(...)._ += 1`: the operator and the value stay in place
        // and only the target changes.
        ast::Expr target = update_target(sp);
        a.left = b::assign_target_simple(
            ast::SimpleAssignTarget::adopt(target.release<ast::MemberExpr>()));
        return;
      }
      // The write goes to the receiver and not to the super class: `super.x = 1` becomes `this.x =
      // 1`, or `_this.x = 1` when a binding mark is set.
      if (constant_super) {
        ast::MemberProp prop = sp.prop.is_computed()
                                   ? b::member_prop_computed(ast::take(sp.prop.as_computed().expr))
                                   : ast::MemberProp(sp.prop.as_ident());
        a.left = b::assign_target_simple(
            b::simple_assign_target_member(boxed(receiver()), std::move(prop), {.span = sp.span}));
        return;
      }
      helpers::request_helper_set();
      // The key is evaluated before the value, as in the original.
      if (sp.prop.is_computed()) visit_mut_expr(*sp.prop.as_computed().expr);
      ast::Box<ast::Expr> key = key_of(sp);
      ast::Expr proto = proto_operand();
      // `a` lives inside `e`, so the value is moved out before `e` is overwritten by the call.
      ast::Box<ast::Expr> value = ast::take(a.right);
      e = helper_call(
          "set",
          b::list<ast::ExprOrSpread>(arg(std::move(proto)), b::expr_or_spread(std::move(key)),
                                     b::expr_or_spread(std::move(value)), arg(receiver()),
                                     arg(b::expr_lit(b::lit_bool({.value = true})))),
          a.span);
      return;
    }
    case ast::Expr::Kind::SuperProp: {
      ast::SuperPropExpr& sp = e.as_super_prop();
      // Neither `read` nor `update_target` walks the key, so an inner access as in
      // `super[super.k]` must be rewritten first.
      if (sp.prop.is_computed()) visit_mut_expr(*sp.prop.as_computed().expr);
      // A `_get` call cannot be assigned to, so in a pattern `[super.x] = a` becomes
      // `[_update(...)._] = a`.
      e = in_pattern ? update_target(sp) : read(sp);
      return;
    }
    case ast::Expr::Kind::Call: {
      ast::CallExpr& c = e.as_call();
      // `super(...)` has no expression as its callee; it takes the general walk, which still
      // reaches its arguments.
      if (!c.callee.is_expr()) break;
      ast::Expr& callee = *c.callee.as_expr();
      if (ast::is_ident_ref_to(callee, "_define_property")) {
        bool saved = in_define_property_call;
        in_define_property_call = true;
        // Calls the base class directly to walk the children; the override would come back to this
        // case without end.
        ast::VisitMut::visit_mut_expr(e);
        in_define_property_call = saved;
        return;
      }
      if (!is_super_prop(callee)) break;
      visit_mut_expr_or_spreads(c.args);
      ast::SuperPropExpr& sp = ast::unwrap_parens(callee).as_super_prop();
      if (sp.prop.is_computed()) visit_mut_expr(*sp.prop.as_computed().expr);
      bool saved = in_pattern;
      in_pattern = false;
      ast::Expr getter = read(sp);
      in_pattern = saved;
      ast::Expr recv;
      if (nested_this_mark) {
        recv = ident_expr(this_ident_in(*nested_this_mark));
      } else if (this_binding_mark) {
        recv = ident_expr(this_ident_in(*this_binding_mark));
        // Here `read` gave a plain member access without a check of `_this`, so the receiver is
        // checked instead. In the other mode `proto_operand` has already put the check into the
        // getter.
        if (constant_super) {
          helpers::request_helper_assert_this_initialized();
          recv = helper_call("assert_this_initialized",
                             b::list<ast::ExprOrSpread>(arg(std::move(recv))));
        }
      } else {
        recv = b::expr_this();
      }
      // `super.m(...arguments)` becomes `_get(...).apply(this, arguments)`. Any other list, such
      // as `(1, ...arguments)`, goes through `.call(this, 1, ...arguments)` with its spreads kept.
      bool apply = c.args.size() == 1 && c.args[0].spread &&
                   ast::is_ident_ref_to(*c.args[0].expr, "arguments");
      c.callee = b::callee_expr(boxed(member(std::move(getter), apply ? "apply" : "call")));
      if (apply) {
        // `apply` takes the list itself as its second argument, so the spread has to go.
        c.args[0].spread = ast::None;
        c.args.insert(0, arg(std::move(recv)));
      } else {
        c.args.insert(0, arg(std::move(recv)));
      }
      return;
    }
    default:
      break;
  }
  // Reached by the kinds without a case and by the cases that break; those that return have done
  // their own walking.
  ast::VisitMut::visit_mut_expr(e);
}

void SuperAccessRewriter::visit_mut_pat(ast::Pat& p) {
  bool saved = in_pattern;
  in_pattern = true;
  ast::VisitMut::visit_mut_pat(p);
  in_pattern = saved;
}

// With `in_constructor` set, nested functions are left untouched. The walk must then start at the
// constructor's statements, since a function passed in whole would not be rewritten.
void SuperAccessRewriter::visit_mut_function(ast::Function& f) {
  if (in_constructor) return;
  ast::VisitMut::visit_mut_function(f);
}

// An object literal's method has its own home object: its `super` is not
// the class's. Only its key is evaluated here.
void SuperAccessRewriter::visit_mut_method_prop(ast::MethodProp& p) {
  visit_mut_prop_name(p.key);
}

// As with methods, only the key belongs to the surrounding code: in `{ get [super.k]() { ... } }`
// the key is rewritten and the body is not.
void SuperAccessRewriter::visit_mut_getter_prop(ast::GetterProp& p) {
  visit_mut_prop_name(p.key);
}

void SuperAccessRewriter::visit_mut_setter_prop(ast::SetterProp& p) {
  visit_mut_prop_name(p.key);
}

// Of a class met on the way only what is evaluated where it stands.
void SuperAccessRewriter::visit_mut_class(ast::Class& c) {
  bool saved = inside_nested_class;
  // The flag is only ever raised here, so a class inside a nested class keeps it. Within a
  // `_define_property` call it is not raised, and `this` stays as written.
  if (in_constructor && !in_define_property_call) inside_nested_class = true;
  visit_mut_decorators(c.decorators);
  // In a constructor, `class B { [this.k]() { this.x; } }` has its key changed to `_this.k`, while
  // `this.x` in the body stays, as it means B's own instance.
  for (ast::ClassMember& m : c.body) {
    if (m.is_method() && m.as_method().key.is_computed())
      visit_mut_expr(*m.as_method().key.as_computed().expr);
    else if (m.is_class_prop() && m.as_class_prop().key.is_computed())
      visit_mut_expr(*m.as_class_prop().key.as_computed().expr);
  }
  if (c.super_class) visit_mut_expr(**c.super_class);
  inside_nested_class = saved;
}

}  // namespace quarn::transforms::classes
