// The fixer's visit of one expression: remove its own parentheses, fix its
// children in the contexts they need, then put back the parentheses the
// printed code needs, around a child or around the expression itself.

#include "fixer/fixer_impl.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/stack_guard.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::fixer_detail {

using namespace ast;
using K = Expr::Kind;

namespace {

int precedence(BinaryOp op) {
  switch (op) {
    case BinaryOp::LogicalOr:
    case BinaryOp::NullishCoalescing:
      return 1;
    case BinaryOp::LogicalAnd:
      return 2;
    case BinaryOp::BitOr:
      return 3;
    case BinaryOp::BitXor:
      return 4;
    case BinaryOp::BitAnd:
      return 5;
    case BinaryOp::EqEq:
    case BinaryOp::NotEq:
    case BinaryOp::EqEqEq:
    case BinaryOp::NotEqEq:
      return 6;
    case BinaryOp::Lt:
    case BinaryOp::LtEq:
    case BinaryOp::Gt:
    case BinaryOp::GtEq:
    case BinaryOp::In:
    case BinaryOp::InstanceOf:
      return 7;
    case BinaryOp::LShift:
    case BinaryOp::RShift:
    case BinaryOp::ZeroFillRShift:
      return 8;
    case BinaryOp::Add:
    case BinaryOp::Sub:
      return 9;
    case BinaryOp::Mul:
    case BinaryOp::Div:
    case BinaryOp::Mod:
      return 10;
    case BinaryOp::Exp:
      return 11;
  }
  return 0;
}

// `as` and `satisfies` bind like the relational operators.
constexpr int kTsAsPrecedence = 7;

bool is_relational(BinaryOp op) {
  return op == BinaryOp::Lt || op == BinaryOp::LtEq || op == BinaryOp::Gt || op == BinaryOp::GtEq;
}

bool is_equality(BinaryOp op) {
  return op == BinaryOp::EqEq || op == BinaryOp::NotEq || op == BinaryOp::EqEqEq ||
         op == BinaryOp::NotEqEq;
}

bool is_unary_op(const Expr& e, UnaryOp op) {
  return e.is_unary() && e.as_unary().op == op;
}

bool is_str_or_num(const Lit& l) {
  return l.is_str() || l.is_num();
}

// The kinds whose first token is their first child's: at the start of a
// statement their first child is at the start too.
bool keeps_statement_start(const Expr& e) {
  // Call is not listed although its callee comes first. The callee is visited in the Callee
  // context instead, and the context of the whole call is handed to fix_callee and
  // wrap_callee_after, which decide on a leading function or class.
  switch (e.kind()) {
    case K::Bin:
    case K::Assign:
    case K::Member:
    case K::Cond:
    case K::Seq:
    case K::TaggedTpl:
    case K::OptChain:
    case K::TsAs:
    case K::TsSatisfies:
    case K::TsConstAssertion:
    case K::TsNonNull:
    case K::TsInstantiation:
      return true;
    case K::Update:
      // `x++` starts with its operand, `++x` with the operator.
      return !e.as_update().prefix;
    default:
      return false;
  }
}

// At the start of a statement `{` opens a block, and `function` and `class` open declarations, so
// these expressions can't stand there bare.
bool starts_badly(const Expr& e) {
  return e.is_object() || e.is_fn() || e.is_class();
}

// A wrapped kind that would otherwise extend past the operand of a prefix
// operator: `-(a + b)`, `typeof (a, b)`, `<T>(a ? b : c)`.
bool prefix_operand_needs_parens(const Expr& e) {
  // Prefix operators and `await` are left out because they nest without parentheses, as in `typeof
  // await x`.
  switch (e.kind()) {
    case K::Assign:
    case K::Cond:
    case K::Seq:
    case K::Arrow:
    case K::Yield:
    case K::Bin:
    case K::TsInstantiation:
      return true;
    default:
      return is_ts_binary_like(e);
  }
}

// `a<T>` followed by a token that can start an expression reads as two
// comparisons: `a<T> + b` is `a < T > +b`.
bool is_instantiation(const Expr& e) {
  return e.is_ts_instantiation();
}

// -1 / 0 and -2 * 3 mean the same with the minus on the left literal.
bool is_negated_literal_product(const UnaryExpr& u) {
  // `-(2 * 3)` and `-2 * 3` are both -6, so the parentheses can go. This holds for `*` and `/` but
  // not for `+`: `-(1 + 2)` is -3 while `-1 + 2` is 1. The sign bit is tested rather than `< 0` so
  // that a left literal of -0 is refused too; it already brings a minus of its own.
  if (u.op != UnaryOp::Minus || !u.arg->is_bin()) return false;
  const BinExpr& b = u.arg->as_bin();
  if (b.op != BinaryOp::Mul && b.op != BinaryOp::Div) return false;
  const Lit* l = b.left->get_lit();
  const Lit* r = b.right->get_lit();
  return l && r && l->is_num() && r->is_num() && !std::signbit(l->as_num().value);
}

// What may stand before `!` or the `<T>` of an instantiation without parentheses.
bool is_postfix_operand(const Expr& e) {
  // Objects, functions and classes count as operands here even though they can't open a statement;
  // fix_ts_inner checks their position on its own.
  switch (e.kind()) {
    case K::This:
    case K::Array:
    case K::Object:
    case K::Fn:
    case K::Class:
    case K::Member:
    case K::SuperProp:
    case K::Call:
    case K::Ident:
    case K::Tpl:
    case K::TaggedTpl:
    case K::MetaProp:
    case K::Paren:
    case K::JSXElement:
    case K::JSXFragment:
    case K::TsNonNull:
    case K::OptChain:
    case K::PrivateName:
    case K::Invalid:
      return true;
    case K::New:
      // In `new A<T>` the type arguments would belong to the `new`, so a `new` without an argument
      // list needs parentheses first.
      return e.as_new().args.has_value();
    case K::Lit:
      // A negative number prints as a minus and a literal, and the postfix would then bind to the
      // literal alone.
      return !is_num_with_sign(e);
    default:
      return false;
  }
}

}  // namespace

