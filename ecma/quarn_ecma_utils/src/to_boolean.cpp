// ToBoolean of an expression, with whether it runs anything.
#include "quarn/ecma/utils/eval.h"

#include <cmath>

#include "eval_internal.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::utils {

using namespace detail::eval_names;

namespace {

bool truthy_number(double v) {
  return !(v == 0 || std::isnan(v));
}

PureValue<bool> kept_cast_to_bool(const Expr& e, const EvalContext& ctx);

Evaluated<bool> negate(Evaluated<bool> v) {
  if (!v) return std::nullopt;
  return !*v;
}

// Without `kPurity` only the value is worked out (the same value); the
// purity, a walk of the operands, is then left false.
template <bool kPurity = true>
PureValue<bool> cast_to_bool(const Expr& e, const EvalContext& ctx);

template <bool kPurity>
PureValue<bool> cast_to_bool_inner(const Expr& e, const EvalContext& ctx, bool fresh) {
  // Operators convert their operands, which may run code or throw.
  auto purity = [&] {
    if constexpr (kPurity)
      return !expr_may_have_side_effects(e, ctx, Conversions::Run);
    else
      return false;
  };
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
          PureValue<bool> r = cast_to_bool<kPurity>(*u.arg, ctx);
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
          PureValue<bool> l = cast_to_bool<kPurity>(*b.left, ctx);
          PureValue<bool> r = cast_to_bool<kPurity>(*b.right, ctx);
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
          PureValue<bool> l = cast_to_bool<kPurity>(*b.left, ctx);
          if (l.value == true) return {l.pure, true};
          PureValue<bool> r = cast_to_bool<kPurity>(*b.right, ctx);
          if (r.value == true) return {l.pure && r.pure, true};
          return {purity(), std::nullopt};
        }
        case BinaryOp::LogicalAnd: {
          PureValue<bool> l = cast_to_bool<kPurity>(*b.left, ctx);
          if (l.value == false) return {l.pure, false};
          PureValue<bool> r = cast_to_bool<kPurity>(*b.right, ctx);
          if (r.value == false) return {l.pure && r.pure, false};
          return {purity(), std::nullopt};
        }
        default:
          return {purity(), std::nullopt};
      }
    }
    case Kind::Assign: {
      const ast::AssignExpr& a = e.as_assign();
      if (a.op == ast::AssignOp::Assign) return {false, cast_to_bool<kPurity>(*a.right, ctx).value};
      return {purity(), std::nullopt};
    }
    case Kind::Seq:
      return {purity(), cast_to_bool<kPurity>(last_of(e.as_seq()), ctx).value};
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
      return cast_to_bool<kPurity>(*e.as_paren().expr, ctx);
    default:
      return {purity(), std::nullopt};
  }
}

[[gnu::noinline]] PureValue<bool> kept_cast_to_bool(const Expr& e, const EvalContext& ctx) {
  BinFacts::Entry* f = facts_for(e, &ctx);
  if (f && (f->known & detail::kTruthy)) return f->truthy;
  PureValue<bool> v = cast_to_bool_inner<true>(e, ctx, true);
  if (f) {
    // The entry may have moved while the operands were read.
    f = facts_for(e, &ctx);
    f->truthy = v;
    f->known |= detail::kTruthy;
  }
  return v;
}

template <bool kPurity>
PureValue<bool> cast_to_bool(const Expr& e, const EvalContext& ctx) {
  return ast::deep([&] { return cast_to_bool_inner<kPurity>(e, ctx, false); });
}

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
  if (detail::facts_active() || !deep_bin_chain(e)) return cast_to_bool(e, ctx);
  BinFacts facts;
  BinFacts::Use use(facts, ctx);
  return cast_to_bool(e, ctx);
}

}  // namespace

PureValue<bool> expr_cast_to_bool(const Expr& e, const EvalContext& ctx) {
  return cast_to_bool_once(e, ctx);
}

Evaluated<bool> expr_bool_value(const Expr& e, const EvalContext& ctx) {
  // Long chains take the path that keeps facts, linear in the chain.
  if (detail::facts_active() || deep_bin_chain(e)) return cast_to_bool_once(e, ctx).value;
  return cast_to_bool<false>(e, ctx).value;
}

PureValue<bool> expr_known_bool(const Expr& e, const EvalContext& ctx) {
  // Most values have no known truthiness: their purity is not worth a walk.
  if (!detail::facts_active() && !deep_bin_chain(e) && !cast_to_bool<false>(e, ctx).value)
    return {false, std::nullopt};
  PureValue<bool> r = cast_to_bool_once(e, ctx);
  if (!r.value) r.pure = false;
  return r;
}

Evaluated<bool> expr_as_pure_bool(const Expr& e, const EvalContext& ctx) {
  PureValue<bool> r = expr_known_bool(e, ctx);
  if (!r.pure) return std::nullopt;
  return r.value;
}

}  // namespace quarn::utils
