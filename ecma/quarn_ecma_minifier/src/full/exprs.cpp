// The full optimizer's expressions: the children visited with the context
// set for each kind, then the rewrite steps on the slot, in a fixed order.
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include "optimizer.h"

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/id_sets.h"
#include "quarn/ecma/utils/side_effects.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::BinaryOp;
using ast::Expr;

void FullOptimizer::visit_mut_expr(Expr& e) {
  bool minus_operand = std::exchange(minus_operand_, false);
  {
    ContextScope scope(*this);
    ctx_.callee_position = false;
    ctx_.exported = false;
    ast::VisitMut::visit_mut_expr(e);
  }
  minus_operand_ = minus_operand;
  expr_steps(e);
  minus_operand_ = false;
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
  minus_operand_ = n.op == ast::UnaryOp::Minus;
  visit_mut_expr(*n.arg);
  // void (f(), 1)  is  void f(): only the operand's effects count.
  if (n.op == ast::UnaryOp::Void && options_.side_effects &&
      !(n.arg->is_lit() && n.arg->as_lit().is_num())) {
    drop_unused_value(*n.arg);
    if (n.arg->is_invalid()) *n.arg = b::expr_lit(b::lit_num(0));
  }
}

// The object of a callee `o.f` is no callee: what it gives is the call's
// `this` whatever form it takes, so `(x = a.b).f()` may become `a.b.f()`.
void FullOptimizer::visit_mut_member_expr(ast::MemberExpr& n) {
  {
    ContextScope scope(*this);
    ctx_.update_operand = ctx_.assign_target = false;
    ctx_.this_sensitive_callee = false;
    ctx_.member_object = !n.prop.is_computed();
    visit_mut_expr(*n.obj);
  }
  if (n.prop.is_computed()) {
    ContextScope scope(*this);
    ctx_.update_operand = ctx_.assign_lhs = ctx_.assign_target = false;
    ctx_.this_sensitive_callee = false;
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
  drop_unused_callee_name(n);
  inline_iife_args(n);
  if (options_.unused || (options_.reduce_vars && n.callee.is_expr())) drop_unused_iife_args(n);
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

// The tag is called with the template's values, not their strings.
void FullOptimizer::visit_mut_tagged_tpl(ast::TaggedTpl& n) {
  {
    ContextScope scope(*this);
    ctx_.this_sensitive_callee = true;
    visit_mut_expr(*n.tag);
  }
  ContextScope scope(*this);
  ctx_.this_sensitive_callee = false;
  for (auto& x : n.tpl->exprs) visit_mut_expr(*x);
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
      record_var_for_inlining(bi->id, a->right, false);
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
  if (e.is_seq()) merge_assignments_in_seq(e.as_seq());
  if (e.is_seq() && e.as_seq().exprs.size() == 1) {
    Expr only = std::move(*e.as_seq().exprs[0]);
    e = std::move(only);
  }
  if (e.is_seq() && options_.side_effects) drop_unused_seq_elements(e.as_seq());
  if (e.is_seq()) tidy_seq_tail(e.as_seq());
  // 2.
  if (e.is_bin()) remove_invalid_operands(e);
  if (options_.arguments) dot_access_for_string_key(e);
  if (options_.unused && e.is_assign()) drop_assignment_to_unused(e);
  if (options_.booleans_as_integers || options_.booleans) compress_bool_literal(e);
  if (options_.typeofs) fold_typeof_of_known_kind(e);
  if (e.is_bin()) simplify_logical(e, 2);
  if (e.is_ident() || e.is_member()) substitute_recorded_value(e);
  if (options_.properties && e.is_member() && !ctx_.update_operand && !ctx_.callee_position &&
      !ctx_.assign_target)
    read_literal_object_property(e);
  fold_literal_equality(e);
  if (e.is_cond() && options_.conditionals && !compress_similar_branches(e)) {
    // x ? x : y  is  x || y (a declared name reads the same twice).
    ast::CondExpr& c = e.as_cond();
    if (c.test->is_ident() && c.test->as_ident().ctxt != eval_.unresolved_ctxt &&
        !ctx_.inside_with && ast::eq_ignore_span(*c.test, *c.cons)) {
      Span span = c.span;
      e = b::expr_bin(BinaryOp::LogicalOr, std::move(c.test), std::move(c.alt), {.span = span});
      changed_ = true;
    }
  }
  if (e.is_cond() && options_.negate_iife) negate_iife_in_condition(e);
  bool outside_writes = !ctx_.delete_operand && !ctx_.update_operand && !ctx_.assign_lhs;
  if (!options_.ie8 && outside_writes && !ctx_.inside_with) shorten_global_constant(e);
  if (options_.unsafe && outside_writes && e.is_member()) fold_function_name_and_length(e);
  if (options_.evaluate && outside_writes) evaluate_numeric_expr(e);
  if (options_.evaluate && outside_writes && e.is_call()) evaluate_known_call(e);
  if (e.is_call()) invoke_iife(e);
  drop_double_negation_of_bool(e);
  // 20.
  if (ast::SeqExpr* s = e.get_seq(); s && s->exprs.empty()) e = b::expr_invalid({.span = s->span});
}

// Elements before the last one give no value: only their effects stay.
void FullOptimizer::drop_unused_seq_elements(ast::SeqExpr& s) {
  if (s.exprs.size() < 2) return;
  uint32_t left = 1;
  for (uint32_t i = 0; i + 1 < s.exprs.size(); ++i)
    if (!droppable(*s.exprs[i])) ++left;
  // (0, o.f)() calls without `this`, (0, eval)(s) is not a direct eval,
  // delete (0, x) and typeof (0, x) differ from delete x and typeof x.
  const Expr& last = *s.exprs.back();
  // x = (0, function () {}) gives the function no name.
  bool needs_seq = last.is_member() || last.is_opt_chain() || last.is_super_prop() ||
                   last.is_ident() || last.is_arrow() || (last.is_fn() && !last.as_fn().ident) ||
                   (last.is_class() && !last.as_class().ident);
  if (left < 2 && needs_seq) return;
  ast::Vec<ast::Box<Expr>> kept;
  for (uint32_t i = 0; i + 1 < s.exprs.size(); ++i) {
    negate_inside_logical(*s.exprs[i]);
    drop_unused_value(*s.exprs[i]);
    if (!s.exprs[i]->is_invalid()) kept.push_back(std::move(s.exprs[i]));
  }
  if (kept.size() + 1 == left && kept.size() + 1 == s.exprs.size()) {
    kept.push_back(std::move(s.exprs.back()));
    s.exprs = std::move(kept);
    return;
  }
  // Reduced elements that went entirely leave at least the guard above true.
  if (kept.empty() && needs_seq) kept.push_back(b::boxed(b::expr_lit(b::lit_num(0))));
  kept.push_back(std::move(s.exprs.back()));
  s.exprs = std::move(kept);
  changed_ = true;
}

void FullOptimizer::tidy_seq_tail(ast::SeqExpr& s) {
  if (s.exprs.size() < 2) return;
  // (a(), b(), void 0)  is  (a(), void b())
  Expr& before = *s.exprs[s.exprs.size() - 2];
  if (is_undefined_value(*s.exprs.back()) &&
      !(before.is_unary() && before.as_unary().op == ast::UnaryOp::Void)) {
    s.exprs.pop_back();
    ast::Box<Expr>& last = s.exprs.back();
    Span span = ast::span_of(*last);
    last = b::boxed(b::expr_unary(ast::UnaryOp::Void, std::move(last), {.span = span}));
    changed_ = true;
  }
  // (x = f(), x)  is  x = f() for a binding the program declares.
  if (s.exprs.size() < 2 || !s.exprs.back()->is_ident() || ctx_.inside_with) return;
  const ast::Ident& x = s.exprs.back()->as_ident();
  const ast::AssignExpr* a = s.exprs[s.exprs.size() - 2]->get_assign();
  if (!a || a->op != ast::AssignOp::Assign || x.ctxt == eval_.unresolved_ctxt) return;
  const ast::Ident* target = plain_target(*a);
  if (!target || target->sym != x.sym || target->ctxt != x.ctxt) return;
  for (const ast::Id& name : fn_expr_names_)
    if (name == ast::to_id(x)) return;
  s.exprs.pop_back();
  changed_ = true;
}

// ---- literals and known values

void FullOptimizer::dot_access_for_string_key(Expr& e) {
  ast::ComputedPropName* key = nullptr;
  if (ast::MemberExpr* m = e.get_member(); m && m->prop.is_computed())
    key = &m->prop.as_computed();
  else if (ast::SuperPropExpr* sp = e.get_super_prop(); sp && sp->prop.is_computed())
    key = &sp->prop.as_computed();
  if (!key || !key->expr->is_lit() || !key->expr->as_lit().is_str()) return;
  const ast::Str& str = key->expr->as_lit().as_str();
  std::string_view v = str.value.str();
  if (v.empty() || !((v[0] >= 'a' && v[0] <= 'z') || (v[0] >= 'A' && v[0] <= 'Z'))) return;
  for (char c : v)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '$'))
      return;
  Atom name = str.value;
  Span span = str.span;
  if (ast::MemberExpr* m = e.get_member())
    m->prop = b::member_prop_ident(name, {.span = span});
  else
    e.as_super_prop().prop = b::super_prop_ident(name, {.span = span});
  changed_ = true;
}

