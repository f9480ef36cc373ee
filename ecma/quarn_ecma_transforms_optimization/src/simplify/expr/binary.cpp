// The expression simplifier's folding of binary operators and of reads of
// literal strings, arrays and objects.

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "quarn/common/internal_error.h"
#include "quarn/common/utf8.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/optimization/expr_simplifier.h"
#include "quarn/ecma/utils/js_number.h"
#include "quarn/ecma/utils/js_string.h"
#include "quarn/ecma/utils/literal.h"
#include "quarn/ecma/utils/side_effects.h"
#include "simplify/expr/util.h"

namespace quarn::transforms::optimization {

namespace b = ast::build;
using ast::BinaryOp;
using ast::Box;
using ast::Expr;
using ast::Option;
using ast::Vec;
using utils::Evaluated;
using utils::JsType;

namespace expr_rules {

// NaN has no literal form either, so it too is written as the global name, marked with the
// unresolved context. Negative infinity becomes a minus in front of that name.
Expr number_expr(double v, Span span, const utils::EvalContext& ctx) {
  if (std::isnan(v)) return b::expr_ident("NaN", {.span = span, .ctxt = ctx.unresolved_ctxt});
  // An infinite literal prints as the name Infinity, which a local binding
  // may shadow: the global is named instead.
  if (std::isinf(v)) {
    Expr inf = b::expr_ident("Infinity", {.span = span, .ctxt = ctx.unresolved_ctxt});
    if (v > 0) return inf;
    return b::expr_unary(ast::UnaryOp::Minus, b::boxed(std::move(inf)), {.span = span});
  }
  return b::expr_lit(b::lit_num(v, {.span = span}));
}

// Puts what the sources must still run in front of the value, in source order. `void f() === null`
// is known to be false, but becomes `f(), false` so that the call stays. Without effects the bare
// value is returned.
Expr value_with_effects(const utils::EvalContext& ctx, Span span, Expr value,
                        Vec<Box<Expr>> sources) {
  Vec<Box<Expr>> effects;
  for (Box<Expr>& s : sources)
    utils::extract_side_effects_into(ctx, utils::Conversions::Run, effects, std::move(s));
  if (effects.empty()) return value;
  effects.push_back(b::boxed(std::move(value)));
  return b::expr_seq({.span = span, .exprs = std::move(effects)});
}

Expr bool_with_effects(const utils::EvalContext& ctx, Span span, bool value,
                       Vec<Box<Expr>> sources) {
  return value_with_effects(ctx, span, b::expr_lit(b::lit_bool({.span = span, .value = value})),
                            std::move(sources));
}

// Expressions whose meaning depends on where they stand. Called directly, `a.b` passes a as `this`
// and `eval` runs in the local scope, and an anonymous function or class takes the name it is
// assigned to. Putting `0,` in front prevents this.
bool needs_zero_guard(const Expr& e) {
  return ast::is_member_or_eval(e) || (e.is_fn() && !e.as_fn().ident) || e.is_arrow() ||
         (e.is_class() && !e.as_class().ident);
}

// Writes a number without an exponent. guarded measures the length of this text, and the object
// lookup compares it with property keys. Zero keeps its sign.
std::string plain_decimal(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  std::string s = utils::js_number_to_string(v);
  auto e = s.find('e');
  if (e == std::string::npos) return s;
  // Expand d.ddde±n into positional digits.
  bool neg = s[0] == '-';
  // For 1e+21 the mantissa is "1" and the exponent 21, which atoi reads with its sign. For 1.5e-7
  // the mantissa is "1.5" and the exponent -7.
  std::string mant = s.substr(neg ? 1 : 0, e - (neg ? 1 : 0));
  int exp = std::atoi(s.c_str() + e + 1);
  std::string digits;
  int point = 1;
  for (char c : mant)
    if (c == '.')
      point = static_cast<int>(digits.size());
    else
      digits.push_back(c);
  if (mant.find('.') == std::string::npos) point = static_cast<int>(digits.size());
  // point counts the digits before the decimal point. With 1e+21 it is 1 + 21 = 22, so 21 zeros
  // follow the 1. With 1.5e-7 it is 1 - 7 = -6, so "0." and six zeros precede "15".
  point += exp;
  std::string out;
  if (point <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= static_cast<int>(digits.size())) {
    out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<std::size_t>(point)) + "." +
          digits.substr(static_cast<std::size_t>(point));
  }
  return neg ? "-" + out : out;
}

}  // namespace expr_rules

using namespace expr_rules;

