// The expression simplifier: its walk, position flags, calls and sequences,
// and the per-expression folding rules (binary operators in binary.cpp).

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarn/common/scoped_assign.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/transforms/optimization/expr_simplifier.h"
#include "quarn/ecma/transforms/optimization/parallel.h"
#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/utils/side_effects.h"
#include "simplify/expr/util.h"

namespace quarn::transforms::optimization {

namespace b = ast::build;
using ast::Box;
using ast::Expr;
using ast::Option;
using ast::Vec;
using namespace expr_rules;

namespace {

constexpr std::string_view kTarget = "quarn_ecma_transforms_optimization::simplify::expr";

// `op` gets the visitor as its first argument and must use that one, not one it captured. An empty
// list does nothing, and a single item is visited directly with `s`.
template <class List, class Op>
void visit_list(ExprSimplifier& s, List& list, Op&& op) {
  // One item gains nothing from the pool, and most lists (arguments,
  // bodies) are that short: the threshold, two thread-local reads, is not
  // asked for.
  if (list.size() < 2) {
    if (!list.empty()) op(s, list.data()[0]);
    return;
  }
  utils::visit_nodes_maybe_parallel(s, parallel_threshold(), list, op);
}

// True for a callee whose form decides `this` or the kind of `eval`, and for a sequence of any
// content. The call visitor compares the answer before and after simplifying, so a callee that
// folding turned into such a form is noticed.
bool is_this_sensitive(const Expr& e) {
  return ast::is_member_or_eval(e) || e.is_seq();
}

}  // namespace

ExprSimplifier::ExprSimplifier(Mark unresolved_mark)
    : ctx_{SyntaxContext::empty().apply_mark(unresolved_mark), false} {}

ExprSimplifier expr_simplifier(Mark unresolved_mark) {
  return ExprSimplifier(unresolved_mark);
}

void simplify_exprs_in_module(ExprSimplifier& s, Vec<ast::ModuleItem>& items) {
  s.visit_mut_module_items(items);
}

void simplify_exprs_in_script(ExprSimplifier& s, Vec<ast::Stmt>& stmts) {
  s.visit_mut_stmts(stmts);
}

// ---- statements and positions

template <class Item>
void ExprSimplifier::visit_list_as_child(Vec<Item>& items) {
  // Items are visited by a copy whose position flags are off, so a function body inside a callee
  // or an assignment target does not inherit them. The copy's `changed` starts false and is merged
  // into this visitor's flag at the end.
  ExprSimplifier child = *this;
  child.changed = false;
  child.in_write_position = false;
  child.in_callee_position = false;
  visit_list(child, items, [](ExprSimplifier& c, Item& item) {
    if constexpr (std::is_same_v<Item, ast::Stmt>)
      c.visit_mut_stmt(item);
    else
      c.visit_mut_module_item(item);
  });
  changed = changed || child.changed;
}

void ExprSimplifier::visit_mut_stmts(Vec<ast::Stmt>& n) {
  visit_list_as_child(n);
}

void ExprSimplifier::visit_mut_module_items(Vec<ast::ModuleItem>& n) {
  visit_list_as_child(n);
}

void ExprSimplifier::visit_mut_stmt(ast::Stmt& s) {
  // Statements can sit inside an expression, as a function body does, and are never themselves
  // written to. The guard restores the outer flag on return.
  ScopedAssign g(in_write_position, false);
  ast::deep([&] { ast::VisitMut::visit_mut_stmt(s); });
  // The facts served this statement's expressions.
  facts_.clear();
}

void ExprSimplifier::visit_mut_with_stmt(ast::WithStmt& s) {
  // Only the object is simplified. Names in the body may resolve to properties of that object, so
  // folds that rely on a global `undefined` or `NaN` would not hold there, and the body is not
  // visited.
  simplify_expr(*s.obj);
}

void ExprSimplifier::visit_mut_for_head(ast::ForHead& h) {
  // In `for (o.p of xs)` the head is assigned to. With the flag set, `fold_member` is skipped and
  // the target stays a reference instead of becoming a value.
  ScopedAssign g(in_write_position, true);
  ast::VisitMut::visit_mut_for_head(h);
}

void ExprSimplifier::visit_mut_opt_var_decl_or_expr(Option<ast::VarDeclOrExpr>& n) {
  if (!n) return;
  if (n->is_expr()) {
    Expr& e = *n->as_expr();
    // A sequence with no elements has nothing to run, so the whole optional slot is emptied.
    if (e.is_seq() && e.as_seq().exprs.empty()) {
      n = ast::None;
      return;
    }
    simplify_expr(e);
    return;
  }
  ast::VisitMut::visit_mut_opt_var_decl_or_expr(n);
}

void ExprSimplifier::visit_mut_pat(ast::Pat& p) {
  // A bare name holds no default, computed key or type to visit.
  if (p.is_ident() && !p.as_ident().type_ann) return;
  {
    ScopedAssign g(in_callee_position, false);
    ast::deep([&] { ast::VisitMut::visit_mut_pat(p); });
  }
  if (!p.is_assign()) return;
  const Expr& d = *p.as_assign().right;
  // Checked after the children were visited, so a default such as `void 1` has already become
  // `void 0`. A missing argument is `undefined` anyway, so `a = void 0` binds the same value as
  // `a`. A `void` operand that may have effects keeps the default.
  bool undefined_default =
      utils::is_global_undefined(d, ctx_) ||
      (d.is_unary() && d.as_unary().op == ast::UnaryOp::Void &&
       !utils::expr_may_have_side_effects(*d.as_unary().arg, ctx_, utils::Conversions::Run));
  if (undefined_default) {
    changed = true;
    p = std::move(*p.as_assign().left);
  }
}

void ExprSimplifier::visit_mut_update_expr(ast::UpdateExpr& e) {
  // `o.p++` both reads and writes its operand, which must therefore remain a reference.
  ScopedAssign g(in_write_position, true);
  simplify_expr(*e.arg);
}

void ExprSimplifier::visit_mut_assign_expr(ast::AssignExpr& e) {
  ScopedAssign g(in_write_position, true);
  visit_mut_assign_target(e.left);
  // The right side is only read, so member folding is allowed again before it is visited. The
  // guard still restores the caller's value at the end.
  in_write_position = false;
  simplify_expr(*e.right);
}

void ExprSimplifier::visit_mut_tagged_tpl(ast::TaggedTpl& e) {
  // A tag is called like a function: in a tagged template with tag `o.f`, `this` is `o`. The flag
  // is dropped before the substitutions, which are plain values.
  ScopedAssign g(in_callee_position, true);
  simplify_expr(*e.tag);
  in_callee_position = false;
  visit_mut_exprs(e.tpl->exprs);
}

void ExprSimplifier::visit_mut_call_expr(ast::CallExpr& e) {
  ScopedAssign g(in_callee_position, true);
  if (e.callee.is_expr()) {
    Box<Expr>& callee = e.callee.as_expr();
    // Must be read before anything is simplified, because `simplify_expr` may replace the callee
    // in place.
    const bool was_sensitive = is_this_sensitive(*callee);
    if (callee->is_seq()) {
      ast::SeqExpr& seq = callee->as_seq();
      if (seq.exprs.size() == 1) {
        // Moved to a local first: assigning to `callee` destroys the sequence that owned this
        // element.
        Box<Expr> only = std::move(seq.exprs[0]);
        simplify_expr(*only);
        callee = std::move(only);
      } else if (!seq.exprs.empty() && ast::is_member_or_eval(*seq.exprs.back())) {
        const Expr& first = *seq.exprs[0];
        // `(g(), o.f)()` becomes `(0, g(), o.f)()`. A leading literal or name needs no extra zero,
        // since `visit_mut_seq_expr` either keeps it or puts a `0` in its place, and so something
        // always stays in front of the last element.
        if (!first.is_lit() && !first.is_ident()) {
          trace_event(TraceLevel::Debug, kTarget, {},
                      "Injecting `0` to preserve `this = undefined`");
          seq.exprs.insert(0, b::boxed(b::expr_lit(b::lit_num(0))));
        }
        visit_mut_seq_expr(seq);
      }
    } else {
      simplify_expr(*callee);
      // The callee was harmless before and folding made it a member, `eval` or a sequence. Calling
      // the bare result `o.f` would pass `o` as `this`, so it is called as `(0, o.f)()`.
      if (!was_sensitive && is_this_sensitive(*callee)) {
        if (callee->is_seq()) {
          callee->as_seq().exprs.insert(0, b::boxed(b::expr_lit(b::lit_num(0))));
        } else {
          Vec<Box<Expr>> exprs;
          exprs.push_back(b::boxed(b::expr_lit(b::lit_num(0))));
          exprs.push_back(std::move(callee));
          callee = b::boxed(b::expr_seq({.exprs = std::move(exprs)}));
        }
      }
    }
  }
  // Cleared before the arguments: a sequence among them would otherwise be treated as a callee and
  // keep a leading zero.
  in_callee_position = false;
  visit_mut_expr_or_spreads(e.args);
}

void ExprSimplifier::visit_mut_seq_expr(ast::SeqExpr& e) {
  Vec<Box<Expr>>& exprs = e.exprs;
  if (exprs.empty()) return;
  // Saved because the loop overwrites the flag. Only the last element is the value of the
  // sequence, so only it inherits the callee position.
  const bool callee = in_callee_position;
  {
    ScopedAssign g(in_callee_position, false);
    for (uint32_t i = 0; i < exprs.size(); ++i) {
      in_callee_position = i + 1 == exprs.size() ? callee : false;
      simplify_expr(*exprs[i]);
    }
  }
  // Counted before the last element is popped, so that it can be compared with the size of the
  // finished list.
  const uint32_t n = exprs.size();
  Box<Expr> last = exprs.pop_back();
  // A lone anonymous function would take the name of its binding: a first
  // zero stays, as in callee position.
  const bool callee_like = callee || (needs_zero_guard(*last) && !ast::is_member_or_eval(*last));
  Vec<Box<Expr>> out;
  for (Box<Expr>& el : exprs) {
    // The sign test excludes `-0`, which falls to the literal case below, where it is replaced by
    // a plain `0` and counts as a change.
    const bool zero = el->is_lit() && el->as_lit().is_num() && el->as_lit().as_num().value == 0 &&
                      !std::signbit(el->as_lit().as_num().value);
    if (callee_like && zero) {
      // A zero is needed only when nothing else stands in front: `(0, g(), 0, o.f)` becomes `(0,
      // g(), o.f)`.
      if (out.empty()) {
        out.push_back(b::boxed(b::expr_lit(b::lit_num(0))));
        trace_event(TraceLevel::Trace, kTarget, {}, "expr_simplifier: Preserving first zero");
      }
      continue;
    }
    // Literals and names that can be read without effect need not run, but one of them may be all
    // that guards the last element. A name whose read may have effects falls through and is kept.
    if (callee_like &&
        (el->is_lit() || (el->is_ident() && !utils::expr_may_have_side_effects(
                                                *el, ctx_, utils::Conversions::Run)))) {
      if (out.empty()) {
        // Set here because the size test at the end can miss this: `(5, o.f)` becomes `(0, o.f)`,
        // two elements both times.
        changed = true;
        out.push_back(b::boxed(b::expr_lit(b::lit_num(0))));
        trace_event(TraceLevel::Debug, kTarget, {}, "expr_simplifier: Injected first zero");
      }
      continue;
    }
    // Without a guard to keep, literals simply go: `(1, g(), x)` becomes `(g(), x)`. Names stay.
    if (!callee_like && el->is_lit()) continue;
    // The array itself is dropped, so only its elements have to run, in order: `([g(), , h()], x)`
    // becomes `(g(), h(), x)`. A spread runs an iterator, which would be lost without the array,
    // so such an array stays whole.
    if (el->is_array()) {
      bool spread = false;
      for (const auto& a : el->as_array().elems)
        if (a && a->spread) spread = true;
      if (!spread) {
        for (Option<ast::ExprOrSpread>& a : el->as_array().elems)
          if (a) out.push_back(std::move(a->expr));
        continue;
      }
    }
    out.push_back(std::move(el));
  }
  out.push_back(std::move(last));
  if (out.size() != n) changed = true;
  exprs = std::move(out);
}

void ExprSimplifier::visit_mut_opt_vec_expr_or_spreads(Vec<Option<ast::ExprOrSpread>>& n) {
  visit_list(*this, n, [](ExprSimplifier& s, Option<ast::ExprOrSpread>& el) {
    if (el) s.simplify_expr(*el->expr);
  });
}

void ExprSimplifier::visit_mut_prop_or_spreads(Vec<ast::PropOrSpread>& n) {
  visit_list(*this, n,
             [](ExprSimplifier& s, ast::PropOrSpread& p) { s.visit_mut_prop_or_spread(p); });
}

void ExprSimplifier::visit_mut_expr_or_spreads(Vec<ast::ExprOrSpread>& n) {
  visit_list(*this, n, [](ExprSimplifier& s, ast::ExprOrSpread& a) { s.simplify_expr(*a.expr); });
}

void ExprSimplifier::visit_mut_exprs(Vec<Box<Expr>>& n) {
  visit_list(*this, n, [](ExprSimplifier& s, Box<Expr>& e) { s.simplify_expr(*e); });
}

// ---- expressions

namespace {

bool is_str_lit(const Expr& e) {
  return e.is_lit() && e.as_lit().is_str();
}

// `"a" + "b" + "c" ...` (left-deep, literals only) as one literal, built
// once: folding it link by link copies the growing string at every link.
bool join_string_run(Expr& e) {
  std::vector<const Expr*> rights;
  const Expr* x = &e;
  // Walks from the outermost `+` down its left side, so the right operands are gathered last to
  // first. For `"a" + "b" + "c"` that gives `"c"`, `"b"`, with `x` ending at `"a"`; the reverse
  // loop below then yields `"abc"`.
  while (x->is_bin() && x->as_bin().op == ast::BinaryOp::Add && is_str_lit(*x->as_bin().right)) {
    rights.push_back(x->as_bin().right.get());
    x = x->as_bin().left.get();
  }
  // A single `+` is left to `fold_binary`. The leftmost operand must be a string as well: in `1 +
  // 2 + "b" + "c"` the first `+` adds numbers.
  if (rights.size() < 2 || !is_str_lit(*x)) return false;
  std::string joined(x->as_lit().as_str().value.str());
  for (auto it = rights.rbegin(); it != rights.rend(); ++it)
    joined += (*it)->as_lit().as_str().value.str();
  const Span span = e.as_bin().span;
  // `rights` and `x` point into `e`, so the text and span must be complete before this assignment
  // destroys them.
  e = b::expr_lit(b::lit_str(Atom(joined), {.span = span}));
  return true;
}

}  // namespace

// Simplifies `e` in place, children first, so each fold sees operands already in their final form.
// The node may be replaced by one of another kind, so references into the old `e` must not be used
// after a fold.
void ExprSimplifier::simplify_expr(Expr& e) {
  // Cleared even for the leaves that return at once, so a parent never reads a mark left by an
  // earlier, unrelated expression.
  unknown_bang_ = nullptr;
  // Names and literals hold nothing to fold: half of all expressions.
  if (e.is_ident() || e.is_lit() || e.is_this()) return;
  // `delete` acts on a reference, not on a value, so nothing below it is folded.
  if (e.is_unary() && e.as_unary().op == ast::UnaryOp::Delete) return;
  // `typeof (0, x)` throws for an undeclared `x`, `typeof x` does not.
  if (e.is_unary() && e.as_unary().op == ast::UnaryOp::TypeOf) {
    const Expr& arg = ast::unwrap_parens(*e.as_unary().arg);
    if (arg.is_seq() && !arg.as_seq().exprs.empty() && arg.as_seq().exprs.back()->is_ident())
      return;
  }
  // Tried before the children are visited, as that visit would already fold the inner links one at
  // a time.
  if (e.is_bin() && join_string_run(e)) {
    changed = true;
    return;
  }
  ast::deep([&] {
    ast::VisitMut::visit_mut_expr(e);
    // Set by the child just finished, if any: read it before any other fold.
    const Expr* unknown_bang = std::exchange(unknown_bang_, nullptr);
    switch (e.kind()) {
      case Expr::Kind::Array: {
        Vec<Option<ast::ExprOrSpread>>& elems = e.as_array().elems;
        bool any = false;
        for (const auto& el : elems)
          if (el && el->spread && el->expr->is_array()) any = true;
        if (!any) break;
        Vec<Option<ast::ExprOrSpread>> out;
        for (Option<ast::ExprOrSpread>& el : elems) {
          if (el && el->spread && el->expr->is_array()) {
            changed = true;
            // Spreading an array yields `undefined` for its holes, so these are written out:
            // `[...[1, , 2], 3]` becomes `[1, void 0, 2, 3]`. Holes of the outer array remain
            // holes.
            for (Option<ast::ExprOrSpread>& inner : el->expr->as_array().elems) {
              if (inner)
                out.push_back(std::move(inner));
              else
                out.push_back(b::expr_or_spread(b::boxed(b::void_zero())));
            }
            continue;
          }
          out.push_back(std::move(el));
        }
        elems = std::move(out);
        break;
      }
      case Expr::Kind::Object: {
        Vec<ast::PropOrSpread>& props = e.as_object().props;
        bool any = false;
        for (const ast::PropOrSpread& p : props)
          if (p.is_spread()) any = true;
        if (!any) break;
        Vec<ast::PropOrSpread> out;
        for (ast::PropOrSpread& p : props) {
          if (p.is_spread() && p.as_spread().expr->is_object()) {
            ast::ObjectLit& inner = p.as_spread().expr->as_object();
            // `{...{a: 1, b}, c}` becomes `{a: 1, b, c}`. An inner getter, setter or spread blocks
            // this: a spread reads a getter once and copies the value, while inlining would define
            // the accessor itself.
            bool plain = true;
            for (const ast::PropOrSpread& ip : inner.props)
              if (!ip.is_prop() || !(ip.as_prop()->is_shorthand() || ip.as_prop()->is_key_value() ||
                                     ip.as_prop()->is_method()))
                plain = false;
            if (plain) {
              changed = true;
              for (ast::PropOrSpread& ip : inner.props) out.push_back(std::move(ip));
              continue;
            }
          }
          out.push_back(std::move(p));
        }
        props = std::move(out);
        break;
      }
      case Expr::Kind::Unary:
        fold_unary(e, unknown_bang);
        break;
      case Expr::Kind::Bin:
        fold_binary(e);
        break;
      case Expr::Kind::Member:
        if (!in_write_position) fold_member(e);
        break;
      case Expr::Kind::Cond:
        fold_cond(e);
        break;
      case Expr::Kind::Seq:
        // `visit_mut_seq_expr` may have left one element, as when `(1, x)` shrinks to `x`.
        if (e.as_seq().exprs.size() == 1) e = std::move(*e.as_seq().exprs[0]);
        break;
      default:
        break;
    }
    // A later fold may ask about `e` again; what was known of it may no
    // longer hold (only binary nodes have facts kept).
    if (e.is_bin()) facts_.forget(e);
  });
}

// Expects an operand that is already simplified. `unknown_bang` is the address of a `!` operand
// whose truth value was just found unknown, or null; for `!!x` the inner `!x` leaves its address
// and the outer one stops on seeing it.
void ExprSimplifier::fold_unary(Expr& e, const Expr* unknown_bang) {
  ast::UnaryExpr& u = e.as_unary();
  // Copied because assigning to `e` destroys `u`.
  const Span span = u.span;
  const Expr& arg = *u.arg;
  // Asked only where needed: walking the argument at every level of a
  // nest of unary operators adds up to a square.
  auto arg_effects = [&] {
    static const utils::UnusedRules rules = dropped_value_rules();
    return utils::expr_may_have_side_effects(arg, ctx_, rules);
  };
  switch (u.op) {
    case ast::UnaryOp::Minus:
      if (utils::expr_is_global_ref_to(arg, ctx_, "NaN")) {
        changed = true;
        e = std::move(*u.arg);
      } else if (arg.is_lit() && arg.as_lit().is_num()) {
        changed = true;
        e = number_expr(-arg.as_lit().as_num().value, span, ctx_);
      }
      return;
    case ast::UnaryOp::Plus: {
      utils::PureValue<double> v = utils::expr_cast_to_number(arg, ctx_);
      // An impure operand is left in place even if its number is known, since replacing it would
      // lose what it runs.
      if (!v.pure || !v.value) return;
      changed = true;
      e = number_expr(*v.value, span, ctx_);
      return;
    }
    case ast::UnaryOp::Bang: {
      // Number operands are left as written, so `!0` and `!1` do not turn into `true` and `false`.
      if (arg.is_lit() && arg.as_lit().is_num()) return;
      // `!function () {}()` is also kept as it stands.
      if (arg.is_call() && arg.as_call().callee.is_expr() &&
          arg.as_call().callee.as_expr()->is_fn())
        return;
      // `!x` whose `x` was just found to have no known truth value has none
      // either: a nest of `!` is not walked again at each level.
      if (&arg == unknown_bang) {
        unknown_bang_ = &e;
        return;
      }
      utils::PureValue<bool> v = utils::expr_known_bool(arg, ctx_);
      // Purity is not asked for here, unlike for `+`: effects are extracted and put in front. A
      // truthy operand that runs `g()` gives `(g(), false)`.
      if (!v.value) {
        unknown_bang_ = &e;
        return;
      }
      changed = true;
      // The operand stays for what it runs, a read of a declared name too.
      static const utils::UnusedRules rules = dropped_value_rules();
      Vec<Box<Expr>> effects;
      utils::extract_side_effects_into(ctx_, rules, effects, std::move(u.arg));
      Expr value = b::expr_lit(b::lit_bool({.span = span, .value = !*v.value}));
      if (effects.empty()) {
        e = std::move(value);
        return;
      }
      effects.push_back(b::boxed(std::move(value)));
      e = b::expr_seq({.span = span, .exprs = std::move(effects)});
      return;
    }
    case ast::UnaryOp::Tilde: {
      utils::PureValue<double> v = utils::expr_cast_to_number(arg, ctx_);
      // Folds finite whole numbers only, so `~5` becomes `-6` while `~1.5` and `~NaN` stay.
      if (!v.pure || !v.value || !std::isfinite(*v.value) || std::trunc(*v.value) != *v.value)
        return;
      changed = true;
      e = b::expr_lit(
          b::lit_num(static_cast<double>(~utils::js_to_int32(*v.value)), {.span = span}));
      return;
    }
    case ast::UnaryOp::TypeOf: {
      // Stays empty when the type is not evident from the operand's form, and then nothing is
      // folded.
      std::string_view name;
      switch (arg.kind()) {
        case Expr::Kind::Array:
        case Expr::Kind::Object:
          name = "object";
          break;
        case Expr::Kind::Fn:
          name = "function";
          break;
        case Expr::Kind::Unary:
          if (arg.as_unary().op == ast::UnaryOp::Void) name = "undefined";
          break;
        case Expr::Kind::Ident:
          // Only the global: a local `undefined` may hold anything.
          if (utils::is_global_undefined(arg, ctx_)) name = "undefined";
          break;
        case Expr::Kind::Lit: {
          const ast::Lit& l = arg.as_lit();
          if (l.is_str()) name = "string";
          if (l.is_bool()) name = "boolean";
          if (l.is_null()) name = "object";
          if (l.is_num()) name = "number";
          break;
        }
        default:
          break;
      }
      // The kind first: a nest of typeof is not walked at each level.
      if (name.empty() || arg_effects()) return;
      changed = true;
      e = b::expr_lit(b::lit_str(Atom(name), {.span = span}));
      return;
    }
    case ast::UnaryOp::Void:
      if (arg_effects()) return;
      // Already in the final form; returning here keeps `changed` from being set again on
      // simplified code.
      if (arg.is_lit() && arg.as_lit().is_num() && arg.as_lit().as_num().value == 0) return;
      changed = true;
      u.arg = b::boxed(b::expr_lit(b::lit_num(0, {.span = ast::span_of(arg)})));
      return;
    default:
      return;
  }
}

void ExprSimplifier::fold_cond(Expr& e) {
  ast::CondExpr& c = e.as_cond();
  // A test that is a long chain (nested conditionals sharing a branch become
  // one `&&` chain) asks every link about the links below it: the answers
  // are kept for this one question.
  const Expr* t = &*c.test;
  while (t->is_paren()) t = &*t->as_paren().expr;
  // Declared before `use`, so the facts outlive the object that works with them.
  std::optional<utils::BinFacts> facts;
  std::optional<utils::BinFacts::Use> use;
  if (t->is_bin() && (t->as_bin().left->is_bin() || t->as_bin().right->is_bin()))
    use.emplace(facts.emplace(), ctx_);
  utils::PureValue<bool> v = utils::expr_known_bool(*c.test, ctx_);
  // Ended before the effects check below and before parts of the tree are moved away.
  use.reset();
  if (!v.value) return;
  changed = true;
  // Taken out first, since assigning to `e` destroys both branches. The other branch is never
  // evaluated and is dropped.
  Box<Expr> chosen = *v.value ? std::move(c.cons) : std::move(c.alt);
  Vec<Box<Expr>> exprs;
  // The cast counts conversions as free; a test such as `1n - 1` throws.
  if (v.pure &&
      !utils::expr_may_have_side_effects(*c.test, ctx_, expr_rules::dropped_value_rules())) {
    // `(true ? o.f : h)()` calls `o.f` without `o` as `this`, so the result is `(0, o.f)` and not
    // the bare member.
    if (!needs_zero_guard(*chosen)) {
      e = std::move(*chosen);
      return;
    }
    exprs.push_back(b::boxed(b::expr_lit(b::lit_num(0))));
  } else {
    // The test still has to run, so it leads the sequence: `[g()] ? a : h`, if known to be truthy,
    // becomes `([g()], a)`. It also serves as the guard, so no zero is needed.
    exprs.push_back(std::move(c.test));
  }
  exprs.push_back(std::move(chosen));
  e = b::expr_seq({.span = c.span, .exprs = std::move(exprs)});
}

}  // namespace quarn::transforms::optimization