// ---- the two primitives

void Fixer::wrap_in_parens(Expr& e) {
  // With removal_only_ set each wrap is a no-op, so the rest of the pass can run its rules
  // unchanged and still just remove parentheses. After a real wrap the caller's reference holds
  // the parenthesised expression, so later tests of its kind no longer match and don't wrap it
  // twice.
  if (removal_only_) return;
  Span span = span_of(e);
  // If parentheses were recorded around an expression with this span, the new ones take over their
  // span; otherwise they get the span of the expression itself.
  if (!paren_spans_.empty())
    if (std::optional<Span> former = paren_spans_.take(span)) span = *former;
  replace_with_paren(e, span);
}

// Strips parentheses and one-element sequences in a loop, since either can hold the other. `((a,
// b))` loses both pairs and stops at the sequence of two. Whatever is still needed is put back
// later by wrap_in_parens.
void Fixer::remove_parens(Expr& e) {
  while (true) {
    if (ParenExpr* p = e.get_paren()) {
      record_removal(span_of(*p->expr), p->span);
      // `e` owns the node that owns the inner expression. Moving it to a local first keeps it
      // alive while the assignment to `e` destroys the old wrapper.
      Expr inner = std::move(*p->expr);
      e = std::move(inner);
    } else if (SeqExpr* s = e.get_seq(); s && s->exprs.size() == 1) {
      Expr inner = std::move(*s->exprs[0]);
      e = std::move(inner);
    } else {
      return;
    }
  }
}

// ---- the visit

namespace {

// `a.b.c` and `this.a`: names down to a name or `this` hold nothing to fix.
bool is_plain_member_chain(const Expr& e) {
  // Walks down in a loop, so a long chain costs no stack. `a.b[c].d` is refused because a computed
  // key holds an expression that may need fixing, and a lone name is refused by `at != &e`, as it
  // is not a chain.
  const Expr* at = &e;
  while (const MemberExpr* m = at->get_member()) {
    if (m->prop.is_computed()) return false;
    at = &*m->obj;
  }
  return at != &e && (at->is_ident() || at->is_this());
}

bool is_inert(const Expr& e) {
  return e.is_ident() || e.is_lit() || e.is_this() || is_plain_member_chain(e);
}

// `f(a, b.c)`: a call of a name or such a chain with only such arguments.
bool is_inert_call(const Expr& e) {
  // Spread arguments pass as well: `f(...a)` has nothing to fix when `a` itself is inert. A
  // parenthesised callee or argument fails the tests, so its parentheses still get removed by the
  // full visit.
  const CallExpr* c = e.get_call();
  if (c == nullptr || !c->callee.is_expr()) return false;
  const Expr& callee = *c->callee.as_expr();
  if (!callee.is_ident() && !is_plain_member_chain(callee)) return false;
  for (const ExprOrSpread& a : c->args)
    if (!is_inert(*a.expr)) return false;
  return true;
}

}  // namespace

// Entry to the full visit. The shortcut comes first because plain chains and calls of them are
// complete as they stand; the rest recurses through fix_expr_inner with a check for stack space,
// as the nesting depth is up to the input.
void Fixer::fix_compound_expr(Expr& e) {
  // Chains of names and calls of them have nothing to remove or fix.
  if (is_plain_member_chain(e) || is_inert_call(e)) {
    // The flag speaks about this one expression. Left set, it would make a later sequence look
    // like an element of an outer one, and that sequence would not be processed.
    seq_element_ = false;
    return;
  }
  ensure_sufficient_stack([&] { fix_expr_inner(e); });
}

// Visits one expression in a fixed order: strip its parentheses, fix the children, restore the
// context, then apply the rules that need the finished children. `outer` and `outer_for_new` keep
// the state on entry, because context_ and for_new_ may change on the way. The kind is read again
// after the strip, which can replace `e`.
[[gnu::always_inline]] inline void Fixer::fix_expr_inner(Expr& e) {
  const FixerContext outer = context_;
  const bool outer_for_new = for_new_;
  const bool seq_element = seq_element_;
  seq_element_ = false;
  if (e.is_paren() || e.is_seq()) remove_parens(e);
  // Judged after the removal: `((function () {})() + 1);` is a binary at the
  // start of a statement, not a parenthesised expression.
  if (outer == FixerContext::StatementStart && !keeps_statement_start(e))
    context_ = FixerContext::Free;
  fix_children(e, outer, outer_for_new);
  context_ = outer;
  for_new_ = outer_for_new;
  if (e.is_seq()) {
    // An element of another sequence is left unflattened here; the outer sequence splices it into
    // its own list and applies the rules once.
    if (!seq_element) fix_seq_expr(e, outer);
    return;
  }
  // Only these kinds have rules to apply after their children.
  switch (e.kind()) {
    // These rules may wrap `e` itself or look at what the children have become, so they have to
    // run last.
    case K::Bin:
    case K::Cond:
    case K::Call:
    case K::OptChain:
      after_children(e, outer, outer_for_new);
      return;
    default:
      return;
  }
}