void FullOptimizer::compress_bool_literal(Expr& e) {
  if (!e.is_lit() || !e.as_lit().is_bool()) return;
  const ast::Bool& v = e.as_lit().as_bool();
  utils::make_bool_expr(e, v.span, v.value);
  changed_ = true;
}

// Building the literal runs nothing: the shared reducer's answer, a declared
// name read only where the usage data says it has no dead zone.
bool FullOptimizer::builds_nothing(const Expr& e) const {
  return ask_unused_rules([&](const utils::UnusedRules& rules) {
    return !utils::expr_may_have_side_effects(e, eval_, rules);
  });
}

void FullOptimizer::fold_typeof_of_known_kind(Expr& e) {
  ast::UnaryExpr* u = e.get_unary();
  if (!u || u->op != ast::UnaryOp::TypeOf) return;
  const Expr& arg = *u->arg;
  std::optional<Atom> kind;
  // Only operands that make nothing happen when they are built.
  if ((arg.is_array() || arg.is_object()) && builds_nothing(arg)) {
    kind = Atom("object");
  } else if (arg.is_fn() || arg.is_arrow()) {
    kind = Atom("function");
  } else if (arg.is_ident() && !ctx_.inside_with) {
    auto it = typeof_values_.find(ast::to_id(arg.as_ident()));
    if (it != typeof_values_.end()) kind = it->second;
  }
  if (!kind) return;
  Span span = u->span;
  e = b::expr_lit(b::lit_str(*kind, {.span = span}));
  changed_ = true;
}

