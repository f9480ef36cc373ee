// Negation and its cost: `!(a && b)` may print shorter as `!a || !b`, and the
// comparison operators flip for free.
#include "helpers.h"

#include <algorithm>
#include <utility>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::minifier::pure {

namespace b = ast::build;
using ast::BinaryOp;
using ast::Expr;
using ast::UnaryOp;

namespace {

// Looks for anything that carries code or a regex literal: functions, arrows, classes, and methods
// or accessors of object literals. `found` is never reset, so each question needs a fresh
// instance.
class CodeFinder final : public ast::LeafSkippingVisit<ast::NoTypesVisit> {
  using Base = ast::LeafSkippingVisit<ast::NoTypesVisit>;

 public:
  bool found = false;
  void visit_expr(const Expr& e) override {
    if (found || e.is_ident()) return;
    // The regex test must come before the general literal return below, which would otherwise hide
    // it.
    if (e.is_fn() || e.is_arrow() || e.is_class() || (e.is_lit() && e.as_lit().is_regex())) {
      found = true;
      return;
    }
    if (e.is_lit()) return;
    Base::visit_expr(e);
  }
  void visit_ident(const ast::Ident&) override {}
  void visit_prop(const ast::Prop& p) override {
    // In `{ f() {} }` the method is a property and not a function expression, so visit_expr()
    // alone would not recognise it.
    if (p.is_method() || p.is_getter() || p.is_setter()) {
      found = true;
      return;
    }
    Base::visit_prop(p);
  }
};

// Looks at the two branches themselves, not deeper. negate_expr() and negation_cost() both use it,
// so that `c ? i++ : x` is handled as a whole and not branch by branch.
bool has_update_branch(const ast::CondExpr& c) {
  return c.cons->is_update() || c.alt->is_update();
}

bool is_logical(BinaryOp op) {
  return op == BinaryOp::LogicalOr || op == BinaryOp::LogicalAnd;
}

}  // namespace

// Tells whether the right side of `&&` or `||` may be negated in place when the result is used. `a
// && b.c` may become `!a || !b.c`, whereas `a && f()` is refused and gets wrapped as `!(a &&
// f())`. Where the value comes from a subexpression, as with an assignment, a conditional or a
// sequence, the question is passed on to that part.
bool can_negate_logical_rhs(const utils::EvalContext& ctx, const Expr& e) {
  return ast::deep([&]() -> bool {
    switch (e.kind()) {
      case Expr::Kind::Member:
        return true;
      case Expr::Kind::Unary: {
        UnaryOp op = e.as_unary().op;
        // The operand isn't examined, so `!f()` is accepted even though `f()` by itself is
        // refused.
        if (op == UnaryOp::Bang || op == UnaryOp::Delete) return true;
        return !utils::expr_may_have_side_effects(e, ctx, utils::Conversions::Free);
      }
      case Expr::Kind::Update:
      case Expr::Kind::Call:
      case Expr::Kind::New:
        return false;
      case Expr::Kind::Bin: {
        const ast::BinExpr& bin = e.as_bin();
        switch (bin.op) {
          case BinaryOp::EqEq:
          case BinaryOp::NotEq:
          case BinaryOp::EqEqEq:
          case BinaryOp::NotEqEq:
            return true;
          // Also the path for nested `&&` and `||`, where both sides have to agree. cost_and_can()
          // computes the same conjunction and must be kept in step.
          default:
            return can_negate_logical_rhs(ctx, *bin.left) &&
                   can_negate_logical_rhs(ctx, *bin.right);
        }
      }
      case Expr::Kind::Assign:
        return can_negate_logical_rhs(ctx, *e.as_assign().right);
      case Expr::Kind::Cond:
        // Only the branches are asked, since negation leaves the test alone.
        return can_negate_logical_rhs(ctx, *e.as_cond().cons) &&
               can_negate_logical_rhs(ctx, *e.as_cond().alt);
      case Expr::Kind::Seq:
        return e.as_seq().exprs.empty() || can_negate_logical_rhs(ctx, *e.as_seq().exprs.back());
      default:
        return !utils::expr_may_have_side_effects(e, ctx, utils::Conversions::Free);
    }
  });
}

