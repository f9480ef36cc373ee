/*
 * Walks a hand-built `a + b` tree with a counting visitor and expects two identifiers, so the test
 * fails if visit_with misses either operand of the binary expression.
 */
#include <gtest/gtest.h>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/pass.h"

namespace quarn::ast {
namespace {

struct CountIdents : Visit {
  int n = 0;
  void visit_ident(const Ident& i) override {
    ++n;
    visit_children_with(i, *this);
  }
};

TEST(VisitSmoke, CountsIdents) {
  Arena arena;
  ArenaScope scope(arena);
  Expr sum(BinExpr(Span(1, 6), BinaryOp::Add, Box<Expr>(Expr(Ident(Span(1, 2), {}, "a", false))),
                   Box<Expr>(Expr(Ident(Span(5, 6), {}, "b", false)))));
  CountIdents c;
  visit_with(sum, c);
  EXPECT_EQ(c.n, 2);
}

}  // namespace
}  // namespace quarn::ast
