// What running an expression does: whether it may have side effects, and
// the one reducer that takes apart a value nobody reads, keeping the parts
// that must still run. Both take how conversions count (`Conversions`).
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

bool kept_side_effects(const Expr& e, const EvalContext& ctx, Conversions conv);

// A computed key is converted to a property key.
bool key_has_effects(const Expr& key, const EvalContext& ctx, Conversions conv) {
  return expr_may_have_side_effects(key, ctx, conv) ||
         (conv == Conversions::Run && !converts_quietly(key));
}

bool prop_name_has_effects(const ast::PropName& key, const EvalContext& ctx, Conversions conv) {
  return key.is_computed() && key_has_effects(*key.as_computed().expr, ctx, conv);
}
// Names of globals whose read never throws nor has an effect.
// At namespace scope: atoms made during a compilation die with it.
const Atom kSafeGlobalNames[] = {"NaN",     "Math",     "Array",    "Error",    "Object",
                                 "Number",  "String",   "BigInt",   "RegExp",   "Promise",
                                 "Boolean", "Infinity", "Function", "document", "undefined"};

bool is_safe_global_name(Atom name) {
  for (const Atom& n : kSafeGlobalNames)
    if (n == name) return true;
  return false;
}

bool args_have_effects(const ast::Vec<ast::ExprOrSpread>& args, const EvalContext& ctx,
                       Conversions conv) {
  for (const auto& a : args)
    if (expr_may_have_side_effects(*a.expr, ctx, conv)) return true;
  return false;
}

bool member_has_effects(const ast::MemberExpr& m, const EvalContext& ctx, Conversions conv) {
  const Expr& obj = *m.obj;
  if (!obj.is_object() && !obj.is_fn() && !obj.is_arrow() && !obj.is_class()) return true;
  if (expr_may_have_side_effects(obj, ctx, conv)) return true;
  if (obj.is_object()) {
    for (const auto& p : obj.as_object().props) {
      if (p.is_spread()) return true;
      const ast::Prop& prop = *p.as_prop();
      if (prop.is_getter() || prop.is_setter() || prop.is_method()) return true;
      if (prop.is_shorthand() && prop.as_shorthand().sym == "__proto__") return true;
      if (prop.is_key_value()) {
        const ast::PropName& key = prop.as_key_value().key;
        if (key.is_computed()) return true;
        if (key.is_ident() && key.as_ident().sym == "__proto__") return true;
        if (key.is_str() && key.as_str().value == "__proto__") return true;
      }
    }
  } else if (obj.is_class()) {
    for (const auto& member : obj.as_class().class_->body) {
      if (!member.is_method()) continue;
      const ast::ClassMethod& method = member.as_method();
      if (method.is_static &&
          (method.kind == ast::MethodKind::Getter || method.kind == ast::MethodKind::Setter))
        return true;
    }
  }
  if (m.prop.is_computed()) return key_has_effects(*m.prop.as_computed().expr, ctx, conv);
  return false;
}