// Negates `e0` in place and returns whether it changed. `bool_ctx` says that only the truthiness
// of the result matters, which allows a `!` to be dropped without restoring a boolean.
// `value_ignored` says that nobody reads the result, so a plain operand can stay as it is. When
// the value is used, the call always ends in a negation, if need be by wrapping the whole
// expression in `!`.
bool negate_expr(const utils::EvalContext& ctx, Expr& e0, bool bool_ctx, bool value_ignored) {
  return ast::deep([&]() -> bool {
    Expr* e = &e0;
    bool changed = false;
    for (;;) {
      // A sequence has the value of its last expression, so `(x, a == b)` becomes `(x, a != b)`
      // and what comes before is untouched.
      if (e->is_seq() && !e->as_seq().exprs.empty()) {
        e = &*e->as_seq().exprs.back();
        continue;
      }
      if (ast::BinExpr* bin = e->get_bin()) {
        switch (bin->op) {
          // These four are exact complements for all operands, so flipping them is right whatever
          // the context.
          case BinaryOp::EqEq:
            bin->op = BinaryOp::NotEq;
            return true;
          case BinaryOp::NotEq:
            bin->op = BinaryOp::EqEq;
            return true;
          case BinaryOp::EqEqEq:
            bin->op = BinaryOp::NotEqEq;
            return true;
          case BinaryOp::NotEqEq:
            bin->op = BinaryOp::EqEqEq;
            return true;
          // `<` and its relatives are not flipped: with NaN both `a < b` and `a >= b` are false,
          // so one is not the negation of the other. They end up wrapped in `!`.
          default:
            break;
        }
        // De Morgan: `a && b.c` becomes `!a || !b.c`. With an ignored result the right side needs
        // no check, because it isn't really negated: `a && f()` becomes `!a || f()`, which still
        // calls `f` in the same cases.
        if (is_logical(bin->op) && (value_ignored || can_negate_logical_rhs(ctx, *bin->right))) {
          // The left side is always negated for its value, even if the whole result is ignored,
          // because it decides whether the right side runs.
          negate_expr(ctx, *bin->left, bool_ctx, false);
          negate_expr(ctx, *bin->right, bool_ctx, value_ignored);
          bin->op = bin->op == BinaryOp::LogicalOr ? BinaryOp::LogicalAnd : BinaryOp::LogicalOr;
          return true;
        }
      } else if (ast::CondExpr* c = e->get_cond(); c && !has_update_branch(*c)) {
        changed |= negate_expr(ctx, *c->cons, bool_ctx, false);
        // The loop carries on with the other branch, so `c ? a == b : d` becomes `c ? a != b :
        // !d`. The test is kept.
        e = &*c->alt;
        continue;
      }
      break;
    }
    if (ast::UnaryExpr* u = e->get_unary(); u && u->op == UnaryOp::Bang) {
      Expr& x = *u->arg;
      // `!x` may become plain `x` if `x` is a boolean already, as with `!!y`, `in` and
      // `instanceof`, or if a non-boolean does no harm here. Otherwise it becomes `!!x`, so that
      // code reading the value still gets true or false.
      bool unwrap = (x.is_unary() && x.as_unary().op == UnaryOp::Bang) ||
                    (x.is_bin() &&
                     (x.as_bin().op == BinaryOp::In || x.as_bin().op == BinaryOp::InstanceOf)) ||
                    bool_ctx || value_ignored;
      if (unwrap) {
        // The operand is owned by the node being overwritten, so it is moved to a local first;
        // assigning it directly would destroy the source midway.
        Expr inner = std::move(x);
        *e = std::move(inner);
      } else {
        Expr taken = std::move(*e);
        *e = b::expr_unary(UnaryOp::Bang, b::boxed(std::move(taken)));
      }
      return true;
    }
    // Nothing reads the value, so no `!` is added. `changed` still reports a branch rewritten on
    // the way here.
    if (value_ignored) return changed;
    Expr taken = std::move(*e);
    *e = b::expr_unary(UnaryOp::Bang, b::boxed(std::move(taken)));
    return true;
  });
}