namespace {

Vec<Box<Expr>> two(Box<Expr> l, Box<Expr> r) {
  Vec<Box<Expr>> v;
  v.push_back(std::move(l));
  v.push_back(std::move(r));
  return v;
}

// Folding may lengthen the source by one character at most.
Evaluated<double> guarded(double v, const Expr& l, const Expr& r) {
  Span ls = ast::span_of(l);
  Span rs = ast::span_of(r);
  // Nodes without a source position have no length to compare, so the fold is accepted.
  if (ls.is_dummy() || rs.is_dummy()) return v;
  // Operands that do not stand in source order give no meaningful length either.
  if (rs.hi.value <= ls.lo.value) return v;
  // The two operands are measured without the operator. `6 * 7` has length 2 and gives "42", which
  // fits in 3. `1 / 3` also has length 2, but its quotient needs far more than 3 characters, so
  // the division stays.
  uint32_t len = (rs.hi.value - rs.lo.value) + (ls.hi.value - ls.lo.value);
  if (plain_decimal(v).size() <= static_cast<std::size_t>(len) + 1) return v;
  return std::nullopt;
}

// The types that `+` adds as numbers. Text would be joined, an object converted first, and an
// unknown type could be either.
bool is_plain_value_type(Evaluated<JsType> t) {
  return t &&
         (*t == JsType::Undefined || *t == JsType::Null || *t == JsType::Bool || *t == JsType::Num);
}

// Computes the operator on operands whose numbers are known and gives nothing where the result is
// unknown or too long. The caller keeps the operands' effects. The operator must be one of the
// cases below.
Evaluated<double> eval_arithmetic(const utils::EvalContext& ctx, BinaryOp op, const Expr& l,
                                  const Expr& r) {
  Evaluated<double> x = utils::expr_as_pure_number(l, ctx);
  Evaluated<double> y = utils::expr_as_pure_number(r, ctx);
  if (!x && !y) return std::nullopt;
  switch (op) {
    // Known numbers are not enough, since `"1" + 2` is text. Both types must be plain: `true +
    // null` is 1 + 0 = 1.
    case BinaryOp::Add:
      if (!is_plain_value_type(utils::expr_value_type(l, ctx)) ||
          !is_plain_value_type(utils::expr_value_type(r, ctx)))
        return std::nullopt;
      if (x && y) return guarded(*x + *y, l, r);
      return std::nullopt;
    case BinaryOp::Sub:
      if (x && y) return guarded(*x - *y, l, r);
      return std::nullopt;
    case BinaryOp::Mul:
      if (x && y) return guarded(*x * *y, l, r);
      return std::nullopt;
    case BinaryOp::Div:
      // Division by zero stays as written; the test also catches -0, which equals 0.
      if (x && y && *y != 0) return guarded(*x / *y, l, r);
      return std::nullopt;
    case BinaryOp::Exp:
      // x ** 0 is 1 only where x converts to a number: a BigInt x throws,
      // an object runs its valueOf.
      if (y && *y == 0 && utils::converts_quietly(l)) return 1.0;
      // js_pow may give no answer, and then the power is left in place.
      if (x && y)
        if (Evaluated<double> p = utils::js_pow(*x, *y)) return guarded(*p, l, r);
      return std::nullopt;
    case BinaryOp::Mod:
      // fmod takes the sign of the dividend, as the JavaScript operator does: -5 % 3 is -2.
      if (x && y && *y != 0) return guarded(std::fmod(*x, *y), l, r);
      return std::nullopt;
    case BinaryOp::BitOr:
      if (x && y) return guarded(utils::js_bitwise_or(*x, *y), l, r);
      return std::nullopt;
    case BinaryOp::BitXor:
      if (x && y) return guarded(utils::js_bitwise_xor(*x, *y), l, r);
      return std::nullopt;
    case BinaryOp::BitAnd:
      if (x && y) return guarded(utils::js_bitwise_and(*x, *y), l, r);
      return std::nullopt;
    default:
      internal_error("internal error: entered unreachable code: unknown binary operator: " +
                     std::string(ast::as_str(op)));
  }
}

// `typeof a` gives the same text on both sides, whatever a holds. The argument must be a name,
// because a member read could run a getter and differ the second time. Ids are compared, so two
// bindings that share a spelling do not match.
bool same_typeof_binding(const Expr& l, const Expr& r) {
  auto arg = [](const Expr& e) -> const ast::Ident* {
    if (e.is_unary() && e.as_unary().op == ast::UnaryOp::TypeOf && e.as_unary().arg->is_ident())
      return &e.as_unary().arg->as_ident();
    return nullptr;
  };
  const ast::Ident* a = arg(l);
  const ast::Ident* c = arg(r);
  return a && c && ast::to_id(*a) == ast::to_id(*c);
}

// Both string comparisons give no answer for a text with this character, so the expression stays
// as written.
bool has_vertical_tab(std::string_view s) {
  return s.find('\v') != std::string_view::npos;
}

// The type of the primitive a relational operand converts to, where that
// runs no code of the program: an array literal's is its joined text.
Evaluated<JsType> primitive_type(const Expr& e) {
  Evaluated<JsType> t = utils::expr_value_type(e);
  if (t == JsType::Obj && e.is_array()) return JsType::Str;
  return t;
}

// Answers l < r for the four relational operators. `a <= b` is asked as the opposite of `b < a`,
// and negating tells that the caller will flip the result.
Evaluated<bool> compare_less_than(const utils::EvalContext& ctx, const Expr& l, const Expr& r,
                                  bool negating) {
  // Equal texts are not less than each other. Flipped, this also makes `typeof a <= typeof a`
  // true.
  if (same_typeof_binding(l, r)) return false;
  // `x < x` is false for whatever x holds, but `x <= x` is false when x is NaN, so the shortcut is
  // not taken when negating.
  if (l.is_ident() && r.is_ident() && ast::to_id(l.as_ident()) == ast::to_id(r.as_ident()) &&
      !negating)
    return false;
  // Two strings compare by code units, never as numbers.
  if (primitive_type(l) == JsType::Str && primitive_type(r) == JsType::Str) {
    // As text "10" is less than "9"; as numbers the answer would be the opposite.
    auto ls = utils::expr_as_pure_string(l, ctx);
    auto rs = utils::expr_as_pure_string(r, ctx);
    if (!ls || !rs) return std::nullopt;
    if (has_vertical_tab(ls->str()) || has_vertical_tab(rs->str())) return std::nullopt;
    return utils::js_string_less_than(ls->str(), rs->str());
  }
  Evaluated<double> x = utils::expr_as_pure_number(l, ctx);
  Evaluated<double> y = utils::expr_as_pure_number(r, ctx);
  if (!x || !y) return std::nullopt;
  // A comparison with NaN is false for all four operators. For `NaN <= 1` the question is 1 < NaN;
  // answering true lets the caller flip it to false.
  if (std::isnan(*x) || std::isnan(*y)) return negating;
  return *x < *y;
}

// NaN differs from everything, itself included, so it is settled before the types are compared.
Evaluated<bool> strict_equals(const utils::EvalContext& ctx, const Expr& l, const Expr& r) {
  if (utils::expr_is_global_ref_to(l, ctx, "NaN") || utils::expr_is_global_ref_to(r, ctx, "NaN"))
    return false;
  if (same_typeof_binding(l, r)) return true;
  Evaluated<JsType> lt = utils::expr_value_type(l, ctx);
  Evaluated<JsType> rt = utils::expr_value_type(r, ctx);
  // An unknown type settles nothing, while two known and different types are enough for false,
  // even if the values are not known.
  if (!lt || !rt) return std::nullopt;
  if (*lt != *rt) return false;
  switch (*lt) {
    // These types have a single value each, so equal types mean equal values.
    case JsType::Undefined:
    case JsType::Null:
      return true;
    case JsType::Num: {
      Evaluated<double> x = utils::expr_as_pure_number(l, ctx);
      Evaluated<double> y = utils::expr_as_pure_number(r, ctx);
      // The comparison of doubles follows the same rules as `===` here: 0 equals -0, and a
      // computed NaN equals nothing.
      if (x && y) return *x == *y;
      return std::nullopt;
    }
    case JsType::Str: {
      auto ls = utils::expr_as_pure_string(l, ctx);
      auto rs = utils::expr_as_pure_string(r, ctx);
      if (!ls || !rs) return std::nullopt;
      if (has_vertical_tab(ls->str()) || has_vertical_tab(rs->str())) return std::nullopt;
      return ls->str() == rs->str();
    }
    case JsType::Bool: {
      Evaluated<bool> x = utils::expr_as_pure_bool(l, ctx);
      Evaluated<bool> y = utils::expr_as_pure_bool(r, ctx);
      if (x && y) return *x == *y;
      return std::nullopt;
    }
    default:
      // Objects are equal by identity, which their text does not reveal.
      return std::nullopt;
  }
}

// Applies the conversions of `==` until both sides have one type, then leaves the answer to
// strict_equals. `"1" == true` becomes `"1" == 1` and then `1 == 1`, which is true. A conversion
// replaces a string or boolean by a number, so the recursion ends.
Evaluated<bool> loose_equals(const utils::EvalContext& ctx, Span span, const Expr& l,
                             const Expr& r) {
  Evaluated<JsType> lt = utils::expr_value_type(l, ctx);
  Evaluated<JsType> rt = utils::expr_value_type(r, ctx);
  if (!lt || !rt) return std::nullopt;
  if (*lt == *rt) return strict_equals(ctx, l, r);
  if ((*lt == JsType::Undefined && *rt == JsType::Null) ||
      (*lt == JsType::Null && *rt == JsType::Undefined))
    return true;
  // A boolean on the right is converted whatever stands on the left: `null == false` becomes `null
  // == 0`, which is false.
  if ((*lt == JsType::Num && *rt == JsType::Str) || *rt == JsType::Bool) {
    Evaluated<double> y = utils::expr_as_pure_number(r, ctx);
    if (!y) return std::nullopt;
    Expr num = b::expr_lit(b::lit_num(*y, {.span = span}));
    return loose_equals(ctx, span, l, num);
  }
  if ((*lt == JsType::Str && *rt == JsType::Num) || *lt == JsType::Bool) {
    Evaluated<double> x = utils::expr_as_pure_number(l, ctx);
    if (!x) return std::nullopt;
    Expr num = b::expr_lit(b::lit_num(*x, {.span = span}));
    return loose_equals(ctx, span, num, r);
  }
  if (*lt == JsType::Str || *lt == JsType::Num) {
    // Comparing an object with text or a number converts the object, which may run its valueOf, so
    // the answer is left open. The same holds with the sides swapped.
    if (*rt == JsType::Obj) return std::nullopt;
    return false;
  }
  if (*lt == JsType::Obj) {
    if (*rt == JsType::Str || *rt == JsType::Num) return std::nullopt;
    return false;
  }
  // What remains is null or undefined against something else, as in `null == 0`.
  return false;
}

// `x` is a 32-bit integer: the result of a bitwise operator.
bool int32_valued(const Expr& x) {
  if (x.is_paren()) return int32_valued(*x.as_paren().expr);
  if (x.is_unary()) return x.as_unary().op == ast::UnaryOp::Tilde;
  if (!x.is_bin()) return false;
  // `>>>` is missing on purpose of the range: its result is unsigned and can reach 2^32 - 1,
  // beyond the 2^31 that exact_product counts with.
  switch (x.as_bin().op) {
    case BinaryOp::BitOr:
    case BinaryOp::BitAnd:
    case BinaryOp::BitXor:
    case BinaryOp::LShift:
    case BinaryOp::RShift:
      return true;
    default:
      return false;
  }
}

// (x * a) * b and x * (a * b) are the same number: x a 32-bit integer, a
// and b whole numbers whose products with it need no rounding (below 2^53).
bool exact_product(const Expr& x, const Expr& a, const Expr& b, const utils::EvalContext& ctx) {
  if (!int32_valued(x)) return false;
  Evaluated<double> p = utils::expr_as_pure_number(a, ctx);
  Evaluated<double> q = utils::expr_as_pure_number(b, ctx);
  constexpr double kLimit = 2097152;  // 2^21: 2^31 * 2^21 < 2^53
  auto whole = [](double v) { return std::trunc(v) == v && std::fabs(v) <= kLimit; };
  // `(x | 0) * 3 * 5` passes, as 15 is within the limit. Factors 2000 and 2000 pass one by one,
  // but their product 4000000 exceeds 2097152, so they are not combined. A fraction such as 0.5 is
  // refused.
  return p && q && whole(*p) && whole(*q) && std::fabs(*p * *q) <= kLimit;
}

bool is_array_lit(const Expr& e) {
  return e.is_array();
}

}  // namespace