// Fixes the children of `e` in the context each one stands in. context_ may already have been
// relaxed to Free, so rules that depend on where the whole expression stands use `outer` and
// `outer_for_new`. A child is wrapped after its own visit, since that visit would strip the new
// parentheses again.
[[gnu::always_inline]] inline void Fixer::fix_children(Expr& e, FixerContext outer,
                                                       bool outer_for_new) {
  switch (e.kind()) {
    case K::Array: {
      Save s(*this);
      // Commas separate the elements, so a sequence among them must wrap itself: `[(a, b), c]`.
      // Inside the brackets an `in` can't be taken for that of a `for` head, hence the cleared
      // flag.
      context_ = FixerContext::NoComma;
      in_for_head_ = false;
      for (Option<ExprOrSpread>& el : e.as_array().elems) {
        // A hole, as in `[a, , b]`, has no expression.
        if (!el) continue;
        fix_expr(*el->expr);
        if (!el->spread && el->expr->is_yield()) wrap_in_parens(*el->expr);
      }
      return;
    }
    case K::Object:
      visit_mut_object_lit(e.as_object());
      return;
    case K::Fn:
      visit_mut_function(*e.as_fn().function);
      return;
    case K::Class:
      visit_mut_class(*e.as_class().class_);
      return;
    case K::Arrow:
      fix_arrow(e.as_arrow());
      return;
    case K::Unary:
      fix_unary_expr(e.as_unary());
      return;
    case K::Update: {
      Expr& arg = *e.as_update().arg;
      fix_expr(arg);
      if (is_ts_binary_like(arg) || arg.is_ts_type_assertion() || is_instantiation(arg))
        wrap_in_parens(arg);
      return;
    }
    case K::Bin:
      fix_bin_expr(e.as_bin());
      return;
    case K::Assign:
      fix_assign_expr(e.as_assign());
      return;
    case K::Member:
      fix_member_expr(e.as_member());
      return;
    case K::SuperProp: {
      SuperProp& p = e.as_super_prop().prop;
      if (p.is_computed()) {
        Save s(*this);
        // Brackets delimit the key, so a sequence may stand in it bare.
        context_ = FixerContext::Free;
        fix_expr(*p.as_computed().expr);
      }
      return;
    }
    case K::Cond: {
      CondExpr& c = e.as_cond();
      // The test comes first in the printed text and keeps the current context; the two branches
      // follow a `?` or `:` and can't open a statement. Sequences in the branches are wrapped in
      // after_children.
      fix_expr(*c.test);
      Save s(*this);
      context_ = FixerContext::Free;
      fix_expr(*c.cons);
      fix_expr(*c.alt);
      return;
    }
    case K::Call:
      fix_call_expr(e.as_call(), outer);
      return;
    case K::New:
      fix_new_expr(e.as_new());
      return;
    case K::Seq: {
      // A sequence in a sequence is left to the outer one, which splices it.
      Vec<Box<Expr>>& exprs = e.as_seq().exprs;
      if (exprs.empty()) return;
      // Set again before each element, because the visit of an element clears it. The first
      // element inherits the position of the whole sequence; the others stand after a comma and
      // are Free.
      seq_element_ = true;
      fix_expr(*exprs[0]);
      Save s(*this);
      context_ = FixerContext::Free;
      for (uint32_t i = 1; i < exprs.size(); ++i) {
        seq_element_ = true;
        fix_expr(*exprs[i]);
      }
      return;
    }
    case K::Tpl:
      for (Box<Expr>& x : e.as_tpl().exprs) fix_expr(*x);
      return;
    case K::TaggedTpl: {
      TaggedTpl& t = e.as_tagged_tpl();
      fix_expr(*t.tag);
      for (Box<Expr>& x : t.tpl->exprs) fix_expr(*x);
      Expr& tag = *t.tag;
      bool wrap = false;
      // A template tag must be a member-like expression, so looser kinds are wrapped: `(a || b)`
      // as a tag would otherwise leave just `b` as the tag. An optional chain is not allowed as a
      // tag at all.
      switch (tag.kind()) {
        case K::Fn:
        case K::Unary:
        case K::Bin:
        case K::Assign:
        case K::Cond:
        case K::Seq:
        case K::Arrow:
        case K::OptChain:
        case K::Yield:
        case K::Await:
        case K::Update:
        case K::TsTypeAssertion:
        case K::TsInstantiation:
          wrap = true;
          break;
        case K::Object:
        case K::Class:
          // `{}` and `class` must not open a statement.
          wrap = outer == FixerContext::StatementStart || outer == FixerContext::Callee;
          break;
        case K::Call:
          // new (f()`x`)() is not new f()`x`().
          wrap = outer == FixerContext::Callee && outer_for_new;
          break;
        default:
          wrap = is_ts_binary_like(tag) || is_new_without_args(tag) || is_num_with_sign(tag);
      }
      if (wrap) wrap_in_parens(tag);
      return;
    }
    case K::Yield: {
      YieldExpr& y = e.as_yield();
      if (!y.arg) return;
      Save s(*this);
      // The operand ends at a comma, so `yield (a, b)` has to keep its parentheses; in this
      // context the sequence wraps itself.
      context_ = FixerContext::NoComma;
      fix_expr(**y.arg);
      return;
    }
    case K::Await: {
      Expr& arg = *e.as_await().arg;
      {
        Save s(*this);
        context_ = FixerContext::NoComma;
        fix_expr(arg);
      }
      // Sequences are missing from the list because the NoComma context has already made them wrap
      // themselves.
      if (arg.is_bin() || arg.is_assign() || arg.is_cond() || arg.is_yield() || arg.is_arrow() ||
          is_ts_binary_like(arg) || is_instantiation(arg))
        wrap_in_parens(arg);
      return;
    }
    case K::JSXElement:
      visit_mut_jsx_element(*e.as_jsx_element());
      return;
    case K::JSXFragment:
      visit_mut_jsx_fragment(e.as_jsx_fragment());
      return;
    case K::TsAs:
      // The last argument tells fix_ts_inner which rule applies: false for `as` and `satisfies`,
      // which behave like binary operators, true for `!` and type arguments, which bind like a
      // postfix.
      fix_ts_inner(*e.as_ts_as().expr, outer, false);
      return;
    case K::TsSatisfies:
      fix_ts_inner(*e.as_ts_satisfies().expr, outer, false);
      return;
    case K::TsConstAssertion:
      fix_ts_inner(*e.as_ts_const_assertion().expr, outer, false);
      return;
    case K::TsNonNull:
      fix_ts_inner(*e.as_ts_non_null().expr, outer, true);
      return;
    case K::TsInstantiation:
      fix_ts_inner(*e.as_ts_instantiation().expr, outer, true);
      return;
    case K::TsTypeAssertion: {
      Expr& inner = *e.as_ts_type_assertion().expr;
      fix_expr(inner);
      if (prefix_operand_needs_parens(inner)) wrap_in_parens(inner);
      return;
    }
    case K::OptChain:
      fix_opt_chain(e.as_opt_chain(), outer);
      return;
    default:
      return;
  }
}