namespace {

// `cost` may be negative, and it assumes that the result is used.
struct CostAndCan {
  int cost;
  bool can;
};

// `negation_cost(e, bool_ctx, false)` and `can_negate_logical_rhs(e)` in one
// walk: down a right-deep chain of `&&` and `||` each asks the other about
// the rest of the chain, which read separately is a walk per link.
CostAndCan cost_and_can(const utils::EvalContext& ctx, const Expr& e, bool bool_ctx) {
  return ast::deep([&]() -> CostAndCan {
    // Anything but `&&` and `||` ends the chain, and there the two questions can be asked
    // separately without repeated walks.
    if (!e.is_bin() || !is_logical(e.as_bin().op))
      return {negation_cost(ctx, e, bool_ctx, false), can_negate_logical_rhs(ctx, e)};
    const ast::BinExpr& bin = e.as_bin();
    int cost = negation_cost(ctx, *bin.left, bool_ctx, false);
    CostAndCan right = cost_and_can(ctx, *bin.right, bool_ctx);
    // The same sum as the logical case of negation_cost(). For `a && b.c` it is 1 + 1 = 2, the two
    // added `!`. If the right side is `f()`, which can't be negated in place, it counts 3 and the
    // total is 4.
    return {cost + (right.can ? right.cost : 3),
            right.can && can_negate_logical_rhs(ctx, *bin.left)};
  });
}

}  // namespace

// Estimates how much longer the code gets if negate_expr() is applied, without touching the tree;
// below zero means shorter. Callers should pass the same flags to both, as they change the answer.
int negation_cost(const utils::EvalContext& ctx, const Expr& e, bool bool_ctx, bool value_ignored) {
  return ast::deep([&]() -> int {
    // The price of a single `!` in front, or nothing when the result is ignored and negate_expr()
    // would add none.
    const int fallback = value_ignored ? 0 : 1;
    switch (e.kind()) {
      case Expr::Kind::Seq:
        if (e.as_seq().exprs.empty()) return fallback;
        return negation_cost(ctx, *e.as_seq().exprs.back(), bool_ctx, value_ignored);
      case Expr::Kind::Unary: {
        const ast::UnaryExpr& u = e.as_unary();
        if (u.op != UnaryOp::Bang) return fallback;
        const Expr& x = *u.arg;
        // A fixed answer without looking inside: in a boolean context the `!` of `!(a && b)` can
        // go, elsewhere a second one is added.
        if (x.is_bin() && is_logical(x.as_bin().op)) return bool_ctx ? -1 : 1;
        // Dropping the `!` from `!function(){}()` counts as no gain: at the start of a statement
        // the call would then need parentheses.
        if (x.is_call() && x.as_call().callee.is_expr() && x.as_call().callee.as_expr()->is_fn())
          return 0;
        // Removing a `!` undoes what adding it would cost. `!(a in b)` gives -3, as `a in b` costs
        // 3. `!(a == b)` would give 0, but the minimum makes it -1, because at least the `!`
        // disappears.
        if (bool_ctx) return std::min(-negation_cost(ctx, x, true, value_ignored), -1);
        // `!!y` becomes `!y` even where the value is used, since that is still a boolean.
        if (x.is_unary() && x.as_unary().op == UnaryOp::Bang) return -1;
        return 1;
      }
      case Expr::Kind::Bin: {
        const ast::BinExpr& bin = e.as_bin();
        switch (bin.op) {
          case BinaryOp::EqEq:
          case BinaryOp::NotEq:
          case BinaryOp::EqEqEq:
          case BinaryOp::NotEqEq:
            return 0;
          case BinaryOp::In:
          case BinaryOp::InstanceOf:
            // `!(a in b)` is three characters longer than `a in b`: the `!` and a pair of
            // parentheses.
            return 3;
          case BinaryOp::LogicalOr:
          case BinaryOp::LogicalAnd: {
            int cost = negation_cost(ctx, *bin.left, bool_ctx, false);
            // In the statement `a && f()` the left side costs 1 and the call 0, so `!a || f()` is
            // rated at 1.
            if (value_ignored) return cost + negation_cost(ctx, *bin.right, bool_ctx, true);
            CostAndCan right = cost_and_can(ctx, *bin.right, bool_ctx);
            return cost + (right.can ? right.cost : 3);
          }
          default:
            return fallback;
        }
      }
      case Expr::Kind::Cond: {
        const ast::CondExpr& c = e.as_cond();
        if (has_update_branch(c)) return 3;
        // Both branches are negated and the test is not, so `c ? a : b` costs 1 + 1 = 2 when its
        // value is used.
        return negation_cost(ctx, *c.cons, bool_ctx, value_ignored) +
               negation_cost(ctx, *c.alt, bool_ctx, value_ignored);
      }
      case Expr::Kind::Update:
        return 3;
      case Expr::Kind::Assign:
        // Assignment binds more loosely than `!`, so `!(a = b)` needs parentheses as well.
        return value_ignored ? 0 : 3;
      default:
        return fallback;
    }
  });
}

