// Small boolean, comparison and exit-value rewrites: e && true over booleans,
// !a && !b whose value nobody reads, typeof x == "undefined", the pair of
// null and undefined checks, and assignments a return makes to locals that
// nothing reads afterwards.
#include <optional>
#include <string>
#include <utility>

#include "../pure/helpers.h"
#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/assign_op.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::BinaryOp;
using ast::Expr;

// e && true and e || false over booleans: the right side decides nothing, so
// the value is e itself (as a boolean outside a test).
// A node's own visit has looked at everything below it, so the call for each
// node of a chain looks only as far down as the steps before it change
// things (two levels); reading the whole chain at every link is quadratic.
void FullOptimizer::simplify_logical(Expr& e, int levels) {
  if (!options_.conditionals && !options_.reduce_vars) return;
  ast::BinExpr* n = e.get_bin();
  if (!n) return;
  if (n->op != BinaryOp::LogicalAnd && n->op != BinaryOp::LogicalOr) return;
  if (levels != 0) {
    ast::deep([&] {
      simplify_logical(*n->left, levels - 1);
      simplify_logical(*n->right, levels - 1);
    });
  }
  // A binary operand's type may read a whole chain below it: the other
  // operand's first, and the right side's value before it.
  // A right side of the same operator is never known true under && (nor
  // false under ||): its truthiness, which reads the whole chain, decides nothing.
  if (const ast::BinExpr* r = n->right->get_bin(); r && r->op == n->op) return;
  const Expr& first = n->left->is_bin() ? *n->right : *n->left;
  const Expr& second = n->left->is_bin() ? *n->left : *n->right;
  if (utils::expr_value_type(first) != utils::JsType::Bool) return;
  utils::PureValue<bool> right = utils::expr_known_bool(*n->right, eval_);
  if (!right.pure || !right.value || *right.value != (n->op == BinaryOp::LogicalAnd)) return;
  if (utils::expr_value_type(second) != utils::JsType::Bool) return;
  changed_ = true;
  Expr left = std::move(*n->left);
  if (ctx_.bool_only) {
    e = std::move(left);
  } else {
    Span span = ast::span_of(left);
    e = b::expr_unary(ast::UnaryOp::Bang,
                      b::boxed(b::expr_unary(ast::UnaryOp::Bang, b::boxed(std::move(left)))),
                      {.span = span});
  }
}

// !a && !b  is  a || b when nobody reads the value: the same operands run
// under the same conditions.
void FullOptimizer::negate_inside_logical(Expr& e) {
  if (ast::SeqExpr* s = e.get_seq()) {
    ast::deep([&] {
      for (auto& x : s->exprs) negate_inside_logical(*x);
    });
    return;
  }
  ast::BinExpr* n = e.get_bin();
  if (!n || (n->op != BinaryOp::LogicalAnd && n->op != BinaryOp::LogicalOr)) return;
  if (pure::negation_cost(eval_, e, true, true) >= 0) return;
  n->op = n->op == BinaryOp::LogicalAnd ? BinaryOp::LogicalOr : BinaryOp::LogicalAnd;
  pure::negate_expr(eval_, *n->left, true, false);
  pure::negate_expr(eval_, *n->right, true, true);
  changed_ = true;
}

namespace {

const Expr& unparen(const Expr& e) {
  const Expr* p = &e;
  while (p->is_paren()) p = &*p->as_paren().expr;
  return *p;
}

bool is_undefined_str(const Expr& e) {
  return e.is_lit() && e.as_lit().is_str() && e.as_lit().as_str().value == "undefined";
}

bool is_equality(BinaryOp op) {
  return op == BinaryOp::EqEq || op == BinaryOp::NotEq || op == BinaryOp::EqEqEq ||
         op == BinaryOp::NotEqEq;
}

}  // namespace

// typeof x == "undefined"  is  x === void 0 where reading x cannot throw
// where typeof would not: anything but a name nothing declares. (An object
// that pretends to be undefined, which some hosts have, is told apart only
// by typeof: the `typeofs` option allows the rewrite.)
void FullOptimizer::typeof_undefined_to_void(ast::BinExpr& n) {
  if (!options_.typeofs || !is_equality(n.op)) return;
  auto rewrite = [&](ast::Box<Expr>& literal_side, ast::Box<Expr>& typeof_side) {
    if (!is_undefined_str(*literal_side)) return false;
    ast::UnaryExpr* t = typeof_side->get_unary();
    if (!t || t->op != ast::UnaryOp::TypeOf) return false;
    const Expr& arg = unparen(*t->arg);
    if (arg.is_ident() && (arg.as_ident().ctxt == eval_.unresolved_ctxt || ctx_.inside_with ||
                           data_->top.has_eval_call))
      return false;
    Span span = literal_side->as_lit().as_str().span;
    Expr v = b::void_zero();
    v.as_unary().span = span;
    *literal_side = std::move(v);
    ast::Box<Expr> operand = std::move(t->arg);
    typeof_side = std::move(operand);
    return true;
  };
  if (!rewrite(n.left, n.right) && !rewrite(n.right, n.left)) return;
  if (n.op == BinaryOp::EqEq) n.op = BinaryOp::EqEqEq;
  if (n.op == BinaryOp::NotEq) n.op = BinaryOp::NotEqEq;
  changed_ = true;
}

