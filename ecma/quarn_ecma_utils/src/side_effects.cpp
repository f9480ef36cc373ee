// What running an expression does: whether it may have side effects, and
// the one reducer that takes apart a value nobody reads, keeping the parts
// that must still run. Both take what counts as running nothing
// (`UnusedRules`; `Conversions` alone names the standard sets).
#include "quarn/ecma/utils/side_effects.h"

#include "build.h"
#include "eval_internal.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::utils {

using ast::BinaryOp;
using ast::Expr;
using ast::UnaryOp;
using detail::facts_for;
using detail::facts_kept;
using detail::is_global_ident;
using Kind = ast::Expr::Kind;
using Out = ast::Vec<ast::Box<ast::Expr>>;

namespace {

// The caller's conversion test when it gave one.
bool quiet(const UnusedRules& r, const Expr& e) {
  // Only the reducer tests for constructors, object literals and tagged templates come through
  // here; key_has_effects and the main walk ask converts_quietly directly.
  return r.quiet ? (*r.quiet)(e) : converts_quietly(e);
}

bool kept_side_effects(const Expr& e, const EvalContext& ctx, const UnusedRules& r);
bool class_effects(const EvalContext& ctx, const ast::Class& c, const UnusedRules& r);

// A computed key is converted to a property key.
bool key_has_effects(const Expr& key, const EvalContext& ctx, const UnusedRules& r) {
  // Conversion is a second source of effects after evaluation: in { [k]: 1 } reading k may be
  // harmless, yet an object in k has its toString called.
  return expr_may_have_side_effects(key, ctx, r) ||
         (r.conv == Conversions::Run && !converts_quietly(key));
}

bool prop_name_has_effects(const ast::PropName& key, const EvalContext& ctx, const UnusedRules& r) {
  return key.is_computed() && key_has_effects(*key.as_computed().expr, ctx, r);
}
// Names of globals whose read never throws nor has an effect.
// At namespace scope: atoms made during a compilation die with it.
const Atom kSafeGlobalNames[] = {"NaN",     "Math",     "Array",    "Error",    "Object",
                                 "Number",  "String",   "BigInt",   "RegExp",   "Promise",
                                 "Boolean", "Infinity", "Function", "document", "undefined"};

bool is_safe_global_name(Atom name) {
  // Compares the name alone. ident_read_has_effects gets here only after it has found that the
  // name is not a declared one.
  for (const Atom& n : kSafeGlobalNames)
    if (n == name) return true;
  return false;
}

bool args_have_effects(const ast::Vec<ast::ExprOrSpread>& args, const EvalContext& ctx,
                       const UnusedRules& r) {
  for (const auto& a : args)
    if (expr_may_have_side_effects(*a.expr, ctx, r)) return true;
  return false;
}

bool member_has_effects(const ast::MemberExpr& m, const EvalContext& ctx, const UnusedRules& r) {
  if (r.members_stay) return true;
  const Expr& obj = *m.obj;
  // Reading a property can throw on null or run a getter, so the object has to be a literal,
  // function or class written on the spot. x.a counts as an effect, ({ a: 1 }).b does not.
  if (!obj.is_object() && !obj.is_fn() && !obj.is_arrow() && !obj.is_class()) return true;
  if (expr_may_have_side_effects(obj, ctx, r)) return true;
  if (obj.is_object()) {
    for (const auto& p : obj.as_object().props) {
      if (p.is_spread()) return true;
      const ast::Prop& prop = *p.as_prop();
      // One accessor or method refuses the whole literal, whichever property is read: ({ get a()
      // {}, b: 1 }).b counts as an effect.
      if (prop.is_getter() || prop.is_setter() || prop.is_method()) return true;
      if (prop.is_shorthand() && prop.as_shorthand().sym == "__proto__") return true;
      if (prop.is_key_value()) {
        const ast::PropName& key = prop.as_key_value().key;
        // A computed key could have any name, and __proto__ with a value sets the prototype,
        // through which the read could reach a getter.
        if (key.is_computed()) return true;
        if (key.is_ident() && key.as_ident().sym == "__proto__") return true;
        if (key.is_str() && key.as_str().value == "__proto__") return true;
      }
    }
  } else if (obj.is_class()) {
    for (const auto& member : obj.as_class().class_->body) {
      if (!member.is_method()) continue;
      const ast::ClassMethod& method = member.as_method();
      // Reading from the class object can meet its static accessors but not the instance ones.
      if (method.is_static &&
          (method.kind == ast::MethodKind::Getter || method.kind == ast::MethodKind::Setter))
        return true;
    }
  }
  if (m.prop.is_computed()) return key_has_effects(*m.prop.as_computed().expr, ctx, r);
  return false;
}

// Judges an expression by its kind and answers true where it cannot tell. Pass fresh as true when
// the stored answer has already been looked up: it keeps a binary expression from going back to
// kept_side_effects, which calls this function and would otherwise recurse without end.
bool may_have_side_effects_inner(const Expr& e, const EvalContext& ctx, const UnusedRules& r,
                                 bool fresh) {
  // A pure callee's own value: a member, `Date` or an empty function.
  if (!r.members_stay && !r.names_stay && !r.early_errors_stay && is_pure_callee(e, ctx))
    return false;
  switch (e.kind()) {
    case Kind::This:
      return r.names_stay;
    case Kind::Fn:
    case Kind::Arrow:
      // Creating a function runs none of its body, so only the caller's rule can make it stay.
      return r.early_errors_stay;
    case Kind::Lit: {
      const ast::Lit& lit = e.as_lit();
      return (r.early_errors_stay && lit.is_regex()) ||
             (r.bigint_literals_stay && lit.is_big_int());
    }
    case Kind::PrivateName:
    case Kind::TsConstAssertion:
      return false;
    case Kind::Update:
    case Kind::Assign:
    case Kind::SuperProp:
    case Kind::New:
    case Kind::Tpl:
    case Kind::TaggedTpl:
    case Kind::Yield:
    case Kind::MetaProp:
    case Kind::Await:
    case Kind::JSXMember:
    case Kind::JSXNamespacedName:
    case Kind::JSXEmpty:
    case Kind::JSXElement:
    case Kind::JSXFragment:
    case Kind::Invalid:
      // These kinds are not looked into. A template with no substitutions therefore counts as an
      // effect here, although extract_inner leaves nothing of it.
      return true;
    case Kind::Ident:
      return ident_read_has_effects(e.as_ident(), ctx, r);
    case Kind::Unary: {
      const ast::UnaryExpr& u = e.as_unary();
      if (u.op == UnaryOp::Delete) return true;
      // An operator such as unary minus calls valueOf on an object, so an operand that reads
      // quietly is not enough.
      if (r.conv == Conversions::Run && !operand_converts_quietly(u)) return true;
      // typeof has no case of its own here: typeof x with an undeclared x counts like a plain read
      // of x, whereas extract_inner asks typeof_read_has_effects.
      return expr_may_have_side_effects(*u.arg, ctx, r);
    }
    case Kind::Bin: {
      // Answers are stored only for the standard rules, because a caller's own rules could give
      // another answer for the same node.
      if (!fresh && r.is_standard() && facts_kept()) [[unlikely]]
        return kept_side_effects(e, ctx, r);
      const ast::BinExpr& b = e.as_bin();
      if (r.conv == Conversions::Run && !operands_convert_quietly(b)) return true;
      // A chain's short side first: a long chain fails at its first link.
      auto same_op = [&](const Expr& x) { return x.is_bin() && x.as_bin().op == b.op; };
      // In a + b + c the left side is the chain a + b, so c is asked first. In a * b + (c + d) the
      // right side carries on the chain, so the left goes first.
      if (b.left->is_bin() && !(same_op(*b.right) && !same_op(*b.left)))
        return expr_may_have_side_effects(*b.right, ctx, r) ||
               expr_may_have_side_effects(*b.left, ctx, r);
      return expr_may_have_side_effects(*b.left, ctx, r) ||
             expr_may_have_side_effects(*b.right, ctx, r);
    }
    case Kind::Cond: {
      const ast::CondExpr& c = e.as_cond();
      // Which branch runs is not worked out, so an effect in either one counts.
      return expr_may_have_side_effects(*c.test, ctx, r) ||
             expr_may_have_side_effects(*c.cons, ctx, r) ||
             expr_may_have_side_effects(*c.alt, ctx, r);
    }
    case Kind::Seq:
      for (const auto& x : e.as_seq().exprs)
        if (expr_may_have_side_effects(*x, ctx, r)) return true;
      return false;
    case Kind::Paren:
      return expr_may_have_side_effects(*e.as_paren().expr, ctx, r);
    case Kind::TsTypeAssertion:
      return expr_may_have_side_effects(*e.as_ts_type_assertion().expr, ctx, r);
    case Kind::TsNonNull:
      return expr_may_have_side_effects(*e.as_ts_non_null().expr, ctx, r);
    case Kind::TsAs:
      return expr_may_have_side_effects(*e.as_ts_as().expr, ctx, r);
    case Kind::TsInstantiation:
      return expr_may_have_side_effects(*e.as_ts_instantiation().expr, ctx, r);
    case Kind::TsSatisfies:
      return expr_may_have_side_effects(*e.as_ts_satisfies().expr, ctx, r);
    case Kind::Array:
      for (const auto& elem : e.as_array().elems) {
        if (!elem) continue;
        // A spread runs the iterator of its operand, so it counts whatever the operand is.
        if (elem->spread || expr_may_have_side_effects(*elem->expr, ctx, r)) return true;
      }
      return false;
    case Kind::Object:
      // Keep makes every object literal an effect. Plain looks only into literals made of
      // shorthands and key-value pairs, and any other setting judges accessors and methods by
      // their keys.
      if (r.objects == UnusedRules::Objects::Keep) return true;
      for (const auto& p : e.as_object().props) {
        if (p.is_spread()) return true;
        const ast::Prop& prop = *p.as_prop();
        if (r.objects == UnusedRules::Objects::Plain && !prop.is_shorthand() &&
            !prop.is_key_value())
          return true;
        switch (prop.kind()) {
          case ast::Prop::Kind::Shorthand: {
            // { x } reads x, which throws when x is undeclared.
            const ast::Ident& i = prop.as_shorthand();
            // Date is not among kSafeGlobalNames, so it is let through by name.
            if (i.sym != "Date" && ident_read_has_effects(i, ctx, r)) return true;
            break;
          }
          case ast::Prop::Kind::KeyValue:
            if (prop_name_has_effects(prop.as_key_value().key, ctx, r) ||
                expr_may_have_side_effects(*prop.as_key_value().value, ctx, r))
              return true;
            break;
          case ast::Prop::Kind::Assign:
            // The form { a = 1 } is valid only in a pattern. This test merely answers true, while
            // extract_object treats it as an internal error.
            return true;
          case ast::Prop::Kind::Getter:
            // Only the key runs when the object is built; the body of a getter, setter or method
            // waits until it is used.
            if (prop_name_has_effects(prop.as_getter().key, ctx, r)) return true;
            break;
          case ast::Prop::Kind::Setter:
            if (prop_name_has_effects(prop.as_setter().key, ctx, r)) return true;
            break;
          case ast::Prop::Kind::Method:
            if (prop_name_has_effects(prop.as_method().key, ctx, r)) return true;
            break;
        }
      }
      return false;
    case Kind::Class:
      return r.early_errors_stay || class_effects(ctx, *e.as_class().class_, r);
    case Kind::Call: {
      const ast::CallExpr& c = e.as_call();
      // The callee is not an expression in calls such as super() and import().
      if (!c.callee.is_expr() || !r.pure_calls_reduce) return true;
      // Three things must hold for a call to count as nothing: a pure callee, arguments without
      // effects and, under Run, arguments that convert quietly. Math.max(1, 2) passes; under Run
      // Math.max(x) fails if the type of x is unknown, since x could have a valueOf.
      return !is_pure_callee(*c.callee.as_expr(), ctx) || args_have_effects(c.args, ctx, r) ||
             (r.conv == Conversions::Run &&
              !call_args_convert_quietly(*c.callee.as_expr(), c.args, ctx));
    }
    case Kind::OptChain: {
      const ast::OptChainBase& base = *e.as_opt_chain().base;
      // a?.b is a property read and always counts; an optional call is judged like a plain one.
      if (base.is_member() || !r.pure_calls_reduce) return true;
      const ast::OptCall& c = base.as_call();
      return !is_pure_callee(*c.callee, ctx) || args_have_effects(c.args, ctx, r) ||
             (r.conv == Conversions::Run && !call_args_convert_quietly(*c.callee, c.args, ctx));
    }
    case Kind::Member:
      return member_has_effects(e.as_member(), ctx, r);
  }
  return true;
}

// Decorators on a method or its parameters are called when the class is defined, unlike the
// method's body.
bool has_decorators(const ast::Function& f) {
  if (!f.decorators.empty()) return true;
  for (const auto& p : f.params)
    if (!p.decorators.empty()) return true;
  return false;
}

// A static member named "prototype" throws when the class is defined; only a
// computed key can name it.
bool static_key_may_be_prototype(bool is_static, const ast::PropName& key) {
  if (!is_static || !key.is_computed()) return false;
  const Expr& k = *key.as_computed().expr;
  if (k.is_lit() && k.as_lit().is_num()) return false;
  // A string literal is refused only when it spells prototype. Any other key that is not a number
  // may turn out to be that name, so static [k] counts while static ["a"] does not.
  return !k.is_lit() || !k.as_lit().is_str() || k.as_lit().as_str().value == "prototype";
}

bool class_member_has_effects(const ast::ClassMember& m, const EvalContext& ctx,
                              const UnusedRules& r) {
  switch (m.kind()) {
    case ast::ClassMember::Kind::Method: {
      const ast::ClassMethod& method = m.as_method();
      return static_key_may_be_prototype(method.is_static, method.key) ||
             prop_name_has_effects(method.key, ctx, r) || has_decorators(*method.function);
    }
    case ast::ClassMember::Kind::PrivateMethod:
      return has_decorators(*m.as_private_method().function);
    case ast::ClassMember::Kind::ClassProp: {
      const ast::ClassProp& p = m.as_class_prop();
      // The initial value counts for instance properties too, although those run at construction
      // and not at definition.
      return static_key_may_be_prototype(p.is_static, p.key) ||
             prop_name_has_effects(p.key, ctx, r) || !p.decorators.empty() ||
             (p.value && expr_may_have_side_effects(**p.value, ctx, r));
    }
    case ast::ClassMember::Kind::PrivateProp: {
      const ast::PrivateProp& p = m.as_private_prop();
      return !p.decorators.empty() || (p.value && expr_may_have_side_effects(**p.value, ctx, r));
    }
    case ast::ClassMember::Kind::AutoAccessor: {
      const ast::AutoAccessor& a = m.as_auto_accessor();
      // A private name cannot be computed, so only a public key needs the two key checks.
      return (a.key.is_public() && (static_key_may_be_prototype(a.is_static, a.key.as_public()) ||
                                    prop_name_has_effects(a.key.as_public(), ctx, r))) ||
             !a.decorators.empty() || (a.value && expr_may_have_side_effects(**a.value, ctx, r));
    }
    case ast::ClassMember::Kind::StaticBlock:
      // A static block runs while the class is being defined, and any statement in it counts
      // without being examined.
      return !m.as_static_block().body.stmts.empty();
    case ast::ClassMember::Kind::Constructor:
      for (const auto& p : m.as_constructor().params) {
        // Constructor parameters come in two forms, plain and TypeScript parameter properties, and
        // either may carry decorators.
        if (p.is_param() && !p.as_param().decorators.empty()) return true;
        if (p.is_ts_param_prop() && !p.as_ts_param_prop().decorators.empty()) return true;
      }
      return false;
    default:
      return false;
  }
}

[[gnu::noinline]] bool kept_side_effects(const Expr& e, const EvalContext& ctx,
                                         const UnusedRules& r) {
  // The two conversion modes can disagree about one node, so each has its own known bit and its
  // own stored answer.
  const uint8_t bit = r.conv == Conversions::Run ? detail::kEffectsRun : detail::kEffects;
  BinFacts::Entry* f = facts_for(e, &ctx);
  if (f && (f->known & bit)) return r.conv == Conversions::Run ? f->effects_run : f->effects;
  bool v = may_have_side_effects_inner(e, ctx, r, true);
  if (f) {
    // The walk stores facts for nested operators through this same function, so the entry is
    // looked up again and the earlier pointer is not reused.
    f = facts_for(e, &ctx);
    (r.conv == Conversions::Run ? f->effects_run : f->effects) = v;
    f->known |= bit;
  }
  return v;
}

bool ident_has_effects(const EvalContext& ctx, const ast::Ident& i, const UnusedRules& r) {
  // A Date that is not declared in the program runs nothing when read, unless names_stay is set. A
  // declared Date follows the rules for any other name.
  return i.sym != "Date"
             ? ident_read_has_effects(i, ctx, r)
             : r.names_stay || (i.ctxt != ctx.unresolved_ctxt && ident_read_has_effects(i, ctx, r));
}

// Takes ownership of e and appends to out, in source order, the parts that must still run. Nothing
// is appended when no part has to.
void extract(const EvalContext& ctx, const UnusedRules& r, Out& out, ast::Box<ast::Expr> e);

void extract_object(const EvalContext& ctx, const UnusedRules& r, Out& out, ast::Box<ast::Expr> e) {
  ast::ObjectLit& obj = e->as_object();
  // A literal the rules will not open is kept whole, with all its properties.
  if (!object_taken_apart(obj, r)) {
    out.push_back(std::move(e));
    return;
  }
  bool has_spread = false;
  ast::Vec<ast::PropOrSpread> kept;
  for (ast::PropOrSpread& p : obj.props) {
    if (p.is_spread()) {
      has_spread = true;
      // A spread reads every property of its operand and may run getters, so it is kept without
      // further questions.
      kept.push_back(std::move(p));
      continue;
    }
    const ast::Prop& prop = *p.as_prop();
    auto key_effects = [&](const ast::PropName& key) {
      return key.is_computed() && key_has_effects(*key.as_computed().expr, ctx, r);
    };
    bool keep = false;
    switch (prop.kind()) {
      case ast::Prop::Kind::Shorthand:
        // Reading an undeclared name throws.
        keep = ident_has_effects(ctx, prop.as_shorthand(), r);
        break;
      case ast::Prop::Kind::KeyValue:
        keep = key_effects(prop.as_key_value().key) ||
               expr_may_have_side_effects(*prop.as_key_value().value, ctx, r);
        break;
      case ast::Prop::Kind::Getter:
        keep = key_effects(prop.as_getter().key);
        break;
      case ast::Prop::Kind::Setter:
        keep = key_effects(prop.as_setter().key);
        break;
      case ast::Prop::Kind::Method:
        keep = key_effects(prop.as_method().key);
        break;
      case ast::Prop::Kind::Assign:
        internal_error(
            "internal error: entered unreachable code: assign property in object literal is not "
            "a valid syntax");
    }
    if (keep) kept.push_back(std::move(p));
  }
  // A spread means nothing outside a literal, so the literal is rebuilt from the kept properties
  // in their old order: ({ a: 1, ...x, b: f() }) becomes ({ ...x, b: f() }).
  if (has_spread) {
    out.push_back(build::object_expr(obj.span, std::move(kept)));
    return;
  }
  // Without a spread the object itself can go: ({ a: f(), b: 1 }) leaves only f().
  for (ast::PropOrSpread& p : kept) {
    ast::Prop& prop = *p.as_prop();
    auto extract_key = [&](ast::PropName& key) {
      // The conversion to a property key may be lost here, because under Run object_taken_apart
      // has already refused keys whose conversion could run code.
      if (key.is_computed()) extract(ctx, r, out, std::move(key.as_computed().expr));
    };
    switch (prop.kind()) {
      case ast::Prop::Kind::Shorthand:
        out.push_back(build::ident_expr(std::move(prop.as_shorthand())));
        break;
      case ast::Prop::Kind::KeyValue:
        // The key goes before the value, as it is evaluated first.
        extract_key(prop.as_key_value().key);
        extract(ctx, r, out, std::move(prop.as_key_value().value));
        break;
      case ast::Prop::Kind::Getter:
        // The object is being dropped, so nothing can call the getter and only its key is left to
        // run.
        extract_key(prop.as_getter().key);
        break;
      case ast::Prop::Kind::Setter:
        extract_key(prop.as_setter().key);
        break;
      case ast::Prop::Kind::Method:
        extract_key(prop.as_method().key);
        break;
      case ast::Prop::Kind::Assign:
        break;
    }
  }
}

void extract_inner(const EvalContext& ctx, const UnusedRules& r, Out& out, ast::Box<ast::Expr> e) {
  // x refers into e, so each path either pushes e whole or moves parts out of it, never both.
  // Checks that may still keep e whole must therefore finish before the first part is moved.
  ast::Expr& x = *e;
  switch (x.kind()) {
    case Kind::This:
    case Kind::Fn:
    case Kind::Arrow:
    case Kind::Lit:
      if (may_have_side_effects_inner(x, ctx, r, true)) out.push_back(std::move(e));
      return;
    case Kind::PrivateName:
      return;
    case Kind::Ident:
      if (ident_has_effects(ctx, x.as_ident(), r)) out.push_back(std::move(e));
      return;
    case Kind::Update:
    case Kind::Assign:
    case Kind::Yield:
    case Kind::Await:
    // A property read is kept whole without asking member_has_effects, so even ({ a: 1 }).b stays.
    case Kind::Member:
    case Kind::SuperProp:
    // Only one branch runs, so pulling out both would run code that the conditional skips.
    case Kind::Cond:
    case Kind::MetaProp:
    case Kind::OptChain:
    case Kind::JSXMember:
    case Kind::JSXNamespacedName:
    case Kind::JSXEmpty:
    case Kind::JSXElement:
    case Kind::JSXFragment:
    // Calling the tag is itself an effect.
    case Kind::TaggedTpl:
      out.push_back(std::move(e));
      return;
    case Kind::Call: {
      ast::CallExpr& c = x.as_call();
      // Under Free, Math.max(f(), 1) leaves f(). Under Run the call stays whole when the type of
      // f() is unknown, because Math.max would convert the result.
      if (r.calls_taken_apart && c.callee.is_expr() &&
          call_reduces_to_args(*c.callee.as_expr(), c.args, ctx, r)) {
        for (ast::ExprOrSpread& a : c.args) extract(ctx, r, out, std::move(a.expr));
        return;
      }
      out.push_back(std::move(e));
      return;
    }
    case Kind::New: {
      const ast::NewExpr& n = x.as_new();
      // A new Date without arguments converts nothing and can go; one with arguments is kept
      // whole.
      bool bare_date = n.callee->is_ident() && n.callee->as_ident().sym == "Date" &&
                       (!n.args || n.args->empty());
      if (!bare_date) out.push_back(std::move(e));
      return;
    }
    case Kind::Unary: {
      ast::UnaryExpr& u = x.as_unary();
      // typeof gets its own test because it does not throw on an undeclared name as a plain read
      // does.
      if (u.op == ast::UnaryOp::TypeOf && u.arg->is_ident()) {
        if (typeof_read_has_effects(u.arg->as_ident(), ctx, r)) out.push_back(std::move(e));
        return;
      }
      // The conversion belongs to the operator, so the operand alone would not run the same code.
      if (r.conv == Conversions::Run && !operand_converts_quietly(u)) {
        out.push_back(std::move(e));
        return;
      }
      // The deletion is the effect.
      if (u.op == ast::UnaryOp::Delete) {
        out.push_back(std::move(e));
        return;
      }
      // With the operator's own work ruled out, only the operand matters: under Free, !f() leaves
      // f().
      extract(ctx, r, out, std::move(u.arg));
      return;
    }
    case Kind::Bin: {
      ast::BinExpr& b = x.as_bin();
      // The right side of a short-circuit operator may never run. Taking a && f() apart would call
      // f() even when a is false.
      if (b.op == ast::BinaryOp::LogicalOr || b.op == ast::BinaryOp::LogicalAnd ||
          b.op == ast::BinaryOp::NullishCoalescing ||
          (r.conv == Conversions::Run && !operands_convert_quietly(b))) {
        out.push_back(std::move(e));
        return;
      }
      // Left before right keeps the effects in the order they ran in.
      extract(ctx, r, out, std::move(b.left));
      extract(ctx, r, out, std::move(b.right));
      return;
    }
    case Kind::Seq:
      // The last item is reduced like the others, since nobody reads the value of the sequence.
      for (ast::Box<ast::Expr>& item : x.as_seq().exprs) extract(ctx, r, out, std::move(item));
      return;
    case Kind::Tpl:
      // A substitution is converted to a string, which may call its toString. One that does not
      // convert quietly keeps the whole template, and all are checked before any is moved out.
      if (r.conv == Conversions::Run)
        for (const ast::Box<ast::Expr>& item : x.as_tpl().exprs)
          if (!converts_quietly(*item)) {
            out.push_back(std::move(e));
            return;
          }
      for (ast::Box<ast::Expr>& item : x.as_tpl().exprs) extract(ctx, r, out, std::move(item));
      return;
    case Kind::Paren:
      extract(ctx, r, out, std::move(x.as_paren().expr));
      return;
    case Kind::TsTypeAssertion:
      extract(ctx, r, out, std::move(x.as_ts_type_assertion().expr));
      return;
    case Kind::TsConstAssertion:
      extract(ctx, r, out, std::move(x.as_ts_const_assertion().expr));
      return;
    case Kind::TsNonNull:
      extract(ctx, r, out, std::move(x.as_ts_non_null().expr));
      return;
    case Kind::TsAs:
      extract(ctx, r, out, std::move(x.as_ts_as().expr));
      return;
    case Kind::TsInstantiation:
      extract(ctx, r, out, std::move(x.as_ts_instantiation().expr));
      return;
    case Kind::TsSatisfies:
      extract(ctx, r, out, std::move(x.as_ts_satisfies().expr));
      return;
    case Kind::Array: {
      ast::ArrayLit& a = x.as_array();
      // Spreading runs the iterator: such a literal stays whole.
      for (const auto& elem : a.elems) {
        if (elem && elem->spread) {
          out.push_back(std::move(e));
          return;
        }
      }
      for (auto& elem : a.elems)
        if (elem) extract(ctx, r, out, std::move(elem->expr));
      return;
    }
    case Kind::Object:
      extract_object(ctx, r, out, std::move(e));
      return;
    case Kind::Class:
      // A class is kept or dropped as a whole; effects in its keys or static parts are not pulled
      // out.
      if (r.early_errors_stay || class_effects(ctx, *x.as_class().class_, r))
        out.push_back(std::move(e));
      return;
    case Kind::Invalid:
      QUARN_UNREACHABLE();
  }
}

void extract(const EvalContext& ctx, const UnusedRules& r, Out& out, ast::Box<ast::Expr> e) {
  // Nested parts come back through extract and not straight to extract_inner, so each level of
  // nesting runs under ast::deep.
  ast::deep([&] { extract_inner(ctx, r, out, std::move(e)); });
}

// A parent that is neither null nor a constructor throws when the class is
// defined: a primitive, an object or array literal, an arrow, an async or
// generator function. A name's value is not known here.
bool not_a_constructor(const Expr& e) {
  if (e.is_paren()) return not_a_constructor(*e.as_paren().expr);
  if (e.is_object() || e.is_array() || e.is_arrow() || e.is_tpl()) return true;
  if (const ast::FnExpr* f = e.get_fn()) return f->function->is_async || f->function->is_generator;
  // extends null defines a class without throwing, so null is the one literal let through.
  if (e.is_lit()) return !e.as_lit().is_null();
  Evaluated<JsType> t = expr_value_type(e);
  // An unknown type gives false here, and the caller then judges the parent by its own side
  // effects.
  return t && *t != JsType::Obj && *t != JsType::Null;
}

bool class_effects(const EvalContext& ctx, const ast::Class& c, const UnusedRules& r) {
  // Decorators are calls made when the class is defined.
  if (!c.decorators.empty()) return true;
  // The parent expression is evaluated when the class is defined, so both a parent that makes the
  // definition throw and one with effects of its own count.
  if (c.super_class &&
      (not_a_constructor(**c.super_class) || expr_may_have_side_effects(**c.super_class, ctx, r)))
    return true;
  for (const auto& m : c.body)
    if (class_member_has_effects(m, ctx, r)) return true;
  return false;
}

}  // namespace

