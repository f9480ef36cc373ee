// Booleans and conditionals: operands whose truth is known, conditionals
// with constant arms, negations that print shorter, and `delete` of what is
// no reference.
#include "optimizer.h"

namespace quarn::minifier::pure {

// !(a && b) at statement level is !a || !b when both negate for less.
PureOptimizer::Next PureOptimizer::rewrite_stmt_level_negation(Expr& e) {
  ast::UnaryExpr* u = e.get_unary();
  if (!options_->booleans || !ctx_.stmt_level || u->op != UnaryOp::Bang) return Next::Go;
  Expr& x = *u->arg;
  if (x.is_bin() && x.as_bin().op == BinaryOp::LogicalAnd &&
      negation_cost(eval_, *x.as_bin().left, false, false) < 0 &&
      negation_cost(eval_, *x.as_bin().right, false, false) < 0) {
    negate_expr(eval_, x, false, false);
    Expr inner = std::move(x);
    e = std::move(inner);
    return Next::Stop;
  }
  if (x.is_unary() && x.as_unary().op == UnaryOp::Bang && x.as_unary().arg->is_bin() &&
      x.as_unary().arg->as_bin().op == BinaryOp::LogicalOr &&
      negation_cost(eval_, *x.as_unary().arg->as_bin().left, false, false) <= 0 &&
      negation_cost(eval_, *x.as_unary().arg->as_bin().right, false, false) <= 0) {
    Expr& inner_or = *x.as_unary().arg;
    negate_expr(eval_, inner_or, false, false);
    Expr inner = std::move(inner_or);
    e = std::move(inner);
    return Next::Stop;
  }
  return Next::Go;
}

// a || b of booleans with a free of effects and b true: true.
PureOptimizer::Next PureOptimizer::rewrite_or_true(Expr& e) {
  ast::BinExpr* bin = e.get_bin();
  if (options_->conditionals && bin->op == BinaryOp::LogicalOr && known_bool(*bin->right) == true &&
      is_bool_typed(*bin->left) && pure(*bin->left)) {
    Span span = bin->span;
    e = utils::make_bool_expr(span, true);
    changed_ = true;
  }
  return Next::Go;
}

// `delete x` of a value that is no reference is true (a name is one: the
// global `undefined` cannot be deleted). Reading a global that does not
// exist throws, so names count as effects here.
PureOptimizer::Next PureOptimizer::rewrite_delete(Expr& e) {
  if (!options_->booleans || e.as_unary().op != UnaryOp::Delete) return Next::Go;
  Expr& x = *e.as_unary().arg;
  if (utils::expr_may_have_side_effects(x, eval_, utils::Conversions::Free)) return Next::Go;
  Span span = ast::span_of(x);
  bool to_true = false;
  if (ast::BinExpr* bin = x.get_bin()) {
    if (bin->op == BinaryOp::LogicalOr || bin->op == BinaryOp::LogicalAnd) {
      to_true = true;
    } else if (bin->op == BinaryOp::Div) {
      auto d = utils::expr_as_pure_number(*bin->right, eval_);
      if (d && *d != 0) {
        to_true = true;
      } else {
        ast::Vec<ast::Box<Expr>> exprs;
        exprs.push_back(b::boxed(std::move(x)));
        exprs.push_back(b::boxed(utils::make_bool_expr(span, true)));
        e = b::expr_seq({.span = span, .exprs = std::move(exprs)});
        changed_ = true;
        return Next::Go;
      }
    }
  } else if (x.is_cond() || x.is_seq()) {
    to_true = true;
  } else if (x.is_unary() && x.as_unary().op == UnaryOp::Void) {
    to_true = true;
  }
  // Only `true` is left: what x converts must run nothing.
  if (!to_true || !pure(x)) return Next::Go;
  e = utils::make_bool_expr(span, true);
  changed_ = true;
  return Next::Go;
}

// Booleans: a || false and a && true are a. (A right side of the same
// operator is never known true under && nor false under ||.)
PureOptimizer::Next PureOptimizer::rewrite_bool_identity(Expr& e) {
  ast::BinExpr* bin = e.get_bin();
  if (!options_->booleans || !(bin->op == BinaryOp::LogicalOr || bin->op == BinaryOp::LogicalAnd) ||
      (bin->right->is_bin() && bin->right->as_bin().op == bin->op) || !is_bool_typed(*bin->left) ||
      !is_bool_typed(*bin->right))
    return Next::Go;
  auto t = utils::expr_as_pure_bool(*bin->right, eval_);
  if (t && *t == (bin->op == BinaryOp::LogicalAnd)) {
    Expr l = std::move(*bin->left);
    e = std::move(l);
    changed_ = true;
  }
  return Next::Go;
}

// The test negated the short way: !(a !== b) is a === b.
Expr PureOptimizer::negated(ast::Box<Expr>& test) {
  negate_expr(eval_, *test, false, false);
  Expr out = std::move(*test);
  return out;
}

// t ? true : a is !!t || a, and the three other constant arms alike.
PureOptimizer::Next PureOptimizer::rewrite_cond_known_arm(Expr& e) {
  ast::CondExpr* c = e.get_cond();
  Span span = c->span;
  if (auto cons = known_bool(*c->cons)) {
    Expr test = *cons ? bang(bang(std::move(*c->test), {}), {}) : negated(c->test);
    e = b::expr_bin(*cons ? BinaryOp::LogicalOr : BinaryOp::LogicalAnd, b::boxed(std::move(test)),
                    std::move(c->alt), {.span = span});
    changed_ = true;
  } else if (auto alt = known_bool(*c->alt)) {
    Expr test = *alt ? negated(c->test) : bang(bang(std::move(*c->test), {}), {});
    e = b::expr_bin(*alt ? BinaryOp::LogicalOr : BinaryOp::LogicalAnd, b::boxed(std::move(test)),
                    std::move(c->cons), {.span = span});
    changed_ = true;
  } else {
    unknown_arms_ = {&e, &*c->cons, &*c->alt};
  }
  return Next::Go;
}

// t ? (x || y) : y is (t && x) || y.
PureOptimizer::Next PureOptimizer::rewrite_cond_shared_alt(Expr& e) {
  ast::CondExpr* c = e.get_cond();
  if (!options_->conditionals || !c->cons->is_bin() ||
      c->cons->as_bin().op != BinaryOp::LogicalOr ||
      !ast::eq_ignore_span(c->cons->as_bin().right, c->alt))
    return Next::Go;
  ast::BinExpr& inner = c->cons->as_bin();
  Span span = c->span;
  Expr both = b::expr_bin(BinaryOp::LogicalAnd, std::move(c->test), std::move(inner.left),
                          {.span = inner.span});
  e = b::expr_bin(BinaryOp::LogicalOr, b::boxed(std::move(both)), std::move(inner.right),
                  {.span = span});
  changed_ = true;
  return Next::Go;
}

// !(a == b) is a != b.
PureOptimizer::Next PureOptimizer::rewrite_not_equal(Expr& e) {
  ast::UnaryExpr* u = e.get_unary();
  if (u->op != UnaryOp::Bang || !u->arg->is_bin()) return Next::Go;
  ast::BinExpr& bin = u->arg->as_bin();
  if (bin.op == BinaryOp::EqEq || bin.op == BinaryOp::EqEqEq) {
    Span span = u->span;
    BinaryOp op = bin.op == BinaryOp::EqEq ? BinaryOp::NotEq : BinaryOp::NotEqEq;
    e = b::expr_bin(op, std::move(bin.left), std::move(bin.right), {.span = span});
  }
  return Next::Go;
}

// t ? false : true is !t, t ? true : false is !!t.
PureOptimizer::Next PureOptimizer::rewrite_cond_to_bool(Expr& e) {
  ast::CondExpr* c = e.get_cond();
  // The same arms the known-arm rewrite found unknown: they still are.
  if (unknown_arms_.node == &e && unknown_arms_.cons == &*c->cons && unknown_arms_.alt == &*c->alt)
    return Next::Go;
  auto cons = known_bool(*c->cons);
  auto alt = known_bool(*c->alt);
  if (cons && alt && *cons != *alt) {
    Span span = c->span;
    Expr test = std::move(*c->test);
    e = *cons ? bang(bang(std::move(test), {}), span) : bang(std::move(test), span);
  }
  return Next::Go;
}

}  // namespace quarn::minifier::pure