void FullOptimizer::fold_literal_equality(Expr& e) {
  ast::BinExpr* n = e.get_bin();
  if (!n || (n->op != BinaryOp::EqEq && n->op != BinaryOp::NotEq)) return;
  auto lt = utils::expr_value_type(*n->left);
  auto rt = utils::expr_value_type(*n->right);
  if (!lt || !rt || *lt != *rt) return;
  std::optional<bool> equal;
  switch (*lt) {
    case utils::JsType::Str: {
      auto l = utils::expr_as_pure_string(*n->left, eval_);
      auto r = utils::expr_as_pure_string(*n->right, eval_);
      if (l && r) equal = l->str() == r->str();
      break;
    }
    case utils::JsType::Num: {
      auto l = utils::expr_as_pure_number(*n->left, eval_);
      auto r = utils::expr_as_pure_number(*n->right, eval_);
      if (l && r) equal = *l == *r;
      break;
    }
    case utils::JsType::Undefined:
    case utils::JsType::Null:
    case utils::JsType::Bool: {
      // Two symbols are never equal however true both are: not folded.
      auto l = utils::expr_as_pure_bool(*n->left, eval_);
      auto r = utils::expr_as_pure_bool(*n->right, eval_);
      if (l && r) equal = *l == *r;
      break;
    }
    default:
      break;
  }
  if (!equal) return;
  Span span = n->span;
  bool value = n->op == BinaryOp::EqEq ? *equal : !*equal;
  e = b::expr_lit(b::lit_bool({.span = span, .value = value}));
  changed_ = true;
}

void FullOptimizer::shorten_global_constant(Expr& e) {
  if (!e.is_ident() || e.as_ident().ctxt != eval_.unresolved_ctxt) return;
  const ast::Ident& id = e.as_ident();
  Span span = id.span;
  if (id.sym == "undefined") {
    Expr v = b::void_zero();
    v.as_unary().span = span;
    e = std::move(v);
    changed_ = true;
  } else if (id.sym == "Infinity" && !options_.keep_infinity && !minus_operand_) {
    // -(1/0) prints as -1/0, which reads otherwise after `typeof` or `%`.
    e = b::expr_bin(BinaryOp::Div, b::boxed(b::expr_lit(b::lit_num(1))),
                    b::boxed(b::expr_lit(b::lit_num(0))), {.span = span});
    changed_ = true;
  }
}