bool expr_may_have_side_effects(const Expr& e, const EvalContext& ctx, Conversions conv) {
  const UnusedRules r = UnusedRules::standard(conv);
  detail::ValueContext scope(ctx);
  return ast::deep([&] { return may_have_side_effects_inner(e, ctx, r, false); });
}

bool expr_may_have_side_effects(const Expr& e, const EvalContext& ctx, const UnusedRules& r) {
  detail::ValueContext scope(ctx);
  return ast::deep([&] { return may_have_side_effects_inner(e, ctx, r, false); });
}

// Decides whether reading a name can do anything. Declared names follow declared_reads. Undeclared
// ones may throw a ReferenceError, so they count unless the context vouches for them or the name
// is a listed global: undefined is free, while foo is not.
bool ident_read_has_effects(const ast::Ident& i, const EvalContext& ctx, const UnusedRules& r) {
  if (r.names_stay) return true;
  if (i.ctxt != ctx.unresolved_ctxt) {
    switch (r.declared_reads) {
      case UnusedRules::Reads::Free:
        return false;
      case UnusedRules::Reads::Ask:
        // With no callback to ask, the read is taken to have an effect.
        return !r.read_inert || !(*r.read_inert)(i);
      case UnusedRules::Reads::Keep:
        return true;
    }
  }
  return !ctx.unresolved_refs_safe && !is_safe_global_name(i.sym);
}