bool may_have_side_effects_inner(const Expr& e, const EvalContext& ctx, Conversions conv,
                                 bool fresh) {
  if (is_pure_callee(e, ctx)) return false;
  switch (e.kind()) {
    case Kind::This:
    case Kind::Fn:
    case Kind::Arrow:
    case Kind::Lit:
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
      return true;
    case Kind::Ident: {
      const ast::Ident& i = e.as_ident();
      if (ctx.unresolved_refs_safe || i.ctxt != ctx.unresolved_ctxt) return false;
      return !is_safe_global_name(i.sym);
    }
    case Kind::Unary: {
      const ast::UnaryExpr& u = e.as_unary();
      if (u.op == UnaryOp::Delete) return true;
      if (conv == Conversions::Run && !operand_converts_quietly(u)) return true;
      return expr_may_have_side_effects(*u.arg, ctx, conv);
    }
    case Kind::Bin: {
      if (!fresh && facts_kept()) [[unlikely]]
        return kept_side_effects(e, ctx, conv);
      const ast::BinExpr& b = e.as_bin();
      if (conv == Conversions::Run && !operands_convert_quietly(b)) return true;
      return expr_may_have_side_effects(*b.left, ctx, conv) ||
             expr_may_have_side_effects(*b.right, ctx, conv);
    }
    case Kind::Cond: {
      const ast::CondExpr& c = e.as_cond();
      return expr_may_have_side_effects(*c.test, ctx, conv) ||
             expr_may_have_side_effects(*c.cons, ctx, conv) ||
             expr_may_have_side_effects(*c.alt, ctx, conv);
    }
    case Kind::Seq:
      for (const auto& x : e.as_seq().exprs)
        if (expr_may_have_side_effects(*x, ctx, conv)) return true;
      return false;
    case Kind::Paren:
      return expr_may_have_side_effects(*e.as_paren().expr, ctx, conv);
    case Kind::TsTypeAssertion:
      return expr_may_have_side_effects(*e.as_ts_type_assertion().expr, ctx, conv);
    case Kind::TsNonNull:
      return expr_may_have_side_effects(*e.as_ts_non_null().expr, ctx, conv);
    case Kind::TsAs:
      return expr_may_have_side_effects(*e.as_ts_as().expr, ctx, conv);
    case Kind::TsInstantiation:
      return expr_may_have_side_effects(*e.as_ts_instantiation().expr, ctx, conv);
    case Kind::TsSatisfies:
      return expr_may_have_side_effects(*e.as_ts_satisfies().expr, ctx, conv);
    case Kind::Array:
      for (const auto& elem : e.as_array().elems) {
        if (!elem) continue;
        if (elem->spread || expr_may_have_side_effects(*elem->expr, ctx, conv)) return true;
      }
      return false;
    case Kind::Object:
      for (const auto& p : e.as_object().props) {
        if (p.is_spread()) return true;
        const ast::Prop& prop = *p.as_prop();
        switch (prop.kind()) {
          case ast::Prop::Kind::Shorthand: {
            // { x } reads x, which throws when x is undeclared.
            const ast::Ident& i = prop.as_shorthand();
            if (!ctx.unresolved_refs_safe && i.ctxt == ctx.unresolved_ctxt &&
                !is_safe_global_name(i.sym) && i.sym != "Date")
              return true;
            break;
          }
          case ast::Prop::Kind::KeyValue:
            if (prop_name_has_effects(prop.as_key_value().key, ctx, conv) ||
                expr_may_have_side_effects(*prop.as_key_value().value, ctx, conv))
              return true;
            break;
          case ast::Prop::Kind::Assign:
            return true;
          case ast::Prop::Kind::Getter:
            if (prop_name_has_effects(prop.as_getter().key, ctx, conv)) return true;
            break;
          case ast::Prop::Kind::Setter:
            if (prop_name_has_effects(prop.as_setter().key, ctx, conv)) return true;
            break;
          case ast::Prop::Kind::Method:
            if (prop_name_has_effects(prop.as_method().key, ctx, conv)) return true;
            break;
        }
      }
      return false;
    case Kind::Class:
      return class_has_side_effect(ctx, *e.as_class().class_, conv);
    case Kind::Call: {
      const ast::CallExpr& c = e.as_call();
      if (!c.callee.is_expr()) return true;
      return !is_pure_callee(*c.callee.as_expr(), ctx) || args_have_effects(c.args, ctx, conv) ||
             (conv == Conversions::Run &&
              !call_args_convert_quietly(*c.callee.as_expr(), c.args, ctx));
    }
    case Kind::OptChain: {
      const ast::OptChainBase& base = *e.as_opt_chain().base;
      if (base.is_member()) return true;
      const ast::OptCall& c = base.as_call();
      return !is_pure_callee(*c.callee, ctx) || args_have_effects(c.args, ctx, conv) ||
             (conv == Conversions::Run && !call_args_convert_quietly(*c.callee, c.args, ctx));
    }
    case Kind::Member:
      return member_has_effects(e.as_member(), ctx, conv);
  }
  return true;
}

bool has_decorators(const ast::Function& f) {
  if (!f.decorators.empty()) return true;
  for (const auto& p : f.params)
    if (!p.decorators.empty()) return true;
  return false;
}