// Replaces a binary node by its result where the result is known, and otherwise leaves it for run
// time. A replacement sets changed, and operands that have effects but are no longer needed move
// in front of the result.
void ExprSimplifier::fold_binary(Expr& e) {
  // In a chain of binary nodes the facts of the operands are kept from one
  // fold to the next: a long chain costs one step per link. Short ones are
  // cheaper to read again.
  auto deep_bin = [](const Expr& x) {
    return x.is_bin() && (x.as_bin().left->is_bin() || x.as_bin().right->is_bin());
  };
  std::optional<utils::BinFacts::Use> use;
  if (deep_bin(*e.as_bin().left) || deep_bin(*e.as_bin().right)) use.emplace(facts_, ctx_);
  ast::BinExpr& bin = e.as_bin();
  // Span and operator are copied because e is about to be overwritten. l and r refer into e and
  // must not be read once it has been.
  const Span span = bin.span;
  const BinaryOp op = bin.op;
  const Expr& l = *bin.left;
  const Expr& r = *bin.right;
  auto with_bool = [&](Evaluated<bool> v, bool negate) {
    if (!v) return;
    changed = true;
    // The operands are taken from bin in source order, even where the comparison was asked with
    // its sides swapped.
    e = bool_with_effects(ctx_, span, negate ? !*v : *v,
                          two(std::move(bin.left), std::move(bin.right)));
  };
  auto with_number = [&](double v) {
    changed = true;
    e = value_with_effects(ctx_, span, number_expr(v, span, ctx_),
                           two(std::move(bin.left), std::move(bin.right)));
  };
  switch (op) {
    case BinaryOp::EqEq:
      return with_bool(loose_equals(ctx_, span, l, r), false);
    case BinaryOp::NotEq:
      return with_bool(loose_equals(ctx_, span, l, r), true);
    case BinaryOp::EqEqEq:
      return with_bool(strict_equals(ctx_, l, r), false);
    case BinaryOp::NotEqEq:
      return with_bool(strict_equals(ctx_, l, r), true);
    case BinaryOp::Lt:
      return with_bool(compare_less_than(ctx_, l, r, false), false);
    // `a > b` is `b < a`. The two cases below ask for the strict comparison in the other direction
    // and negate it.
    case BinaryOp::Gt:
      return with_bool(compare_less_than(ctx_, r, l, false), false);
    case BinaryOp::LtEq:
      return with_bool(compare_less_than(ctx_, r, l, true), true);
    case BinaryOp::GtEq:
      return with_bool(compare_less_than(ctx_, l, r, true), true);
    case BinaryOp::Sub:
    case BinaryOp::Div:
    case BinaryOp::Mod:
    case BinaryOp::Exp:
      if (Evaluated<double> v = eval_arithmetic(ctx_, op, l, r)) with_number(*v);
      return;
    case BinaryOp::Mul:
    case BinaryOp::BitOr:
    case BinaryOp::BitXor:
    case BinaryOp::BitAnd: {
      if (Evaluated<double> v = eval_arithmetic(ctx_, op, l, r)) return with_number(*v);
      // Regroups a chain whose left end is unknown: `x & 12 & 10` is read as `(x & 12) & 10`. The
      // constants combine to 12 & 10 = 8, and the node becomes `x & 8`.
      if (l.is_bin() && l.as_bin().op == op) {
        ast::BinExpr& inner = bin.left->as_bin();
        // Products round at every step: (x * a) * b is x * (a * b) only
        // where no step rounds.
        if (op == BinaryOp::Mul && !exact_product(*inner.left, *inner.right, r, ctx_)) return;
        if (Evaluated<double> v = eval_arithmetic(ctx_, op, *inner.right, r)) {
          changed = true;
          // Taken out first, because assigning to bin.left destroys the inner node that owns it.
          Box<Expr> a = std::move(inner.left);
          bin.left = std::move(a);
          bin.right = b::boxed(number_expr(*v, span, ctx_));
        }
      }
      return;
    }
    case BinaryOp::LShift:
    case BinaryOp::RShift:
    case BinaryOp::ZeroFillRShift: {
      // Shifts fold number literals and nothing else. The result does not pass through guarded, so
      // it may be longer than the source: `1 << 30` becomes 1073741824.
      if (!l.is_lit() || !l.as_lit().is_num() || !r.is_lit() || !r.as_lit().is_num()) return;
      double x = l.as_lit().as_num().value;
      double y = r.as_lit().as_num().value;
      double v = op == BinaryOp::LShift   ? utils::js_shift_left(x, y)
                 : op == BinaryOp::RShift ? utils::js_shift_right(x, y)
                                          : utils::js_unsigned_shift_right(x, y);
      return with_number(v);
    }
    case BinaryOp::Add: {
      // An array counts as text here because `+` joins its elements: `[1, 2] + "a"` is "1,2a".
      if (utils::expr_always_string(l) || is_array_lit(l) || utils::expr_always_string(r) ||
          is_array_lit(r)) {
        auto ls = utils::expr_as_pure_string(l, ctx_);
        auto rs = utils::expr_as_pure_string(r, ctx_);
        // `"a" + void f()` has a known text, but the call must still run.
        if (ls && rs && !utils::expr_may_have_side_effects(l, ctx_, utils::Conversions::Run) &&
            !utils::expr_may_have_side_effects(r, ctx_, utils::Conversions::Run)) {
          changed = true;
          std::string joined = std::string(ls->str()) + std::string(rs->str());
          e = b::expr_lit(b::lit_str(Atom(joined), {.span = span}));
          return;
        }
      }
      // Now the type of the whole sum decides. A plain type means numeric addition, as in `true +
      // 1`, which gives 2.
      Evaluated<JsType> t = utils::expr_value_type(e, ctx_);
      if (!t) return;
      if (is_plain_value_type(t)) {
        if (Evaluated<double> v = eval_arithmetic(ctx_, op, l, r)) with_number(*v);
        return;
      }
      // The sum may be known to be text although neither operand passed the first test; the
      // effects are checked in the same way.
      if (*t == JsType::Str &&
          !utils::expr_may_have_side_effects(l, ctx_, utils::Conversions::Run) &&
          !utils::expr_may_have_side_effects(r, ctx_, utils::Conversions::Run)) {
        auto ls = utils::expr_as_pure_string(l, ctx_);
        auto rs = utils::expr_as_pure_string(r, ctx_);
        if (ls && rs) {
          changed = true;
          std::string joined = std::string(ls->str()) + std::string(rs->str());
          e = b::expr_lit(b::lit_str(Atom(joined), {.span = span}));
        }
      }
      return;
    }
    case BinaryOp::LogicalAnd:
    case BinaryOp::LogicalOr: {
      // The truth of the left side can be known while its value is not, and that is enough to pick
      // a side.
      utils::PureValue<bool> v = utils::expr_known_bool(l, ctx_);
      if (!v.value) return;
      const bool is_and = op == BinaryOp::LogicalAnd;
      changed = true;
      // `0 && f()` and `1 || f()` give their left side, and f would not have run. The left
      // expression is kept whole, so its own effects and its exact value remain.
      if (*v.value != is_and) {
        e = std::move(*bin.left);
        return;
      }
      // From here the right side is the result, and the left one matters for its effects alone.
      static const utils::UnusedRules rules = dropped_value_rules();
      if (utils::expr_may_have_side_effects(l, ctx_, rules)) {
        // The sequence keeps the left side running first. Simplifying it may leave a single
        // expression, which then needs no sequence around it.
        e = b::expr_seq({.span = span, .exprs = two(std::move(bin.left), std::move(bin.right))});
        visit_mut_seq_expr(e.as_seq());
        if (e.as_seq().exprs.size() == 1) e = std::move(*e.as_seq().exprs[0]);
        return;
      }
      // `(1 && a.b)()` calls b without a as `this`. Reduced to `a.b()` it would pass a, so the
      // result is `(0, a.b)()`.
      if (needs_zero_guard(r)) {
        Span rspan = ast::span_of(r);
        e = b::expr_seq({.span = rspan,
                         .exprs = two(b::boxed(b::expr_lit(b::lit_num(0))), std::move(bin.right))});
        return;
      }
      e = std::move(*bin.right);
      return;
    }
    case BinaryOp::InstanceOf: {
      // `!`, `-` and `void` give primitives when applied to one, so the chain is followed down to
      // a literal or a global such as NaN.
      const Expr* x = &l;
      while (x->is_unary() &&
             (x->as_unary().op == ast::UnaryOp::Bang || x->as_unary().op == ast::UnaryOp::Minus ||
              x->as_unary().op == ast::UnaryOp::Void))
        x = &*x->as_unary().arg;
      bool primitive = utils::is_global_undefined(*x, ctx_) ||
                       utils::expr_is_global_ref_to(*x, ctx_, "Infinity") ||
                       utils::expr_is_global_ref_to(*x, ctx_, "NaN") ||
                       (x->is_lit() && (x->as_lit().is_str() || x->as_lit().is_bool() ||
                                        x->as_lit().is_null() || x->as_lit().is_num()));
      // Only a function written here answers through the default
      // `Symbol.hasInstance` (another right side may run code or throw).
      if (primitive && (r.is_fn() || r.is_class() || r.is_arrow())) {
        changed = true;
        Vec<Box<Expr>> sources;
        // The left side is a primitive with nothing to run, so only the right side is searched for
        // effects, such as those of a class definition.
        sources.push_back(std::move(bin.right));
        e = bool_with_effects(ctx_, span, false, std::move(sources));
        return;
      }
      if ((l.is_array() || l.is_object() || l.is_fn() || l.is_new()) &&
          utils::expr_is_global_ref_to(r, ctx_, "Object")) {
        changed = true;
        Vec<Box<Expr>> sources;
        // The object is no longer built, but its parts still run: `[f()] instanceof Object`
        // becomes `f(), true`.
        sources.push_back(std::move(bin.left));
        e = bool_with_effects(ctx_, span, true, std::move(sources));
      }
      return;
    }
    default:
      return;
  }
}