bool typeof_read_has_effects(const ast::Ident& i, const EvalContext& ctx, const UnusedRules& r) {
  // typeof gives "undefined" for an undeclared name. A declared one can still throw before its let
  // or const has run, so it goes by the usual rules.
  return r.names_stay || (i.ctxt != ctx.unresolved_ctxt && ident_read_has_effects(i, ctx, r));
}

// When this holds, the call can be replaced by its arguments evaluated in order. It says nothing
// about effects inside the arguments, which the caller still has to reduce.
bool call_reduces_to_args(const Expr& callee, const ast::Vec<ast::ExprOrSpread>& args,
                          const EvalContext& ctx, const UnusedRules& r) {
  if (!r.pure_calls_reduce || !is_pure_callee(callee, ctx)) return false;
  // A spread is refused in both conversion modes, because its iterator runs as part of the call.
  for (const auto& a : args)
    if (a.spread) return false;
  return r.conv == Conversions::Free || call_args_convert_quietly(callee, args, ctx);
}

bool construct_reduces_to_args(const Expr& callee,
                               const ast::Option<ast::Vec<ast::ExprOrSpread>>& args,
                               const EvalContext& ctx, const UnusedRules& r) {
  if (!r.pure_calls_reduce) return false;
  bool constructs = is_global_ident(callee, ctx, "Date");
  // is_pure_callee also accepts Math functions and string methods, but new on those throws. Only
  // function expressions are taken from it, and async and generator functions are left out because
  // they cannot be constructed either.
  if (const ast::FnExpr* f = callee.get_fn())
    constructs =
        !f->function->is_async && !f->function->is_generator && is_pure_callee(callee, ctx);
  if (!constructs) return false;
  // Missing arguments, as in new Date, leave nothing to check. Date gets no exemption from the
  // conversion test here: new Date(x) converts x, whereas a plain call Date(x) ignores it.
  if (args)
    for (const auto& a : *args)
      if (a.spread || (r.conv == Conversions::Run && !quiet(r, *a.expr))) return false;
  return true;
}