// Rules that need the fixed children and may wrap the whole expression. A child that fix_children
// has already wrapped is now a parenthesised expression and matches none of the kinds tested here,
// so it gets no second pair.
[[gnu::always_inline]] inline void Fixer::after_children(Expr& e, FixerContext outer,
                                                         bool outer_for_new) {
  switch (e.kind()) {
    case K::Bin: {
      BinExpr& b = e.as_bin();
      // In the head of a `for`, as in `for (var i = ("a" in b); ; )`, a bare `in` would turn the
      // statement into a for-in loop. Once the whole is wrapped its left operand no longer opens a
      // statement, hence the `else`.
      if (b.op == BinaryOp::In && in_for_head_) {
        wrap_in_parens(e);
      } else if (outer == FixerContext::StatementStart && starts_badly(*b.left)) {
        wrap_in_parens(*b.left);
      }
      return;
    }
    case K::Cond: {
      CondExpr& c = e.as_cond();
      Expr& test = *c.test;
      // These kinds would take the `? :` into their own right end: `(a = b) ? c : d` without
      // parentheses assigns the result of the conditional to `a`.
      switch (test.kind()) {
        case K::Assign:
        case K::Cond:
        case K::Seq:
        case K::Arrow:
        case K::Yield:
          wrap_in_parens(test);
          break;
        default:
          if ((outer == FixerContext::StatementStart && starts_badly(test)) ||
              is_ts_binary_like(test) || is_instantiation(test))
            wrap_in_parens(test);
      }
      // Each branch is a single assignment expression, so a comma can't stand in it bare. The
      // branches were visited as Free, where a sequence doesn't wrap itself.
      if (c.cons->is_seq()) wrap_in_parens(*c.cons);
      if (c.alt->is_seq() || is_instantiation(*c.alt)) wrap_in_parens(*c.alt);
      // Wraps a conditional that `new` constructs from: `new (a ? b : c)()`. fix_new_expr relies
      // on this and doesn't list the kind.
      if (outer == FixerContext::Callee && outer_for_new) wrap_in_parens(e);
      return;
    }
    case K::Call: {
      Callee& callee = e.as_call().callee;
      if (callee.is_expr()) wrap_callee_after(e, *callee.as_expr(), outer, outer_for_new);
      return;
    }
    case K::OptChain: {
      OptChainBase& base = *e.as_opt_chain().base;
      if (base.is_call()) wrap_callee_after(e, *base.as_call().callee, outer, outer_for_new);
      return;
    }
    default:
      return;
  }
}

// Second half of the callee rules, after fix_callee, for cases that may wrap the whole call
// instead of the callee. `whole` and `callee` overlap, so just one of them is wrapped.
void Fixer::wrap_callee_after(Expr& whole, Expr& callee, FixerContext outer, bool outer_for_new) {
  if (callee.is_assign() || callee.is_seq() || callee.is_arrow() || callee.is_await()) {
    wrap_in_parens(callee);
  } else if (callee.is_fn()) {
    // After an operator or a comma a function can be called bare, as in `x = function () {}()`. At
    // the start of a statement it would read as a declaration.
    if (outer == FixerContext::NoComma || outer == FixerContext::Free) return;
    // In `new (function () {}())()` the call must be wrapped as a whole. Without that, its
    // argument list would become the one of `new`, and the function itself would be constructed.
    if (outer == FixerContext::Callee && outer_for_new)
      wrap_in_parens(whole);
    else
      wrap_in_parens(callee);
  }
}

// ---- kinds with rules of their own

void Fixer::fix_arrow(ArrowExpr& a) {
  Save s(*this);
  context_ = FixerContext::StatementStart;
  {
    // Parameters stand between parentheses, so `in` is harmless there. The inner Save brings the
    // flag back for the body, whose `in` can still be mistaken for that of a surrounding `for`
    // head.
    Save ps(*this);
    in_for_head_ = false;
    for (Pat& p : a.params) visit_mut_pat(p);
  }
  BlockStmtOrExpr& body = *a.body;
  if (body.is_block_stmt()) {
    visit_mut_block_stmt(body.as_block_stmt());
    return;
  }
  Expr& b = *body.as_expr();
  fix_expr(b);
  if (b.is_object()) {
    wrap_in_parens(b);
  } else if (b.is_seq()) {
    // `() => a, b` would end the arrow at the comma. A destructuring assignment is wrapped below
    // because `{ a } = b` starts with a brace; array patterns get the same treatment.
    wrap_in_parens(b);
  } else if (b.is_assign() && b.as_assign().left.is_pat()) {
    wrap_in_parens(b);
  }
}

// The operand follows the operator, so it is visited as Free. The product exception is tested
// after the visit, when parentheses around the literals are gone.
void Fixer::fix_unary_expr(UnaryExpr& u) {
  {
    Save s(*this);
    context_ = FixerContext::Free;
    fix_expr(*u.arg);
  }
  if (prefix_operand_needs_parens(*u.arg) && !is_negated_literal_product(u)) wrap_in_parens(*u.arg);
}

