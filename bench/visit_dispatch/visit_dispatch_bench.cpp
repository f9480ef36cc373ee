// Walk speed of the two visitor designs over one large module. Build time and
// size are measured by building the two pass libraries (see README.md).
#include <benchmark/benchmark.h>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::ast::bench {

// Declares numbered pairs of passes, one virtual and one CRTP for each number, and times passes 0
// to 2 of each design over the same module. The module is built once, on first use, and both
// benchmarks walk it by mutable reference, so whatever a run changes is there for the next one.
#define QUARN_DECLARE(k)         \
  long run_virtual_##k(Module&); \
  long run_crtp_##k(Module&);
QUARN_DECLARE(0)
QUARN_DECLARE(1)
QUARN_DECLARE(2)
QUARN_DECLARE(3)
QUARN_DECLARE(4)

namespace {

Box<Expr> id(const char* s) {
  return Box<Expr>(Expr(Ident(Span(1, 2), {}, Atom(s), false)));
}

// `x = a + b * f(c, d.e, "s");` repeated: about 20 nodes a statement.
Module big_module(int stmts) {
  // Children are built before their parents and moved into them, from the call outwards to the
  // assignment, so each statement owns a separate subtree.
  Module m;
  m.body.reserve(stmts);
  for (int i = 0; i < stmts; ++i) {
    Vec<ExprOrSpread> args;
    args.push_back(ExprOrSpread(None, id("c")));
    args.push_back(ExprOrSpread(
        None, Box<Expr>(Expr(MemberExpr(Span(), id("d"), MemberProp(IdentName(Span(), "e")))))));
    args.push_back(
        ExprOrSpread(None, Box<Expr>(Expr(Lit(Str(Span(), "s", Option<Atom>(Atom("\"s\""))))))));
    Box<Expr> call = Box<Expr>(Expr(CallExpr(Span(), {}, Callee(id("f")), std::move(args), None)));
    Box<Expr> mul = Box<Expr>(Expr(BinExpr(Span(), BinaryOp::Mul, id("b"), std::move(call))));
    Box<Expr> add = Box<Expr>(Expr(BinExpr(Span(), BinaryOp::Add, id("a"), std::move(mul))));
    Box<Expr> assign = Box<Expr>(Expr(AssignExpr(
        Span(), AssignOp::Assign,
        AssignTarget(SimpleAssignTarget(BindingIdent(Ident(Span(), {}, "x", false), None))),
        std::move(add))));
    m.body.push_back(ModuleItem(Stmt(ExprStmt(Span(), std::move(assign)))));
  }
  return m;
}

// The arena is declared before the module so that it is destroyed after it. The scope is needed
// only while the nodes are being built.
struct Tree {
  Arena arena;
  Module m;
  Tree() {
    ArenaScope scope(arena);
    m = big_module(50000);
  }
};
// Both benchmarks call this before their loops, so building the tree is not timed.
Tree& tree() {
  static Tree t;
  return t;
}

void BM_Virtual(benchmark::State& state) {
  Module& m = tree().m;
  // Passing the summed results to DoNotOptimize keeps the compiler from dropping the calls.
  for (auto _ : state)
    benchmark::DoNotOptimize(run_virtual_0(m) + run_virtual_1(m) + run_virtual_2(m));
}
void BM_Crtp(benchmark::State& state) {
  Module& m = tree().m;
  for (auto _ : state) benchmark::DoNotOptimize(run_crtp_0(m) + run_crtp_1(m) + run_crtp_2(m));
}
BENCHMARK(BM_Virtual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crtp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn::ast::bench

BENCHMARK_MAIN();