// Whether reading a property of `e` may be seen: a getter, `__proto__`, an
// object somebody writes to or that is unknown.
bool FullOptimizer::must_keep_property_read(const Expr& e, bool allow_getter,
                                            bool only_ident) const {
  return ast::deep([&] {
    if (only_ident && !e.is_ident()) return true;
    switch (e.kind()) {
      case Expr::Kind::Array:
      case Expr::Kind::Fn:
      case Expr::Kind::Arrow:
      case Expr::Kind::Class:
        return false;
      case Expr::Kind::Object: {
        for (const ast::PropOrSpread& p : e.as_object().props) {
          if (p.is_spread()) {
            if (must_keep_property_read(*p.as_spread().expr, allow_getter, only_ident)) return true;
            continue;
          }
          const ast::Prop& prop = *p.as_prop();
          auto named_proto = [](const ast::PropName& k) {
            return (k.is_ident() && k.as_ident().sym == "__proto__") ||
                   (k.is_str() && k.as_str().value == "__proto__");
          };
          switch (prop.kind()) {
            case ast::Prop::Kind::Shorthand:
              if (prop.as_shorthand().sym == "__proto__") return true;
              break;
            case ast::Prop::Kind::KeyValue:
              if (named_proto(prop.as_key_value().key)) return true;
              break;
            case ast::Prop::Kind::Getter:
              if (!allow_getter) return true;
              break;
            case ast::Prop::Kind::Setter:
            case ast::Prop::Kind::Assign:
              return true;
            default:
              break;
          }
        }
        return false;
      }
      case Expr::Kind::Seq: {
        const auto& exprs = e.as_seq().exprs;
        return exprs.empty() || must_keep_property_read(*exprs.back(), allow_getter, only_ident);
      }
      case Expr::Kind::Paren:
        return must_keep_property_read(*e.as_paren().expr, allow_getter, only_ident);
      case Expr::Kind::Ident: {
        const ast::Ident& id = e.as_ident();
        if (id.ctxt == eval_.unresolved_ctxt)
          return ctx_.inside_with || !pure::is_pure_member_global(id.sym.str());
        const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
        if (!u || !u->declared) return true;
        return u->assignment_count >= 2 || u->property_write_count != 0 || !u->safe_property_access;
      }
      default:
        return true;
    }
  });
}

namespace {

// `x === null` and `x === undefined` of one operand: the side that is null
// or undefined, free of effects, and the other side.
struct NullishCheck {
  bool is_null;
  const Expr* other;
};

std::optional<NullishCheck> nullish_check(const ast::BinExpr& n, const utils::EvalContext& eval) {
  for (int side = 0; side < 2; ++side) {
    const Expr& lit = side == 0 ? *n.left : *n.right;
    const Expr& other = side == 0 ? *n.right : *n.left;
    // A program may declare a name `undefined` of its own.
    bool is_null = lit.is_lit() && lit.as_lit().is_null();
    bool is_undefined =
        (lit.is_ident() && lit.as_ident().sym == "undefined" &&
         lit.as_ident().ctxt == eval.unresolved_ctxt) ||
        (lit.is_unary() && lit.as_unary().op == ast::UnaryOp::Void &&
         !utils::expr_may_have_side_effects(*lit.as_unary().arg, eval, utils::Conversions::Run));
    if (!is_null && !is_undefined) continue;
    return NullishCheck{is_null, &other};
  }
  return std::nullopt;
}

}  // namespace

