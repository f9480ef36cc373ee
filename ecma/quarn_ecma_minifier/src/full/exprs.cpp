// The full optimizer's expressions: the children visited with the context
// set for each kind, then the rewrite steps on the slot, in a fixed order.
#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::BinaryOp;
using ast::Expr;

void FullOptimizer::visit_mut_expr(Expr& e) {
  {
    ContextScope scope(*this);
    ctx_.callee_position = false;
    ctx_.exported = false;
    ast::VisitMut::visit_mut_expr(e);
  }
  expr_steps(e);
}

void FullOptimizer::visit_mut_update_expr(ast::UpdateExpr& n) {
  ContextScope scope(*this);
  ctx_.update_operand = true;
  visit_mut_expr(*n.arg);
}

void FullOptimizer::visit_mut_unary_expr(ast::UnaryExpr& n) {
  ContextScope scope(*this);
  ctx_.delete_operand = n.op == ast::UnaryOp::Delete;
  ctx_.not_operand = n.op == ast::UnaryOp::Bang;
  visit_mut_expr(*n.arg);
}

void FullOptimizer::visit_mut_member_expr(ast::MemberExpr& n) {
  {
    ContextScope scope(*this);
    ctx_.update_operand = ctx_.assign_target = false;
    ctx_.member_object = !n.prop.is_computed();
    visit_mut_expr(*n.obj);
  }
  if (n.prop.is_computed()) {
    ContextScope scope(*this);
    ctx_.update_operand = ctx_.assign_lhs = ctx_.assign_target = false;
    visit_mut_expr(*n.prop.as_computed().expr);
  }
}

void FullOptimizer::visit_mut_call_expr(ast::CallExpr& n) {
  {
    ContextScope scope(*this);
    ctx_.callee_position = true;
    if (n.callee.is_expr()) {
      const Expr& c = *n.callee.as_expr();
      ctx_.this_sensitive_callee = !c.is_arrow();
      visit_mut_expr(*n.callee.as_expr());
    } else {
      visit_mut_callee(n.callee);
    }
  }
  ContextScope scope(*this);
  ctx_.this_sensitive_callee = false;
  visit_mut_expr_or_spreads(n.args);
}

void FullOptimizer::visit_mut_new_expr(ast::NewExpr& n) {
  {
    ContextScope scope(*this);
    ctx_.callee_position = true;
    visit_mut_expr(*n.callee);
  }
  if (n.args) visit_mut_expr_or_spreads(*n.args);
}

void FullOptimizer::visit_mut_cond_expr(ast::CondExpr& n) {
  visit_mut_expr(*n.test);
  visit_mut_expr(*n.cons);
  visit_mut_expr(*n.alt);
}

void FullOptimizer::visit_mut_tpl(ast::Tpl& n) {
  {
    ContextScope scope(*this);
    ctx_.template_part = true;
    for (auto& x : n.exprs) visit_mut_expr(*x);
  }
  for (auto& x : n.exprs) optimize_in_string_context(*x);
}

void FullOptimizer::visit_mut_yield_expr(ast::YieldExpr& n) {
  if (!n.arg) return;
  visit_mut_expr(**n.arg);
  if (is_global_undefined(**n.arg)) {
    Span span = ast::span_of(**n.arg);
    Expr v = b::void_zero();
    v.as_unary().span = span;
    **n.arg = std::move(v);
  }
  // `yield` gives undefined by itself; a delegate needs its operand.
  if (!n.delegate && is_undefined_value(**n.arg)) {
    n.arg = {};
    changed_ = true;
  }
}

void FullOptimizer::visit_mut_assign_pat_prop(ast::AssignPatProp& n) {
  if (!n.value) return;
  visit_mut_expr(**n.value);
  // A default of undefined is no default.
  if (is_undefined_value(**n.value)) {
    n.value = {};
    changed_ = true;
  }
}