// Tells extract_object whether a literal may be split into its parts. Effects inside the parts do
// not matter here, since those are kept one by one later.
bool object_taken_apart(const ast::ObjectLit& obj, const UnusedRules& r) {
  if (r.objects == UnusedRules::Objects::Keep) return false;
  for (const ast::PropOrSpread& p : obj.props) {
    if (p.is_spread()) {
      if (r.objects == UnusedRules::Objects::Plain) return false;
      continue;
    }
    const ast::Prop& prop = *p.as_prop();
    if (r.objects == UnusedRules::Objects::Plain && !prop.is_shorthand() && !prop.is_key_value())
      return false;
    // A key converted to a property key stays where it is converted.
    const ast::PropName* key = nullptr;
    // A shorthand leaves key null, as its name needs no conversion.
    if (prop.is_key_value()) key = &prop.as_key_value().key;
    if (prop.is_getter()) key = &prop.as_getter().key;
    if (prop.is_setter()) key = &prop.as_setter().key;
    if (prop.is_method()) key = &prop.as_method().key;
    if (r.conv == Conversions::Run && key && key->is_computed() &&
        !quiet(r, *key->as_computed().expr))
      return false;
  }
  return true;
}

// When this holds, the substitutions can stand in for the tagged template. extract_inner does not
// ask and keeps every tagged template whole.
bool tagged_tpl_reduces_to_exprs(const ast::TaggedTpl& t, const EvalContext& ctx,
                                 const UnusedRules& r) {
  if (!r.pure_calls_reduce || !is_pure_callee(*t.tag, ctx)) return false;
  if (r.conv == Conversions::Run)
    for (const auto& x : t.tpl->exprs)
      if (!quiet(r, *x)) return false;
  return true;
}

