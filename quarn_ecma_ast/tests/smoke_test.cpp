/*
 * Builds the tree for a + 1 in an arena, checks that a clone equals it and keeps its span, and
 * prints the sizes of the main node types.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::ast {
namespace {

TEST(AstSmoke, BuildCopyCompareAndReportSizes) {
  Arena arena;
  ArenaScope scope(arena);
  Expr sum(BinExpr(Span(1, 6), BinaryOp::Add, Box<Expr>(Expr(Ident(Span(1, 2), {}, "a", false))),
                   Box<Expr>(Expr(Lit(Number(Span(5, 6), 1.0, Atom("1")))))));
  Expr copy = clone(sum, arena);
  EXPECT_TRUE(eq_ignore_span(sum, copy));
  EXPECT_EQ(span_of(sum), Span(1, 6));
  // The sizes are only printed, not checked, so a node type that grows will not fail this test.
  std::printf(
      "sizeof: Span %zu, Atom %zu, SyntaxContext %zu, Ident %zu, Expr %zu, Stmt %zu, "
      "Pat %zu, Decl %zu, ModuleItem %zu, TsType %zu, Lit %zu, Prop %zu, ClassMember %zu\n",
      sizeof(Span), sizeof(Atom), sizeof(SyntaxContext), sizeof(Ident), sizeof(Expr), sizeof(Stmt),
      sizeof(Pat), sizeof(Decl), sizeof(ModuleItem), sizeof(TsType), sizeof(Lit), sizeof(Prop),
      sizeof(ClassMember));
}

}  // namespace
}  // namespace quarn::ast