namespace {

std::optional<ast::AssignOp> compound_of(BinaryOp op) {
  switch (op) {
    case BinaryOp::LShift:
      return ast::AssignOp::LShiftAssign;
    case BinaryOp::RShift:
      return ast::AssignOp::RShiftAssign;
    case BinaryOp::ZeroFillRShift:
      return ast::AssignOp::ZeroFillRShiftAssign;
    case BinaryOp::Add:
      return ast::AssignOp::AddAssign;
    case BinaryOp::Sub:
      return ast::AssignOp::SubAssign;
    case BinaryOp::Mul:
      return ast::AssignOp::MulAssign;
    case BinaryOp::Div:
      return ast::AssignOp::DivAssign;
    case BinaryOp::Mod:
      return ast::AssignOp::ModAssign;
    case BinaryOp::BitOr:
      return ast::AssignOp::BitOrAssign;
    case BinaryOp::BitXor:
      return ast::AssignOp::BitXorAssign;
    case BinaryOp::BitAnd:
      return ast::AssignOp::BitAndAssign;
    default:
      return std::nullopt;
  }
}

const ast::Ident* plain_target(const ast::AssignExpr& n) {
  if (!n.left.is_simple() || !n.left.as_simple().is_ident()) return nullptr;
  return &n.left.as_simple().as_ident().id;
}

bool same_ident(const Expr& e, const ast::Ident& id) {
  return e.is_ident() && e.as_ident().sym == id.sym && e.as_ident().ctxt == id.ctxt;
}

}  // namespace

void FullOptimizer::visit_mut_assign_expr(ast::AssignExpr& n) {
  {
    ContextScope scope(*this);
    ctx_.assign_lhs = ctx_.assign_target = true;
    visit_mut_assign_target(n.left);
  }
  visit_mut_expr(*n.right);
  const ast::Ident* target = plain_target(n);
  if (!target || n.op != ast::AssignOp::Assign || !n.right->is_bin()) return;
  ast::BinExpr& bin = n.right->as_bin();
  // a = a op b  is  a op= b (the same reads in the same order).
  if (auto op = compound_of(bin.op); op && same_ident(*bin.left, *target)) {
    ast::Box<Expr> r = std::move(bin.right);
    n.op = *op;
    n.right = std::move(r);
    return;
  }
  // a = b op a  is  a op= b for the operators that commute. Only with a
  // literal b: the operands are converted left to right, and b's `valueOf`
  // would run second.
  if (!same_ident(*bin.right, *target) || !bin.left->is_lit()) return;
  ast::AssignOp op;
  switch (bin.op) {
    case BinaryOp::Mul:
      op = ast::AssignOp::MulAssign;
      break;
    case BinaryOp::BitOr:
      op = ast::AssignOp::BitOrAssign;
      break;
    case BinaryOp::BitXor:
      op = ast::AssignOp::BitXorAssign;
      break;
    case BinaryOp::BitAnd:
      op = ast::AssignOp::BitAndAssign;
      break;
    default:
      return;
  }
  ast::Box<Expr> l = std::move(bin.left);
  n.op = op;
  n.right = std::move(l);
  changed_ = true;
}

void FullOptimizer::expr_steps(Expr& e) {
  // 1. assignments and sequences of one
  if (ast::AssignExpr* a = e.get_assign(); a && a->op == ast::AssignOp::Assign) {
    if (ast::BindingIdent* bi = a->left.is_simple() ? a->left.as_simple().get_ident() : nullptr) {
      record_var_for_inlining(bi->id, a->right);
      // a = (x, y)  is  x, a = y for a binding the program declares.
      if (options_.sequences != 0 && a->right->is_seq() && a->right->as_seq().exprs.size() >= 2 &&
          bi->id.ctxt != eval_.unresolved_ctxt && !ctx_.inside_with) {
        ast::Vec<ast::Box<Expr>> exprs = std::move(a->right->as_seq().exprs);
        Span seq_span = a->right->as_seq().span;
        a->right = std::move(exprs.back());
        ast::Box<Expr> assign = b::boxed(std::move(e));
        exprs.back() = std::move(assign);
        e = b::expr_seq({.span = seq_span, .exprs = std::move(exprs)});
        changed_ = true;
      }
    }
  } else if (ast::SeqExpr* s = e.get_seq(); s && s->exprs.size() == 1) {
    Expr only = std::move(*s->exprs[0]);
    e = std::move(only);
  }
  // 2.
  if (e.is_bin()) remove_invalid_operands(e);
  // 9, 12, 13, 18: the inlining, similar-branch and invocation steps.
  if (e.is_ident()) substitute_recorded_value(e);
  if (e.is_cond() && options_.conditionals) compress_similar_branches(e);
  if (e.is_cond() && options_.negate_iife) negate_iife_in_condition(e);
  if (e.is_call()) invoke_iife(e);
  // 20.
  if (ast::SeqExpr* s = e.get_seq(); s && s->exprs.empty()) e = b::expr_invalid({.span = s->span});
}

// ---- binary expressions

void FullOptimizer::visit_mut_bin_expr(ast::BinExpr& n) {
  {
    ContextScope scope(*this);
    if (n.op == BinaryOp::LogicalOr || n.op == BinaryOp::LogicalAnd ||
        n.op == BinaryOp::NullishCoalescing)
      ctx_.conditional = true;
    visit_mut_expr(*n.left);
    visit_mut_expr(*n.right);
  }
  bin_steps(n);
}