// ---- member reads of literals

namespace {

// How a member is read: its length, a numeric position, or a property name. None means the read
// has not been classified.
enum class Access { None, Length, Index, Key };

// Reads a decimal text with optional sign, point and exponent: ".5" and "5." pass, "." and "1e" do
// not. It accepts more spellings than JavaScript writes, so the caller compares the number's own
// text with the input; "1e3" reads as 1000, which is written differently, and remains a name.
bool readable_number(std::string_view s, double& out) {
  if (s.empty()) return false;
  std::string_view t = s;
  bool neg = false;
  if (t[0] == '+' || t[0] == '-') {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  std::string lower;
  for (char c : t) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "inf" || lower == "infinity") {
    out = neg ? -INFINITY : INFINITY;
    return true;
  }
  if (lower == "nan") {
    out = NAN;
    return true;
  }
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != t.size()) return false;
  // A string view need not end in a zero byte, which strtod relies on, hence the copy.
  out = std::strtod(std::string(s).c_str(), nullptr);
  return true;
}

// The text of the unit at `index`: a whole character, never half of a
// surrogate pair.
std::optional<std::string> string_unit_at(std::string_view s, double index) {
  Evaluated<char16_t> unit = utils::js_string_unit_at(s, index);
  // Half of a surrogate pair has no UTF-8 form and could not be stored in a literal here.
  if (!unit || (*unit >= 0xD800 && *unit <= 0xDFFF)) return std::nullopt;
  std::string out;
  append_utf8(out, *unit);
  return out;
}