// Fixes both operands, then decides on their parentheses by comparing precedences. The left
// operand keeps the current context because it comes first in the text. The numbered steps are
// ordered: the early returns in 1 and 2 skip the rest, and an operand wrapped in one step is a
// parenthesised expression for the next.
void Fixer::fix_bin_expr(BinExpr& b) {
  fix_expr(*b.left);
  {
    Save s(*this);
    context_ = FixerContext::Free;
    fix_expr(*b.right);
  }
  const BinaryOp op = b.op;
  const int prec = precedence(op);
  Expr& left = *b.left;
  Expr& right = *b.right;

  // 1. Updates and literals never need parentheses around a comparison.
  if (is_relational(op) && (left.is_update() || left.is_lit()) &&
      (right.is_update() || right.is_lit()))
    return;
  // 2. Shortcuts for logical operators after an update.
  if ((op == BinaryOp::LogicalOr || op == BinaryOp::LogicalAnd) && left.is_update()) {
    if (right.is_assign()) {
      wrap_in_parens(right);
      return;
    }
    if (right.is_call()) return;
  }
  // 3. The left operand of ** cannot be a unary expression.
  if (op == BinaryOp::Exp &&
      (left.is_unary() || is_num_with_sign(left) || left.is_await() || left.is_ts_type_assertion()))
    wrap_in_parens(left);

  // 4. The right operand.
  switch (right.kind()) {
    case K::Assign:
    case K::Cond:
    case K::Seq:
    case K::Arrow:
    case K::Yield:
      wrap_in_parens(right);
      break;
    case K::Bin: {
      BinaryOp r = right.as_bin().op;
      bool same_assoc = r == op && r != BinaryOp::LogicalOr && r != BinaryOp::LogicalAnd &&
                        r != BinaryOp::NullishCoalescing && r != BinaryOp::Exp;
      if (same_assoc || (r != op && precedence(r) <= prec) ||
          (op == BinaryOp::NullishCoalescing && r == BinaryOp::LogicalAnd))
        wrap_in_parens(right);
      break;
    }
    default:
      // From level 7 up, the `as` would apply to more than the right operand: `a + (b as T)`
      // without parentheses casts the sum. Under `==`, level 6, `a == b as T` already groups as
      // wanted.
      if ((is_ts_binary_like(right) && prec >= kTsAsPrecedence) || is_instantiation(right))
        wrap_in_parens(right);
  }

  // 5. The left operand.
  switch (left.kind()) {
    case K::Object:
      if (is_equality(op) || op == BinaryOp::InstanceOf) wrap_in_parens(left);
      break;
    case K::Unary: {
      UnaryOp u = left.as_unary().op;
      if ((u == UnaryOp::Void && !is_equality(op)) || u == UnaryOp::Delete) wrap_in_parens(left);
      break;
    }
    case K::Assign:
    case K::Cond:
    case K::Seq:
    case K::Arrow:
    case K::Yield:
      wrap_in_parens(left);
      break;
    case K::Bin: {
      BinaryOp l = left.as_bin().op;
      if (op != BinaryOp::NullishCoalescing && l == BinaryOp::NullishCoalescing) {
        wrap_in_parens(left);
        return;
      }
      // Here equal levels stay bare: `a - b - c` compares 9 with 9, while `(a + b) * c` has 9
      // below 10 and is wrapped. `**` is the exception, as `a ** b ** c` means `a ** (b ** c)`.
      if (precedence(l) < prec || (l == BinaryOp::Exp && op == BinaryOp::Exp)) wrap_in_parens(left);
      break;
    }
    default:
      if ((is_ts_binary_like(left) && prec >= kTsAsPrecedence) || is_instantiation(left))
        wrap_in_parens(left);
  }

  // 6. ?? does not mix with || and && without parentheses.
  if (op == BinaryOp::NullishCoalescing && left.is_bin() &&
      left.as_bin().op != BinaryOp::NullishCoalescing)
    wrap_in_parens(left);
}

// The right side is visited as Free, where a sequence doesn't wrap itself, so it is wrapped here:
// `a = (b, c)` without parentheses would assign `b`.
void Fixer::fix_assign_expr(AssignExpr& a) {
  fix_assign_target(a.left);
  {
    Save s(*this);
    context_ = FixerContext::Free;
    fix_expr(*a.right);
  }
  // A sequence at the end of a chain of assignments `a = b = (c, d)` needs no
  // second look down the chain: the inner assignment has wrapped its own.
  if (a.right->is_seq()) wrap_in_parens(*a.right);
}

void Fixer::visit_mut_assign_target(AssignTarget& n) {
  fix_assign_target(n);
}

