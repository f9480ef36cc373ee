// A body that ends in returns, ifs that return and expression statements as
// one return of a conditional: if (a) return b; c(); return d;  is
// return a ? b : (void c(), d);
#include <optional>
#include <utility>

#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/utils/terminates.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::Expr;
using ast::Stmt;

namespace {

// Peels blocks that hold a single statement, so { { return x; } } is seen as return x. An empty
// block or one with several statements comes back as it is.
const Stmt& unwrap(const Stmt& s) {
  const Stmt* p = &s;
  while (p->is_block() && p->as_block().stmts.size() == 1) p = &p->as_block().stmts[0];
  return *p;
}
Stmt& unwrap(Stmt& s) {
  Stmt* p = &s;
  while (p->is_block() && p->as_block().stmts.size() == 1) p = &p->as_block().stmts[0];
  return *p;
}

// A string statement may be a directive: it keeps its place.
bool plain_expr_stmt(const Stmt& s) {
  return s.is_expr() && !(s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str());
}

// Looks through single-statement blocks around the statement itself, but takes the branches of an
// if as they stand. The consequent has to be a return: what follows the if then runs just when the
// test fails, which lets fold_into hang it on the alternative.
bool mergeable(const Stmt& stmt) {
  const Stmt& s = unwrap(stmt);
  if (s.is_return()) return true;
  if (s.is_expr()) return plain_expr_stmt(s);
  if (const ast::IfStmt* n = s.get_if()) {
    if (!n->cons->is_return()) return false;
    return !n->alt || (*n->alt)->is_return() || plain_expr_stmt(**n->alt);
  }
  return false;
}

// No value means control may run past the statement or its form is not handled; a negative sum
// means some return in it carries a value. Callers join a block just when the sum is below zero: {
// if (a) return b; return; } gives -1 + 0 = -1 and qualifies, while { return; } gives 0 and does
// not.
std::optional<int> merge_cost(const Stmt& s) {
  if (const ast::BlockStmt* block = s.get_block()) {
    // A nested block that can be left at its end must not qualify: the joined return would yield
    // undefined where control went on to the code after the block.
    if (block->stmts.empty() || !utils::stmt_always_terminates(s)) return std::nullopt;
    std::optional<int> sum;
    for (const Stmt& x : block->stmts)
      if (std::optional<int> c = merge_cost(x)) sum = sum.value_or(0) + *c;
    return sum;
  }
  if (const ast::ReturnStmt* r = s.get_return()) return r->arg ? -1 : 0;
  if (s.is_break() || s.is_continue() || s.is_throw()) return 0;
  if (const ast::IfStmt* n = s.get_if()) {
    std::optional<int> c = merge_cost(*n->cons);
    if (!c) return std::nullopt;
    if (n->alt)
      if (std::optional<int> a = merge_cost(**n->alt)) *c += *a;
    return c;
  }
  return std::nullopt;
}

bool ends_with_value_return(const Stmt& s) {
  if (const ast::ReturnStmt* r = s.get_return()) return static_cast<bool>(r->arg);
  if (const ast::BlockStmt* block = s.get_block()) {
    for (const Stmt& x : block->stmts)
      if (ends_with_value_return(x)) return true;
    return false;
  }
  if (const ast::IfStmt* n = s.get_if())
    return ends_with_value_return(*n->cons) && n->alt && ends_with_value_return(**n->alt);
  return false;
}

// Wraps even one expression, so that fold_into can tell by the node type whether a statement was
// an if: return x ? y : z arrives as a sequence holding the conditional, not as a link of the
// chain.
Expr seq_of(ast::Vec<ast::Box<Expr>> exprs) {
  return b::expr_seq({.exprs = std::move(exprs)});
}

// Moves the expressions out of the statement, which must have passed mergeable and is to be
// discarded afterwards. The result is a sequence, or a conditional for an if.
Expr merge_to(Stmt& stmt, ast::Vec<ast::Box<Expr>> exprs) {
  Stmt& s = unwrap(stmt);
  if (ast::ReturnStmt* r = s.get_return()) {
    if (r->arg) {
      exprs.push_back(std::move(*r->arg));
    } else {
      Expr v = b::void_zero();
      v.as_unary().span = r->span;
      exprs.push_back(b::boxed(std::move(v)));
    }
    return seq_of(std::move(exprs));
  }
  // Without an alternative the value is void 0, as when falling off the end; that node is also the
  // place where later statements are added.
  if (ast::IfStmt* n = s.get_if()) {
    Expr cons = merge_to(*n->cons, {});
    Expr alt = n->alt ? merge_to(**n->alt, {}) : b::void_zero();
    exprs.push_back(std::move(n->test));
    Span span = n->span;
    return b::expr_cond(b::boxed(seq_of(std::move(exprs))), b::boxed(std::move(cons)),
                        b::boxed(std::move(alt)), {.span = span});
  }
  // The void keeps the statement's value from becoming the function's result when it ends up last
  // in the sequence.
  ast::ExprStmt& e = s.as_expr();
  exprs.push_back(b::boxed(b::expr_unary(ast::UnaryOp::Void, std::move(e.expr))));
  return seq_of(std::move(exprs));
}

// The innermost alternative of a chain of conditionals, as a sequence.
// `tail` is a link of the chain at or above it: the walk goes on from there
// and leaves it at the innermost one, so joining n returns costs n steps.
ast::SeqExpr& innermost_alt(Expr*& tail) {
  while (tail->is_cond()) tail = tail->as_cond().alt.get();
  if (!tail->is_seq()) {
    ast::Vec<ast::Box<Expr>> one;
    Expr inner = std::move(*tail);
    one.push_back(b::boxed(std::move(inner)));
    *tail = seq_of(std::move(one));
  }
  return tail->as_seq();
}

// Adds one statement's expression to the chain. The first is stored in cur and tail points into
// it, so cur must stay in place until the last fold. For if (a) return b; c(); return d; the chain
// grows from a ? b : void 0 to a ? b : (void 0, void c()) and then a ? b : (void 0, void c(), d).
void fold_into(std::optional<Expr>& cur, Expr*& tail, Expr r) {
  if (!cur) {
    cur = std::move(r);
    tail = &*cur;
    return;
  }
  if (ast::SeqExpr* rs = r.get_seq()) {
    ast::SeqExpr& target = innermost_alt(tail);
    for (auto& x : rs->exprs) target.exprs.push_back(std::move(x));
    return;
  }
  // What ran so far has to run before the new test, so the test joins the end of the innermost
  // sequence and that whole sequence becomes the test: x(); if (a) return b; gives (void x(), a) ?
  // b : void 0.
  ast::CondExpr& rc = r.as_cond();
  innermost_alt(tail);
  Expr* slot = tail;
  slot->as_seq().exprs.push_back(std::move(rc.test));
  // Moved out first, because the slot is overwritten by a conditional that owns this sequence as
  // its test.
  Expr test = std::move(*slot);
  Span span = rc.span;
  *slot = b::expr_cond(b::boxed(std::move(test)), std::move(rc.cons), std::move(rc.alt),
                       {.span = span});
}

void flatten_seq(ast::SeqExpr& s) {
  bool nested = false;
  for (const auto& x : s.exprs) nested = nested || x->is_seq();
  if (!nested) return;
  ast::Vec<ast::Box<Expr>> out;
  for (auto& x : s.exprs) {
    if (x->is_seq()) {
      flatten_seq(x->as_seq());
      for (auto& y : x->as_seq().exprs) out.push_back(std::move(y));
    } else {
      out.push_back(std::move(x));
    }
  }
  s.exprs = std::move(out);
}

void join_nested(ast::Vec<Stmt>& stmts, bool can_work, bool& changed);

// Joins nested blocks first, then the trailing run of this list. On success the run is cut off and
// its value returned, and the caller has to append a statement for it. changed may be set with no
// value returned, when just a nested block was joined.
std::optional<Expr> join_returning_tail(ast::Vec<Stmt>& stmts, bool can_work, bool is_fn_body,
                                        bool& changed) {
  for (Stmt& s : stmts) {
    Stmt* p = &s;
    // Follows an else if chain in a loop, handling the block of each branch on the way.
    while (true) {
      if (ast::BlockStmt* block = p->get_block()) {
        std::optional<int> c = merge_cost(*p);
        join_nested(block->stmts, c && *c < 0, changed);
        break;
      }
      ast::IfStmt* n = p->get_if();
      if (!n) break;
      if (ast::BlockStmt* block = n->cons->get_block()) {
        std::optional<int> c = merge_cost(*n->cons);
        join_nested(block->stmts, c && *c < 0, changed);
      }
      if (!n->alt) break;
      p = &**n->alt;
    }
  }
  if (!can_work && !is_fn_body) return std::nullopt;
  if (stmts.size() < 2) return std::nullopt;
  uint32_t start = stmts.size();
  while (start > 0 && mergeable(stmts[start - 1])) --start;
  uint32_t len = stmts.size() - start;
  if (len < 2) return std::nullopt;
  bool has_return = false;
  uint32_t if_returns = 0;
  for (uint32_t i = start; i < stmts.size(); ++i) {
    const Stmt& s = unwrap(stmts[i]);
    // A mergeable if has a return as its consequent, so any if counts. A run of expression
    // statements alone is left as it is.
    has_return = has_return || s.is_return() || s.is_if();
    if (const ast::IfStmt* n = s.get_if(); n && !n->alt && ends_with_value_return(*n->cons))
      ++if_returns;
  }
  if (!has_return) return std::nullopt;
  const Stmt& last = unwrap(stmts.back());
  if (last.is_return()) {
    const Stmt& before = unwrap(stmts[stmts.size() - 2]);
    if (const ast::IfStmt* n = before.get_if();
        n && !n->alt && n->cons->is_return() && !n->cons->as_return().arg)
      return std::nullopt;
  } else if (last.is_expr()) {
    // With one returning if the run stays: if (a) return b; c(); is kept, while if (a) return b;
    // if (c) return d; e(); counts two and is joined.
    if (if_returns < 2) return std::nullopt;
  } else if (last.is_if()) {
    if (if_returns < 2 && !last.as_if().alt) return std::nullopt;
  }
  changed = true;
  std::optional<Expr> cur;
  Expr* tail = nullptr;
  for (uint32_t i = start; i < stmts.size(); ++i) {
    const Stmt& s = unwrap(stmts[i]);
    // Whatever follows a return, or an if that returns on both sides, never runs.
    bool ends = s.is_return() || (s.is_if() && s.as_if().alt && (*s.as_if().alt)->is_return());
    fold_into(cur, tail, merge_to(stmts[i], {}));
    // Going on would append to the sequence and replace its last value, which is the one returned.
    if (ends) break;
  }
  stmts.truncate(start);
  // The chain is still a sequence here just when no if was folded in; return (a, b) after x()
  // leaves a sequence inside it, which becomes void x(), a, b.
  if (cur->is_seq()) flatten_seq(cur->as_seq());
  return cur;
}

void join_nested(ast::Vec<Stmt>& stmts, bool can_work, bool& changed) {
  if (std::optional<Expr> cur = join_returning_tail(stmts, can_work, false, changed))
    stmts.push_back(b::stmt_return({.arg = b::boxed(std::move(*cur))}));
}

}  // namespace

// Function and arrow bodies: falling off the end returns undefined.
void FullOptimizer::merge_if_returns(ast::Vec<Stmt>& stmts, bool can_work) {
  if (!options_.if_return) return;
  bool joined = false;
  std::optional<Expr> cur = join_returning_tail(stmts, can_work, true, joined);
  if (joined) changed_ = true;
  if (!cur) return;
  if (ast::SeqExpr* s = cur->get_seq(); s) {
    bool undefined_tail =
        s->exprs.empty() || is_global_undefined(*s->exprs.back()) ||
        (s->exprs.back()->is_unary() && s->exprs.back()->as_unary().op == ast::UnaryOp::Void &&
         pure(*s->exprs.back()->as_unary().arg));
    if (undefined_tail) {
      drop_unused_value(*cur);
      if (!cur->is_invalid()) stmts.push_back(b::stmt_expr(b::boxed(std::move(*cur))));
      return;
    }
  }
  stmts.push_back(b::stmt_return({.arg = b::boxed(std::move(*cur))}));
}

}  // namespace quarn::minifier::full
