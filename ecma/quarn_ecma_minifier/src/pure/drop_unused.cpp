// Values nobody reads: an expression statement, the operand of `void`, the
// leading elements of a sequence. Each shrinks to what must still run, as the
// shared reducer answers with this optimizer's reads (lexical names keep
// theirs).
//
// Conversions run code (valueOf, toString, iterators, property keys), so a
// part whose value was converted is dropped only when it is a primitive
// that converts without running any.
#include <cmath>

#include "helpers.h"
#include "optimizer.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/utils/finders.h"
#include "quarn/ecma/utils/side_effects.h"

namespace quarn::minifier::pure {

namespace {

// Zero, subnormals, infinities and NaN answer false, so unused_number leaves a literal `0`
// standing.
bool is_normal_number(double v) {
  return std::fpclassify(v) == FP_NORMAL;
}

// The boxes are moved out and the spread marks are lost, so a caller must know beforehand that no
// iteration is being dropped.
ast::Vec<ast::Box<Expr>> take_args(ast::Vec<ast::ExprOrSpread>& args) {
  ast::Vec<ast::Box<Expr>> out;
  for (auto& a : args) out.push_back(std::move(a.expr));
  return out;
}

// The arguments of an annotated call: a spread still iterates, so it stays
// as the spread of an array.
ast::Vec<ast::Box<Expr>> take_args_keeping_spreads(ast::Vec<ast::ExprOrSpread>& args) {
  // For `f(...xs, g())` the result is `[...xs]` and `g()`, in the order the call would have
  // evaluated them.
  ast::Vec<ast::Box<Expr>> out;
  for (auto& a : args) {
    if (!a.spread) {
      out.push_back(std::move(a.expr));
      continue;
    }
    // Read before the whole argument moves into the array below.
    Span span = ast::span_of(*a.expr);
    ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
    elems.push_back(ast::Option<ast::ExprOrSpread>(std::move(a)));
    out.push_back(b::boxed(b::expr_array({.span = span, .elems = std::move(elems)})));
  }
  return out;
}

bool any_spread(const ast::Vec<ast::ExprOrSpread>& args) {
  for (const auto& a : args)
    if (a.spread) return true;
  return false;
}

}  // namespace

// read_inert keeps the address of inert, so the caller's std::function must live as long as the
// rules are in use; both callers hold it in a local.
utils::UnusedRules PureOptimizer::unused_rules(
    utils::Conversions conv, const std::function<bool(const ast::Ident&)>& inert) const {
  utils::UnusedRules rules = utils::UnusedRules::standard(conv);
  rules.declared_reads = utils::UnusedRules::Reads::Ask;
  rules.read_inert = &inert;
  return rules;
}

// Reads of declared names are put to the callback. A lexical name does not count as inert, because
// reading it before its declaration has run throws.
bool PureOptimizer::runs_something(const Expr& e, utils::Conversions conv) const {
  const std::function<bool(const ast::Ident&)> inert = [&](const ast::Ident& i) {
    return !is_lexical(i);
  };
  return utils::expr_may_have_side_effects(e, eval_, unused_rules(conv, inert));
}

bool PureOptimizer::typeof_runs_something(const ast::Ident& id) const {
  const std::function<bool(const ast::Ident&)> inert = [&](const ast::Ident& i) {
    return !is_lexical(i);
  };
  utils::UnusedRules rules = unused_rules(utils::Conversions::Free, inert);
  // Inside `with` a name may be a property of the object, and reading it may then run a getter.
  rules.names_stay = with_depth_ > 0;
  return utils::typeof_read_has_effects(id, eval_, rules);
}

// Reduces the parts and joins what survives: nothing gives nullopt, a single part is returned
// bare, more become a sequence. With unused on, the parts `1, g(), h()` leave `g(), h()`. The list
// is consumed, and the rewrites hand the answer to become.
std::optional<Expr> PureOptimizer::combine_side_effects(Span span, ast::Vec<ast::Box<Expr>> list) {
  ast::Vec<ast::Box<Expr>> kept =
      drop_unused_exprs(std::move(list), [&](Expr& x) { drop_unused_value(x, kDropAll); });
  if (kept.empty()) return std::nullopt;
  if (kept.size() == 1) {
    (void)span;
    return std::move(*kept[0]);
  }
  return b::expr_seq({.exprs = std::move(kept)});
}

// `void x`: only x's effects run.
PureOptimizer::Next PureOptimizer::rewrite_void_operand(Expr& e) {
  ast::UnaryExpr& u = e.as_unary();
  // A literal operand is skipped, since `void 0` is already the final form and rewriting it would
  // never settle. When nothing is left of the operand, 0 takes its place because `void` needs one;
  // the value is undefined either way.
  if (options_->unused && u.op == UnaryOp::Void && !u.arg->is_lit()) {
    drop_unused_value(*u.arg, kDropAll);
    if (u.arg->is_invalid()) *u.arg = num_expr(0, u.span);
  }
  return Next::Go;
}

// The way in for an expression whose value is unused. It leaves e invalid when nothing has to run,
// so a caller must test is_invalid and remove or replace the node. Rewrites come back here for
// their operands with drop_depth_ above zero, which limits the truthiness step to the outermost
// call.
void PureOptimizer::drop_unused_value(Expr& e, UnusedFlags f) {
  ast::deep([&] {
    // The truthiness step walks the whole operand chain itself: once, at
    // the top, keeps deep chains linear.
    if (drop_depth_ == 0 && !e.is_invalid() && !e.is_fn() && !e.is_arrow() && !e.is_class())
      optimize_in_bool_ctx(e, true);
    ++drop_depth_;
    drop_unused_step(e, f);
    --drop_depth_;
  });
}

namespace {

// `e` becomes what is left of it, or invalid when nothing is.
void become(Expr& e, std::optional<Expr> x) {
  // An empty x means nothing is left to run; the placeholder is what makes is_invalid true for the
  // caller.
  e = x ? std::move(*x) : ast::placeholder<Expr>();
}

// The callee's conversions of the arguments, for calls known pure.
const utils::UnusedRules& run_rules() {
  // Conversions count as effects under these rules. They are built once, on first use, and shared
  // after that.
  static const utils::UnusedRules run = utils::UnusedRules::standard(utils::Conversions::Run);
  return run;
}

}  // namespace

// Does one level of the reduction: the table pairs expression kinds with the rewrites that may
// apply, and those go back through drop_unused_value for the operands.
void PureOptimizer::drop_unused_step(Expr& e, UnusedFlags f) {
  if (e.is_invalid()) return;
  // Functions, classes and regular expressions run nothing, but they stay:
  // a class may convert computed keys, and each may hold an early error
  // that must still surface when the program is loaded.
  if (e.is_fn() || e.is_arrow() || e.is_class() || (e.is_lit() && e.as_lit().is_regex())) return;
  using K = Expr::Kind;
  // The entries below give only kinds and run, so ops and on_literal keep their defaults here.
  struct Rewrite {
    KindSet kinds;
    Next (PureOptimizer::*run)(Expr&, UnusedFlags);
    OpSet ops = kAnyOp;
    bool on_literal = false;
  };
  // In this order: a rewrite sees what the ones before it left.
  static constexpr Rewrite kRewrites[] = {
      {kinds(K::Seq), &PureOptimizer::unused_seq_of_one},
      {kinds(K::Call, K::New, K::TaggedTpl), &PureOptimizer::unused_marked_pure},
      {kinds(K::Call, K::TaggedTpl), &PureOptimizer::unused_known_pure_call},
      {kinds(K::Lit), &PureOptimizer::unused_number},
      {kinds(K::Ident), &PureOptimizer::unused_name},
      {kinds(K::Unary), &PureOptimizer::unused_quiet_unary},
      {kinds(K::Bin), &PureOptimizer::unused_logical_right},
      {kinds(K::Member), &PureOptimizer::unused_arguments_member},
      {kinds(K::Tpl), &PureOptimizer::unused_quiet_template},
      {kinds(K::Bin), &PureOptimizer::unused_quiet_operands},
      {kinds(K::Assign), &PureOptimizer::unused_self_assign},
      {kinds(K::Lit), &PureOptimizer::unused_literal},
      {kinds(K::Call), &PureOptimizer::unused_iife_returns},
      {kinds(K::Seq), &PureOptimizer::unused_seq},
      {kinds(K::Lit), &PureOptimizer::unused_string},
      {kinds(K::Call), &PureOptimizer::unused_called_function_returns},
      {kinds(K::Array), &PureOptimizer::unused_array},
      {kinds(K::Object), &PureOptimizer::unused_object},
      {kinds(K::Member), &PureOptimizer::unused_member_of_literal},
      {kinds(K::Call), &PureOptimizer::unused_global_call},
      {kinds(K::New), &PureOptimizer::unused_global_new},
      {kinds(K::Member), &PureOptimizer::unused_global_member},
  };
  static constexpr RewriteIndex kIndex = index_rewrites(kRewrites);
  // The lambda binds this optimizer and f, so each rewrite gets the caller's flags unchanged.
  run_rewrites(kRewrites, kIndex, e,
               [&](Next (PureOptimizer::*run)(Expr&, UnusedFlags)) { return (this->*run)(e, f); });
}

PureOptimizer::Next PureOptimizer::unused_seq_of_one(Expr& e, UnusedFlags) {
  ast::SeqExpr& seq = e.as_seq();
  if (seq.exprs.empty()) {
    e = ast::placeholder<Expr>();
    return Next::Stop;
  }
  if (seq.exprs.size() == 1) {
    // Moved to a local first, because the element belongs to the sequence that the assignment to e
    // destroys. The same two steps recur wherever a child takes its parent's place.
    Expr only = std::move(*seq.exprs[0]);
    e = std::move(only);
  }
  return Next::Go;
}

// Calls annotated pure, or of functions declared free of effects: only
// the arguments remain.
PureOptimizer::Next PureOptimizer::unused_marked_pure(Expr& e, UnusedFlags) {
  // The callee is not among the parts, so its own evaluation goes with the call. From a marked
  // `f(...xs, 1)` the spread stays as `[...xs]`, and the 1 is dropped when unused is on.
  if (ast::CallExpr* c = e.get_call(); c && marked_pure(c->ctxt)) {
    changed_ = true;
    become(e, combine_side_effects(c->span, take_args_keeping_spreads(c->args)));
    return Next::Stop;
  }
  if (ast::NewExpr* n = e.get_new(); n && marked_pure(n->ctxt)) {
    changed_ = true;
    ast::Vec<ast::Box<Expr>> parts;
    // `new C` without parentheses has no list and gives no parts, so e ends up invalid.
    if (n->args) parts = take_args_keeping_spreads(*n->args);
    become(e, combine_side_effects(n->span, std::move(parts)));
    return Next::Stop;
  }
  if (ast::TaggedTpl* t = e.get_tagged_tpl(); t && marked_pure(t->ctxt)) {
    changed_ = true;
    become(e, combine_side_effects(t->span, std::move(t->tpl->exprs)));
    return Next::Stop;
  }
  return Next::Go;
}

// Calls of callees known to be pure: only the arguments remain, when the
// callee's conversions of them run nothing (the shared reducer's answer).
PureOptimizer::Next PureOptimizer::unused_known_pure_call(Expr& e, UnusedFlags) {
  // No mark is needed here, but run_rules counts conversions: a pure callee that would convert an
  // object argument does not qualify, since valueOf or toString could run.
  if (ast::CallExpr* c = e.get_call();
      c && c->callee.is_expr() &&
      utils::call_reduces_to_args(*c->callee.as_expr(), c->args, eval_, run_rules())) {
    changed_ = true;
    become(e, combine_side_effects(c->span, take_args(c->args)));
    return Next::Stop;
  }
  if (ast::TaggedTpl* t = e.get_tagged_tpl();
      t && utils::tagged_tpl_reduces_to_exprs(*t, eval_, run_rules())) {
    changed_ = true;
    become(e, combine_side_effects(t->span, std::move(t->tpl->exprs)));
    return Next::Stop;
  }
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::unused_number(Expr& e, UnusedFlags) {
  if (options_->unused && is_num_lit(e) && is_normal_number(e.as_lit().as_num().value)) {
    e = ast::placeholder<Expr>();
    changed_ = true;
    return Next::Stop;
  }
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::unused_name(Expr& e, UnusedFlags f) {
  // Inside `with` the name may resolve to a property of the object, so it stays.
  if (with_depth_ != 0) return Next::Go;
  const ast::Ident& id = e.as_ident();
  // A declared name goes when its read cannot throw. An unresolved one may not exist, and reading
  // it would then throw, so it goes only if is_pure_member_global knows it and the options or
  // flags allow it.
  if (id.ctxt != eval_.unresolved_ctxt && !runs_something(e, utils::Conversions::Free)) {
    e = ast::placeholder<Expr>();
    return Next::Stop;
  }
  if ((options_->side_effects || (options_->unused && f.drop_global_reads)) &&
      is_pure_member_global(id.sym.str())) {
    e = ast::placeholder<Expr>();
    return Next::Stop;
  }
  return Next::Go;
}

// Where the operator's conversion runs nothing, only the operand's effects matter, so the operand
// is reduced and the operator goes if nothing is left. `typeof` cannot simply be peeled off:
// `typeof missing` is harmless where a bare `missing` throws.
PureOptimizer::Next PureOptimizer::unused_quiet_unary(Expr& e, UnusedFlags) {
  if (!options_->side_effects) return Next::Go;
  ast::UnaryExpr* u = e.get_unary();
  // The operators' conversions are the utilities' answer, with the type this
  // optimizer was told for one node.
  auto quietly = [&](const Expr& x) { return converts_quietly(x); };
  // `typeof` and `delete` are left to the steps below.
  bool quiet = u->op != UnaryOp::TypeOf && u->op != UnaryOp::Delete &&
               utils::operand_converts_quietly(*u, quietly);
  if (quiet) {
    drop_unused_value(*u->arg, kDropAll);
    if (u->arg->is_invalid()) {
      e = ast::placeholder<Expr>();
      return Next::Stop;
    }
    // What is left (`+(1 === -1n)` keeps `-1n`) runs without the
    // conversion.
    if (!utils::operand_converts_quietly(*u, quietly)) {
      Expr arg = std::move(*u->arg);
      e = std::move(arg);
      changed_ = true;
      return Next::Stop;
    }
  }
  return Next::Go;
}

// The left side decides whether the right one runs, so it must stay: `a() && null` can shrink to
// `a()`, while `a && b()` is left whole.
PureOptimizer::Next PureOptimizer::unused_logical_right(Expr& e, UnusedFlags f) {
  ast::BinExpr* bin = e.get_bin();
  if (!options_->side_effects ||
      !(bin->op == BinaryOp::LogicalOr || bin->op == BinaryOp::LogicalAnd))
    return Next::Go;
  drop_unused_value(*bin->right, f);
  if (bin->right->is_invalid()) {
    Expr l = std::move(*bin->left);
    e = std::move(l);
    return Next::Stop;
  }
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::unused_arguments_member(Expr& e, UnusedFlags) {
  ast::MemberExpr* m = e.get_member();
  if (!options_->side_effects || !m->prop.is_ident() || !m->obj->is_ident() ||
      m->obj->as_ident().sym != Atom("arguments"))
    return Next::Go;
  // Reading `arguments.callee` throws in strict functions, so it stays; other named properties are
  // dropped. Either way the later member rewrites are not wanted.
  if (m->prop.as_ident().sym != Atom("callee")) e = ast::placeholder<Expr>();
  return Next::Stop;
}

PureOptimizer::Next PureOptimizer::unused_quiet_template(Expr& e, UnusedFlags f) {
  if (!options_->side_effects) return Next::Go;
  ast::Tpl* t = e.get_tpl();
  bool quiet = true;
  // All parts must convert quietly, because dropping the template drops each conversion to a
  // string at once. The fixed text between the parts has no effect and needs no check.
  for (const auto& x : t->exprs) quiet = quiet && converts_quietly(*x);
  if (!quiet) return Next::Go;
  changed_ = true;
  ast::Vec<ast::Box<Expr>> kept =
      drop_unused_exprs(std::move(t->exprs), [&](Expr& x) { drop_unused_value(x, f); });
  if (kept.empty()) {
    e = ast::placeholder<Expr>();
  } else if (kept.size() == 1) {
    Expr only = std::move(*kept[0]);
    e = std::move(only);
  } else {
    Span span = t->span;
    e = b::expr_seq({.span = span, .exprs = std::move(kept)});
  }
  return Next::Stop;
}

PureOptimizer::Next PureOptimizer::unused_quiet_operands(Expr& e, UnusedFlags) {
  if (!options_->unused && !options_->side_effects) return Next::Go;
  ast::BinExpr* bin = e.get_bin();
  auto quietly = [&](const Expr& x) { return converts_quietly(x); };
  BinaryOp op = bin->op;
  bool excluded = op == BinaryOp::Div || op == BinaryOp::LogicalOr || op == BinaryOp::LogicalAnd ||
                  op == BinaryOp::In || op == BinaryOp::InstanceOf ||
                  op == BinaryOp::NullishCoalescing;
  // Strict equality converts nothing; every other operator converts
  // both operands, which must then be quiet primitives.
  bool quiet = utils::operands_convert_quietly(*bin, quietly);
  if (excluded || !quiet) return Next::Go;
  // Each side is reduced by itself and the cases below pick up what is left: in `f() === null` the
  // right side goes, and `f()` takes the place of the comparison.
  drop_unused_value(*bin->left, kDropAll);
  drop_unused_value(*bin->right, kDropAll);
  if (bin->left->is_invalid() && bin->right->is_invalid()) {
    e = ast::placeholder<Expr>();
    return Next::Stop;
  }
  if (bin->right->is_invalid()) {
    Expr l = std::move(*bin->left);
    e = std::move(l);
    return Next::Stop;
  }
  if (bin->left->is_invalid()) {
    Expr r = std::move(*bin->right);
    e = std::move(r);
    return Next::Stop;
  }
  // What is left of an operand may no longer convert quietly (`b >>>
  // (-1n, !1)` keeps `-1n`): the effects then run one after the other.
  if (bin->left->is_update() || bin->left->is_await() ||
      !utils::operands_convert_quietly(*bin, quietly)) {
    // Both effects still run, left before right: `i++ === g()` becomes `i++, g()`.
    Span span = bin->span;
    ast::Vec<ast::Box<Expr>> exprs;
    exprs.push_back(std::move(bin->left));
    exprs.push_back(std::move(bin->right));
    e = b::expr_seq({.span = span, .exprs = std::move(exprs)});
    changed_ = true;
    return Next::Stop;
  }
  return Next::Go;
}

// Only `x = x` on one binding qualifies, matched by name and context; the read is left as e. An
// unresolved target is passed over because a write to a global may throw or run a setter.
PureOptimizer::Next PureOptimizer::unused_self_assign(Expr& e, UnusedFlags) {
  if (!options_->unused && !options_->side_effects) return Next::Go;
  ast::AssignExpr* as = e.get_assign();
  if (as->op != ast::AssignOp::Assign || !as->left.is_simple() ||
      !as->left.as_simple().is_ident() || !as->right->is_ident())
    return Next::Go;
  const ast::Ident& target = as->left.as_simple().as_ident().id;
  const ast::Ident& value = as->right->as_ident();
  // A write to a `const`, an import or a function expression's own name
  // throws: those keep theirs.
  if (target.sym == value.sym && target.ctxt == value.ctxt &&
      target.ctxt != eval_.unresolved_ctxt && !write_may_throw(target)) {
    Expr r = std::move(*as->right);
    e = std::move(r);
    changed_ = true;
  }
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::unused_literal(Expr& e, UnusedFlags f) {
  if (!options_->unused && !options_->side_effects) return Next::Go;
  const ast::Lit& lit = e.as_lit();
  // Zero goes only when the caller asks for it through drop_zero_literal; other numbers are the
  // business of unused_number.
  if (lit.is_bool() || lit.is_null() || lit.is_big_int() ||
      (f.drop_zero_literal && lit.is_num() && lit.as_num().value == 0)) {
    e = ast::placeholder<Expr>();
    changed_ = true;
    return Next::Stop;
  }
  return Next::Go;
}

// A function called at once for its effects: what it returns is unused.
PureOptimizer::Next PureOptimizer::unused_iife_returns(Expr& e, UnusedFlags) {
  ast::CallExpr* c = e.get_call();
  if (!options_->side_effects || !c->callee.is_expr()) return Next::Go;
  Expr& callee = *c->callee.as_expr();
  // A function with its own name may call itself and use the result, so its returns count. A
  // generator's body does not even start at the call, and an async function settles a promise with
  // what it returns, so both are passed over.
  if (ast::FnExpr* fn = callee.get_fn(); fn && !fn->ident && fn->function->body &&
                                         !fn->function->is_async && !fn->function->is_generator)
    if (drop_returned_values(fn->function->body->stmts)) changed_ = true;
  return Next::Go;
}

// Only the last element is reduced here, as its value is the sequence's value. In `(f(), null)`
// the null goes, the count falls from 2 to 1, and `f()` replaces the sequence.
PureOptimizer::Next PureOptimizer::unused_seq(Expr& e, UnusedFlags f) {
  ast::SeqExpr* seq = e.get_seq();
  drop_seq_tail_reread(*seq);
  // Taken after drop_seq_tail_reread, which reports its own change.
  uint32_t before = seq->exprs.size();
  if (!seq->exprs.empty()) drop_unused_value(*seq->exprs.back(), f);
  remove_empty(seq->exprs, [](const ast::Box<Expr>& x) { return x->is_invalid(); });
  if (seq->exprs.size() != before) changed_ = true;
  if (seq->exprs.size() == 1) {
    Expr only = std::move(*seq->exprs[0]);
    e = std::move(only);
  } else if (seq->exprs.empty()) {
    e = ast::placeholder<Expr>();
  }
  return Next::Stop;
}

PureOptimizer::Next PureOptimizer::unused_string(Expr& e, UnusedFlags f) {
  if (!is_str_lit(e)) return Next::Go;
  std::string_view v = e.as_lit().as_str().value.str();
  // A string standing alone may be a directive, so under `directives` these two texts stay.
  // drop_string_literal takes them too, and strings that start with either helper prefix go
  // whatever the options say.
  bool directive = v == "use asm" || v == "use strict";
  if ((options_->directives && !directive) || f.drop_string_literal ||
      v.starts_with("@quarn/helpers") || v.starts_with("@babel/helpers")) {
    e = ast::placeholder<Expr>();
    changed_ = true;
    return Next::Stop;
  }
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::unused_called_function_returns(Expr& e, UnusedFlags f) {
  ast::CallExpr* c = e.get_call();
  if (!options_->side_effects || !c->callee.is_expr()) return Next::Go;
  Expr& callee = *c->callee.as_expr();
  if (ast::ArrowExpr* arrow = callee.get_arrow(); arrow && !arrow->is_async) {
    if (arrow->body->is_expr()) {
      Expr& body = *arrow->body->as_expr();
      drop_unused_value(body, f);
      // An arrow's expression body cannot be empty, so 0 fills the gap: `(() => null)()` becomes
      // `(() => 0)()`.
      if (body.is_invalid()) {
        body = num_expr(0, {});
        return Next::Stop;
      }
    } else {
      for (auto& s : arrow->body->as_block_stmt().stmts) drop_return_args(s, f);
    }
  } else if (ast::FnExpr* fn = callee.get_fn();
             fn && fn->function->body && !fn->function->is_async && !fn->function->is_generator) {
    // A body that mentions the function's own name may call it and read the returned value, so its
    // returns must keep their arguments.
    if (fn->ident && utils::contains_ident_ref(*fn->function->body, ast::to_id(*fn->ident)))
      return Next::Stop;
    // Unlike unused_iife_returns, this reaches returns inside branches and switch cases, but it
    // never removes the `return` itself.
    for (auto& s : fn->function->body->stmts) drop_return_args(s, f);
  }
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::unused_array(Expr& e, UnusedFlags) {
  if (!options_->side_effects || !options_->pristine_globals) return Next::Go;
  ast::ArrayLit* arr = e.get_array();
  bool spread = false;
  // A hole is an empty option, so el is tested before its spread is read.
  for (const auto& el : arr->elems) spread |= el && el->spread.has_value();
  if (spread) {
    // The spreads keep the iterations they run.
    drop_unused_elements(arr->elems, [&](Expr& x) { drop_unused_value(x, kDropAll); });
    return Next::Stop;
  }
  // Without spreads the array only held its elements, and holes add nothing: `[a(), , b()]` leaves
  // `a(), b()`.
  ast::Vec<ast::Box<Expr>> parts;
  for (auto& el : arr->elems)
    if (el) parts.push_back(std::move(el->expr));
  changed_ = true;
  become(e, combine_side_effects(arr->span, std::move(parts)));
  return Next::Stop;
}

PureOptimizer::Next PureOptimizer::unused_object(Expr& e, UnusedFlags) {
  if (!options_->side_effects || !options_->pristine_globals) return Next::Go;
  ast::ObjectLit* obj = e.get_object();
  // A method's function stays (it may hold an early error), and so does
  // a computed key's conversion: the shared reducer's plain objects.
  const std::function<bool(const Expr&)> known = [&](const Expr& x) { return converts_quietly(x); };
  utils::UnusedRules plain_objects = utils::UnusedRules::standard(utils::Conversions::Run);
  plain_objects.objects = utils::UnusedRules::Objects::Plain;
  plain_objects.quiet = &known;
  // The loop below relies on this answer: it calls as_prop without a test and takes parts only
  // from shorthand and key-value properties.
  if (!utils::object_taken_apart(*obj, plain_objects)) return Next::Go;
  ast::Vec<ast::Box<Expr>> parts;
  for (auto& p : obj->props) {
    ast::Prop& prop = *p.as_prop();
    if (prop.is_shorthand()) {
      // `{ x }` reads x, so the read is put back as a plain name for combine_side_effects to
      // judge; a global that does not exist must still throw.
      parts.push_back(
          b::boxed(b::expr_ident(prop.as_shorthand().sym, {.span = prop.as_shorthand().span,
                                                           .ctxt = prop.as_shorthand().ctxt})));
    } else if (prop.is_key_value()) {
      ast::KeyValueProp& kv = prop.as_key_value();
      // A computed key is evaluated before its value, so it is pushed first: `{ [k]: v() }` gives
      // the parts k and `v()`, in that order.
      if (kv.key.is_computed()) parts.push_back(std::move(kv.key.as_computed().expr));
      parts.push_back(std::move(kv.value));
    }
  }
  changed_ = true;
  become(e, combine_side_effects(obj->span, std::move(parts)));
  return Next::Stop;
}

PureOptimizer::Next PureOptimizer::unused_member_of_literal(Expr& e, UnusedFlags f) {
  if (!options_->side_effects || !options_->pristine_globals) return Next::Go;
  ast::MemberExpr* m = e.get_member();
  // The key's conversion disappears with the member access, so it must be one that runs nothing.
  if (!m->prop.is_computed() || !(m->obj->is_array() || m->obj->is_object()) ||
      !converts_quietly(*m->prop.as_computed().expr))
    return Next::Go;
  drop_unused_value(*m->obj, f);
  // An object literal still standing may hold a getter that the access would run, so the member
  // stays. Otherwise what is left of the literal comes before the key: `[f()][1]` leaves `f()`,
  // the 1 going under unused. A literal already dropped is invalid here, and drop_unused_step
  // returns at once on it.
  if (!m->obj->is_object()) {
    ast::Vec<ast::Box<Expr>> parts;
    parts.push_back(std::move(m->obj));
    parts.push_back(std::move(m->prop.as_computed().expr));
    become(e, combine_side_effects(m->span, std::move(parts)));
    return Next::Stop;
  }
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::unused_global_call(Expr& e, UnusedFlags) {
  if (!options_->side_effects || !options_->pristine_globals) return Next::Go;
  ast::CallExpr* c = e.get_call();
  if (!c->callee.is_expr() || any_spread(c->args)) return Next::Go;
  const Expr& callee = *c->callee.as_expr();
  bool known = false;
  // Object and Boolean run no code of their argument, while Number converts the first one and
  // ignores the rest.
  if (is_unresolved(callee, "Object") || is_unresolved(callee, "Boolean")) {
    known = true;
  } else if (is_unresolved(callee, "Number")) {
    known = c->args.empty() || converts_quietly(*c->args[0].expr);
  } else if (is_unresolved(callee, "Array")) {
    // Array(n) throws for a length that is no array index.
    known = c->args.size() != 1 ||
            (!is_num_lit(*c->args[0].expr) && converts_quietly(*c->args[0].expr) &&
             utils::expr_value_type(*c->args[0].expr) != utils::JsType::Num);
  }
  if (!known) return Next::Go;
  changed_ = true;
  become(e, combine_side_effects(c->span, take_args(c->args)));
  return Next::Stop;
}

PureOptimizer::Next PureOptimizer::unused_global_new(Expr& e, UnusedFlags) {
  if (!options_->side_effects || !options_->pristine_globals) return Next::Go;
  ast::NewExpr* n = e.get_new();
  const Expr& callee = *n->callee;
  bool no_args = !n->args || n->args->empty();
  bool spread = n->args && any_spread(*n->args);
  bool known = false;
  // known stays false for a spread: iterating it may run code, and take_args below would lose
  // that.
  if (spread) {
  } else if (is_unresolved(callee, "Map") || is_unresolved(callee, "Set")) {
    // An argument would be iterated.
    known = no_args;
  } else if (is_unresolved(callee, "Object") || is_unresolved(callee, "Boolean")) {
    known = true;
  } else if (is_unresolved(callee, "Number") || is_unresolved(callee, "String")) {
    // no_args also covers a missing list, so the list is opened only when it has an element.
    known = no_args || converts_quietly(*(*n->args)[0].expr);
  } else if (is_unresolved(callee, "Array")) {
    known = !n->args || n->args->size() != 1 ||
            (converts_quietly(*(*n->args)[0].expr) &&
             utils::expr_value_type(*(*n->args)[0].expr) != utils::JsType::Num);
  }
  if (!known) return Next::Go;
  changed_ = true;
  ast::Vec<ast::Box<Expr>> parts;
  if (n->args) parts = take_args(*n->args);
  become(e, combine_side_effects(n->span, std::move(parts)));
  return Next::Stop;
}

PureOptimizer::Next PureOptimizer::unused_global_member(Expr& e, UnusedFlags) {
  ast::MemberExpr* m = e.get_member();
  // The object must be the global itself; a local variable of the same name has another context
  // and does not match.
  if (options_->pristine_globals && m->obj->is_ident() &&
      m->obj->as_ident().ctxt == eval_.unresolved_ctxt &&
      is_side_effect_free_global_member(m->obj->as_ident().sym.str(), m->prop)) {
    e = ast::placeholder<Expr>();
    changed_ = true;
  }
  return Next::Go;
}

// Shrinks the arguments of returns standing directly in the list, then tries to take away the last
// statement's `return`, since reaching the end does the same. Earlier returns also end the
// function, so they keep the keyword. The result reports only the last step; emptied arguments set
// changed_ here.
bool PureOptimizer::drop_returned_values(ast::Vec<ast::Stmt>& list) {
  for (auto& s : list) {
    if (!s.is_return() || !s.as_return().arg) continue;
    ast::ReturnStmt& r = s.as_return();
    drop_unused_value(**r.arg, kDropAll);
    if ((*r.arg)->is_invalid()) {
      r.arg = {};
      changed_ = true;
    }
  }
  if (list.empty()) return false;
  // A final `return null;` has become `return;` by now and turns into an empty statement; a final
  // `return f();` turns into `f();`.
  return drop_tail_return(list[list.size() - 1]);
}

// Follows the tail position through labels, blocks, both arms of an `if`, and a `try` without
// `finally`. Nothing may run after s0 in the function, or taking the `return` away would let that
// code run.
bool PureOptimizer::drop_tail_return(ast::Stmt& s0) {
  return ast::deep([&]() -> bool {
    ast::Stmt* s = &s0;
    while (s->is_labeled()) s = &*s->as_labeled().body;
    if (s->is_block()) return drop_returned_values(s->as_block().stmts);
    if (s->is_return()) {
      ast::ReturnStmt& r = s->as_return();
      // Copied first, because r lives inside the statement that is about to be overwritten.
      Span span = r.span;
      if (r.arg)
        *s = b::stmt_expr(std::move(*r.arg), {.span = span});
      else
        *s = b::stmt_empty({.span = span});
      changed_ = true;
      return true;
    }
    if (s->is_if()) {
      ast::IfStmt& i = s->as_if();
      // Both arms are worked before the answers are joined; a direct `||` between the two calls
      // would skip the else arm once the first had changed.
      bool a = drop_tail_return(*i.cons);
      bool c = i.alt && drop_tail_return(**i.alt);
      return a || c;
    }
    if (s->is_try()) {
      // A `return` in a finally block also stops a throw: it stays.
      ast::TryStmt& t = *s->as_try();
      if (t.finalizer) return false;
      return drop_returned_values(t.block.stmts);
    }
    return false;
  });
}

// Empties the arguments but leaves each `return` in place, because control flow depends on it.
// Loops, `try` and labelled statements are not entered, so returns inside them keep their values.
void PureOptimizer::drop_return_args(ast::Stmt& s, UnusedFlags f) {
  ast::deep([&] {
    if (s.is_if()) {
      drop_return_args(*s.as_if().cons, f);
      if (s.as_if().alt) drop_return_args(**s.as_if().alt, f);
    } else if (s.is_block()) {
      for (auto& x : s.as_block().stmts) drop_return_args(x, f);
    } else if (s.is_switch()) {
      for (auto& c : s.as_switch().cases)
        for (auto& x : c.cons) drop_return_args(x, f);
    } else if (s.is_return() && s.as_return().arg) {
      ast::ReturnStmt& r = s.as_return();
      drop_unused_value(**r.arg, f);
      if ((*r.arg)->is_invalid()) r.arg = {};
    }
  });
}

// `(a = f(), a)` becomes `(a = f())`, as an assignment already yields the value it stored. Only a
// plain `=` to a name read again with the same symbol and context qualifies.
void PureOptimizer::drop_seq_tail_reread(ast::SeqExpr& s) {
  // The size test also keeps the index `size() - 2` from wrapping below zero.
  if (!options_->collapse_vars || s.exprs.size() < 2) return;
  const Expr& prev = *s.exprs[s.exprs.size() - 2];
  const Expr& last = *s.exprs.back();
  const ast::AssignExpr* as = prev.get_assign();
  if (!as || as->op != ast::AssignOp::Assign || !as->left.is_simple() ||
      !as->left.as_simple().is_ident() || !last.is_ident())
    return;
  const ast::Ident& target = as->left.as_simple().as_ident().id;
  if (target.sym != last.as_ident().sym || target.ctxt != last.as_ident().ctxt) return;
  // last refers to the element removed here and must not be used afterwards.
  s.exprs.pop_back();
  changed_ = true;
}

}  // namespace quarn::minifier::pure
