// The dead-branch remover: statements, statement lists, expressions and
// patterns. The `switch` rewrite is in switch.cpp.

#include <algorithm>
#include <string>

#include "directives.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/transforms/optimization/branch.h"
#include "quarn/ecma/transforms/optimization/parallel.h"
#include "quarn/ecma/utils/ident_visitors.h"
#include "quarn/ecma/utils/literal.h"
#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/utils/side_effects.h"
#include "simplify/branch/util.h"

namespace quarn::transforms::optimization {

namespace b = ast::build;
using ast::Box;
using ast::Expr;
using ast::Option;
using ast::Stmt;
using ast::Vec;
using namespace branch;

DeadBranchRemover::DeadBranchRemover(Mark unresolved_mark)
    : ctx_{SyntaxContext::empty().apply_mark(unresolved_mark), false} {}

DeadBranchRemover dead_branch_remover(Mark unresolved_mark) {
  return DeadBranchRemover(unresolved_mark);
}

void remove_dead_branches_in_module(DeadBranchRemover& r, Vec<ast::ModuleItem>& items) {
  // Module code is strict without a directive. The flag must be set before the walk: the rewrites
  // pass `!strict` to hoisted_names, since in sloppy code a function declaration inside a block
  // also binds a `var` name in the function around it.
  r.strict = true;
  r.visit_mut_module_items(items);
}

void remove_dead_branches_in_script(DeadBranchRemover& r, Vec<Stmt>& stmts) {
  r.strict = has_use_strict_directive(stmts);
  r.visit_mut_stmts(stmts);
}

void DeadBranchRemover::visit_mut_module(ast::Module& n) {
  remove_dead_branches_in_module(*this, n.body);
}

void DeadBranchRemover::visit_mut_script(ast::Script& n) {
  remove_dead_branches_in_script(*this, n.body);
}

void DeadBranchRemover::visit_mut_function(ast::Function& n) {
  const bool outer = strict;
  // Strictness only grows on the way in: a directive in the body switches it on, and code inside
  // strict code stays strict. The outer value is put back after the walk for the code that
  // follows.
  if (n.body) strict = strict || has_use_strict_directive(n.body->stmts);
  ast::VisitMut::visit_mut_function(n);
  strict = outer;
}

void DeadBranchRemover::visit_mut_arrow_expr(ast::ArrowExpr& n) {
  const bool outer = strict;
  if (n.body->is_block_stmt())
    strict = strict || has_use_strict_directive(n.body->as_block_stmt().stmts);
  ast::VisitMut::visit_mut_arrow_expr(n);
  strict = outer;
}

void DeadBranchRemover::visit_mut_class(ast::Class& n) {
  const bool outer = strict;
  // Every part of a class is strict code by the language, its `extends` expression and computed
  // keys included.
  strict = true;
  ast::VisitMut::visit_mut_class(n);
  strict = outer;
}

namespace {

// The residue of the expressions' side effects, one expression or a sequence.
// What a value nobody reads runs, as this pass counts it: conversions run
// code, a read of a declared name stays (it throws in a `let`'s dead zone;
// the pass does not know which names those are), and so does a BigInt
// literal.
utils::UnusedRules unused_rules() {
  utils::UnusedRules r = utils::UnusedRules::standard(utils::Conversions::Run);
  r.declared_reads = utils::UnusedRules::Reads::Keep;
  r.bigint_literals_stay = true;
  return r;
}
const utils::UnusedRules kUnused = unused_rules();

// The truth value of a test, pure only when dropping the test loses nothing
// under `kUnused` (the cast's own purity is the shared query's: `[x]` reads
// `x`, which throws in its dead zone).
utils::PureValue<bool> test_value(const Expr& test, const utils::EvalContext& ctx) {
  utils::PureValue<bool> v = utils::expr_known_bool(test, ctx);
  // `[x]` is known to be true, yet the read of `x` must stay, so callers get the value true with
  // `pure` false and keep what the test runs as a statement of its own. The effects are looked up
  // only for a value that is known and pure so far.
  if (v.value && v.pure) v.pure = !utils::expr_may_have_side_effects(test, ctx, kUnused);
  return v;
}

Option<Box<Expr>> effects_residue(const utils::EvalContext& ctx, Vec<Box<Expr>> exprs, Span span) {
  Vec<Box<Expr>> out;
  // None means that nothing is left to run. `f(), 1, g()` leaves `f(), g()`, and a single survivor
  // comes back bare, without a sequence around it.
  for (Box<Expr>& e : exprs) utils::extract_side_effects_into(ctx, kUnused, out, std::move(e));
  if (out.empty()) return ast::None;
  if (out.size() == 1) return std::move(out[0]);
  return Box<Expr>(b::expr_seq({.span = span, .exprs = std::move(out)}));
}

// A value known to be neither null nor undefined.
bool converts_quietly_not_nullish(const Expr& e) {
  utils::Evaluated<utils::JsType> t = utils::expr_value_type(e);
  return t && *t != utils::JsType::Undefined && *t != utils::JsType::Null;
}

using utils::converts_quietly;

Option<Box<Expr>> one(Box<Expr> e) {
  return Option<Box<Expr>>(std::move(e));
}

Stmt expr_stmt_of(Box<Expr> e, Span span) {
  return b::stmt_expr(std::move(e), {.span = span});
}

Stmt block_of(Vec<Stmt> stmts, Span span) {
  return b::stmt_block({.span = span, .stmts = std::move(stmts)});
}

// A declaration scoped to its block: `let`, `const`, `using`, a class, and a
// function (inside a block a function declaration is block-scoped too).
bool is_block_scoped_decl(const Stmt& s) {
  if (!s.is_decl()) return false;
  const ast::Decl& d = s.as_decl();
  if (d.is_var()) return d.as_var()->kind != ast::VarDeclKind::Var;
  return d.is_fn() || d.is_class() || d.is_using();
}

// The names a `let`, `const` or class declaration binds.
template <class F>
void for_each_lexical_name(const Stmt& s, F f) {
  const ast::Decl& d = s.as_decl();
  if (d.is_class()) f(d.as_class().ident);
  if (!d.is_var()) return;
  for (const ast::VarDeclarator& v : d.as_var()->decls)
    utils::for_each_pat_binding_ident(v.name, f);
}

// A block whose statements may stand in the enclosing list.
bool may_splice(const ast::BlockStmt& block) {
  // -1 stands for none seen. A block-scoped declaration would leak into the outer list and could
  // clash there, so it refuses the splice at once. Otherwise the last `var` must not come after
  // the last control statement: `{ var x; return; }` may splice, with the indexes 0 and 1, and `{
  // return; var x; }` may not.
  int last_var = -1;
  int last_control = -1;
  for (uint32_t i = 0; i < block.stmts.size(); ++i) {
    const Stmt& s = block.stmts[i];
    if (is_block_scoped_decl(s)) return false;
    if (s.is_decl() && s.as_decl().is_var()) last_var = static_cast<int>(i);
    if (is_control_stmt(s)) last_control = static_cast<int>(i);
  }
  if (last_var >= 0 && last_control >= 0 && last_control <= last_var) return false;
  return true;
}

bool is_empty_block(const Stmt& s) {
  return s.is_block() && s.as_block().stmts.empty();
}

// The statement a list item holds, or null for a module declaration.
Stmt* item_stmt(Stmt& s) {
  return &s;
}
Stmt* item_stmt(ast::ModuleItem& i) {
  return i.get_stmt();
}
template <class Item>
Item wrap(Stmt s) {
  if constexpr (std::is_same_v<Item, Stmt>)
    return s;
  else
    return b::module_item_stmt(std::move(s));
}

// The statements `rewrite_stmt` has a rule for; the others are kept as
// they are, without taking them out of their place.
bool may_rewrite(const Stmt& s) {
  // This list and the switch in rewrite_stmt have to agree: visit_mut_stmt asks here first, so a
  // rule added there for a kind that is missing here would not run from the walk.
  switch (s.kind()) {
    case Stmt::Kind::Block:
    case Stmt::Kind::Labeled:
    case Stmt::Kind::If:
    case Stmt::Kind::Switch:
    case Stmt::Kind::Try:
    case Stmt::Kind::While:
    case Stmt::Kind::DoWhile:
    case Stmt::Kind::For:
    case Stmt::Kind::Expr:
      return true;
    case Stmt::Kind::Decl:
      return s.as_decl().is_var();
    default:
      return false;
  }
}

template <class List, class Op>
void visit_list(DeadBranchRemover& r, List& list, Op&& op) {
  // One item gains nothing from the pool, and most lists (arguments,
  // bodies) are that short: the threshold, two thread-local reads, is not
  // asked for.
  if (list.size() < 2) {
    if (!list.empty()) op(r, list.data()[0]);
    return;
  }
  utils::visit_nodes_maybe_parallel(r, parallel_threshold(), list, op);
}

}  // namespace

// ---- ignore_result

// The shared reducer (`effects_residue`, and its query for the leaves)
// decides what runs; this walk keeps the shapes the pass prints: a logical
// operator keeps its short circuit around what its right side still runs, a
// conditional keeps its branches.
Option<Box<Expr>> ignore_result(const utils::EvalContext& ctx, Box<Expr> e, bool drop_str_lit) {
  return ast::deep([&]() -> Option<Box<Expr>> {
    // Whether a string literal may be dropped is the caller's choice for the outermost expression
    // alone; inside it, strings nobody reads go.
    auto ign = [&](Box<Expr> x) { return ignore_result(ctx, std::move(x), true); };
    Span span = ast::span_of(*e);
    switch (e->kind()) {
      case Expr::Kind::Lit: {
        const ast::Lit& lit = e->as_lit();
        if (lit.is_str()) {
          if (drop_str_lit || lit.as_str().value.empty()) return ast::None;
          return one(std::move(e));
        }
        if (lit.is_jsx_text() || utils::expr_may_have_side_effects(*e, ctx, kUnused))
          return one(std::move(e));
        return ast::None;
      }
      case Expr::Kind::Paren:
        return ign(std::move(e->as_paren().expr));
      case Expr::Kind::Fn:
        return ast::None;
      case Expr::Kind::Unary: {
        ast::UnaryExpr& u = e->as_unary();
        switch (u.op) {
          case ast::UnaryOp::Void:
            return ign(std::move(u.arg));
          case ast::UnaryOp::Minus:
          case ast::UnaryOp::Plus:
          case ast::UnaryOp::Tilde:
            // The conversion of an object or a symbol may call code or throw.
            if (!utils::operand_converts_quietly(u)) return one(std::move(e));
            return ign(std::move(u.arg));
          case ast::UnaryOp::Bang:
            // `!function () { ... }()` is kept whole, though nobody reads its value. Over another
            // operand the `!` goes and the operand is reduced, so `!f()` becomes `f()`.
            if (u.arg->is_call() && u.arg->as_call().callee.is_expr() &&
                u.arg->as_call().callee.as_expr()->is_fn())
              return one(std::move(e));
            return ign(std::move(u.arg));
          default:
            return one(std::move(e));
        }
      }
      case Expr::Kind::Bin: {
        ast::BinExpr& bin = e->as_bin();
        if (bin.op == ast::BinaryOp::LogicalAnd) {
          // The right side comes first: when it runs nothing, the operator decides nothing, and
          // `a() && 1` becomes `a()`. Otherwise a known and pure left side picks the right side or
          // nothing at all. In the remaining case the left side is kept unreduced, because its
          // truth value still decides whether the right side runs.
          Option<Box<Expr>> r = ign(std::move(bin.right));
          if (!r) return ign(std::move(bin.left));
          utils::PureValue<bool> v = test_value(*bin.left, ctx);
          if (v.pure && v.value) return *v.value ? std::move(r) : Option<Box<Expr>>(ast::None);
          return one(Box<Expr>(b::expr_bin(ast::BinaryOp::LogicalAnd, std::move(bin.left),
                                           std::move(*r), {.span = span})));
        }
        if (bin.op == ast::BinaryOp::LogicalOr || bin.op == ast::BinaryOp::NullishCoalescing) {
          utils::PureValue<bool> v = test_value(*bin.left, ctx);
          bool known = v.pure && v.value;
          if (known && *v.value) return ast::None;
          if (known && bin.op == ast::BinaryOp::LogicalOr) return ign(std::move(bin.right));
          Option<Box<Expr>> r = ign(std::move(bin.right));
          if (!r) return ign(std::move(bin.left));
          return one(
              Box<Expr>(b::expr_bin(bin.op, std::move(bin.left), std::move(*r), {.span = span})));
        }
        // Operators convert their operands (calling code of objects, throwing
        // on symbols and on BigInts mixed with numbers), and `in` and
        // `instanceof` throw on a right side that is no object.
        if (!utils::operands_convert_quietly(bin)) return one(std::move(e));
        Option<Box<Expr>> l = ign(std::move(bin.left));
        Option<Box<Expr>> r = ign(std::move(bin.right));
        if (l && r) {
          Vec<Box<Expr>> both;
          both.push_back(std::move(*l));
          both.push_back(std::move(*r));
          return effects_residue(ctx, std::move(both), span);
        }
        if (l) return l;
        return r;
      }
      // `a = a` stays: the write to a `const` or an import throws.
      case Expr::Kind::Assign:
        return one(std::move(e));
      case Expr::Kind::Cond: {
        ast::CondExpr& c = e->as_cond();
        // An arm that runs nothing turns the conditional into a logical operator: `t ? f() : 1`
        // becomes `t && f()`, and `t ? 1 : g()` becomes `t || g()`. The new expression is reduced
        // again, so `t ? 1 : 2`, at first `t && 1`, ends as whatever `t` itself leaves.
        Option<Box<Expr>> a = ign(std::move(c.alt));
        if (!a)
          return ign(Box<Expr>(b::expr_bin(ast::BinaryOp::LogicalAnd, std::move(c.test),
                                           std::move(c.cons), {.span = span})));
        Option<Box<Expr>> cons = ign(std::move(c.cons));
        if (!cons)
          return ign(Box<Expr>(b::expr_bin(ast::BinaryOp::LogicalOr, std::move(c.test),
                                           std::move(*a), {.span = span})));
        return one(Box<Expr>(
            b::expr_cond(std::move(c.test), std::move(*cons), std::move(*a), {.span = span})));
      }
      case Expr::Kind::Call: {
        ast::CallExpr& call = e->as_call();
        if (!call.callee.is_expr() ||
            !utils::call_reduces_to_args(*call.callee.as_expr(), call.args, ctx, kUnused))
          return one(std::move(e));
        // The arguments of a call that need not run are put into an array literal and reduced as
        // one: the Array case keeps a spread inside its brackets, so `...a` still iterates `a`.
        // The `new` case does the same.
        Vec<Option<ast::ExprOrSpread>> elems;
        for (ast::ExprOrSpread& a : call.args) elems.push_back(std::move(a));
        return ign(Box<Expr>(b::expr_array({.span = span, .elems = std::move(elems)})));
      }
      case Expr::Kind::New: {
        ast::NewExpr& n = e->as_new();
        if (!utils::construct_reduces_to_args(*n.callee, n.args, ctx, kUnused))
          return one(std::move(e));
        Vec<Option<ast::ExprOrSpread>> elems;
        if (n.args)
          for (ast::ExprOrSpread& a : *n.args) elems.push_back(std::move(a));
        return ign(Box<Expr>(b::expr_array({.span = span, .elems = std::move(elems)})));
      }
      case Expr::Kind::Seq: {
        Vec<Box<Expr>>& exprs = e->as_seq().exprs;
        if (exprs.empty()) return ast::None;
        // Only the last expression is reduced here. The ones before it stay as they are, since
        // visit_mut_seq_expr deals with them during the walk.
        Box<Expr> last = exprs.pop_back();
        if (Option<Box<Expr>> kept = ign(std::move(last))) exprs.push_back(std::move(*kept));
        if (exprs.empty()) return ast::None;
        if (exprs.size() == 1) return one(std::move(exprs[0]));
        return one(std::move(e));
      }
      case Expr::Kind::Tpl: {
        // What a template runs is the shared reducer's answer.
        Vec<Box<Expr>> whole;
        whole.push_back(std::move(e));
        return effects_residue(ctx, std::move(whole), span);
      }
      case Expr::Kind::TaggedTpl: {
        ast::TaggedTpl& t = e->as_tagged_tpl();
        if (!utils::tagged_tpl_reduces_to_exprs(t, ctx, kUnused)) return one(std::move(e));
        return effects_residue(ctx, std::move(t.tpl->exprs), span);
      }
      case Expr::Kind::Array: {
        Vec<Option<ast::ExprOrSpread>>& elems = e->as_array().elems;
        Vec<Option<ast::ExprOrSpread>> kept;
        // A spread runs the iterator of its value and cannot stand outside an array, so `[f(), 1,
        // ...a]` becomes `[f(), ...a]`. Without a spread the brackets go too, and `[f(), 1, g()]`
        // becomes `f(), g()`. Holes run nothing.
        bool spread = false;
        for (Option<ast::ExprOrSpread>& el : elems) {
          if (!el) continue;
          if (el->spread) {
            spread = true;
            kept.push_back(std::move(el));
            continue;
          }
          if (Option<Box<Expr>> r = ign(std::move(el->expr)))
            kept.push_back(b::expr_or_spread(std::move(*r)));
        }
        if (kept.empty()) return ast::None;
        if (spread) return one(Box<Expr>(b::expr_array({.span = span, .elems = std::move(kept)})));
        Vec<Box<Expr>> exprs;
        for (Option<ast::ExprOrSpread>& el : kept) exprs.push_back(std::move(el->expr));
        return effects_residue(ctx, std::move(exprs), span);
      }
      case Expr::Kind::Object: {
        Vec<ast::PropOrSpread>& props = e->as_object().props;
        Vec<ast::PropOrSpread> kept;
        for (ast::PropOrSpread& p : props) {
          // Properties that are literal throughout are dropped. The rest stay inside the object,
          // so that the shared reducer sees computed keys and spreads in their own form.
          if (p.is_prop() && utils::node_is_literal(*p.as_prop())) continue;
          kept.push_back(std::move(p));
        }
        if (kept.empty()) return ast::None;
        props = std::move(kept);
        Vec<Box<Expr>> exprs;
        exprs.push_back(std::move(e));
        return effects_residue(ctx, std::move(exprs), span);
      }
      default:
        return one(std::move(e));
    }
  });
}

// ---- statements

void DeadBranchRemover::visit_mut_stmt(Stmt& s) {
  ast::deep([&] {
    // The counter is raised for the statement itself before `seen` is taken, so `jumps_below_`
    // tells whether the walk met a jump strictly inside it. In `do { if (a) break; } while (0)`
    // the inner `break` moves the counter and the flag is true. A `return` in a nested function
    // counts as well: the flag only says whether a search for jumps is worth making.
    if (s.is_return() || s.is_throw() || s.is_break() || s.is_continue()) ++jumps_seen_;
    const uint64_t seen = jumps_seen_;
    ast::VisitMut::visit_mut_stmt(s);
    if (!may_rewrite(s)) return;
    Stmt taken = std::exchange(s, b::stmt_empty({.span = Span()}));
    jumps_below_ = jumps_seen_ != seen;
    s = rewrite_stmt(std::move(taken));
  });
}

// A block made of statements already visited: its list's own step and its
// rewrite run again, not the walk of the statements (each level of a nest
// would walk all the levels below it once more).
void DeadBranchRemover::revisit_block(Stmt& block) {
  // The next list step uses the flag up, so `block` must be a block statement; otherwise the first
  // list found deeper inside would take it and skip its own walk. It is cleared afterwards in case
  // no list came.
  items_visited_ = true;
  visit_mut_stmt(block);
  items_visited_ = false;
}

void DeadBranchRemover::visit_mut_stmts(Vec<Stmt>& stmts) {
  list_step(stmts);
}

void DeadBranchRemover::visit_mut_module_items(Vec<ast::ModuleItem>& items) {
  list_step(items);
}

template <class Item>
void DeadBranchRemover::list_step(Vec<Item>& items) {
  // The nodes must be noted before the step. In `; "use strict"; f()` the empty statement goes and
  // the string moves to the front, but its node was not noted, so keep_directives removes it.
  // Statements may move in the list, while their boxed expressions keep their address.
  const std::vector<const void*> directives = directives_of(items);
  list_step_inner(items);
  keep_directives(items, directives);
}

template <class Item>
void DeadBranchRemover::list_step_inner(Vec<Item>& items) {
  // `nested` tells whether an enclosing item has set `normal_block` since the last list took it; a
  // bare literal statement such as `1;` is dropped from the list only then. Taking the flag clears
  // it, and each item visited below sets it again.
  const bool nested = normal_block;
  normal_block = false;
  // Taken and cleared, so that lists nested in this one do not see it. The cut further down needs
  // it: all cases of a `switch` share one scope, so another case may name a binding declared in
  // this list.
  const ast::SwitchStmt* sw = std::exchange(case_switch, nullptr);
  if (std::exchange(items_visited_, false)) {
    normal_block = !items.empty();
  } else {
    visit_list(*this, items, [](DeadBranchRemover& r, Item& item) {
      r.normal_block = true;
      if constexpr (std::is_same_v<Item, Stmt>)
        r.visit_mut_stmt(item);
      else if (Stmt* s = item.get_stmt())
        r.visit_mut_stmt(*s);
      else
        r.visit_mut_module_decl(item.as_module_decl());
    });
  }

  // Most lists keep every statement where it is: the list is rebuilt only
  // from the first one that goes, splices or cuts.
  const uint32_t old_len = items.size();
  // The tests in this scan mirror those of the rebuild loop. A new rule in the rebuild needs its
  // test here as well, or a list in which nothing else changes will not get to it. A jump in last
  // place is no reason to rebuild, as nothing follows it.
  uint32_t first = 0;
  for (; first < old_len; ++first) {
    const Stmt* sp = item_stmt(items[first]);
    if (sp == nullptr) continue;
    const Stmt& s = *sp;
    if (s.is_empty() || s.is_block()) break;
    if (s.is_expr() && nested && s.as_expr().expr->is_lit() && !s.as_expr().expr->as_lit().is_str())
      break;
    if (s.is_if() && test_value(*s.as_if().test, ctx_).value) break;
    if (is_control_stmt(s) && first + 1 < old_len) break;
  }
  if (first == old_len) return;
  // From here `items` is empty until `out` is stored back, which both ways out of the loop do.
  Vec<Item> old = ast::take(items);
  Vec<Item> out;
  out.reserve(old_len);
  for (uint32_t i = 0; i < first; ++i) out.push_back(std::move(old[i]));
  for (uint32_t i = first; i < old.size(); ++i) {
    Stmt* sp = item_stmt(old[i]);
    if (sp == nullptr) {
      out.push_back(std::move(old[i]));
      continue;
    }
    Stmt& s = *sp;
    if (s.is_empty() || is_empty_block(s)) continue;
    if (s.is_block()) {
      ast::BlockStmt& block = s.as_block();
      if (may_splice(block)) {
        for (Stmt& inner : block.stmts)
          if (!inner.is_empty()) out.push_back(wrap<Item>(std::move(inner)));
      } else {
        // Its own visit has walked its list: walking it again at every
        // level of a nest of blocks doubles the work per level.
        out.push_back(std::move(old[i]));
      }
      continue;
    }
    if (s.is_expr() && nested && s.as_expr().expr->is_lit() && !s.as_expr().expr->as_lit().is_str())
      continue;
    if (s.is_if()) {
      ast::IfStmt& f = s.as_if();
      utils::PureValue<bool> v = test_value(*f.test, ctx_);
      if (!v.value) {
        out.push_back(std::move(old[i]));
        continue;
      }
      // The `if` is replaced by what its test still runs, then a `var` for the names hoisted out
      // of the dropped arm, then the chosen arm. `if (0) { var x = f(); } else g();` leaves `var
      // x; g();`. The declaration has to survive because other code in the function may read or
      // write `x`.
      changed = true;
      if (!v.pure)
        if (Option<Box<Expr>> rest = ignore_result(ctx_, std::move(f.test), true))
          out.push_back(wrap<Item>(expr_stmt_of(std::move(*rest), f.span)));
      if (*v.value) {
        if (f.alt)
          if (auto decl = var_redeclaration(hoisted_names(**f.alt, !strict)))
            out.push_back(wrap<Item>(std::move(*decl)));
        out.push_back(wrap<Item>(std::move(*f.cons)));
      } else {
        if (auto decl = var_redeclaration(hoisted_names(*f.cons, !strict)))
          out.push_back(wrap<Item>(std::move(*decl)));
        if (f.alt) out.push_back(wrap<Item>(std::move(**f.alt)));
      }
      continue;
    }
    if (is_control_stmt(s)) {
      std::vector<ast::Ident> names;
      std::vector<Stmt> kept;
      std::vector<Stmt> lexicals;
      Stmt control = std::move(s);
      Vec<Item> decls_after;
      // Nothing after the jump runs, but its declarations still count. Functions are hoisted and
      // may be called before it, so they are kept whole; an ordinary statement leaves only its
      // `var` names. `return f(); function f() {} var y = 1;` becomes `var y; return f(); function
      // f() {}`.
      for (uint32_t j = i + 1; j < old.size(); ++j) {
        Stmt* later = item_stmt(old[j]);
        if (later == nullptr) {
          decls_after.push_back(std::move(old[j]));
          continue;
        }
        if (later->is_decl() && later->as_decl().is_fn()) {
          kept.push_back(std::move(*later));
          continue;
        }
        if (is_block_scoped_decl(*later)) {
          lexicals.push_back(std::move(*later));
          continue;
        }
        hoisted_names_into(*later, names, !strict);
      }
      // A lexical binding after the jump is never initialised: where the code
      // that runs names it, the declaration stays, and that code still throws.
      for (Stmt& l : lexicals) {
        // In `return x; let x = 1;` the name is found in the jump itself, so the `let` stays and
        // the read still throws instead of reaching an outer `x`.
        bool named = false;
        for_each_lexical_name(l, [&](const ast::Ident& id) {
          const ast::Id key = ast::to_id(id);
          auto names_it = [&](const auto& node) { return utils::ident_is_used(node, key); };
          named = named || names_it(control) || std::any_of(out.begin(), out.end(), names_it) ||
                  std::any_of(kept.begin(), kept.end(), names_it) ||
                  (sw != nullptr && names_it(*sw));
        });
        if (named) kept.push_back(std::move(l));
      }
      // Module declarations after the jump keep their place before it.
      for (Item& d : decls_after) out.push_back(std::move(d));
      if (auto decl = var_redeclaration(names)) out.push_back(wrap<Item>(std::move(*decl)));
      out.push_back(wrap<Item>(std::move(control)));
      for (Stmt& f : kept) out.push_back(wrap<Item>(std::move(f)));
      // An equal length is not reported as a change. `return f(); function f() {}` is rebuilt to
      // itself in every round, and Simplifier::run repeats while this flag is set, so setting it
      // here regardless would keep that loop going forever.
      if (out.size() != old_len) changed = true;
      items = std::move(out);
      return;
    }
    out.push_back(std::move(old[i]));
  }
  items = std::move(out);
}

Stmt DeadBranchRemover::rewrite_stmt(Stmt s) {
  // Known only right after the statement's own walk.
  const bool jumps_below = std::exchange(jumps_below_, true);
  switch (s.kind()) {
    case Stmt::Kind::Block: {
      ast::BlockStmt& block = s.as_block();
      // A lone statement may leave its block, so `{ f(); }` becomes `f();`. A block-scoped
      // declaration may not: `if (a) { let x; }` would no longer parse without the braces.
      if (block.stmts.empty()) return b::stmt_empty({.span = block.span});
      if (block.stmts.size() == 1 && !is_block_scoped_decl(block.stmts[0]) &&
          stmt_nesting_depth(block.stmts[0]) < 2) {
        // The inner statement and its children were visited already: only
        // its own step runs again where it now stands.
        return rewrite_stmt(std::move(block.stmts[0]));
      }
      return s;
    }
    case Stmt::Kind::Labeled: {
      ast::LabeledStmt& l = s.as_labeled();
      const Stmt& body = *l.body;
      if (body.is_empty() || is_empty_block(body)) {
        if (trace_enabled(TraceLevel::Debug))
          trace_event(TraceLevel::Debug, kTarget, {},
                      "Dropping an empty label statement: `" + ast::to_display(l.label) + "`");
        return b::stmt_empty({.span = l.span});
      }
      // `a: break a;` jumps to its own end and so does nothing. A `break` to another label is left
      // alone.
      if (body.is_break() && body.as_break().label && body.as_break().label->sym == l.label.sym) {
        if (trace_enabled(TraceLevel::Debug))
          trace_event(
              TraceLevel::Debug, kTarget, {},
              "Dropping a label statement with instant break: `" + ast::to_display(l.label) + "`");
        return b::stmt_empty({.span = l.span});
      }
      return s;
    }
    case Stmt::Kind::If: {
      ast::IfStmt& f = s.as_if();
      // An inner `if` with its own `else` gets a block around it, since the Block case may have
      // taken the braces off. This returns before the test is looked at, so `if (1) { if (a) b();
      // else c(); }` comes back as an `if` with a known test, and the step of the list around it
      // settles that.
      if (f.cons->is_if() && f.cons->as_if().alt) {
        Vec<Stmt> one_stmt;
        one_stmt.push_back(std::move(*f.cons));
        f.cons = Box<Stmt>(block_of(std::move(one_stmt), Span()));
        return s;
      }
      utils::PureValue<bool> v = test_value(*f.test, ctx_);
      if (!v.value) {
        // `if (f()) {}` ends as `f();`: the Block case has already made the arm an empty
        // statement, and only the test is left to run.
        if (f.alt && ((*f.alt)->is_empty() || is_empty_block(**f.alt))) f.alt = ast::None;
        if (f.cons->is_empty() && !f.alt) {
          changed = true;
          if (Option<Box<Expr>> rest = ignore_result(ctx_, std::move(f.test), true))
            return expr_stmt_of(std::move(*rest), f.span);
          return b::stmt_empty({.span = f.span});
        }
        return s;
      }
      // The pieces go into one block because a single statement has to take the place of the `if`.
      // For `if (0) { var x = 1; }` only `var x;` is collected. The visit of the new block then
      // runs the list step and the Block case on it, so a lone piece may lose the braces again.
      Vec<Stmt> collected;
      if (!v.pure)
        if (Option<Box<Expr>> rest = ignore_result(ctx_, std::move(f.test), true))
          collected.push_back(expr_stmt_of(std::move(*rest), f.span));
      if (*v.value) {
        if (f.alt)
          if (auto decl = var_redeclaration(hoisted_names(**f.alt, !strict)))
            collected.push_back(std::move(*decl));
        collected.push_back(std::move(*f.cons));
      } else {
        if (auto decl = var_redeclaration(hoisted_names(*f.cons, !strict)))
          collected.push_back(std::move(*decl));
        if (f.alt) collected.push_back(std::move(**f.alt));
      }
      if (collected.empty()) return b::stmt_empty({.span = f.span});
      changed = true;
      Stmt block = block_of(std::move(collected), f.span);
      visit_mut_stmt(block);
      return block;
    }
    case Stmt::Kind::Switch:
      return rewrite_switch(std::move(s));
    case Stmt::Kind::Try: {
      ast::TryStmt& t = *s.as_try();
      // An empty `try` block cannot throw, so the handler never runs and only its `var` names
      // matter. The finalizer runs in any case: `try {} catch (e) { var x = 1; } finally { f(); }`
      // becomes `{ var x; f(); }`.
      if (t.block.stmts.empty()) {
        std::vector<ast::Ident> names;
        if (t.handler) names = hoisted_names(t.handler->body.stmts, !strict);
        Option<Stmt> decl = var_redeclaration(names);
        if (!t.finalizer) {
          if (decl) return std::move(*decl);
          return b::stmt_empty({.span = t.span});
        }
        ast::BlockStmt fin = std::move(*t.finalizer);
        if (decl) prepend_stmt(fin.stmts, std::move(*decl));
        return Stmt(std::move(fin));
      }
      // With no handler and nothing to run at the end, the `try` adds nothing to its block.
      if (!t.handler && (!t.finalizer || t.finalizer->stmts.empty()))
        return Stmt(std::move(t.block));
      return s;
    }
    case Stmt::Kind::While: {
      ast::WhileStmt& w = s.as_while();
      utils::PureValue<bool> v = utils::expr_known_bool(*w.test, ctx_);
      if (!v.value) return s;
      if (*v.value) {
        if (v.pure)
          w.test =
              Box<Expr>(b::expr_lit(b::lit_bool({.span = ast::span_of(*w.test), .value = true})));
        return s;
      }
      // The body never runs and leaves only its `var` names. A test that is not pure must still
      // run once, so in that case the loop stays, with the small replacement as its body.
      Option<Stmt> decl = var_redeclaration(hoisted_names(*w.body, !strict));
      Stmt replacement = decl ? std::move(*decl) : b::stmt_empty({.span = w.span});
      if (v.pure) return replacement;
      w.body = Box<Stmt>(std::move(replacement));
      return s;
    }
    case Stmt::Kind::DoWhile: {
      ast::DoWhileStmt& d = s.as_do_while();
      utils::PureValue<bool> v = utils::expr_known_bool(*d.test, ctx_);
      // The search for jumps walks the whole body: only for a known test.
      if (!v.pure || !v.value || (jumps_below && has_conditional_stopper(s))) return s;
      // A test known to be true cannot end the loop, so `do a(); while (1)` becomes `for (;;)
      // a();`.
      if (*v.value) return b::stmt_for(std::move(d.body), {.span = d.span});
      // The body runs once: it ends at its first jump.
      Vec<Stmt> body;
      Span body_span = ast::span_of(*d.body);
      if (d.body->is_block())
        body = std::move(d.body->as_block().stmts);
      else
        body.push_back(std::move(*d.body));
      // `cut` is the index of the first jump standing directly in the body. `return` and `throw`
      // leave more than the loop, so they are kept; an unlabelled `break` or `continue` merely
      // ends a loop whose test is false. For the body `a(); break;` the cut is 1 and only `a();`
      // is kept. A labelled jump is not a cut.
      uint32_t cut = body.size();
      bool keep_stopper = false;
      for (uint32_t i = 0; i < body.size(); ++i) {
        const Stmt& st = body[i];
        if (st.is_return() || st.is_throw()) {
          cut = i;
          keep_stopper = true;
          break;
        }
        if ((st.is_break() && !st.as_break().label) ||
            (st.is_continue() && !st.as_continue().label)) {
          cut = i;
          break;
        }
      }
      Vec<Stmt> kept;
      for (uint32_t i = 0; i < cut; ++i) kept.push_back(std::move(body[i]));
      // A jump nested in what runs would lose its loop: the loop stays.
      if (jumps_below && has_loop_jump(kept)) {
        for (uint32_t i = cut; i < body.size(); ++i) kept.push_back(std::move(body[i]));
        d.body = Box<Stmt>(block_of(std::move(kept), body_span));
        return s;
      }
      if (keep_stopper) kept.push_back(std::move(body[cut]));
      Stmt prepared = block_of(std::move(kept), body_span);
      revisit_block(prepared);
      // A `do` loop evaluates its test after the body, so whatever the test still runs is placed
      // after it as well.
      Option<Box<Expr>> rest = ignore_result(ctx_, std::move(d.test), true);
      if (!rest) return prepared;
      Vec<Stmt> both;
      both.push_back(std::move(prepared));
      both.push_back(expr_stmt_of(std::move(*rest), Span()));
      return block_of(std::move(both), d.span);
    }
    case Stmt::Kind::For: {
      ast::ForStmt& f = s.as_for();
      // Only the literal `false` counts, the form visit_mut_for_stmt writes for a test known to be
      // false; a missing test means an endless loop. Without an initializer the loop shrinks to
      // the `var` names of its body. With one, as in `for (i = f(); false; i++)`, it stays so that
      // the initializer still runs once, and the update, which never runs, is dropped.
      if (!f.test || !(*f.test)->is_lit() || !(*f.test)->as_lit().is_bool() ||
          (*f.test)->as_lit().as_bool().value)
        return s;
      Option<Stmt> decl = var_redeclaration(hoisted_names(*f.body, !strict));
      Stmt replacement = decl ? std::move(*decl) : b::stmt_empty({.span = f.span});
      if (!f.init) return replacement;
      f.update = ast::None;
      f.body = Box<Stmt>(std::move(replacement));
      return s;
    }
    case Stmt::Kind::Decl: {
      ast::Decl& d = s.as_decl();
      if (!d.is_var()) return s;
      ast::VarDecl& v = *d.as_var();
      Vec<ast::VarDeclarator> kept;
      uint32_t before = v.decls.size();
      // In `var [] = [1], {} = 5, a = 2` the first two declarators bind nothing and run nothing,
      // so `var a = 2` is left.
      for (ast::VarDeclarator& decl : v.decls) {
        // `var [] = v` iterates v and `var {} = v` throws on null and
        // undefined: only literals that do neither go.
        bool empty_obj = decl.name.is_object() && decl.name.as_object().props.empty();
        bool empty_arr = decl.name.is_array() && decl.name.as_array().elems.empty();
        if (decl.init && utils::node_is_literal(*decl.init) &&
            ((empty_obj && converts_quietly_not_nullish(**decl.init)) ||
             (empty_arr && (*decl.init)->is_array())))
          continue;
        kept.push_back(std::move(decl));
      }
      if (kept.empty() && before > 0) return b::stmt_empty({.span = v.span});
      v.decls = std::move(kept);
      return s;
    }
    case Stmt::Kind::Expr: {
      ast::ExprStmt& e = s.as_expr();
      // A string statement must come back with its own expression node: list_step recognises the
      // directives by the address of that node.
      if (e.expr->is_lit() && e.expr->as_lit().is_str()) return s;
      Option<Box<Expr>> rest = ignore_result(ctx_, std::move(e.expr), false);
      if (!rest) return b::stmt_empty({.span = Span()});
      return expr_stmt_of(std::move(*rest), e.span);
    }
    default:
      return s;
  }
}

// ---- expressions and patterns

void DeadBranchRemover::visit_mut_expr(Expr& e) {
  // Names and literals hold nothing this pass rewrites.
  if (e.is_ident() || e.is_lit() || e.is_this()) return;
  ast::deep([&] {
    // The children go first, and the cases below rely on it: a sequence has been shortened by
    // visit_mut_seq_expr before its length is tested, and an operand that came to nothing is
    // already marked invalid.
    ast::VisitMut::visit_mut_expr(e);
    switch (e.kind()) {
      case Expr::Kind::Seq: {
        // An invalid expression stands for nothing left: the Bin case drops an operand of that
        // kind, and visit_mut_for_stmt drops such an initializer.
        Vec<Box<Expr>>& exprs = e.as_seq().exprs;
        if (exprs.empty())
          e = b::expr_invalid({});
        else if (exprs.size() == 1)
          e = std::move(*exprs[0]);
        break;
      }
      case Expr::Kind::Assign: {
        ast::AssignExpr& a = e.as_assign();
        if (a.op != ast::AssignOp::Assign) break;
        // An empty array pattern still iterates its value, and an empty
        // object pattern throws on null and undefined: only an object
        // pattern over a value known to be something else goes.
        if (a.left.is_pat() && a.left.as_pat().is_object() &&
            a.left.as_pat().as_object().props.empty() && converts_quietly_not_nullish(*a.right))
          e = std::move(*a.right);
        break;
      }
      case Expr::Kind::Cond: {
        ast::CondExpr& c = e.as_cond();
        // Covers the global `undefined` and `void` over an operand without effects. When both arms
        // are of this kind and the test runs nothing, the test decides nothing, so either arm can
        // stand for the whole and the first is taken.
        auto undefined_like = [&](const Expr& x) {
          return utils::is_global_undefined(x, ctx_) ||
                 (x.is_unary() && x.as_unary().op == ast::UnaryOp::Void &&
                  !utils::expr_may_have_side_effects(*x.as_unary().arg, ctx_,
                                                     utils::Conversions::Run));
        };
        // The arms first: the test's effects are a walk of it.
        if (undefined_like(*c.cons) && undefined_like(*c.alt) &&
            !utils::expr_may_have_side_effects(*c.test, ctx_, utils::Conversions::Run))
          e = std::move(*c.cons);
        break;
      }
      case Expr::Kind::Bin: {
        ast::BinExpr& bin = e.as_bin();
        // When one side is gone, the other takes the place of the whole operation; when both are,
        // the mark is handed up to the parent.
        bool l = bin.left->is_invalid();
        bool r = bin.right->is_invalid();
        if (l && r)
          e = b::expr_invalid({});
        else if (l)
          e = std::move(*bin.right);
        else if (r)
          e = std::move(*bin.left);
        break;
      }
      default:
        break;
    }
  });
}

namespace {

// A function or class that would take the name of what it is assigned to
// when it stood alone.
bool is_anonymous_function(const Expr& e) {
  // `f = (0, function () {})` leaves the function's name empty, while `f = function () {}` names
  // it "f". visit_mut_seq_expr therefore does not let such a tail stand alone.
  return (e.is_fn() && !e.as_fn().ident) || e.is_arrow() || (e.is_class() && !e.as_class().ident);
}

// A default applies only when the value is undefined, so a default that is itself undefined, and
// runs nothing, changes no binding: `[a = void 0]` binds as `[a]` does.
bool undefined_default(const Expr& d, const utils::EvalContext& ctx) {
  return utils::is_global_undefined(d, ctx) ||
         (d.is_unary() && d.as_unary().op == ast::UnaryOp::Void &&
          utils::node_is_literal(*d.as_unary().arg));
}

}  // namespace

void DeadBranchRemover::visit_mut_pat(ast::Pat& p) {
  if (p.is_ident() && !p.as_ident().type_ann) return;
  ast::deep([&] {
    ast::VisitMut::visit_mut_pat(p);
    if (p.is_assign() && undefined_default(*p.as_assign().right, ctx_))
      p = std::move(*p.as_assign().left);
  });
}

void DeadBranchRemover::visit_mut_object_pat_prop(ast::ObjectPatProp& p) {
  ast::VisitMut::visit_mut_object_pat_prop(p);
  if (p.is_assign() && p.as_assign().value && undefined_default(**p.as_assign().value, ctx_))
    p.as_assign().value = ast::None;
}

// This takes the place of the default walk, so the parts of the loop have to be visited here, and
// before the reductions below, which work on parts already simplified.
void DeadBranchRemover::visit_mut_for_stmt(ast::ForStmt& s) {
  if (s.init) {
    if (s.init->is_expr()) {
      visit_mut_expr(*s.init->as_expr());
      if (s.init->as_expr()->is_invalid()) s.init = ast::None;
    } else if (s.init->is_var_decl()) {
      visit_mut_var_declarators(s.init->as_var_decl()->decls);
    }
  }
  if (s.test) visit_mut_expr(**s.test);
  if (s.update) visit_mut_expr(**s.update);
  visit_mut_stmt(*s.body);
  // Nobody reads the values of the initializer and the update, so only their effects stay: `for
  // (0; ; 1)` becomes `for (;;)`.
  if (s.init && s.init->is_expr()) {
    Option<Box<Expr>> rest = ignore_result(ctx_, std::move(s.init->as_expr()), true);
    if (rest)
      s.init = b::var_decl_or_expr_expr(std::move(*rest));
    else
      s.init = ast::None;
  }
  if (s.update) {
    Option<Box<Expr>> rest = ignore_result(ctx_, std::move(*s.update), true);
    s.update = std::move(rest);
  }
  if (s.test) {
    // A test known to be true goes, as a missing test means true. One known to be false becomes
    // the literal `false`, which the For case of rewrite_stmt looks for: `for (; 0;)` turns into
    // `for (; false;)` here and is taken apart there.
    utils::PureValue<bool> v = utils::expr_known_bool(**s.test, ctx_);
    if (v.pure && v.value) {
      if (*v.value)
        s.test = ast::None;
      else
        s.test =
            Box<Expr>(b::expr_lit(b::lit_bool({.span = ast::span_of(**s.test), .value = false})));
    }
  }
}

// `delete (0, a)` and `delete (a = a)` delete nothing: an operand that
// becomes a reference only by simplification keeps a cover.
void DeadBranchRemover::visit_mut_unary_expr(ast::UnaryExpr& e) {
  auto is_reference = [](const Expr& x) {
    const Expr& arg = ast::unwrap_parens(x);
    return arg.is_ident() || ast::is_member_or_eval(arg) || arg.is_opt_chain();
  };
  // Both facts are taken before the walk, which may turn the operand into a reference. In `typeof
  // (0, x)` the operand is no name at first, the walk shortens it to `x`, so `cover` is true and
  // `(0, x)` is built again. For `delete` any new reference needs the cover, for `typeof` only a
  // plain name.
  const bool was_reference = is_reference(*e.arg);
  const bool was_ident = ast::unwrap_parens(*e.arg).is_ident();
  ast::VisitMut::visit_mut_unary_expr(e);
  // `typeof (0, x)` throws for an undeclared `x`, `typeof x` does not.
  const bool cover = e.op == ast::UnaryOp::TypeOf
                         ? !was_ident && ast::unwrap_parens(*e.arg).is_ident()
                         : e.op == ast::UnaryOp::Delete && !was_reference && is_reference(*e.arg);
  if (!cover) return;
  Vec<Box<Expr>> exprs;
  exprs.push_back(b::boxed(b::expr_lit(b::lit_num(0))));
  exprs.push_back(std::move(e.arg));
  e.arg = b::boxed(b::expr_seq({.exprs = std::move(exprs)}));
}

void DeadBranchRemover::visit_mut_seq_expr(ast::SeqExpr& s) {
  visit_mut_exprs(s.exprs);
  if (s.exprs.empty()) return;
  Box<Expr> last = s.exprs.pop_back();
  // (0, o.m)() and (0, o?.m)() call without `this`.
  const Expr& tail = ast::unwrap_parens(*last);
  // The first expression is then kept as it is, so the sequence cannot shrink to its tail: `(1, 2,
  // o.m)()` becomes `(1, o.m)()` and still calls without a receiver. A sequence of one would be
  // unwrapped by visit_mut_expr.
  const bool keep_first = ast::is_member_or_eval(*last) || tail.is_opt_chain() ||
                          tail.is_super_prop() || is_anonymous_function(*last);
  Vec<Box<Expr>> out;
  for (uint32_t i = 0; i < s.exprs.size(); ++i) {
    if (keep_first && i == 0) {
      out.push_back(std::move(s.exprs[i]));
      continue;
    }
    // Before an ordinary tail a non-empty string literal is not dropped, since `keep_first` is
    // false there: `("a", x)` stays, while `(0, x)` ends as `x`.
    if (Option<Box<Expr>> r = ignore_result(ctx_, std::move(s.exprs[i]), keep_first))
      out.push_back(std::move(*r));
  }
  out.push_back(std::move(last));
  s.exprs = std::move(out);
}

void DeadBranchRemover::visit_mut_opt_vec_expr_or_spreads(Vec<Option<ast::ExprOrSpread>>& n) {
  visit_list(*this, n, [](DeadBranchRemover& r, Option<ast::ExprOrSpread>& el) {
    if (el) r.visit_mut_expr_or_spread(*el);
  });
}

void DeadBranchRemover::visit_mut_prop_or_spreads(Vec<ast::PropOrSpread>& n) {
  // visit_list may split a long list among threads, so the callbacks here work on the visitor `r`
  // they are given and not on `this`.
  visit_list(*this, n,
             [](DeadBranchRemover& r, ast::PropOrSpread& p) { r.visit_mut_prop_or_spread(p); });
}

void DeadBranchRemover::visit_mut_expr_or_spreads(Vec<ast::ExprOrSpread>& n) {
  visit_list(*this, n,
             [](DeadBranchRemover& r, ast::ExprOrSpread& a) { r.visit_mut_expr_or_spread(a); });
}

void DeadBranchRemover::visit_mut_exprs(Vec<Box<Expr>>& n) {
  visit_list(*this, n, [](DeadBranchRemover& r, Box<Expr>& e) { r.visit_mut_expr(*e); });
}

void DeadBranchRemover::visit_mut_var_declarators(Vec<ast::VarDeclarator>& n) {
  visit_list(*this, n,
             [](DeadBranchRemover& r, ast::VarDeclarator& d) { r.visit_mut_var_declarator(d); });
}

}  // namespace quarn::transforms::optimization