// A numeric key is compared by its text, so `{ 1: a }` answers to "1". A computed key matches
// nothing.
bool prop_key_is(const ast::PropName& key, std::string_view name) {
  if (key.is_ident()) return key.as_ident().sym == name;
  if (key.is_str()) return key.as_str().value == name;
  if (key.is_num()) return plain_decimal(key.as_num().value) == name;
  return false;
}

// Takes the value of the property out of the object and removes the property, so the caller can
// treat what is left as the discarded rest. On failure it returns None.
Option<Box<Expr>> object_literal_lookup(std::string_view key, Vec<ast::PropOrSpread>& props) {
  if (props.empty()) return ast::None;
  // A spread may bring in a property of the same name, which cannot be seen here.
  for (const ast::PropOrSpread& p : props)
    if (p.is_spread()) return ast::None;
  // Searched from the end because the last duplicate wins: `{ a: 1, a: 2 }.a` is 2. The decrement
  // inside the test lets the unsigned counter stop at 0.
  for (uint32_t n = props.size(); n-- > 0;) {
    ast::Prop& prop = *props[n].as_prop();
    if (prop.is_shorthand()) {
      if (prop.as_shorthand().sym == key) {
        // Copied before the removal, which destroys the original.
        Expr id = Expr(prop.as_shorthand());
        props.remove(n);
        return b::boxed(std::move(id));
      }
      continue;
    }
    if (!prop.is_key_value()) continue;
    ast::KeyValueProp& kv = prop.as_key_value();
    if (key == "__proto__") {
      if (prop_key_is(kv.key, "__proto__")) {
        // A plain `__proto__: v` sets the prototype: read back only when v is
        // an object (null leaves no `__proto__` to read, a primitive is
        // ignored).
        if (!kv.key.is_computed() && !kv.value->is_object()) return ast::None;
        Box<Expr> v = std::move(kv.value);
        props.remove(n);
        return v;
      }
      continue;
    }
    if (prop_key_is(kv.key, "__proto__") && !kv.key.is_computed()) {
      if (!kv.value->is_object()) return ast::None;
      if (Option<Box<Expr>> v = object_literal_lookup(key, kv.value->as_object().props)) return v;
      continue;
    }
    if (prop_key_is(kv.key, key)) {
      Box<Expr> v = std::move(kv.value);
      props.remove(n);
      return v;
    }
  }
  return ast::None;
}

