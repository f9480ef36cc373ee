// Calls of the global functions and constructors whose results are known:
// `Boolean(x)` is `!!x`, `new Array(a, b)` is `[a, b]`, `RegExp("a")` is
// `/a/`, and `console` calls dropped under `drop_console`.
#include <algorithm>
#include <cctype>

#include "optimizer.h"

namespace quarn::minifier::pure {

// Walks down the callee to its root: for `console.log.apply(...)` it passes `console.log` and ends
// at the name `console`. A bare `console()` is no member, and a computed step such as
// `console[k]()` clears plain, so both stay. The arguments vanish with the call.
PureOptimizer::Next PureOptimizer::rewrite_drop_console(Expr& e) {
  if (!options_->drop_console || !e.as_call().callee.is_expr()) return Next::Go;
  const Expr* c = &*e.as_call().callee.as_expr();
  bool plain = c->is_member();
  while (plain && c->is_member()) {
    plain = c->as_member().prop.is_ident();
    c = &*c->as_member().obj;
  }
  if (plain && c->is_ident() && c->as_ident().sym == "console") {
    Span span = e.as_call().span;
    e = b::expr_unary(UnaryOp::Void, b::boxed(num_expr(0, span)), {.span = span});
    changed_ = true;
    return Next::Stop;
  }
  return Next::Go;
}

// The two forms differ on big integers, hence the unsafe options: `Number(1n)` is 1, where `+1n`
// throws.
PureOptimizer::Next PureOptimizer::rewrite_unsafe_number_call(Expr& e) {
  if (!options_->unsafe || !options_->unsafe_math || !e.as_call().callee.is_expr()) return Next::Go;
  ast::CallExpr& c = e.as_call();
  const Expr& callee = *c.callee.as_expr();
  if (callee.is_ident() && callee.as_ident().sym == "Number" && c.args.size() == 1 &&
      !c.args[0].spread) {
    e = b::expr_unary(UnaryOp::Plus, std::move(c.args[0].expr), {.span = c.span});
    changed_ = true;
  }
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::rewrite_global_constructor(Expr& e) {
  if (options_->pristine_globals && fold_global_constructor(e)) changed_ = true;
  return Next::Go;
}

// Returns true only when e was replaced; on false e is as it was. callee and args point into e, so
// each branch returns as soon as it has assigned e.
bool PureOptimizer::fold_global_constructor(Expr& e) {
  ast::Vec<ast::ExprOrSpread>* args = nullptr;
  Expr* callee = nullptr;
  bool is_new = false;
  if (ast::CallExpr* c = e.get_call()) {
    if (!c->callee.is_expr()) return false;
    callee = &*c->callee.as_expr();
    args = &c->args;
  } else if (ast::NewExpr* n = e.get_new()) {
    // `new Object` without parentheses has no argument list and is left alone.
    if (!n->args) return false;
    callee = &*n->callee;
    args = &*n->args;
    is_new = true;
  } else {
    return false;
  }
  // A local binding of the same name has another context and is not touched.
  if (!callee->is_ident() || callee->as_ident().ctxt != eval_.unresolved_ctxt) return false;
  Span span = ast::span_of(e);
  std::string_view name = callee->as_ident().sym.str();
  const uint32_t argc = args->size();
  const bool one_plain = argc == 1 && !(*args)[0].spread;
  // Calls only: `new Boolean(x)` makes a wrapper object, which is truthy even for a false x, so
  // `!!x` could not stand for it.
  if (!is_new) {
    if (name == "Boolean" && argc == 0) {
      e = b::expr_lit(b::lit_bool({.span = span, .value = false}));
      return true;
    }
    if (name == "Boolean" && one_plain) {
      e = b::expr_unary(
          UnaryOp::Bang,
          b::boxed(b::expr_unary(UnaryOp::Bang, std::move((*args)[0].expr), {.span = span})),
          {.span = span});
      return true;
    }
    if (name == "Number" && argc == 0) {
      e = num_expr(0, span);
      return true;
    }
    if (name == "Number" && one_plain && options_->unsafe_math) {
      e = b::expr_unary(UnaryOp::Plus, std::move((*args)[0].expr), {.span = span});
      return true;
    }
    if (name == "String" && argc == 0) {
      e = str_expr("", span);
      return true;
    }
    // `String(s)` accepts a symbol, while `s + ""` throws, and an object may convert through
    // valueOf where String would ask toString first.
    if (name == "String" && one_plain && options_->unsafe) {
      e = b::expr_bin(BinaryOp::Add, std::move((*args)[0].expr), b::boxed(str_expr("", {})),
                      {.span = span});
      return true;
    }
  }
  if (name == "Object" && argc == 0) {
    e = b::expr_object({.span = span});
    return true;
  }
  if (name == "Array") {
    bool any_spread = false;
    for (const auto& a : *args) any_spread |= a.spread.has_value();
    // A spread may stand for one number, which makes a length.
    if (!any_spread) {
      ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
      // A single argument may be a length or an element. `Array(3)` becomes an array of three
      // holes, `Array("a")` becomes `["a"]`, and `Array(x)` stays because x may turn out to be a
      // number.
      if (argc == 1) {
        const Expr& v = *std::move((*args)[0].expr);
        if (is_num_lit(v)) {
          double n = v.as_lit().as_num().value;
          // Fractional and negative lengths must go on throwing when run; lengths above 5 stay as
          // calls.
          if (n != std::trunc(n) || n < 0 || n > 5) return false;
          for (int i = 0; i < static_cast<int>(n); ++i)
            elems.push_back(ast::Option<ast::ExprOrSpread>());
        } else if (v.is_lit()) {
          elems.push_back(ast::Option<ast::ExprOrSpread>(std::move((*args)[0])));
        } else {
          return false;
        }
      } else {
        for (auto& a : *args) elems.push_back(ast::Option<ast::ExprOrSpread>(std::move(a)));
      }
      e = b::expr_array({.span = span, .elems = std::move(elems)});
      return true;
    }
  }
  if (name == "RegExp" && (argc == 1 || argc == 2)) {
    // Only texts that are valid patterns with any flags: a literal with a
    // bad pattern is an early error, where RegExp("(") throws when run.
    auto pattern = [](const Expr& x) -> std::optional<std::string_view> {
      if (!is_str_lit(x)) return std::nullopt;
      std::string_view v = x.as_lit().as_str().value.str();
      // An empty pattern would print as `//`, the start of a comment.
      if (v.empty()) return std::nullopt;
      for (char c : v)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_' || c == '-'))
          return std::nullopt;
      return v;
    };
    bool spread = false;
    for (const auto& a : *args) spread |= a.spread.has_value();
    std::optional<std::string_view> p;
    if (!spread) p = pattern(*(*args)[0].expr);
    std::optional<std::string> flags;
    if (p && argc == 1) flags = "";
    if (p && argc == 2 && is_str_lit(*(*args)[1].expr)) {
      std::string f(((*args)[1].expr->as_lit().as_str().value.str()));
      const bool es2015 = options_->ecma >= EsVersion::Es2015;
      const bool es2018 = options_->ecma >= EsVersion::Es2018;
      bool ok = true;
      // A flag newer than the target would be a syntax error there, so `RegExp("a", "s")` folds
      // only from ES2018 on.
      for (char c : f)
        ok = ok && (c == 'g' || c == 'i' || c == 'm' || ((c == 'u' || c == 'y') && es2015) ||
                    (c == 's' && es2018));
      // Sorting puts repeats side by side: "gig" becomes "ggi", and the equal neighbours refuse
      // the fold, since a literal with a repeated flag is an early error.
      std::sort(f.begin(), f.end());
      for (std::size_t i = 1; ok && i < f.size(); ++i) ok = f[i] != f[i - 1];
      if (ok) flags = f;
    }
    if (flags) {
      e = b::expr_lit(b::lit_regex(Atom(*p), Atom(*flags), {.span = span}));
      return true;
    }
  }
  if (is_new) {
    // new RegExp(s) of a string is RegExp(s); of a RegExp object RegExp
    // would return the object itself.
    if (name == "RegExp") {
      auto text = [&](uint32_t i) {
        return i < argc && !(*args)[i].spread && utils::expr_always_string(*(*args)[i].expr);
      };
      // When flags are given, RegExp builds a new object even from a RegExp, so a string in the
      // second place is enough.
      if (argc == 0 || text(0) || (argc >= 2 && text(1))) {
        ast::NewExpr& n = e.as_new();
        e = b::expr_call(b::callee_expr(std::move(n.callee)),
                         {.span = n.span, .args = std::move(*n.args)});
        return true;
      }
    }
    // These build the same object with or without `new`, so `new Error(m)` becomes `Error(m)`.
    // Boolean, Number and String are absent because a plain call of them returns a primitive.
    static constexpr std::string_view kCallable[] = {
        "Object",     "Array",          "Function",    "Error",     "AggregateError", "EvalError",
        "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError"};
    for (std::string_view k : kCallable) {
      if (k != name) continue;
      ast::NewExpr& n = e.as_new();
      e = b::expr_call(b::callee_expr(std::move(n.callee)),
                       {.span = n.span, .args = std::move(*n.args)});
      return true;
    }
  }
  return false;
}

}  // namespace quarn::minifier::pure