bool class_member_has_effects(const ast::ClassMember& m, const EvalContext& ctx, Conversions conv) {
  switch (m.kind()) {
    case ast::ClassMember::Kind::Method: {
      const ast::ClassMethod& method = m.as_method();
      return prop_name_has_effects(method.key, ctx, conv) || has_decorators(*method.function);
    }
    case ast::ClassMember::Kind::PrivateMethod:
      return has_decorators(*m.as_private_method().function);
    case ast::ClassMember::Kind::ClassProp: {
      const ast::ClassProp& p = m.as_class_prop();
      return prop_name_has_effects(p.key, ctx, conv) || !p.decorators.empty() ||
             (p.value && expr_may_have_side_effects(**p.value, ctx, conv));
    }
    case ast::ClassMember::Kind::PrivateProp: {
      const ast::PrivateProp& p = m.as_private_prop();
      return !p.decorators.empty() || (p.value && expr_may_have_side_effects(**p.value, ctx, conv));
    }
    case ast::ClassMember::Kind::AutoAccessor: {
      const ast::AutoAccessor& a = m.as_auto_accessor();
      return (a.key.is_public() && prop_name_has_effects(a.key.as_public(), ctx, conv)) ||
             !a.decorators.empty() || (a.value && expr_may_have_side_effects(**a.value, ctx, conv));
    }
    case ast::ClassMember::Kind::StaticBlock:
      return !m.as_static_block().body.stmts.empty();
    case ast::ClassMember::Kind::Constructor:
      for (const auto& p : m.as_constructor().params) {
        if (p.is_param() && !p.as_param().decorators.empty()) return true;
        if (p.is_ts_param_prop() && !p.as_ts_param_prop().decorators.empty()) return true;
      }
      return false;
    default:
      return false;
  }
}

[[gnu::noinline]] bool kept_side_effects(const Expr& e, const EvalContext& ctx, Conversions conv) {
  const uint8_t bit = conv == Conversions::Run ? detail::kEffectsRun : detail::kEffects;
  BinFacts::Entry* f = facts_for(e, &ctx);
  if (f && (f->known & bit)) return conv == Conversions::Run ? f->effects_run : f->effects;
  bool v = may_have_side_effects_inner(e, ctx, conv, true);
  if (f) {
    f = facts_for(e, &ctx);
    (conv == Conversions::Run ? f->effects_run : f->effects) = v;
    f->known |= bit;
  }
  return v;
}

// Reading an undeclared name other than the safe globals throws.
bool ident_has_effects(const EvalContext& ctx, const ast::Ident& i) {
  return i.ctxt == ctx.unresolved_ctxt && !ctx.unresolved_refs_safe &&
         !is_safe_global_name(i.sym) && i.sym != "Date";
}

void extract(const EvalContext& ctx, Conversions conv, Out& out, ast::Box<ast::Expr> e);