// is_pure_callee asks about these only when the receiver is a string literal, so the built-in
// method is the one called. Converting their arguments can still run code, which
// call_args_convert_quietly checks.
const Atom kPureStringMethods[] = {"trim",
                                   "slice",
                                   "split",
                                   "charAt",
                                   "concat",
                                   "substr",
                                   "indexOf",
                                   "trimEnd",
                                   "endsWith",
                                   "includes",
                                   "toString",
                                   "substring",
                                   "trimStart",
                                   "charCodeAt",
                                   "startsWith",
                                   "lastIndexOf",
                                   "toLowerCase",
                                   "toUpperCase",
                                   "localeCompare",
                                   "toLocaleLowerCase",
                                   "toLocaleUpperCase"};

bool is_pure_string_method(Atom name) {
  for (const Atom& method : kPureStringMethods)
    if (method == name) return true;
  return false;
}

// Accepts callees whose own body does nothing a caller could notice: Date, members of Math, the
// listed methods on a string literal, and functions with an empty body. The arguments are judged
// elsewhere.
bool is_pure_callee(const Expr& e, const EvalContext& ctx) {
  if (is_global_ident(e, ctx, "Date")) return true;
  if (e.is_member()) {
    const ast::MemberExpr& m = e.as_member();
    // A computed member such as Math["max"] is refused, even when its key is constant.
    if (!m.prop.is_ident()) return false;
    const Expr& obj = *m.obj;
    if (is_global_ident(obj, ctx, "Math")) return true;
    if (obj.is_lit() && obj.as_lit().is_str()) return is_pure_string_method(m.prop.as_ident().sym);
    // A Math identifier with an empty syntax context is accepted as the global one too.
    return obj.is_ident() && obj.as_ident().sym == "Math" && obj.as_ident().ctxt.is_empty();
  }
  if (e.is_fn()) {
    const ast::Function& f = *e.as_fn().function;
    // A destructured parameter can throw on a missing argument and a default can run code, so each
    // parameter has to be a bare name.
    for (const auto& p : f.params)
      if (!p.pat.is_ident()) return false;
    return f.body && f.body->stmts.empty();
  }
  return false;
}

