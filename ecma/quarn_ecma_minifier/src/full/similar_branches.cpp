// Conditionals whose branches are alike keep one copy of what they share:
// a ? b : b, c ? x = 1 : x = 2, a ? f(1, 2) : f(1, 3), common sequence tails.
#include <optional>
#include <utility>

#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/finders.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::BinaryOp;
using ast::Expr;

namespace {

// Sets `found` once an identifier carrying the unresolved context turns up anywhere in the visited
// expression. Function bodies are not skipped, so a name read only inside a nested function counts
// as well.
class UndeclaredFinder final : public ast::Visit {
 public:
  explicit UndeclaredFinder(SyntaxContext unresolved) : unresolved_(unresolved) {}
  bool found = false;
  void visit_ident(const ast::Ident& n) override {
    if (n.ctxt == unresolved_) found = true;
  }

 private:
  SyntaxContext unresolved_;
};

// Branches are compared argument by argument through `expr` alone, which does not show the spread
// flag. A spread also stands for an unknown number of values, so positions would no longer line
// up.
bool no_spread(const ast::Vec<ast::ExprOrSpread>& args) {
  for (const ast::ExprOrSpread& a : args)
    if (a.spread) return false;
  return true;
}

ast::Box<Expr> cond(ast::Box<Expr> test, ast::Box<Expr> cons, ast::Box<Expr> alt) {
  return b::boxed(b::expr_cond(std::move(test), std::move(cons), std::move(alt)));
}

ast::Box<Expr> logical(BinaryOp op, ast::Box<Expr> l, ast::Box<Expr> r) {
  return b::boxed(b::expr_bin(op, std::move(l), std::move(r)));
}

// The elements before `keep_from` as one expression.
ast::Box<Expr> head_of(ast::SeqExpr& s, uint32_t keep_from) {
  // The moved elements leave empty boxes behind in `s`; callers take only the elements from
  // `keep_from` on afterwards.
  ast::Vec<ast::Box<Expr>> head;
  for (uint32_t i = 0; i < keep_from; ++i) head.push_back(std::move(s.exprs[i]));
  return ast::expr_from_exprs(std::move(head));
}

}  // namespace