void extract_object(const EvalContext& ctx, Conversions conv, Out& out, ast::Box<ast::Expr> e) {
  ast::ObjectLit& obj = e->as_object();
  // A key converted to a property key stays where it is converted.
  if (conv == Conversions::Run) {
    for (const ast::PropOrSpread& p : obj.props) {
      const ast::PropName* key = nullptr;
      if (p.is_spread()) continue;
      const ast::Prop& prop = *p.as_prop();
      if (prop.is_key_value()) key = &prop.as_key_value().key;
      if (prop.is_getter()) key = &prop.as_getter().key;
      if (prop.is_setter()) key = &prop.as_setter().key;
      if (prop.is_method()) key = &prop.as_method().key;
      if (key && key->is_computed() && !converts_quietly(*key->as_computed().expr)) {
        out.push_back(std::move(e));
        return;
      }
    }
  }
  bool has_spread = false;
  ast::Vec<ast::PropOrSpread> kept;
  for (ast::PropOrSpread& p : obj.props) {
    if (p.is_spread()) {
      has_spread = true;
      kept.push_back(std::move(p));
      continue;
    }
    const ast::Prop& prop = *p.as_prop();
    auto key_effects = [&](const ast::PropName& key) {
      return key.is_computed() && key_has_effects(*key.as_computed().expr, ctx, conv);
    };
    bool keep = false;
    switch (prop.kind()) {
      case ast::Prop::Kind::Shorthand:
        // Reading an undeclared name throws.
        keep = ident_has_effects(ctx, prop.as_shorthand());
        break;
      case ast::Prop::Kind::KeyValue:
        keep = key_effects(prop.as_key_value().key) ||
               expr_may_have_side_effects(*prop.as_key_value().value, ctx, conv);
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
  if (has_spread) {
    out.push_back(build::object_expr(obj.span, std::move(kept)));
    return;
  }
  for (ast::PropOrSpread& p : kept) {
    ast::Prop& prop = *p.as_prop();
    auto extract_key = [&](ast::PropName& key) {
      if (key.is_computed()) extract(ctx, conv, out, std::move(key.as_computed().expr));
    };
    switch (prop.kind()) {
      case ast::Prop::Kind::Shorthand:
        out.push_back(build::ident_expr(std::move(prop.as_shorthand())));
        break;
      case ast::Prop::Kind::KeyValue:
        extract_key(prop.as_key_value().key);
        extract(ctx, conv, out, std::move(prop.as_key_value().value));
        break;
      case ast::Prop::Kind::Getter:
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

void extract_inner(const EvalContext& ctx, Conversions conv, Out& out, ast::Box<ast::Expr> e) {
  ast::Expr& x = *e;
  switch (x.kind()) {
    case Kind::This:
    case Kind::Fn:
    case Kind::Arrow:
    case Kind::Lit:
    case Kind::PrivateName:
      return;
    case Kind::Ident:
      if (ident_has_effects(ctx, x.as_ident())) out.push_back(std::move(e));
      return;
    case Kind::Update:
    case Kind::Assign:
    case Kind::Yield:
    case Kind::Await:
    case Kind::Member:
    case Kind::SuperProp:
    case Kind::Cond:
    case Kind::Call:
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
    case Kind::New: {
      const ast::NewExpr& n = x.as_new();
      bool bare_date = n.callee->is_ident() && n.callee->as_ident().sym == "Date" &&
                       (!n.args || n.args->empty());
      if (!bare_date) out.push_back(std::move(e));
      return;
    }
    case Kind::Unary: {
      ast::UnaryExpr& u = x.as_unary();
      if (u.op == ast::UnaryOp::TypeOf && u.arg->is_ident()) return;
      if (conv == Conversions::Run && !operand_converts_quietly(u)) {
        out.push_back(std::move(e));
        return;
      }
      // The deletion is the effect.
      if (u.op == ast::UnaryOp::Delete) {
        out.push_back(std::move(e));
        return;
      }
      extract(ctx, conv, out, std::move(u.arg));
      return;
    }
    case Kind::Bin: {
      ast::BinExpr& b = x.as_bin();
      if (b.op == ast::BinaryOp::LogicalOr || b.op == ast::BinaryOp::LogicalAnd ||
          b.op == ast::BinaryOp::NullishCoalescing ||
          (conv == Conversions::Run && !operands_convert_quietly(b))) {
        out.push_back(std::move(e));
        return;
      }
      extract(ctx, conv, out, std::move(b.left));
      extract(ctx, conv, out, std::move(b.right));
      return;
    }
    case Kind::Seq:
      for (ast::Box<ast::Expr>& item : x.as_seq().exprs) extract(ctx, conv, out, std::move(item));
      return;
    case Kind::Tpl:
      if (conv == Conversions::Run)
        for (const ast::Box<ast::Expr>& item : x.as_tpl().exprs)
          if (!converts_quietly(*item)) {
            out.push_back(std::move(e));
            return;
          }
      for (ast::Box<ast::Expr>& item : x.as_tpl().exprs) extract(ctx, conv, out, std::move(item));
      return;
    case Kind::Paren:
      extract(ctx, conv, out, std::move(x.as_paren().expr));
      return;
    case Kind::TsTypeAssertion:
      extract(ctx, conv, out, std::move(x.as_ts_type_assertion().expr));
      return;
    case Kind::TsConstAssertion:
      extract(ctx, conv, out, std::move(x.as_ts_const_assertion().expr));
      return;
    case Kind::TsNonNull:
      extract(ctx, conv, out, std::move(x.as_ts_non_null().expr));
      return;
    case Kind::TsAs:
      extract(ctx, conv, out, std::move(x.as_ts_as().expr));
      return;
    case Kind::TsInstantiation:
      extract(ctx, conv, out, std::move(x.as_ts_instantiation().expr));
      return;
    case Kind::TsSatisfies:
      extract(ctx, conv, out, std::move(x.as_ts_satisfies().expr));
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
        if (elem) extract(ctx, conv, out, std::move(elem->expr));
      return;
    }
    case Kind::Object:
      extract_object(ctx, conv, out, std::move(e));
      return;
    case Kind::Class:
      if (class_has_side_effect(ctx, *x.as_class().class_, conv)) out.push_back(std::move(e));
      return;
    case Kind::Invalid:
      QUARN_UNREACHABLE();
  }
}

void extract(const EvalContext& ctx, Conversions conv, Out& out, ast::Box<ast::Expr> e) {
  ast::deep([&] { extract_inner(ctx, conv, out, std::move(e)); });
}

}  // namespace

bool expr_may_have_side_effects(const Expr& e, const EvalContext& ctx, Conversions conv) {
  return ast::deep([&] { return may_have_side_effects_inner(e, ctx, conv, false); });
}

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

bool is_pure_callee(const Expr& e, const EvalContext& ctx) {
  if (is_global_ident(e, ctx, "Date")) return true;
  if (e.is_member()) {
    const ast::MemberExpr& m = e.as_member();
    if (!m.prop.is_ident()) return false;
    const Expr& obj = *m.obj;
    if (is_global_ident(obj, ctx, "Math")) return true;
    if (obj.is_lit() && obj.as_lit().is_str()) {
      Atom name = m.prop.as_ident().sym;
      for (const Atom& method : kPureStringMethods)
        if (method == name) return true;
      return false;
    }
    return obj.is_ident() && obj.as_ident().sym == "Math" && obj.as_ident().ctxt.is_empty();
  }
  if (e.is_fn()) {
    const ast::Function& f = *e.as_fn().function;
    for (const auto& p : f.params)
      if (!p.pat.is_ident()) return false;
    return f.body && f.body->stmts.empty();
  }
  return false;
}

bool class_has_side_effect(const EvalContext& ctx, const ast::Class& c, Conversions conv) {
  // Decorators are calls made when the class is defined.
  if (!c.decorators.empty()) return true;
  if (c.super_class && expr_may_have_side_effects(**c.super_class, ctx, conv)) return true;
  for (const auto& m : c.body)
    if (class_member_has_effects(m, ctx, conv)) return true;
  return false;
}
// `Math` functions convert each argument to a number and string methods
// theirs to strings or numbers; `Date` and empty functions convert none. A
// spread runs an iterator.
bool call_args_convert_quietly(const Expr& callee, const ast::Vec<ast::ExprOrSpread>& args,
                               const EvalContext& ctx) {
  const bool converts = !is_global_ident(callee, ctx, "Date") && !callee.is_fn();
  for (const auto& a : args) {
    if (a.spread) return false;
    if (converts && !converts_quietly(*a.expr)) return false;
  }
  return true;
}

bool may_be_bigint(const Expr& e) {
  return ast::deep([&]() -> bool {
    switch (e.kind()) {
      case Kind::Lit:
        return e.as_lit().is_big_int();
      case Kind::Unary: {
        const ast::UnaryExpr& u = e.as_unary();
        if (u.op == UnaryOp::Minus || u.op == UnaryOp::Tilde) return !converts_quietly(*u.arg);
        return false;
      }
      case Kind::Update:
        return true;
      case Kind::Assign:
        return e.as_assign().op != ast::AssignOp::Assign || may_be_bigint(*e.as_assign().right);
      case Kind::Bin: {
        const ast::BinExpr& b = e.as_bin();
        switch (b.op) {
          case BinaryOp::LogicalOr:
          case BinaryOp::LogicalAnd:
          case BinaryOp::NullishCoalescing:
            return may_be_bigint(*b.left) || may_be_bigint(*b.right);
          case BinaryOp::Add:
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
            return !converts_quietly(*b.left) || !converts_quietly(*b.right);
          default:
            return false;
        }
      }
      case Kind::Paren:
        return may_be_bigint(*e.as_paren().expr);
      case Kind::Cond:
        return may_be_bigint(*e.as_cond().cons) || may_be_bigint(*e.as_cond().alt);
      case Kind::Seq:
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

bool converts_quietly(const Expr& e) {
  Evaluated<JsType> t = expr_value_type(e);
  return t && *t != JsType::Obj && *t != JsType::Symbol && !may_be_bigint(e);
}

void extract_side_effects_into(const EvalContext& ctx, Conversions conv,
                               ast::Vec<ast::Box<ast::Expr>>& out, ast::Box<ast::Expr> e) {
  extract(ctx, conv, out, std::move(e));
}

}  // namespace quarn::utils