bool class_has_side_effect(const EvalContext& ctx, const ast::Class& c, Conversions conv) {
  return class_effects(ctx, c, UnusedRules::standard(conv));
}
// `Math` functions convert each argument to a number and string methods
// theirs to strings or numbers; `Date` and empty functions convert none. A
// spread runs an iterator.
bool call_args_convert_quietly(const Expr& callee, const ast::Vec<ast::ExprOrSpread>& args,
                               const EvalContext& ctx) {
  // With x of unknown type, Date(x) is quiet, while Math.abs(x) is not.
  const bool converts = !is_global_ident(callee, ctx, "Date") && !callee.is_fn();
  for (const auto& a : args) {
    if (a.spread) return false;
    if (converts && !converts_quietly(*a.expr)) return false;
  }
  return true;
}

// Tells whether a value may be a BigInt, which throws when mixed with numbers, as in 1n + 1. A
// false is not proof: names and calls give false here, so converts_quietly also requires a known
// type.
bool may_be_bigint(const Expr& e) {
  return ast::deep([&]() -> bool {
    switch (e.kind()) {
      case Kind::Lit:
        return e.as_lit().is_big_int();
      case Kind::Unary: {
        const ast::UnaryExpr& u = e.as_unary();
        // Minus and tilde keep a BigInt a BigInt, so the operand decides: -1 gives false, while -x
        // gives true if the type of x is unknown. The other unary operators never produce one.
        if (u.op == UnaryOp::Minus || u.op == UnaryOp::Tilde) return !converts_quietly(*u.arg);
        return false;
      }
      case Kind::Update:
        // x++ on a BigInt gives a BigInt, and the type of x is not known here.
        return true;
      case Kind::Assign:
        // A plain assignment has the value of its right side. A compound one also depends on the
        // old value of the target, so it may always be a BigInt.
        return e.as_assign().op != ast::AssignOp::Assign || may_be_bigint(*e.as_assign().right);
      case Kind::Bin: {
        const ast::BinExpr& b = e.as_bin();
        switch (b.op) {
          case BinaryOp::LogicalOr:
          case BinaryOp::LogicalAnd:
          case BinaryOp::NullishCoalescing:
            // Either side can become the result, so both are asked.
            return may_be_bigint(*b.left) || may_be_bigint(*b.right);
          case BinaryOp::Add:
            // Once one side is a string, + concatenates and the result cannot be a BigInt.
            if (expr_value_type(e) == JsType::Str) return false;
            return !converts_quietly(*b.left) || !converts_quietly(*b.right);
          case BinaryOp::Sub:
          case BinaryOp::Mul:
          case BinaryOp::Div:
          case BinaryOp::Mod:
          case BinaryOp::Exp:
          case BinaryOp::LShift:
          case BinaryOp::RShift:
          case BinaryOp::BitOr:
          case BinaryOp::BitXor:
          case BinaryOp::BitAnd:
            // Arithmetic gives a BigInt only from BigInt operands, so two quiet operands rule it
            // out. The question goes to smaller expressions each time and so comes to an end.
            return !converts_quietly(*b.left) || !converts_quietly(*b.right);
          default:
            // Comparisons give booleans, and >>> throws on BigInts instead of returning one.
            return false;
        }
      }
      case Kind::Paren:
        return may_be_bigint(*e.as_paren().expr);
      case Kind::Cond:
        return may_be_bigint(*e.as_cond().cons) || may_be_bigint(*e.as_cond().alt);
      case Kind::Seq:
        // The value of a sequence is that of its last item; an empty one has none.
        return !e.as_seq().exprs.empty() && may_be_bigint(*e.as_seq().exprs.back());
      default:
        return false;
    }
  });
}