// Compares the text alone, and case matters. A local variable called `Map` matches too, so whether
// the name really refers to the global has to be settled by the caller.
bool is_pure_member_global(std::string_view name) {
  // The search is linear, so the order of the names has no effect on the result.
  static constexpr std::string_view kNames[] = {"Set",
                                                "Map",
                                                "NaN",
                                                "JSON",
                                                "Date",
                                                "Math",
                                                "btoa",
                                                "eval",
                                                "atob",
                                                "Array",
                                                "Error",
                                                "isNaN",
                                                "String",
                                                "Object",
                                                "Number",
                                                "BigInt",
                                                "escape",
                                                "RegExp",
                                                "Symbol",
                                                "Boolean",
                                                "Reflect",
                                                "console",
                                                "Promise",
                                                "WeakRef",
                                                "Function",
                                                "isFinite",
                                                "parseInt",
                                                "unescape",
                                                "URIError",
                                                "decodeURI",
                                                "encodeURI",
                                                "EvalError",
                                                "TypeError",
                                                "setTimeout",
                                                "parseFloat",
                                                "RangeError",
                                                "globalThis",
                                                "setInterval",
                                                "SyntaxError",
                                                "ArrayBuffer",
                                                "clearTimeout",
                                                "setImmediate",
                                                "clearInterval",
                                                "ReferenceError",
                                                "decodeURIComponent",
                                                "encodeURIComponent"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Covers the member access alone and says nothing about calling it: `console.log` is listed, yet a
// call to it prints. As above, `obj` is just a name that the caller must know to be the global.
bool is_side_effect_free_global_member(std::string_view obj, const ast::MemberProp& prop) {
  // Only the dotted form is recognised; `Array["isArray"]` gives false.
  if (!prop.is_ident()) return false;
  std::string_view p = prop.as_ident().sym.str();
  struct Entry {
    std::string_view obj;
    std::string_view prop;
  };
  static constexpr Entry kMembers[] = {{"Array", "isArray"},
                                       {"ArrayBuffer", "isView"},
                                       {"Boolean", "toSource"},
                                       {"Date", "parse"},
                                       {"Date", "UTC"},
                                       {"Date", "now"},
                                       {"Error", "captureStackTrace"},
                                       {"Error", "stackTraceLimit"},
                                       {"Error", "name"},
                                       {"Function", "bind"},
                                       {"Function", "call"},
                                       {"Function", "length"},
                                       {"console", "log"},
                                       {"Math", "random"},
                                       {"Number", "isNaN"},
                                       {"Object", "defineProperty"},
                                       {"String", "fromCharCode"}};
  // Object and property must match as a pair, so `Date.isArray` is not accepted although both
  // words occur in the table.
  for (const Entry& m : kMembers)
    if (m.obj == obj && m.prop == p) return true;
  return false;
}

// A function that is merely mentioned counts as well as one that is called: `[() => 0]` gives
// true, a plain name gives false.
bool holds_code(const Expr& e) {
  CodeFinder f;
  f.visit_expr(e);
  return f.found;
}

// Descends through binary operators only and judges whatever hangs below them. `1 + 2` gives false
// and `1 + a` true; so does `1 + -2`, because a unary expression is not a literal.
bool bin_chain_has_non_literal(const Expr& e) {
  return ast::deep([&]() -> bool {
    if (const ast::BinExpr* bin = e.get_bin())
      return bin_chain_has_non_literal(*bin->left) || bin_chain_has_non_literal(*bin->right);
    return !e.is_lit();
  });
}

}  // namespace quarn::minifier::pure