// x === null || x === undefined  is  x == null (and the negated pair with
// &&), where reading x twice is reading it once.
std::optional<Expr> FullOptimizer::merge_null_undefined_pair(Span span, BinaryOp op, Expr& left,
                                                             Expr& right) {
  ast::BinExpr* l = left.get_bin();
  ast::BinExpr* r = right.get_bin();
  if (!l || !r || l->op != r->op || ctx_.inside_with) return std::nullopt;
  bool strict_eq = l->op == BinaryOp::EqEqEq;
  if (!(strict_eq && op == BinaryOp::LogicalOr) &&
      !(l->op == BinaryOp::NotEqEq && op == BinaryOp::LogicalAnd))
    return std::nullopt;
  std::optional<NullishCheck> a = nullish_check(*l, eval_);
  std::optional<NullishCheck> c = nullish_check(*r, eval_);
  if (!a || !c || a->is_null == c->is_null) return std::nullopt;
  const Expr& shared = *a->other;
  if (!ast::eq_ignore_span(shared, *c->other)) return std::nullopt;
  bool plain = false;
  if (shared.is_ident())
    plain = shared.as_ident().ctxt != eval_.unresolved_ctxt && !ctx_.inside_with;
  else if (shared.is_lit())
    plain = true;
  else if (const ast::MemberExpr* m = shared.get_member())
    plain = m->prop.is_ident() && !must_keep_property_read(*m->obj, false, false);
  if (!plain) return std::nullopt;
  ast::Box<Expr> operand = a->other == &*l->left ? std::move(l->left) : std::move(l->right);
  return b::expr_bin(strict_eq ? BinaryOp::EqEq : BinaryOp::NotEq,
                     b::boxed(b::expr_lit(b::lit_null())), std::move(operand), {.span = span});
}

void FullOptimizer::merge_null_undefined_checks(ast::BinExpr& n) {
  if (n.op != BinaryOp::LogicalOr && n.op != BinaryOp::LogicalAnd) return;
  if (std::optional<Expr> merged = merge_null_undefined_pair(n.span, n.op, *n.left, *n.right)) {
    ast::BinExpr& m = merged->as_bin();
    n.op = m.op;
    ast::Box<Expr> ml = std::move(m.left);
    ast::Box<Expr> mr = std::move(m.right);
    n.left = std::move(ml);
    n.right = std::move(mr);
    changed_ = true;
    return;
  }
  // a || x === null || x === undefined
  ast::BinExpr* l = n.left->get_bin();
  if (!l || l->op != n.op) return;
  Span span = ast::span_of(*n.right);
  if (std::optional<Expr> merged = merge_null_undefined_pair(span, n.op, *l->right, *n.right)) {
    ast::Box<Expr> head = std::move(l->left);
    n.left = std::move(head);
    *n.right = std::move(*merged);
    changed_ = true;
  }
}

// Whether nothing can read the local once the function has left: a `var`
// (or a parameter `arguments` does not show) of this very function that no
// closure, eval or with reaches.
bool FullOptimizer::dead_after_exit(const ast::Ident& id) const {
  if (id.ctxt == eval_.unresolved_ctxt || ctx_.inside_with || data_->top.has_eval_call ||
      data_->top.has_with_stmt)
    return false;
  for (const ast::Id& name : fn_expr_names_)
    if (name == ast::to_id(id)) return false;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
  if (!u || !u->declared || !u->function_local || u->used_in_other_function || u->exported ||
      u->is_catch_parameter || u->at_top_level)
    return false;
  if (u->is_parameter) return !parameters_aliased_;
  return u->declaration_kind == usage_analyzer::DeclKind::Var && !u->is_function_declaration;
}

// return a = f()  is  return f(), and return a += 1  is  return a + 1, for
// locals nothing reads after the function leaves. Not inside a `try` (or a
// `catch` with a `finally`), which may read them afterwards.
bool FullOptimizer::drop_assignment_before_exit(Expr& e) {
  if (!options_.dead_code || ctx_.inside_try) return false;
  ast::AssignExpr* a = e.get_assign();
  if (!a) return false;
  const ast::Ident* target = a->left.is_simple() && a->left.as_simple().is_ident()
                                 ? &a->left.as_simple().as_ident().id
                                 : nullptr;
  if (a->op == ast::AssignOp::Assign) {
    drop_assignment_before_exit(*a->right);
    if (!target || !dead_after_exit(*target)) return false;
    Expr value = std::move(*a->right);
    e = std::move(value);
    changed_ = true;
    return true;
  }
  std::optional<BinaryOp> op = utils::binary_op_of(a->op);
  if (!op || *op == BinaryOp::Exp || !target || !dead_after_exit(*target)) return false;
  const ast::Ident& id = *target;
  Span span = a->span;
  ast::Box<Expr> left = b::boxed(b::expr_ident(id.sym, {.span = id.span, .ctxt = id.ctxt}));
  ast::Box<Expr> right = std::move(a->right);
  e = b::expr_bin(*op, std::move(left), std::move(right), {.span = span});
  changed_ = true;
  return true;
}

void FullOptimizer::rewrite_exit_value(ast::Box<Expr>& value) {
  drop_assignment_before_exit(*value);
}

}  // namespace quarn::minifier::full