bool operands_convert_quietly(const ast::BinExpr& b) {
  return operands_convert_quietly(b, [](const Expr& x) { return converts_quietly(x); });
}

bool operand_converts_quietly(const ast::UnaryExpr& u) {
  return operand_converts_quietly(u, [](const Expr& x) { return converts_quietly(x); });
}

// True only when the type is known and converting the value cannot run code or throw. Objects may
// call valueOf or toString, symbols throw when turned into a number or string, and BigInts throw
// in mixed arithmetic. So 1 passes, while {} and a value of unknown type do not.
bool converts_quietly(const Expr& e) {
  Evaluated<JsType> t = expr_value_type(e);
  return t && *t != JsType::Obj && *t != JsType::Symbol && !may_be_bigint(e);
}

// Takes e over and adds to the end of out, leaving what is already there in place. If out has not
// grown afterwards, nothing in e had to run.
void extract_side_effects_into(const EvalContext& ctx, Conversions conv,
                               ast::Vec<ast::Box<ast::Expr>>& out, ast::Box<ast::Expr> e) {
  detail::ValueContext scope(ctx);
  extract(ctx, UnusedRules::standard(conv), out, std::move(e));
}

void extract_side_effects_into(const EvalContext& ctx, const UnusedRules& rules,
                               ast::Vec<ast::Box<ast::Expr>>& out, ast::Box<ast::Expr> e) {
  detail::ValueContext scope(ctx);
  extract(ctx, rules, out, std::move(e));
}

}  // namespace quarn::utils