// Fixes the left side of an assignment. Patterns go to their visitors. A simple target is fixed in
// place, and the cases that `break` go on to fix_ts_target, which may replace the target
// altogether; `s` must not be used after that.
void Fixer::fix_assign_target(AssignTarget& t) {
  if (t.is_pat()) {
    AssignTargetPat& p = t.as_pat();
    if (p.is_array())
      visit_mut_array_pat(p.as_array());
    else if (p.is_object())
      visit_mut_object_pat(p.as_object());
    return;
  }
  SimpleAssignTarget& s = t.as_simple();
  switch (s.kind()) {
    case SimpleAssignTarget::Kind::Member:
      fix_member_expr(s.as_member());
      return;
    case SimpleAssignTarget::Kind::SuperProp: {
      SuperProp& p = s.as_super_prop().prop;
      if (p.is_computed()) {
        Save sv(*this);
        context_ = FixerContext::Free;
        fix_expr(*p.as_computed().expr);
      }
      return;
    }
    case SimpleAssignTarget::Kind::OptChain:
      fix_opt_chain(s.as_opt_chain(), context_);
      return;
    case SimpleAssignTarget::Kind::Paren: {
      // Fixed as an expression: its parentheses come back only if needed.
      ParenExpr& p = s.as_paren();
      // The removal is recorded while the inner expression is still in place, as its span is
      // needed. The expression is then fixed and turned back into a target: `(a) = 1` becomes `a =
      // 1`, while `(a as T) = b` gets its parentheses back from fix_ts_target.
      record_removal(span_of(*p.expr), p.span);
      Box<Expr> inner = std::move(p.expr);
      fix_expr(*inner);
      Result<SimpleAssignTarget, Box<Expr>> r = simple_assign_target_from_expr(std::move(inner));
      if (!r.is_ok())
        internal_error("the fixer made a parenthesised assignment target that is not one");
      t = AssignTarget(std::move(r).value());
      fix_ts_target(t);
      return;
    }
    case SimpleAssignTarget::Kind::TsAs:
      fix_ts_inner(*s.as_ts_as().expr, context_, false);
      break;
    case SimpleAssignTarget::Kind::TsSatisfies:
      fix_ts_inner(*s.as_ts_satisfies().expr, context_, false);
      break;
    case SimpleAssignTarget::Kind::TsNonNull:
      // `a! = b` is valid as it stands, so this case returns without going through fix_ts_target.
      fix_ts_inner(*s.as_ts_non_null().expr, context_, true);
      return;
    case SimpleAssignTarget::Kind::TsTypeAssertion: {
      Expr& inner = *s.as_ts_type_assertion().expr;
      fix_expr(inner);
      if (prefix_operand_needs_parens(inner)) wrap_in_parens(inner);
      break;
    }
    case SimpleAssignTarget::Kind::TsInstantiation:
      fix_ts_inner(*s.as_ts_instantiation().expr, context_, true);
      break;
    default:
      return;
  }
  fix_ts_target(t);
}

// `(a as T) = b`: a type assertion or instantiation on the left of `=` keeps its
// parentheses.
void Fixer::fix_ts_target(AssignTarget& t) {
  // Without wrapping, the round trip below would have no effect, so it is skipped.
  if (removal_only_ || !t.is_simple()) return;
  SimpleAssignTarget& s = t.as_simple();
  if (!s.is_ts_as() && !s.is_ts_satisfies() && !s.is_ts_type_assertion() &&
      !s.is_ts_instantiation())
    return;
  // Parentheses are put around an expression, not a target, so the target is moved out, wrapped
  // and converted back. Until the final assignment `t` is in a moved-from state.
  Box<Expr> e = expr_from_simple_assign_target(std::move(s));
  wrap_in_parens(*e);
  Result<SimpleAssignTarget, Box<Expr>> r = simple_assign_target_from_expr(std::move(e));
  QUARN_ASSERT(r.is_ok());
  t = AssignTarget(std::move(r).value());
}

// Fixes the object and a computed key, then wraps the object if `.` would bind to just a part of
// it. The state on entry is copied first, because the rules below ask where this member stands,
// not its children. The object inherits the context, as it comes first in the text.
void Fixer::fix_member_expr(MemberExpr& m) {
  const FixerContext ctx = context_;
  const bool for_new = for_new_;
  const bool chain = in_optional_chain_;
  {
    // Only this member continues a chain, not what stands inside it.
    Save s(*this);
    in_optional_chain_ = false;
    fix_expr(*m.obj);
    if (m.prop.is_computed()) {
      context_ = FixerContext::Free;
      fix_expr(*m.prop.as_computed().expr);
    }
  }
  Expr& obj = *m.obj;
  bool wrap = false;
  switch (obj.kind()) {
    case K::Object:
      // The context also reaches inner objects, so in `({}).a.b` at the start of a statement it is
      // the innermost object that gets wrapped.
      wrap = ctx != FixerContext::NoComma;
      break;
    case K::Fn:
    case K::Unary:
    case K::Update:
    case K::Bin:
    case K::Assign:
    case K::Cond:
    case K::Seq:
    case K::Arrow:
    case K::Class:
    case K::Yield:
    case K::Await:
    case K::TsTypeAssertion:
    case K::TsInstantiation:  // `a<T>.b` reads as a type argument list
      wrap = true;
      break;
    case K::Call:
      // `new (f()).x()` calls `f` and constructs its `x`. Without the parentheses `new` would take
      // the arguments of `f` as its own.
      wrap = ctx == FixerContext::Callee && for_new;
      break;
    case K::New:
      // `(new A).b` without parentheses would construct `A.b`.
      wrap = !obj.as_new().args.has_value();
      break;
    case K::OptChain:
      // Parentheses end the short circuit: in `(a?.b).c` the `.c` is read even when `a` is null,
      // in `a?.b.c` it is skipped. A member that is part of the chain keeps the object bare, any
      // other needs them.
      wrap = !chain;
      break;
    default:
      wrap = is_ts_binary_like(obj) || is_num_with_sign(obj);
  }
  if (wrap) wrap_in_parens(obj);
}

// Expects the caller to have set the NoComma context, which makes sequences among the arguments
// wrap themselves; they are not tested for here.
void Fixer::fix_args(Vec<ExprOrSpread>& args) {
  for (ExprOrSpread& a : args) {
    fix_expr(*a.expr);
    // V8 refuses `g([0], [y] = [1])`, a destructuring assignment after an
    // array literal or a compound assignment in the same argument list.
    if ((!a.spread && a.expr->is_yield()) ||
        (a.expr->is_assign() && a.expr->as_assign().left.is_pat()))
      wrap_in_parens(*a.expr);
  }
}

