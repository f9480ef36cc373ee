#include "quarn/ecma/utils/eval.h"

#include <atomic>
#include <cmath>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::utils {

namespace {

// The facts the running walk keeps for this thread, if any, and how many
// threads keep some: a thread-local read costs a call in a shared object,
// which every query would pay.
thread_local BinFacts* t_facts = nullptr;
std::atomic<int> g_facts_in_use{0};

enum : uint8_t { kType = 1, kAlwaysString = 2, kEffects = 4, kTruthy = 8 };

// Some thread keeps facts: a binary node's query may take the slow path.
inline bool facts_kept() {
  return g_facts_in_use.load(std::memory_order_relaxed) != 0;
}

// The entry for a binary node when the running walk keeps facts for `ctx`.
BinFacts::Entry* facts_for(const ast::Expr& e, const EvalContext* ctx) {
  if (t_facts == nullptr) return nullptr;
  if (ctx != nullptr && (ctx->unresolved_ctxt != t_facts->ctx->unresolved_ctxt ||
                         ctx->unresolved_refs_safe != t_facts->ctx->unresolved_refs_safe))
    return nullptr;
  return &t_facts->at(e);
}

using ast::BinaryOp;
using ast::Expr;

PureValue<bool> kept_cast_to_bool(const Expr& e, const EvalContext& ctx);
Evaluated<JsType> kept_value_type(const Expr& e);
bool kept_side_effects(const Expr& e, const EvalContext& ctx);
using ast::UnaryOp;
using Kind = ast::Expr::Kind;

bool is_global(const ast::Ident& i, const EvalContext& ctx, std::string_view name) {
  return i.ctxt == ctx.unresolved_ctxt && i.sym == name;
}

bool is_global_ident(const Expr& e, const EvalContext& ctx, std::string_view name) {
  return e.is_ident() && is_global(e.as_ident(), ctx, name);
}

bool truthy_number(double v) {
  return !(v == 0 || std::isnan(v));
}

const Expr& last_of(const ast::SeqExpr& seq) {
  QUARN_ASSERT(!seq.exprs.empty());
  return *seq.exprs.back();
}

bool prop_name_has_effects(const ast::PropName& key, const EvalContext& ctx) {
  return key.is_computed() && expr_may_have_side_effects(*key.as_computed().expr, ctx);
}

// Three-valued negation.
Evaluated<bool> negate(Evaluated<bool> v) {
  if (!v) return std::nullopt;
  return !*v;
}

PureValue<bool> cast_to_bool(const Expr& e, const EvalContext& ctx);

PureValue<bool> cast_to_bool_inner(const Expr& e, const EvalContext& ctx, bool fresh) {
  auto purity = [&] { return !expr_may_have_side_effects(e, ctx); };
  // A local binding may be named NaN or undefined: only the globals are known.
  if (is_global_ident(e, ctx, "undefined") || is_global_ident(e, ctx, "NaN")) return {true, false};
  switch (e.kind()) {
    case Kind::Array:
    case Kind::Object:
    case Kind::Fn:
    case Kind::New:
    case Kind::Class:
      return {purity(), true};
    case Kind::Unary: {
      const ast::UnaryExpr& u = e.as_unary();
      switch (u.op) {
        case UnaryOp::Minus: {
          Evaluated<double> x = expr_as_pure_number(*u.arg, ctx);
          if (!x) return {false, std::nullopt};
          return {purity(), truthy_number(*x)};
        }
        case UnaryOp::Bang: {
          PureValue<bool> r = cast_to_bool(*u.arg, ctx);
          return {r.pure, negate(r.value)};
        }
        case UnaryOp::Void:
          return {purity(), false};
        default:
          return {purity(), std::nullopt};
      }
    }
    case Kind::Bin: {
      if (!fresh && facts_kept()) [[unlikely]]
        return kept_cast_to_bool(e, ctx);
      const ast::BinExpr& b = e.as_bin();
      switch (b.op) {
        case BinaryOp::Add: {
          auto non_empty_str = [](const Expr& x) {
            return x.is_lit() && x.as_lit().is_str() && !x.as_lit().as_str().value.empty();
          };
          if (non_empty_str(*b.left) || non_empty_str(*b.right)) return {false, true};
          return {purity(), std::nullopt};
        }
        case BinaryOp::Sub: {
          PureValue<double> l = expr_cast_to_number(*b.left, ctx);
          PureValue<double> r = expr_cast_to_number(*b.right, ctx);
          bool pure = l.pure && r.pure;
          if (!l.value || !r.value) return {pure, std::nullopt};
          return {pure, truthy_number(*l.value - *r.value)};
        }
        case BinaryOp::Div: {
          Evaluated<double> l = expr_as_pure_number(*b.left, ctx);
          Evaluated<double> r = expr_as_pure_number(*b.right, ctx);
          if (!l || !r) return {purity(), std::nullopt};
          return {true, truthy_number(*l / *r)};
        }
        case BinaryOp::BitOr:
        case BinaryOp::BitAnd: {
          if (expr_value_type(*b.left) != JsType::Bool || expr_value_type(*b.right) != JsType::Bool)
            return {false, std::nullopt};
          PureValue<bool> l = cast_to_bool(*b.left, ctx);
          PureValue<bool> r = cast_to_bool(*b.right, ctx);
          Evaluated<bool> v;
          if (b.op == BinaryOp::BitOr) {
            if (l.value == true || r.value == true)
              v = true;
            else if (l.value == false && r.value == false)
              v = false;
          } else {
            if (l.value == false || r.value == false)
              v = false;
            else if (l.value == true && r.value == true)
              v = true;
          }
          return {(l.pure && r.pure) || purity(), v};
        }
        case BinaryOp::LogicalOr: {
          PureValue<bool> l = cast_to_bool(*b.left, ctx);
          if (l.value == true) return {l.pure, true};
          PureValue<bool> r = cast_to_bool(*b.right, ctx);
          if (r.value == true) return {l.pure && r.pure, true};
          return {purity(), std::nullopt};
        }
        case BinaryOp::LogicalAnd: {
          PureValue<bool> l = cast_to_bool(*b.left, ctx);
          if (l.value == false) return {l.pure, false};
          PureValue<bool> r = cast_to_bool(*b.right, ctx);
          if (r.value == false) return {l.pure && r.pure, false};
          return {purity(), std::nullopt};
        }
        default:
          return {purity(), std::nullopt};
      }
    }
    case Kind::Assign: {
      const ast::AssignExpr& a = e.as_assign();
      if (a.op == ast::AssignOp::Assign) return {false, cast_to_bool(*a.right, ctx).value};
      return {purity(), std::nullopt};
    }
    case Kind::Seq:
      return {purity(), cast_to_bool(last_of(e.as_seq()), ctx).value};
    case Kind::Lit: {
      const ast::Lit& lit = e.as_lit();
      if (lit.is_str()) return {true, !lit.as_str().value.empty()};
      if (lit.is_bool()) return {true, lit.as_bool().value};
      if (lit.is_null()) return {true, false};
      if (lit.is_num()) return {true, truthy_number(lit.as_num().value)};
      if (lit.is_big_int()) return {true, !lit.as_big_int().value->is_zero()};
      if (lit.is_regex()) return {true, true};
      internal_error("internal error: entered unreachable code: as_bool() for JSXText");
    }
    case Kind::Paren:
      return cast_to_bool(*e.as_paren().expr, ctx);
    default:
      return {purity(), std::nullopt};
  }
}

[[gnu::noinline]] PureValue<bool> kept_cast_to_bool(const Expr& e, const EvalContext& ctx) {
  BinFacts::Entry* f = facts_for(e, &ctx);
  if (f && (f->known & kTruthy)) return f->truthy;
  PureValue<bool> v = cast_to_bool_inner(e, ctx, true);
  if (f) {
    // The entry may have moved while the operands were read.
    f = facts_for(e, &ctx);
    f->truthy = v;
    f->known |= kTruthy;
  }
  return v;
}

PureValue<bool> cast_to_bool(const Expr& e, const EvalContext& ctx) {
  return ast::deep([&] { return cast_to_bool_inner(e, ctx, false); });
}

PureValue<double> cast_to_number_inner(const Expr& e, const EvalContext& ctx) {
  switch (e.kind()) {
    case Kind::Array: {
      Evaluated<EvalText> s = expr_as_pure_string(e, ctx);
      if (!s) return {true, std::nullopt};
      return {true, js_string_to_number(s->str())};
    }
    case Kind::Unary: {
      const ast::UnaryExpr& u = e.as_unary();
      switch (u.op) {
        case UnaryOp::Minus:
          if (is_global_ident(*u.arg, ctx, "Infinity")) return {true, -INFINITY};
          return {false, std::nullopt};
        case UnaryOp::Bang: {
          PureValue<bool> r = expr_cast_to_bool(*u.arg, ctx);
          if (!r.pure || !r.value) return {false, std::nullopt};
          return {true, *r.value ? 0.0 : 1.0};
        }
        case UnaryOp::Void:
          return {!expr_may_have_side_effects(*u.arg, ctx), NAN};
        default:
          return {false, std::nullopt};
      }
    }
    case Kind::Seq: {
      const ast::SeqExpr& seq = e.as_seq();
      if (seq.exprs.empty()) return {false, std::nullopt};
      return {false, expr_cast_to_number(*seq.exprs.back(), ctx).value};
    }
    case Kind::Ident: {
      const ast::Ident& i = e.as_ident();
      if (is_global(i, ctx, "undefined") || is_global(i, ctx, "NaN")) return {true, NAN};
      if (is_global(i, ctx, "Infinity")) return {true, INFINITY};
      return {true, std::nullopt};
    }
    case Kind::Lit: {
      const ast::Lit& lit = e.as_lit();
      if (lit.is_str()) return {true, js_string_to_number(lit.as_str().value.str())};
      if (lit.is_bool()) return {true, lit.as_bool().value ? 1.0 : 0.0};
      if (lit.is_null()) return {true, 0.0};
      if (lit.is_num()) return {true, lit.as_num().value};
      return {true, std::nullopt};
    }
    default:
      return {false, std::nullopt};
  }
}

Evaluated<EvalText> as_pure_string_inner(const Expr& e, const EvalContext& ctx) {
  switch (e.kind()) {
    case Kind::Array: {
      std::string out;
      bool first = true;
      for (const auto& elem : e.as_array().elems) {
        if (!first) out += ',';
        first = false;
        if (!elem) continue;
        const Expr& x = *elem->expr;
        if (x.is_lit() && x.as_lit().is_null()) continue;
        if (is_global_ident(x, ctx, "undefined")) continue;
        if (x.is_unary() && x.as_unary().op == UnaryOp::Void) {
          if (expr_may_have_side_effects(*x.as_unary().arg, ctx)) return std::nullopt;
          continue;
        }
        Evaluated<EvalText> s = expr_as_pure_string(x, ctx);
        if (!s) return std::nullopt;
        out += s->str();
      }
      return EvalText::owned(std::move(out));
    }
    case Kind::Unary: {
      const ast::UnaryExpr& u = e.as_unary();
      if (u.op == UnaryOp::Void) return EvalText::borrowed("undefined");
      if (u.op == UnaryOp::Bang) {
        PureValue<bool> r = expr_cast_to_bool(*u.arg, ctx);
        if (!r.pure || !r.value) return std::nullopt;
        return EvalText::borrowed(*r.value ? "false" : "true");
      }
      return std::nullopt;
    }
    case Kind::Ident: {
      const ast::Ident& i = e.as_ident();
      if (is_global(i, ctx, "undefined") || is_global(i, ctx, "NaN") ||
          is_global(i, ctx, "Infinity"))
        return EvalText::borrowed(i.sym.str());
      return std::nullopt;
    }
    case Kind::Lit: {
      const ast::Lit& lit = e.as_lit();
      if (lit.is_str()) return EvalText::borrowed(lit.as_str().value.str());
      if (lit.is_bool()) return EvalText::borrowed(lit.as_bool().value ? "true" : "false");
      if (lit.is_null()) return EvalText::borrowed("null");
      if (lit.is_num()) {
        double v = lit.as_num().value;
        if (v == 0) return EvalText::borrowed("0");
        return EvalText::owned(js_number_to_string(v));
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

Evaluated<JsType> value_type_inner(const Expr& e, bool fresh) {
  switch (e.kind()) {
    case Kind::Array:
    case Kind::Object:
    case Kind::Fn:
    case Kind::New:
      return JsType::Obj;
    case Kind::Unary:
      switch (e.as_unary().op) {
        case UnaryOp::Minus:
        case UnaryOp::Plus:
        case UnaryOp::Tilde:
          return JsType::Num;
        case UnaryOp::Bang:
        case UnaryOp::Delete:
          return JsType::Bool;
        case UnaryOp::TypeOf:
          return JsType::Str;
        case UnaryOp::Void:
          return JsType::Undefined;
      }
      return std::nullopt;
    case Kind::Update:
      return JsType::Num;
    case Kind::Bin: {
      if (!fresh && facts_kept()) [[unlikely]]
        return kept_value_type(e);
      const ast::BinExpr& b = e.as_bin();
      switch (b.op) {
        case BinaryOp::EqEq:
        case BinaryOp::NotEq:
        case BinaryOp::EqEqEq:
        case BinaryOp::NotEqEq:
        case BinaryOp::Lt:
        case BinaryOp::LtEq:
        case BinaryOp::Gt:
        case BinaryOp::GtEq:
        case BinaryOp::In:
        case BinaryOp::InstanceOf:
          return JsType::Bool;
        case BinaryOp::LShift:
        case BinaryOp::RShift:
        case BinaryOp::ZeroFillRShift:
        case BinaryOp::Sub:
        case BinaryOp::Mul:
        case BinaryOp::Div:
        case BinaryOp::Mod:
        case BinaryOp::BitOr:
        case BinaryOp::BitXor:
        case BinaryOp::BitAnd:
        case BinaryOp::Exp:
          return JsType::Num;
        case BinaryOp::LogicalOr:
        case BinaryOp::LogicalAnd: {
          // Unknown on one side is unknown: the side that is not itself a
          // binary node first, so that a chain is not read at every link.
          const bool left_first = !b.left->is_bin();
          Evaluated<JsType> first = expr_value_type(left_first ? *b.left : *b.right);
          if (!first) return std::nullopt;
          Evaluated<JsType> second = expr_value_type(left_first ? *b.right : *b.left);
          return value_type_common(first, second);
        }
        case BinaryOp::NullishCoalescing:
          return std::nullopt;
        case BinaryOp::Add: {
          Evaluated<JsType> rt = expr_value_type(*b.right);
          if (rt == JsType::Str) return JsType::Str;
          Evaluated<JsType> lt = expr_value_type(*b.left);
          if (lt == JsType::Str) return JsType::Str;
          if (lt == JsType::Obj || rt == JsType::Obj) return std::nullopt;
          if (!lt || lt == JsType::Symbol || !rt || rt == JsType::Symbol) return std::nullopt;
          return JsType::Num;
        }
      }
      return std::nullopt;
    }
    case Kind::Assign: {
      const ast::AssignExpr& a = e.as_assign();
      switch (a.op) {
        case ast::AssignOp::Assign:
          return expr_value_type(*a.right);
        case ast::AssignOp::AddAssign:
          if (expr_value_type(*a.right) == JsType::Str) return JsType::Str;
          return std::nullopt;
        case ast::AssignOp::AndAssign:
        case ast::AssignOp::OrAssign:
        case ast::AssignOp::NullishAssign:
          return std::nullopt;
        default:
          return JsType::Num;
      }
    }
    case Kind::Member: {
      const ast::MemberExpr& m = e.as_member();
      if (!m.prop.is_ident() || m.prop.as_ident().sym != "length") return std::nullopt;
      const Expr& obj = *m.obj;
      if ((obj.is_lit() && obj.as_lit().is_str()) || obj.is_array() ||
          (obj.is_ident() && obj.as_ident().sym == "arguments"))
        return JsType::Num;
      return std::nullopt;
    }
    case Kind::Cond: {
      const ast::CondExpr& c = e.as_cond();
      return value_type_common(expr_value_type(*c.cons), expr_value_type(*c.alt));
    }
    case Kind::Seq: {
      const ast::SeqExpr& seq = e.as_seq();
      QUARN_ASSERT_MSG(!seq.exprs.empty(), "sequence expression should not be empty");
      return expr_value_type(*seq.exprs.back());
    }
    case Kind::Ident: {
      Atom sym = e.as_ident().sym;
      if (sym == "undefined") return JsType::Undefined;
      if (sym == "NaN" || sym == "Infinity") return JsType::Num;
      return std::nullopt;
    }
    case Kind::Lit: {
      const ast::Lit& lit = e.as_lit();
      if (lit.is_str()) return JsType::Str;
      if (lit.is_bool()) return JsType::Bool;
      if (lit.is_null()) return JsType::Null;
      if (lit.is_num()) return JsType::Num;
      if (lit.is_regex()) return JsType::Obj;
      return std::nullopt;
    }
    case Kind::Tpl:
      return JsType::Str;
    default:
      return std::nullopt;
  }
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

bool args_have_effects(const ast::Vec<ast::ExprOrSpread>& args, const EvalContext& ctx) {
  for (const auto& a : args)
    if (expr_may_have_side_effects(*a.expr, ctx)) return true;
  return false;
}

bool member_has_effects(const ast::MemberExpr& m, const EvalContext& ctx) {
  const Expr& obj = *m.obj;
  if (!obj.is_object() && !obj.is_fn() && !obj.is_arrow() && !obj.is_class()) return true;
  if (expr_may_have_side_effects(obj, ctx)) return true;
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
  if (m.prop.is_computed()) return expr_may_have_side_effects(*m.prop.as_computed().expr, ctx);
  return false;
}

bool may_have_side_effects_inner(const Expr& e, const EvalContext& ctx, bool fresh) {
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
      return expr_may_have_side_effects(*u.arg, ctx);
    }
    case Kind::Bin: {
      if (!fresh && facts_kept()) [[unlikely]]
        return kept_side_effects(e, ctx);
      const ast::BinExpr& b = e.as_bin();
      return expr_may_have_side_effects(*b.left, ctx) || expr_may_have_side_effects(*b.right, ctx);
    }
    case Kind::Cond: {
      const ast::CondExpr& c = e.as_cond();
      return expr_may_have_side_effects(*c.test, ctx) || expr_may_have_side_effects(*c.cons, ctx) ||
             expr_may_have_side_effects(*c.alt, ctx);
    }
    case Kind::Seq:
      for (const auto& x : e.as_seq().exprs)
        if (expr_may_have_side_effects(*x, ctx)) return true;
      return false;
    case Kind::Paren:
      return expr_may_have_side_effects(*e.as_paren().expr, ctx);
    case Kind::TsTypeAssertion:
      return expr_may_have_side_effects(*e.as_ts_type_assertion().expr, ctx);
    case Kind::TsNonNull:
      return expr_may_have_side_effects(*e.as_ts_non_null().expr, ctx);
    case Kind::TsAs:
      return expr_may_have_side_effects(*e.as_ts_as().expr, ctx);
    case Kind::TsInstantiation:
      return expr_may_have_side_effects(*e.as_ts_instantiation().expr, ctx);
    case Kind::TsSatisfies:
      return expr_may_have_side_effects(*e.as_ts_satisfies().expr, ctx);
    case Kind::Array:
      for (const auto& elem : e.as_array().elems) {
        if (!elem) continue;
        if (elem->spread || expr_may_have_side_effects(*elem->expr, ctx)) return true;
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
            if (prop_name_has_effects(prop.as_key_value().key, ctx) ||
                expr_may_have_side_effects(*prop.as_key_value().value, ctx))
              return true;
            break;
          case ast::Prop::Kind::Assign:
            return true;
          case ast::Prop::Kind::Getter:
            if (prop_name_has_effects(prop.as_getter().key, ctx)) return true;
            break;
          case ast::Prop::Kind::Setter:
            if (prop_name_has_effects(prop.as_setter().key, ctx)) return true;
            break;
          case ast::Prop::Kind::Method:
            if (prop_name_has_effects(prop.as_method().key, ctx)) return true;
            break;
        }
      }
      return false;
    case Kind::Class:
      return class_has_side_effect(ctx, *e.as_class().class_);
    case Kind::Call: {
      const ast::CallExpr& c = e.as_call();
      if (!c.callee.is_expr()) return true;
      return !is_pure_callee(*c.callee.as_expr(), ctx) || args_have_effects(c.args, ctx);
    }
    case Kind::OptChain: {
      const ast::OptChainBase& base = *e.as_opt_chain().base;
      if (base.is_member()) return true;
      const ast::OptCall& c = base.as_call();
      return !is_pure_callee(*c.callee, ctx) || args_have_effects(c.args, ctx);
    }
    case Kind::Member:
      return member_has_effects(e.as_member(), ctx);
  }
  return true;
}

bool has_decorators(const ast::Function& f) {
  if (!f.decorators.empty()) return true;
  for (const auto& p : f.params)
    if (!p.decorators.empty()) return true;
  return false;
}

bool class_member_has_effects(const ast::ClassMember& m, const EvalContext& ctx) {
  switch (m.kind()) {
    case ast::ClassMember::Kind::Method: {
      const ast::ClassMethod& method = m.as_method();
      return prop_name_has_effects(method.key, ctx) || has_decorators(*method.function);
    }
    case ast::ClassMember::Kind::PrivateMethod:
      return has_decorators(*m.as_private_method().function);
    case ast::ClassMember::Kind::ClassProp: {
      const ast::ClassProp& p = m.as_class_prop();
      return prop_name_has_effects(p.key, ctx) || !p.decorators.empty() ||
             (p.value && expr_may_have_side_effects(**p.value, ctx));
    }
    case ast::ClassMember::Kind::PrivateProp: {
      const ast::PrivateProp& p = m.as_private_prop();
      return !p.decorators.empty() || (p.value && expr_may_have_side_effects(**p.value, ctx));
    }
    case ast::ClassMember::Kind::AutoAccessor: {
      const ast::AutoAccessor& a = m.as_auto_accessor();
      return (a.key.is_public() && prop_name_has_effects(a.key.as_public(), ctx)) ||
             !a.decorators.empty() || (a.value && expr_may_have_side_effects(**a.value, ctx));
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

}  // namespace

namespace {

// A chain of binary nodes at least this deep below `e` (or below the value
// it passes on: an assignment's, a sequence's last).
bool deep_bin_chain(const Expr& e) {
  const Expr* x = &e;
  for (int depth = 0; depth < 16; ++depth) {
    for (;;) {
      if (x->is_paren())
        x = &*x->as_paren().expr;
      else if (x->is_assign())
        x = &*x->as_assign().right;
      else if (x->is_seq() && !x->as_seq().exprs.empty())
        x = &*x->as_seq().exprs.back();
      else
        break;
    }
    if (!x->is_bin()) return false;
    const ast::BinExpr& b = x->as_bin();
    x = b.right->is_bin() || b.right->is_paren() ? &*b.right : &*b.left;
  }
  return true;
}

// The truthiness of a chain asks each link for the effects of the links
// below it: without a walk's kept facts, one question keeps its own answers
// and costs one step per link.
PureValue<bool> cast_to_bool_once(const Expr& e, const EvalContext& ctx) {
  if (t_facts != nullptr || !deep_bin_chain(e)) return cast_to_bool(e, ctx);
  BinFacts facts;
  BinFacts::Use use(facts, ctx);
  return cast_to_bool(e, ctx);
}

}  // namespace

PureValue<bool> expr_cast_to_bool(const Expr& e, const EvalContext& ctx) {
  return cast_to_bool_once(e, ctx);
}

Evaluated<bool> expr_as_pure_bool(const Expr& e, const EvalContext& ctx) {
  PureValue<bool> r = cast_to_bool_once(e, ctx);
  if (!r.pure) return std::nullopt;
  return r.value;
}

PureValue<double> expr_cast_to_number(const Expr& e, const EvalContext& ctx) {
  return ast::deep([&] { return cast_to_number_inner(e, ctx); });
}

Evaluated<double> expr_as_pure_number(const Expr& e, const EvalContext& ctx) {
  PureValue<double> r = expr_cast_to_number(e, ctx);
  if (!r.pure) return std::nullopt;
  return r.value;
}

Evaluated<EvalText> expr_as_pure_string(const Expr& e, const EvalContext& ctx) {
  return ast::deep([&] { return as_pure_string_inner(e, ctx); });
}

namespace {

[[gnu::noinline]] Evaluated<JsType> kept_value_type(const Expr& e) {
  BinFacts::Entry* f = facts_for(e, nullptr);
  if (f && (f->known & kType)) return f->type;
  Evaluated<JsType> v = value_type_inner(e, true);
  if (f) {
    f = facts_for(e, nullptr);
    f->type = v;
    f->known |= kType;
  }
  return v;
}

[[gnu::noinline]] bool kept_side_effects(const Expr& e, const EvalContext& ctx) {
  BinFacts::Entry* f = facts_for(e, &ctx);
  if (f && (f->known & kEffects)) return f->effects;
  bool v = may_have_side_effects_inner(e, ctx, true);
  if (f) {
    f = facts_for(e, &ctx);
    f->effects = v;
    f->known |= kEffects;
  }
  return v;
}

}  // namespace

Evaluated<JsType> expr_value_type(const Expr& e) {
  return ast::deep([&] { return value_type_inner(e, false); });
}

Evaluated<JsType> value_type_common(Evaluated<JsType> a, Evaluated<JsType> b) {
  if (!b) return std::nullopt;
  if (a && *a == *b) return a;
  return std::nullopt;
}

bool expr_may_have_side_effects(const Expr& e, const EvalContext& ctx) {
  return ast::deep([&] { return may_have_side_effects_inner(e, ctx, false); });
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

bool class_has_side_effect(const EvalContext& ctx, const ast::Class& c) {
  // Decorators are calls made when the class is defined.
  if (!c.decorators.empty()) return true;
  if (c.super_class && expr_may_have_side_effects(**c.super_class, ctx)) return true;
  for (const auto& m : c.body)
    if (class_member_has_effects(m, ctx)) return true;
  return false;
}

bool expr_is_global_ref_to(const Expr& e, const EvalContext& ctx, std::string_view name) {
  return is_global_ident(e, ctx, name);
}

static bool always_string_inner(const Expr& e, bool fresh);

[[gnu::noinline]] static bool kept_always_string(const Expr& e) {
  BinFacts::Entry* f = facts_for(e, nullptr);
  if (f && (f->known & kAlwaysString)) return f->always_string;
  bool v = always_string_inner(e, true);
  if (f) {
    f = facts_for(e, nullptr);
    f->always_string = v;
    f->known |= kAlwaysString;
  }
  return v;
}

bool expr_always_string(const Expr& e) {
  return always_string_inner(e, false);
}

static bool always_string_inner(const Expr& e, bool fresh) {
  return ast::deep([&] {
    switch (e.kind()) {
      case Kind::Lit:
        return e.as_lit().is_str();
      case Kind::Tpl:
        return true;
      case Kind::Unary:
        return e.as_unary().op == UnaryOp::TypeOf;
      case Kind::Bin: {
        if (!fresh && facts_kept()) [[unlikely]]
          return kept_always_string(e);
        const ast::BinExpr& b = e.as_bin();
        return b.op == BinaryOp::Add &&
               (expr_always_string(*b.left) || expr_always_string(*b.right));
      }
      case Kind::Assign: {
        const ast::AssignExpr& a = e.as_assign();
        return (a.op == ast::AssignOp::Assign || a.op == ast::AssignOp::AddAssign) &&
               expr_always_string(*a.right);
      }
      case Kind::Cond: {
        const ast::CondExpr& c = e.as_cond();
        return expr_always_string(*c.cons) && expr_always_string(*c.alt);
      }
      case Kind::Seq:
        return expr_always_string(last_of(e.as_seq()));
      default:
        return false;
    }
  });
}

BinFacts::Use::Use(BinFacts& facts, const EvalContext& ctx) : saved_(t_facts) {
  facts.ctx = &ctx;
  t_facts = &facts;
  g_facts_in_use.fetch_add(1, std::memory_order_relaxed);
}

BinFacts::Use::~Use() {
  g_facts_in_use.fetch_sub(1, std::memory_order_relaxed);
  t_facts = saved_;
}

BinFacts::Entry& BinFacts::at(const ast::Expr& e) {
  const ast::BinExpr& b = e.as_bin();
  Entry& en = entries_[&e];
  if (en.left != &*b.left || en.right != &*b.right || en.op != b.op) {
    en = Entry{};
    en.left = &*b.left;
    en.right = &*b.right;
    en.op = b.op;
  }
  return en;
}

ast::Id atom_into_id(Atom name) {
  return ast::Id{name, SyntaxContext::empty()};
}

}  // namespace quarn::utils