namespace {

bool is_equality(BinaryOp op) {
  return op == BinaryOp::EqEq || op == BinaryOp::NotEq || op == BinaryOp::EqEqEq ||
         op == BinaryOp::NotEqEq;
}

bool is_short_circuit(BinaryOp op) {
  return op == BinaryOp::LogicalOr || op == BinaryOp::LogicalAnd ||
         op == BinaryOp::NullishCoalescing;
}

bool primitive_type(const Expr& e) {
  auto t = utils::expr_value_type(e);
  return t && *t != utils::JsType::Obj;
}

}  // namespace

void FullOptimizer::bin_steps(ast::BinExpr& n) {
  if (options_.comparisons && is_equality(n.op)) {
    // x === x is x == x: the same value on both sides has one type.
    // Not for members (a getter may give another type on the second read) nor
    // globals (which may be getters of the global object).
    if ((n.op == BinaryOp::EqEqEq || n.op == BinaryOp::NotEqEq) && n.left->is_ident() &&
        n.left->as_ident().ctxt != eval_.unresolved_ctxt && !ctx_.inside_with &&
        ast::eq_ignore_span(*n.left, *n.right)) {
      n.op = n.op == BinaryOp::EqEqEq ? BinaryOp::EqEq : BinaryOp::NotEq;
      changed_ = true;
    } else if (n.op == BinaryOp::EqEqEq) {
      auto l = utils::expr_value_type(*n.left);
      auto r = utils::expr_value_type(*n.right);
      if (l && r && *l == *r) {
        n.op = BinaryOp::EqEq;
        changed_ = true;
      }
    }
  }

  // a op (b op c)  is  (a op b) op c where that gives the same value.
  if (n.right->is_bin() && n.right->as_bin().op == n.op) {
    ast::BinExpr& r = n.right->as_bin();
    bool ok = is_short_circuit(n.op);
    if (!ok && n.op == BinaryOp::Add) {
      // The string side decides every `+`; the operands' own conversions then
      // run in a new order, so one of a and c must have none.
      bool strings = utils::expr_always_string(*r.left) ||
                     (utils::expr_always_string(*n.left) && utils::expr_always_string(*r.right));
      ok = strings && (primitive_type(*n.left) || primitive_type(*r.right));
    }
    if (ok) {
      Span a_span = ast::span_of(*n.left);
      ast::Box<Expr> a = std::move(n.left);
      ast::Box<Expr> bb = std::move(r.left);
      ast::Box<Expr> c = std::move(r.right);
      n.left = b::boxed(b::expr_bin(n.op, std::move(a), std::move(bb), {.span = a_span}));
      n.right = std::move(c);
      changed_ = true;
    }
  }

  // (a || false) || c  is  a || c; (a && true) && c  is  a && c.
  if (options_.evaluate && (n.op == BinaryOp::LogicalOr || n.op == BinaryOp::LogicalAnd) &&
      !n.left->is_invalid() && !n.right->is_invalid() && n.left->is_bin() &&
      n.left->as_bin().op == n.op) {
    ast::Box<Expr>& mid = n.left->as_bin().right;
    utils::PureValue<bool> v = utils::expr_cast_to_bool(*mid, eval_);
    if (v.value && v.pure && *v.value == (n.op == BinaryOp::LogicalAnd)) {
      *mid = b::expr_invalid({.span = ast::span_of(*mid)});
      changed_ = true;
    }
  }

  if (n.op == BinaryOp::Add) {
    if (utils::expr_always_string(*n.left)) optimize_in_string_context(*n.right);
    if (utils::expr_always_string(*n.right)) optimize_in_string_context(*n.left);
  }
}

namespace {
// One operand of `e` left invalid by a step: `e` becomes the other. The
// children were cleaned when they were visited, so one level suffices.
bool collapse_once(Expr& e) {
  ast::BinExpr* n = e.get_bin();
  if (!n) return false;
  if (n->left->is_invalid()) {
    Expr r = std::move(*n->right);
    e = std::move(r);
    return true;
  }
  if (n->right->is_invalid()) {
    Expr l = std::move(*n->left);
    e = std::move(l);
    return true;
  }
  return false;
}
}  // namespace

void FullOptimizer::remove_invalid_operands(Expr& e) {
  while (ast::BinExpr* n = e.get_bin()) {
    while (collapse_once(*n->left)) {
    }
    while (collapse_once(*n->right)) {
    }
    if (!collapse_once(e)) break;
  }
}

}  // namespace quarn::minifier::full