// Tells whether a read by name may be folded: methods, accessors, computed keys and values that
// are not literals refuse it, while shorthand names pass.
bool props_are_literal(const Vec<ast::PropOrSpread>& props) {
  for (const ast::PropOrSpread& p : props) {
    if (p.is_spread()) return false;
    const ast::Prop& prop = *p.as_prop();
    if (prop.is_key_value()) {
      if (prop.as_key_value().key.is_computed()) return false;
      if (!utils::node_is_literal(*prop.as_key_value().value)) return false;
    } else if (!prop.is_shorthand()) {
      return false;
    }
  }
  return true;
}

}  // namespace

// First classifies the read as length, index or key, then looks it up in the literal. The rest of
// the literal is discarded except for its effects.
void ExprSimplifier::fold_member(Expr& e) {
  ast::MemberExpr& m = e.as_member();
  // Only reads of literal strings, arrays and objects fold: the kind of the
  // object first, before the key is worked out (a copy of the name).
  const Expr& o = *m.obj;
  if (!(o.is_lit() && o.as_lit().is_str()) && !o.is_array() && !o.is_object()) return;
  Access access = Access::None;
  double index = 0;
  std::string key;
  const bool obj_is_object = m.obj->is_object();
  if (m.prop.is_ident()) {
    if (m.prop.as_ident().sym == "length" && !obj_is_object) {
      access = Access::Length;
    } else {
      // In `o.f()` the object is also the `this` of the call, which would be lost if the member
      // were replaced by its value.
      if (in_callee_position) return;
      access = Access::Key;
      key = std::string(m.prop.as_ident().sym.str());
    }
  } else if (m.prop.is_computed()) {
    if (in_callee_position) return;
    const Expr& p = *m.prop.as_computed().expr;
    if (p.is_lit() && p.as_lit().is_num()) {
      access = Access::Index;
      index = p.as_lit().as_num().value;
    } else {
      auto s = utils::expr_as_pure_string(p, ctx_);
      if (!s) return;
      double n;
      if (s->str() == "length" && !obj_is_object) access = Access::Length;
      // A text names an index only as the number's own text: "01" and "-0" name
      // other properties.
      else if (readable_number(s->str(), n) && utils::js_number_to_string(n) == s->str())
        access = Access::Index, index = n;
      else
        access = Access::Key, key = std::string(s->str());
    }
  } else {
    return;
  }

  Expr& obj = *m.obj;
  if (obj.is_lit() && obj.as_lit().is_str()) {
    const ast::Str& str = obj.as_lit().as_str();
    if (access == Access::Length) {
      // The length is counted in UTF-16 units, so a character outside the basic plane counts as 2.
      if (Evaluated<std::size_t> n = utils::js_string_length(str.value.str())) {
        changed = true;
        e = b::expr_lit(b::lit_num(static_cast<double>(*n), {.span = str.span}));
      }
    } else if (access == Access::Index && index >= 0 && std::trunc(index) == index) {
      // `"abc"[1]` becomes "b". Negative and fractional indexes name ordinary properties and did
      // not get this far.
      if (auto unit = string_unit_at(str.value.str(), index)) {
        changed = true;
        e = b::expr_lit(b::lit_str(Atom(*unit), {.span = str.span}));
      }
    }
    return;
  }
  if (obj.is_array()) {
    ast::ArrayLit& arr = obj.as_array();
    // A spread adds an unknown number of elements, so neither the length nor the positions after
    // it are known.
    for (const auto& el : arr.elems)
      if (el && el->spread) return;
    const uint32_t n = arr.elems.size();
    // Holes count too: `[1, , 2].length` is 3. An element with effects keeps the whole read.
    if (access == Access::Length) {
      for (const auto& el : arr.elems)
        if (el && utils::expr_may_have_side_effects(*el->expr, ctx_, utils::Conversions::Run))
          return;
      changed = true;
      e = b::expr_lit(b::lit_num(static_cast<double>(n), {.span = arr.span}));
      return;
    }
    // Outside the elements the read would go on to the prototype chain, so it is left alone.
    if (access != Access::Index || index < 0 || std::trunc(index) != index ||
        index >= static_cast<double>(n))
      return;
    const uint32_t i = static_cast<uint32_t>(index);
    static const utils::UnusedRules rules = dropped_value_rules();
    // The chosen value ends up last in the sequence. In `[a, f()][0]` the call could change a
    // before it is read, so an effect after the chosen element prevents the fold. Effects before
    // it keep their place.
    for (uint32_t j = i + 1; j < n; ++j)
      if (arr.elems[j] && utils::expr_may_have_side_effects(*arr.elems[j]->expr, ctx_, rules))
        return;
    changed = true;
    // A hole reads as undefined, written `void 0`.
    Box<Expr> value =
        arr.elems[i]
            ? std::move(arr.elems[i]->expr)
            : b::boxed(b::expr_unary(ast::UnaryOp::Void, b::boxed(b::expr_lit(b::lit_num(0))),
                                     {.span = arr.span}));
    Vec<Box<Expr>> effects;
    for (uint32_t j = 0; j < n; ++j)
      if (j != i && arr.elems[j])
        utils::extract_side_effects_into(ctx_, rules, effects, std::move(arr.elems[j]->expr));
    // `[f(), 2][1]` has one effect in front of the chosen element and becomes `f(), 2`.
    if (!effects.empty()) {
      effects.push_back(std::move(value));
      e = b::expr_seq({.span = arr.span, .exprs = std::move(effects)});
      return;
    }
    // Without effects the value still gets `0,` in front, whatever its kind, so that `a.b` taken
    // from an array does not become a direct member reference. The span is read before the value
    // is moved.
    Span vspan = ast::span_of(*value);
    e = b::expr_seq(
        {.span = vspan, .exprs = two(b::boxed(b::expr_lit(b::lit_num(0))), std::move(value))});
    return;
  }
  if (obj.is_object()) {
    ast::ObjectLit& o = obj.as_object();
    // Object keys are text, so a numeric index is looked up by its decimal form: 1 finds the key
    // "1".
    if (access == Access::Index) {
      key = plain_decimal(index);
    } else if (access == Access::Key) {
      if (key == "yield" || !props_are_literal(o.props)) return;
    } else {
      return;
    }
    // The lookup has already removed the chosen property, so the object handed on as the rest no
    // longer contains it and its value is not evaluated twice.
    Option<Box<Expr>> v = object_literal_lookup(key, o.props);
    if (!v) return;
    changed = true;
    Vec<Box<Expr>> rest;
    rest.push_back(std::move(m.obj));
    e = value_with_effects(ctx_, o.span, std::move(**v), std::move(rest));
  }
}

}  // namespace quarn::transforms::optimization