// Tries the rewrites in order, and the first that fits replaces `e`. Each check comes before the
// first move out of the tree, so on false `e` is untouched and the caller can go on using it, as
// `if_to_expr` does without looking at the result.
bool FullOptimizer::compress_similar_branches(Expr& e) {
  ast::CondExpr* c = e.get_cond();
  if (!c) return false;
  Expr& cons = *c->cons;
  Expr& alt = *c->alt;
  // Reading an undeclared name can throw or run a getter on the global object, so a test that
  // mentions one cannot change places with other reads.
  auto refers_to_undeclared = [&](const Expr& x) {
    UndeclaredFinder f(eval_.unresolved_ctxt);
    f.visit_expr(x);
    return f.found;
  };
  std::optional<Expr> result;

  if (ast::eq_ignore_span(cons, alt) && !cons.is_fn() && !cons.is_yield()) {
    // The test still runs for its effects, and its value is dropped: a ? b : b is a, b.
    ast::Vec<ast::Box<Expr>> exprs;
    exprs.push_back(std::move(c->test));
    exprs.push_back(std::move(c->cons));
    result = b::expr_seq({.exprs = std::move(exprs)});
  } else if (ast::AssignExpr* ca = cons.get_assign(), *aa = alt.get_assign();
             ca && aa && ca->op == ast::AssignOp::Assign && aa->op == ast::AssignOp::Assign &&
             ca->left.is_simple() && ca->left.as_simple().is_ident() && aa->left.is_simple() &&
             aa->left.as_simple().is_ident() &&
             ast::to_id(ca->left.as_simple().as_ident()) ==
                 ast::to_id(aa->left.as_simple().as_ident())) {
    // The target is now resolved before the test runs: not under with.
    if (ctx_.inside_with || (!c->test->is_ident() && refers_to_undeclared(*c->test))) return false;
    Span span = ca->span;
    ast::AssignTarget left = std::move(ca->left);
    // c ? x = 1 : x = 2 is x = c ? 1 : 2. Only plain `=` gets here: a compound operator would read
    // the target before the test instead of after it.
    ast::Box<Expr> value = cond(std::move(c->test), std::move(ca->right), std::move(aa->right));
    result =
        b::expr_assign(ast::AssignOp::Assign, std::move(left), std::move(value), {.span = span});
  } else if (ast::CondExpr* cc = cons.get_cond(); cc && ast::eq_ignore_span(*cc->alt, alt)) {
    // a ? (b ? x : y) : y is a && b ? x : y. `y` is reached when either test fails, so one copy
    // serves both ways.
    ast::Box<Expr> test = logical(BinaryOp::LogicalAnd, std::move(c->test), std::move(cc->test));
    result = b::expr_cond(std::move(test), std::move(cc->cons), std::move(cc->alt));
  } else if (ast::CallExpr* cl = cons.get_call(), *al = alt.get_call(); cl && al) {
    // The callee and the arguments in front of the one that differs now run
    // before the test: all of them must be free of effects.
    if (refers_to_undeclared(*c->test) || !cl->callee.is_expr() ||
        !cl->callee.as_expr()->is_ident() || !al->callee.is_expr() ||
        !ast::eq_ignore_span(*cl->callee.as_expr(), *al->callee.as_expr()))
      return false;
    const ast::Ident& callee = cl->callee.as_expr()->as_ident();
    if (callee.ctxt == eval_.unresolved_ctxt || ctx_.inside_with ||
        utils::contains_ident_ref(*c->test, ast::to_id(callee)) || !pure(*c->test))
      return false;
    if (cl->args.size() != al->args.size() || !no_spread(cl->args) || !no_spread(al->args))
      return false;
    // With f(1, 2) and f(1, 3) this ends as 1, giving f(1, a ? 2 : 3). A second difference would
    // need the test twice, so it gives up.
    std::optional<uint32_t> differs;
    for (uint32_t i = 0; i < cl->args.size(); ++i) {
      if (ast::eq_ignore_span(*cl->args[i].expr, *al->args[i].expr)) continue;
      if (differs) return false;
      differs = i;
    }
    if (!differs) return false;
    // Arguments behind the differing one need no such check, since they run after the test in both
    // forms.
    for (uint32_t i = 0; i < *differs; ++i)
      if (!pure(*cl->args[i].expr)) return false;
    ast::Box<Expr>& arg = cl->args[*differs].expr;
    arg = cond(std::move(c->test), std::move(arg), std::move(al->args[*differs].expr));
    // The two calls may have had different type arguments, and one call now stands for both.
    cl->type_args = {};
    result = std::move(cons);
  } else if (ast::NewExpr* cn = cons.get_new(), *an = alt.get_new(); cn && an) {
    if (refers_to_undeclared(*c->test) || !ast::eq_ignore_span(*cn->callee, *an->callee) ||
        !cn->args || !an->args || cn->args->size() != 1 || an->args->size() != 1 ||
        !no_spread(*cn->args) || !no_spread(*an->args))
      return false;
    if (!pure(*c->test) || !pure(*cn->callee)) return false;
    // a ? new X(1) : new X(2) is new X(a ? 1 : 2). The callee may be more than a name here, but it
    // is now evaluated before the test, hence the check that it is pure.
    ast::Box<Expr>& arg = (*cn->args)[0].expr;
    arg = cond(std::move(c->test), std::move(arg), std::move((*an->args)[0].expr));
    result = std::move(cons);
  }

  // An arm above that matched but failed its checks has already returned, so only pairs that no
  // arm took get here.
  if (!result) {
    ast::SeqExpr* as = alt.get_seq();
    ast::SeqExpr* cs = cons.get_seq();
    if (as && !as->exprs.empty() && ast::eq_ignore_span(*as->exprs.back(), cons)) {
      // a ? x : (y, x)  is  (a || y), x
      ast::Box<Expr> rest = head_of(*as, as->exprs.size() - 1);
      ast::Vec<ast::Box<Expr>> exprs;
      exprs.push_back(logical(BinaryOp::LogicalOr, std::move(c->test), std::move(rest)));
      exprs.push_back(std::move(c->cons));
      result = b::expr_seq({.exprs = std::move(exprs)});
    } else if (!cs) {
      return false;
    } else if (!cs->exprs.empty() && ast::eq_ignore_span(*cs->exprs.back(), alt)) {
      ast::Box<Expr> rest = head_of(*cs, cs->exprs.size() - 1);
      ast::Vec<ast::Box<Expr>> exprs;
      // The mirror case: a ? (y, x) : x is (a && y), x.
      exprs.push_back(logical(BinaryOp::LogicalAnd, std::move(c->test), std::move(rest)));
      exprs.push_back(std::move(c->alt));
      result = b::expr_seq({.exprs = std::move(exprs)});
    } else if (as) {
      uint32_t nc = cs->exprs.size(), na = as->exprs.size();
      // Length of the common tail, counted from the back. For a ? (p, q, x) : (r, x) it stops at
      // 1, because q and r differ, and the result is (a ? (p, q) : r), x.
      uint32_t k = 0;
      while (k < nc && k < na) {
        const Expr& x = *cs->exprs[nc - 1 - k];
        if (!ast::eq_ignore_span(x, *as->exprs[na - 1 - k]) || x.is_fn() || x.is_yield()) break;
        ++k;
      }
      if (k == 0) return false;
      ast::Vec<ast::Box<Expr>> exprs;
      if (k == nc) {
        // The whole consequent is the tail: a ? (x, y) : (z, x, y) has k = 2 and becomes (a || z),
        // x, y. Sequences equal throughout were taken by the first arm, so `as` still has a head.
        ast::Box<Expr> h = head_of(*as, na - k);
        exprs.push_back(logical(BinaryOp::LogicalOr, std::move(c->test), std::move(h)));
        for (auto& x : cs->exprs) exprs.push_back(std::move(x));
      } else if (k == na) {
        ast::Box<Expr> h = head_of(*cs, nc - k);
        exprs.push_back(logical(BinaryOp::LogicalAnd, std::move(c->test), std::move(h)));
        for (auto& x : as->exprs) exprs.push_back(std::move(x));
      } else {
        // Both sides keep a head of their own. The tail is then taken from the alternative, and
        // the consequent's copy of it is dropped.
        ast::Box<Expr> hc = head_of(*cs, nc - k);
        ast::Box<Expr> ha = head_of(*as, na - k);
        exprs.push_back(cond(std::move(c->test), std::move(hc), std::move(ha)));
        for (uint32_t i = na - k; i < na; ++i) exprs.push_back(std::move(as->exprs[i]));
      }
      result = b::expr_seq({.exprs = std::move(exprs)});
    } else {
      return false;
    }
  }
  // `result` owns all that is kept by now. Assigning to `e` replaces the conditional that `c`,
  // `cons` and `alt` point into, so none of them may be used after it.
  Expr r = std::move(*result);
  e = std::move(r);
  changed_ = true;
  return true;
}

}  // namespace quarn::minifier::full
