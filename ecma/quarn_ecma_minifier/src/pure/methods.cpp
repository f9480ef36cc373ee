// Method calls on literals folded to their result, each computed as the
// engine computes it (values.cpp): `(255).toString(16)` is "ff",
// `"abc".charCodeAt(1)` is 98, `[1, 2, 3].slice(1)` is `[2, 3]`.
#include <cmath>

#include "optimizer.h"

namespace quarn::minifier::pure {

PureOptimizer::Next PureOptimizer::rewrite_number_method(Expr& e) {
  // A call under `delete`, in an update operand or in an assignment target is left alone. `Go` is
  // returned even after a fold, so later rewrites can still work on the new string.
  if (options_->evaluate && call_evaluation_allowed() && fold_number_method(e)) changed_ = true;
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::rewrite_literal_methods(Expr& e) {
  // Most calls are not on a literal: the folds are not tried one by one.
  const MethodCall mc = method_call(e);
  // Number receivers are left out here because rewrite_number_method handles them.
  if (!mc.call || !(mc.recv->is_array() || mc.recv->is_fn() || is_str_lit(*mc.recv)))
    return Next::Go;
  if (options_->evaluate && call_evaluation_allowed()) {
    // At most one fold succeeds. Each one calls method_call afresh, since its pointers lead into
    // `e` and a fold replaces what they point at.
    if (fold_array_method(e) || fold_function_method(e) || fold_string_method(e)) changed_ = true;
  }
  return Next::Go;
}

bool PureOptimizer::fold_number_method(Expr& e) {
  MethodCall mc = method_call(e);
  if (!mc.call || !is_num_lit(*mc.recv)) return false;
  // The fold discards the arguments, so each must be free of effects. A spread would also hide how
  // many there are.
  for (const auto& a : mc.call->args)
    if (a.spread || !pure(*a.expr)) return false;
  double n = mc.recv->as_lit().as_num().value;
  std::optional<double> arg;
  // An undefined argument is an absent one.
  if (!mc.call->args.empty() && !is_undefined_value(*mc.call->args[0].expr)) {
    arg = utils::expr_as_pure_number(*mc.call->args[0].expr, eval_);
    if (!arg) return false;
  }
  // Stays empty for any other method name, or when the helper gives no result; the call is then
  // kept.
  std::optional<std::string> text;
  if (mc.name == "toFixed") {
    text = number_to_fixed(n, arg);
  } else if (mc.name == "toString") {
    text = number_to_radix_string(n, arg);
  } else if (mc.name == "toPrecision") {
    text = number_to_precision(n, arg);
  } else if (mc.name == "toExponential") {
    text = number_to_exponential(n, arg);
  }
  if (!text) return false;
  e = str_expr(*text, mc.call->span);
  return true;
}

bool PureOptimizer::fold_array_method(Expr& e) {
  MethodCall mc = method_call(e);
  // Purity is asked of the whole array because `slice` may drop elements, and their effects with
  // them.
  if (!mc.call || !mc.recv->is_array() || !pure(*mc.recv)) return false;
  for (const auto& a : mc.call->args)
    if (!pure(*a.expr)) return false;
  ast::ArrayLit& arr = mc.recv->as_array();
  Span member_span = ast::span_of(*mc.call->callee.as_expr());
  if (mc.name == "slice") {
    for (const auto& a : mc.call->args)
      if (a.spread) return false;
    // A spread makes later positions unknown. A hole (an empty `el`) is fine and stays a hole.
    for (const auto& el : arr.elems)
      if (el && el->spread) return false;
    const double count = arr.elems.size();
    double start = 0;
    double end = count;
    if (!mc.call->args.empty()) {
      auto s = utils::expr_as_pure_number(*mc.call->args[0].expr, eval_);
      // A negative index counts from the end and is not folded; the sign test turns away -0 as
      // well.
      if (!s || std::isnan(*s) || std::signbit(*s)) return false;
      start = std::trunc(*s);
    }
    if (mc.call->args.size() >= 2) {
      auto t = utils::expr_as_pure_number(*mc.call->args[1].expr, eval_);
      if (!t || std::isnan(*t) || std::signbit(*t)) return false;
      // For `[1, 2, 3].slice(1, 9)` start is 1 and end is min(9, 3) = 3, which keeps `[2, 3]`.
      end = std::min(std::trunc(*t), count);
      // An empty range with an explicit end keeps its call, while `[1, 2].slice(5)` does fold, to
      // `[]`.
      if (end <= start) return false;
    }
    ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
    for (uint32_t i = 0; i < arr.elems.size(); ++i)
      if (i >= start && i < end) elems.push_back(ast::take(arr.elems[i]));
    e = b::expr_array({.span = member_span, .elems = std::move(elems)});
    return true;
  }
  if (mc.name == "toString" && options_->unsafe && arr.elems.size() == 1 && arr.elems[0] &&
      !arr.elems[0]->spread) {
    // The element is moved out first: assigning to the receiver destroys the array that owns it.
    // The call itself stays, now on the element.
    Expr inner = std::move(*arr.elems[0]->expr);
    *mc.recv = std::move(inner);
    return true;
  }
  return false;
}

bool PureOptimizer::fold_function_method(Expr& e) {
  MethodCall mc = method_call(e);
  if (!mc.call || !mc.recv->is_fn() || !pure(*mc.recv)) return false;
  for (const auto& a : mc.call->args)
    if (a.spread || !pure(*a.expr)) return false;
  if (mc.name == "valueOf") {
    // Moved to a local because `e` owns the function and is about to be overwritten.
    Expr f = std::move(*mc.recv);
    e = std::move(f);
    return true;
  }
  return false;
}

bool PureOptimizer::fold_string_method(Expr& e) {
  MethodCall mc = method_call(e);
  if (!mc.call || !is_str_lit(*mc.recv)) return false;
  for (const auto& a : mc.call->args)
    if (a.spread || !pure(*a.expr)) return false;
  std::string_view s = mc.recv->as_lit().as_str().value.str();
  if (!escape_free(s)) return false;
  Span span = mc.call->span;
  if (mc.name == "charCodeAt" || mc.name == "codePointAt") {
    if (mc.call->args.size() != 1 || !is_num_lit(*mc.call->args[0].expr)) return false;
    double i = mc.call->args[0].expr->as_lit().as_num().value;
    // Fractions, NaN (unequal to itself) and infinities are left to run.
    if (i != std::trunc(i) || std::isinf(i)) return false;
    auto unit = bmp_code_unit_at(s, i);
    if (!unit) {
      // Past the end of a text without astral characters `charCodeAt`
      // answers NaN (the global one, whatever a scope calls NaN);
      // `codePointAt` answers undefined and is left to run.
      if (mc.name != "charCodeAt") return false;
      // A lead byte of the form 11110xxx starts a four-byte UTF-8 character, which takes two
      // UTF-16 units and would upset the count below.
      for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xF8) == 0xF0) return false;
      double units = 0;
      // Counts every byte but continuation bytes, so "é" (two bytes) is one unit. For
      // `"abc".charCodeAt(3)` units is 3 and the index is past the end.
      for (char c : s) units += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      if (i >= 0 && i < units) return false;
      e = b::expr_ident(Atom("NaN"), {.span = span, .ctxt = eval_.unresolved_ctxt});
      return true;
    }
    e = num_expr(*unit, span);
    return true;
  }
  if ((mc.name == "toLowerCase" || mc.name == "toUpperCase") && mc.call->args.empty()) {
    auto mapped = ascii_case_map(s, mc.name == "toUpperCase");
    if (!mapped) return false;
    e = str_expr(*mapped, span);
    return true;
  }
  return false;
}

}  // namespace quarn::minifier::pure
