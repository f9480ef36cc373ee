// ToNumber of an expression, with whether it runs anything.
#include "quarn/ecma/utils/eval.h"

#include <cmath>

#include "eval_internal.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::utils {

using namespace detail::eval_names;

namespace {

// Works out the number an expression converts to without running it, paired with a flag saying
// whether evaluating it is free of effects. The two halves are independent: `void f()` has the
// known value NaN even when the call makes it impure, while a local name is pure with no known
// value. Nested sequences go back through expr_cast_to_number, and expr_as_pure_number keeps a
// value only when the flag is set.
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
          // Other operands, even a literal as in `-1`, fall through to unknown and not pure.
          if (is_global_ident(*u.arg, ctx, "Infinity")) return {true, -INFINITY};
          return {false, std::nullopt};
        case UnaryOp::Bang: {
          PureValue<bool> r = expr_cast_to_bool(*u.arg, ctx);
          if (!r.pure || !r.value) return {false, std::nullopt};
          return {true, *r.value ? 0.0 : 1.0};
        }
        case UnaryOp::Void:
          return {!expr_may_have_side_effects(*u.arg, ctx, Conversions::Run), NAN};
        default:
          return {false, std::nullopt};
      }
    }
    case Kind::Seq: {
      const ast::SeqExpr& seq = e.as_seq();
      if (seq.exprs.empty()) return {false, std::nullopt};
      // A sequence is never reported pure, even when its parts are, so `(a, 2)` gives 2 with the
      // flag unset and expr_as_pure_number answers nothing for it.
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

}  // namespace

PureValue<double> expr_cast_to_number(const Expr& e, const EvalContext& ctx) {
  return ast::deep([&] { return cast_to_number_inner(e, ctx); });
}

Evaluated<double> expr_as_pure_number(const Expr& e, const EvalContext& ctx) {
  PureValue<double> r = expr_cast_to_number(e, ctx);
  if (!r.pure) return std::nullopt;
  return r.value;
}

}  // namespace quarn::utils