// First half of the callee rules, shared by plain and optional calls. Functions, assignments and
// sequences are left to wrap_callee_after, which runs once the call is finished.
void Fixer::fix_callee(Expr& callee, FixerContext outer) {
  bool wrap = false;
  switch (callee.kind()) {
    case K::Object:
    case K::Unary:
    case K::Bin:
    case K::Cond:
    case K::Arrow:
    case K::Yield:
    case K::Await:
    case K::Update:
    case K::TsTypeAssertion:
    case K::TsInstantiation:  // `a<T>()` passes the type arguments to the call
      wrap = true;
      break;
    case K::Lit:
      wrap = !is_str_or_num(callee.as_lit()) || is_num_with_sign(callee);
      break;
    case K::New:
      // (new A)() is not new A().
      wrap = !callee.as_new().args.has_value();
      break;
    case K::Class:
      wrap = outer == FixerContext::StatementStart || outer == FixerContext::Callee;
      break;
    default:
      wrap = is_ts_binary_like(callee);
  }
  if (wrap) wrap_in_parens(callee);
}

// The callee is fixed before the arguments, each in its own context, and Save restores the state
// at the end.
void Fixer::fix_call_expr(CallExpr& c, FixerContext outer) {
  Save s(*this);
  const bool chain = in_optional_chain_;
  in_optional_chain_ = false;
  if (c.callee.is_expr()) {
    context_ = FixerContext::Callee;
    // A call inside the callee of this call is not what an outer `new` constructs from, so the
    // rules for `new` must not apply to it.
    for_new_ = false;
    Expr& callee = *c.callee.as_expr();
    fix_expr(callee);
    // `(a?.b)()` still makes the call when `a` is null, and throws; `a?.b()` skips it. The
    // parentheses carry that difference.
    if (callee.is_opt_chain() && !chain)
      wrap_in_parens(callee);
    else
      fix_callee(callee, outer);
  }
  context_ = FixerContext::NoComma;
  in_for_head_ = false;
  fix_args(c.args);
}

void Fixer::fix_new_args(Vec<ExprOrSpread>& args) {
  Save s(*this);
  in_for_head_ = false;
  fix_args(args);
}

// The arguments are fixed before for_new_ is set, so the flag reaches the callee but not them.
void Fixer::fix_new_expr(NewExpr& n) {
  Save s(*this);
  in_optional_chain_ = false;
  if (n.args) {
    context_ = FixerContext::NoComma;
    fix_new_args(*n.args);
  }
  context_ = FixerContext::Callee;
  for_new_ = true;
  Expr& callee = *n.callee;
  fix_expr(callee);
  bool wrap = false;
  // `new` takes the first argument list it meets, so `new (f())()` must keep its parentheses or
  // `f` itself would be constructed. Conditionals and called functions are covered in
  // after_children.
  switch (callee.kind()) {
    case K::Unary:
    case K::Bin:
    case K::Assign:
    case K::Call:
    case K::Seq:
    case K::Yield:
    case K::Await:
    case K::Lit:
    case K::Arrow:
    case K::OptChain:
    case K::Update:
    case K::TsTypeAssertion:
    case K::TsInstantiation:
      wrap = true;
      break;
    case K::New:
      // new (new A)() is not new new A().
      wrap = !callee.as_new().args.has_value();
      break;
    default:
      wrap = is_ts_binary_like(callee);
  }
  if (wrap) wrap_in_parens(callee);
}

// The flag tells fix_member_expr that this member continues the chain, so an optional chain as its
// object stays bare. fix_member_expr clears it before going deeper.
void Fixer::fix_opt_chain(OptChainExpr& o, FixerContext outer) {
  OptChainBase& base = *o.base;
  if (base.is_member()) {
    Save s(*this);
    in_optional_chain_ = true;
    fix_member_expr(base.as_member());
  } else {
    fix_opt_call(base.as_call(), outer);
  }
}

void Fixer::fix_opt_call(OptCall& c, FixerContext outer) {
  Save s(*this);
  context_ = FixerContext::Callee;
  for_new_ = false;
  // A callee that continues the chain is itself an optional chain, which
  // starts its own; anything else inside the callee is outside the chain.
  in_optional_chain_ = false;
  fix_expr(*c.callee);
  fix_callee(*c.callee, outer);
  context_ = FixerContext::NoComma;
  in_for_head_ = false;
  fix_args(c.args);
}

// Fixes the operand of a TypeScript operator written after it. `outer` is the context of the whole
// expression, needed because the operand is the first thing printed.
void Fixer::fix_ts_inner(Expr& inner, FixerContext outer, bool postfix) {
  fix_expr(inner);
  bool wrap;
  if (postfix) {
    wrap = !is_postfix_operand(inner) ||
           (starts_badly(inner) &&
            (outer == FixerContext::StatementStart || outer == FixerContext::Callee));
  } else {
    switch (inner.kind()) {
      case K::Assign:
      case K::Cond:
      case K::Seq:
      case K::Arrow:
      case K::Yield:
        wrap = true;
        break;
      case K::Bin:
        // `(a == b) as T` has 6 below 7 and is wrapped; `a + b as T` has 9 and already casts the
        // sum. Equal levels stay bare, since `a < b as T` groups to the left.
        wrap = precedence(inner.as_bin().op) < kTsAsPrecedence;
        break;
      case K::TsInstantiation:
        wrap = true;
        break;
      default:
        wrap = outer == FixerContext::StatementStart && starts_badly(inner);
    }
  }
  if (wrap) wrap_in_parens(inner);
}

void Fixer::visit_mut_jsx_expr_container(JSXExprContainer& n) {
  if (!n.expr.is_expr()) return;
  // A container holds one assignment expression.
  Save s(*this);
  context_ = FixerContext::NoComma;
  fix_expr(*n.expr.as_expr());
}

void Fixer::visit_mut_jsx_spread_child(JSXSpreadChild& n) {
  Save s(*this);
  context_ = FixerContext::NoComma;
  fix_expr(*n.expr);
}

void Fixer::visit_mut_spread_element(SpreadElement& n) {
  Save s(*this);
  context_ = FixerContext::NoComma;
  fix_expr(*n.expr);
}

// ---- sequences

