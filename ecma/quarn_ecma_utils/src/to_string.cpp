// The string an expression evaluates to, and whether it is always a string.
#include "quarn/ecma/utils/eval.h"

#include "eval_internal.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::utils {

using namespace detail::eval_names;

namespace {

// Answers two separate questions about an expression: its exact text, and whether its result is
// bound to be a string. The first walks literals, global names, a few unary operators and arrays,
// and gives nothing as soon as one part is unknown. The second looks only at the shape, so `f() +
// ''` is a string though its text is unknown. Both recurse through their public entry points;
// while facts are kept, binary nodes of the second go through kept_always_string, which stores the
// answer for the next query.
Evaluated<EvalText> as_pure_string_inner(const Expr& e, const EvalContext& ctx) {
  switch (e.kind()) {
    case Kind::Array: {
      std::string out;
      bool first = true;
      for (const auto& elem : e.as_array().elems) {
        // A spread gives as many elements as its iterator yields: known only
        // for an array literal without spreads, whose text is its elements'
        // (none for an empty one).
        if (elem && elem->spread) {
          const Expr& x = *elem->expr;
          if (!x.is_array()) return std::nullopt;
          // The text alone cannot tell no elements from one empty element: in `[...[...[]]]` the
          // inner array has none and in `[...[null]]` it has one, yet both inner texts are empty.
          for (const auto& inner : x.as_array().elems)
            if (inner && inner->spread) return std::nullopt;
          // Skipping before the comma is written makes `[1, ...[], 2]` come out as `1,2` rather
          // than `1,,2`.
          if (x.as_array().elems.empty()) continue;
          Evaluated<EvalText> s = expr_as_pure_string(x, ctx);
          if (!s) return std::nullopt;
          if (!first) out += ',';
          first = false;
          out += s->str();
          continue;
        }
        if (!first) out += ',';
        first = false;
        // A hole still counts as an element, so its comma is already written: `[1, , 'a']` gives
        // `1,,a`.
        if (!elem) continue;
        const Expr& x = *elem->expr;
        // null and undefined join as empty text, so they are caught before the recursion, which
        // would give `null` or `undefined`.
        if (x.is_lit() && x.as_lit().is_null()) continue;
        if (is_global_ident(x, ctx, "undefined")) continue;
        if (x.is_unary() && x.as_unary().op == UnaryOp::Void) {
          if (expr_may_have_side_effects(*x.as_unary().arg, ctx, Conversions::Run))
            return std::nullopt;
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
        // Also true for -0, whose text is `0` without a sign.
        if (v == 0) return EvalText::borrowed("0");
        return EvalText::owned(js_number_to_string(v));
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

Evaluated<EvalText> expr_as_pure_string(const Expr& e, const EvalContext& ctx) {
  return ast::deep([&] { return as_pure_string_inner(e, ctx); });
}
static bool always_string_inner(const Expr& e, bool fresh);

[[gnu::noinline]] static bool kept_always_string(const Expr& e) {
  BinFacts::Entry* f = facts_for(e, nullptr);
  // The bit marks the answer as stored, so a kept false is not mistaken for one still missing.
  if (f && (f->known & detail::kAlwaysString)) return f->always_string;
  // Passing true skips the lookup for this node, which would otherwise call back here without end;
  // its operands still use their own entries.
  bool v = always_string_inner(e, true);
  if (f) {
    // The walk above may have used the table for nested binary nodes, so the entry is fetched
    // again instead of relying on the earlier pointer.
    f = facts_for(e, nullptr);
    f->always_string = v;
    f->known |= detail::kAlwaysString;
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

}  // namespace quarn::utils