void FullOptimizer::evaluate_numeric_expr(Expr& e) {
  ast::BinExpr* n = e.get_bin();
  if (!n || (n->op != BinaryOp::Exp && n->op != BinaryOp::Div)) return;
  auto l = utils::expr_as_pure_number(*n->left, eval_);
  auto r = utils::expr_as_pure_number(*n->right, eval_);
  if (!l || !r) return;
  Span span = n->span;
  if (n->op == BinaryOp::Exp) {
    // Only exact results: engines round other powers in their own ways.
    // x ** 0 is 1 for every x, NaN included.
    if (*r == 0) {
      e = b::expr_lit(b::lit_num(1, {.span = span}));
      changed_ = true;
      return;
    }
    if (std::isnan(*l) || std::isnan(*r)) {
      e = b::expr_ident(Atom("NaN"), {.span = span, .ctxt = eval_.unresolved_ctxt});
      changed_ = true;
      return;
    }
    if (*l != std::trunc(*l) || *r != std::trunc(*r) || *r < 0 || *r > 64) return;
    double v = std::pow(*l, *r);
    if (!std::isfinite(v) || std::fabs(v) > 9007199254740992.0) return;
    e = b::expr_lit(b::lit_num(v, {.span = span}));
    changed_ = true;
    return;
  }
  double a = *l, d = *r;
  if (std::isnan(a) || std::isinf(a) || d != 0) return;
  if ((a == 0 || a == 1) && d == 0) return;
  if (a != 0 && std::fabs(a) < 2.2250738585072014e-308) return;
  if (a == 0) return;
  bool negative = std::signbit(a) != std::signbit(d);
  Expr inf = b::expr_ident(Atom("Infinity"), {.span = span});
  if (negative)
    e = b::expr_unary(ast::UnaryOp::Minus, b::boxed(std::move(inf)), {.span = span});
  else
    e = std::move(inf);
  changed_ = true;
}

void FullOptimizer::drop_double_negation_of_bool(Expr& e) {
  ast::UnaryExpr* outer = e.get_unary();
  if (!outer || outer->op != ast::UnaryOp::Bang || !outer->arg->is_unary()) return;
  ast::UnaryExpr& inner = outer->arg->as_unary();
  if (inner.op != ast::UnaryOp::Bang) return;
  Expr& x = *inner.arg;
  bool shape = x.is_unary() && x.as_unary().op == ast::UnaryOp::Bang;
  if (ast::BinExpr* bx = x.get_bin()) {
    switch (bx->op) {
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
        shape = true;
        break;
      default:
        break;
    }
  }
  auto t = utils::expr_value_type(x);
  if (!shape || !t || *t != utils::JsType::Bool) return;
  Expr moved = std::move(x);
  e = std::move(moved);
  changed_ = true;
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
  typeof_undefined_to_void(n);
  if (options_.comparisons && is_equality(n.op) && n.left->is_ident() && !ctx_.inside_with &&
      ast::eq_ignore_span(*n.left, *n.right)) {
    // A function or an object is never NaN: it always equals itself.
    auto it = typeof_values_.find(ast::to_id(n.left->as_ident()));
    if (it != typeof_values_.end() && (it->second == "function" || it->second == "object")) {
      utils::make_bool_expr(*n.left, {}, n.op == BinaryOp::EqEq || n.op == BinaryOp::EqEqEq);
      *n.right = b::expr_invalid({.span = ast::span_of(*n.right)});
      changed_ = true;
      return;
    }
  }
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
    // A chain of the same operator never gives the value sought (`&&` is never
    // true, `||` never false): reading it at every link is quadratic.
    const Expr* m = &*mid;
    while (m->is_paren()) m = &*m->as_paren().expr;
    utils::PureValue<bool> v{false, std::nullopt};
    if (!m->is_bin() || m->as_bin().op != n.op) v = utils::expr_known_bool(*mid, eval_);
    if (v.value && v.pure && *v.value == (n.op == BinaryOp::LogicalAnd)) {
      *mid = b::expr_invalid({.span = ast::span_of(*mid)});
      changed_ = true;
    }
  }

  merge_null_undefined_checks(n);
  concat_operands_in_string_context(n);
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