namespace {

// Values whose evaluation does nothing, so they can be dropped where the result is not used. A
// class is not among them: its heritage, keys and static parts run code.
bool is_pure_value(const Expr& e) {
  return e.is_fn() || e.is_lit() || e.is_arrow();
}

// Keeps `slot` (possibly rewritten) or tells the caller to drop it. One pure
// value survives per sequence: it keeps `(0, a.b)()` from calling with `a` as
// receiver.
bool drop_pure_value(Box<Expr>& slot, bool& placeholder_kept) {
  Expr& e = *slot;
  // The value of such an element is discarded, so `void` adds nothing: `void f()` becomes `f()`
  // and `void 0` becomes the pure value `0`.
  while (is_unary_op(e, UnaryOp::Void)) {
    Expr operand = std::move(*e.as_unary().arg);
    e = std::move(operand);
  }
  if (is_pure_value(e)) {
    if (placeholder_kept) return false;
    placeholder_kept = true;
    return true;
  }
  // A sequence gets here from under a `void`. Its last element is kept without a test, the others
  // are filtered: with no placeholder kept yet, `(1, 2, f())` keeps 1, drops 2 and ends as `(1,
  // f())`. `w` never passes `i`, so no unread element is overwritten.
  if (SeqExpr* s = e.get_seq()) {
    Vec<Box<Expr>>& exprs = s->exprs;
    if (exprs.empty()) return false;
    uint32_t w = 0;
    for (uint32_t i = 0; i + 1 < exprs.size(); ++i) {
      bool keep =
          ensure_sufficient_stack([&] { return drop_pure_value(exprs[i], placeholder_kept); });
      if (!keep) continue;
      if (w != i) exprs[w] = std::move(exprs[i]);
      ++w;
    }
    if (w != exprs.size() - 1) exprs[w] = std::move(exprs[exprs.size() - 1]);
    exprs.truncate(w + 1);
    if (exprs.size() == 1) {
      Expr only = std::move(*exprs[0]);
      e = std::move(only);
    }
    return true;
  }
  return true;
}

// Counts before anything is dropped, so the result is an upper bound for splice and the output
// list needs one reservation.
uint32_t count_spliced(const Vec<Box<Expr>>& list) {
  uint32_t n = 0;
  for (const Box<Expr>& x : list) {
    if (const SeqExpr* inner = x->get_seq())
      n += ensure_sufficient_stack([&] { return count_spliced(inner->exprs); });
    else
      ++n;
  }
  return n;
}

// Moves the elements of `list`, and those of the sequences in it at any depth,
// to `out`; only the very last element escapes drop_pure_value.
void splice(Vec<Box<Expr>>& list, bool holds_last, Vec<Box<Expr>>& out, bool& placeholder_kept) {
  // `holds_last` says whether this list ends the whole sequence. In `((a, 1), 2)` the inner list
  // ends with 1 but does not hold the last element, so 1 is open to dropping and 2 is not. The
  // source lists are left with moved-from elements.
  for (uint32_t i = 0; i < list.size(); ++i) {
    const bool last = holds_last && i + 1 == list.size();
    if (SeqExpr* inner = list[i]->get_seq()) {
      ensure_sufficient_stack([&] { splice(inner->exprs, last, out, placeholder_kept); });
    } else if (last || drop_pure_value(list[i], placeholder_kept)) {
      out.push_back(std::move(list[i]));
    }
  }
}

// Of the pure values only the last element's place keeps meaning in a list
// of more than two.
void drop_placeholder_values(Vec<Box<Expr>>& exprs) {
  // With two elements the pure one may be the placeholder in `(0, a.b)()`. In `(0, f(), a.b)()`
  // the call of `f` already keeps the sequence, so 0 can go.
  if (exprs.size() <= 2) return;
  const uint32_t m = exprs.size();
  uint32_t w = 0;
  for (uint32_t i = 0; i < m; ++i) {
    if (i + 1 < m && is_pure_value(*exprs[i])) continue;
    if (w != i) exprs[w] = std::move(exprs[i]);
    ++w;
  }
  exprs.truncate(w);
}

}  // namespace

// Flattens and trims a sequence whose elements have been fixed, then adds the parentheses its
// position needs. Without nested sequences the list is compacted in place; otherwise the elements
// go to a second list, since splicing can make it longer.
void Fixer::fix_seq_expr(Expr& e, FixerContext outer) {
  Vec<Box<Expr>>& exprs = e.as_seq().exprs;
  bool placeholder_kept = false;
  bool nested = false;
  for (const Box<Expr>& x : exprs) nested |= x->is_seq();
  const uint32_t n = exprs.size();
  if (!nested) {
    uint32_t w = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (i + 1 < n && !drop_pure_value(exprs[i], placeholder_kept)) continue;
      if (w != i) exprs[w] = std::move(exprs[i]);
      ++w;
    }
    exprs.truncate(w);
  } else {
    Vec<Box<Expr>> out;
    out.reserve(count_spliced(exprs));
    splice(exprs, true, out, placeholder_kept);
    exprs = std::move(out);
  }
  if (exprs.size() == 1) {
    Expr only = std::move(*exprs[0]);
    e = std::move(only);
    return;
  }
  drop_placeholder_values(exprs);
  // Dropping can bring another element to the front. In `0, function () {}(), b` the call was
  // visited as Free and left bare; with the 0 gone it opens the statement and its function needs
  // parentheses. One that was already wrapped doesn't match.
  if (outer == FixerContext::StatementStart && !exprs.empty()) {
    Expr& first = *exprs[0];
    if (CallExpr* c = first.get_call(); c && c->callee.is_expr() && c->callee.as_expr()->is_fn())
      wrap_in_parens(*c->callee.as_expr());
  }
  // Comes last, since it replaces `e` and ends the use of `exprs`. In other contexts the parent
  // decides, as fix_assign_expr does for its right side.
  if (outer == FixerContext::NoComma) wrap_in_parens(e);
}

}  // namespace quarn::transforms::fixer_detail
