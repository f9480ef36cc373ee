// Logical assignments with their member objects and keys evaluated once.

#include "quarn/ecma/compat/es2021/logical_assignments.h"

#include <gtest/gtest.h>

#include "quarn/ecma/compat/es2019/optional_catch_binding.h"
#include "quarn/ecma/compat/es2020/nullish_coalescing.h"
#include "quarn/ecma/compat/es2020/optional_chaining.h"
#include "quarn/ecma/testing/harness.h"

namespace quarn::compat::es2021 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

TEST(LogicalAssignments, Table) {
  const PassRow<> rows[] = {
      {.input = "a ||= b; a &&= b; a ?\?= b;",
       .readable = "a || (a = b);\na && (a = b);\na ?\? (a = b);\n",
       .minified = "a||(a=b);a&&(a=b);a?\?(a=b);"},
      {.input = "o.p ||= v;",
       .readable = "var _o;\n(_o = o).p || (_o.p = v);\n",
       .minified = "var _o;(_o=o).p||(_o.p=v);"},
      {.input = "o[k] &&= v;",
       .readable = "var _o, _k;\n(_o = o)[_k = k] && (_o[_k] = v);\n",
       .minified = "var _o,_k;(_o=o)[_k=k]&&(_o[_k]=v);"},
      {.input = "class A extends B { m() { this.x ?\?= y; super[k] ||= v; super.x ||= v; } }",
       .readable =
           "class A extends B {\n    m() {\n        var _k;\n        this.x ?\? (this.x = y);\n    "
           "    super[_k = k] || (super[_k] = v);\n        super.x || (super.x = v);\n    }\n}\n",
       .minified = "class A extends B{m(){var "
                   "_k;this.x?\?(this.x=y);super[_k=k]||(super[_k]=v);super.x||(super.x=v)}}"},
      {.input = "a ||= b ||= c;",
       .readable = "a || (a = b || (b = c));\n",
       .minified = "a||(a=b||(b=c));"},
      {.input = "function f() { 'use strict'; o.p ||= 1; }",
       .readable =
           "function f() {\n    'use strict';\n    var _o;\n    (_o = o).p || (_o.p = 1);\n}\n",
       .minified = "function f(){\"use strict\";var _o;(_o=o).p||(_o.p=1)}"},
      {.input = "const f = () => (o.p ||= 1);",
       .readable = "const f = ()=>{\n    var _o;\n    return (_o = o).p || (_o.p = 1);\n};\n",
       .minified = "const f=()=>{var _o;return(_o=o).p||(_o.p=1)};"},
      {.input = "a.b.c[d()] ?\?= e;",
       .readable = "var _a_b_c, _d;\n(_a_b_c = a.b.c)[_d = d()] ?\? (_a_b_c[_d] = e);\n",
       .minified = "var _a_b_c,_d;(_a_b_c=a.b.c)[_d=d()]?\?(_a_b_c[_d]=e);"},
      {.input = "x += 1; x = 2;", .readable = "x += 1;\nx = 2;\n", .minified = "x+=1;x=2;"},
  };
  ast::testing::run_pass_table(Harness{}, rows,
                               [](const NoOptions&) { return logical_assignments(); });
}

// Logical assignment, nullish coalescing and optional chaining in one walk
// print what the three print in turn: `??=` met by both of the first two,
// default values the first wraps in an arrow called in place with
// temporaries of the others inside, arrow bodies all three declare in.
TEST(ShortCircuitHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  using es2020::NullishCoalescingHooks;
  using es2020::OptionalChainingConfig;
  using es2020::OptionalChainingHooks;
  class InTurn : public ast::VisitMut {
   public:
    explicit InTurn(OptionalChainingConfig c) : config_(c) {}
    void visit_mut_program(ast::Program& p) override {
      logical_assignments().visit_mut_program(p);
      es2020::nullish_coalescing(config_.no_document_all).visit_mut_program(p);
      es2020::optional_chaining(config_, ast::testing::row_context().unresolved_mark)
          .visit_mut_program(p);
    }

   private:
    OptionalChainingConfig config_;
  };
  using Chain =
      ast::HookChain<LogicalAssignmentsHooks, NullishCoalescingHooks, OptionalChainingHooks>;
  const char* inputs[] = {
      R"(o.p ||= a?.b ?? c; x[a?.b] &&= 1; o[k] ??= v; x ??= y?.z ?? w.v;)",
      R"(o[a?.b] ??= 1; f(a?.b).c ??= 2; o.p.q ??= r.s ?? t;)",
      R"(const f = () => (o.p ||= a.b ?? c?.d); const g = () => (x ??= y); const h = () => u?.v;)",
      R"(function f(p = (o.q ||= r.s ?? t?.u), { q = (o.r &&= s?.t ?? 1) } = {}, [w = x.y ?? z]) {})",
      R"(function g(p = [a.b ?? 1, o.p ||= 2, c?.d], q = (() => o.p ||= 1)()) { return p; })",
      R"(const k = (p = o.p ||= q?.r, { s = a.b ?? (o.t &&= 1) }) => p ?? s;)",
      R"("use strict"; o.p ||= 1; a?.b; c.d ?? e; { o.q &&= f?.g ?? h.i; })",
      R"(class C { m = o.p ||= a?.b; static { o.q ??= c?.d; } n(p = o.r ||= s) { return p; } })",
      R"(switch (o.p ||= a?.b) { case c.d ?? e: o.q ??= f?.g; } for (const k of o.l ||= []) k.v ??= 1;)",
      R"(export const v = (o.p ||= a?.b) ?? c; export default (x ||= y?.z);)",
  };
  const OptionalChainingConfig settings[] = {{}, {.no_document_all = true}, {.pure_getters = true}};
  for (const OptionalChainingConfig& c : settings)
    ast::testing::expect_same_print(
        ast::testing::Harness{},
        [&] {
          return ast::BoxedPass::make(ast::TraversalVisitMut<Chain>(
              Chain(LogicalAssignmentsHooks(), NullishCoalescingHooks(c.no_document_all),
                    OptionalChainingHooks(c, ast::testing::row_context().unresolved_mark))));
        },
        [&] { return ast::BoxedPass::make(InTurn(c)); }, inputs);
}

// Catch parameters in the same walk: the clauses the others rewrite in, and
// the marks of new parameters made after those of the clause's body.
TEST(ShortCircuitAndCatchHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  using es2019::OptionalCatchBindingHooks;
  using es2020::NullishCoalescingHooks;
  using es2020::OptionalChainingHooks;
  class InTurn : public ast::VisitMut {
   public:
    void visit_mut_program(ast::Program& p) override {
      logical_assignments().visit_mut_program(p);
      es2020::nullish_coalescing(false).visit_mut_program(p);
      es2020::optional_chaining({}, ast::testing::row_context().unresolved_mark)
          .visit_mut_program(p);
      es2019::optional_catch_binding().visit_mut_program(p);
    }
  };
  using Chain = ast::HookChain<LogicalAssignmentsHooks, NullishCoalescingHooks,
                               OptionalChainingHooks, OptionalCatchBindingHooks>;
  const char* inputs[] = {
      R"(try { o.p ||= a?.b; } catch { e ??= c.d ?? f; })",
      R"(try {} catch { try { x?.y; } catch { var e = g ?? h; } } try {} catch (e) { e.f ||= 1; })",
      R"(function f(p = a?.b) { try { return p ?? q; } catch { return () => r?.s ?? e; } })",
  };
  ast::testing::expect_same_print(
      ast::testing::Harness{},
      [] {
        return ast::BoxedPass::make(ast::TraversalVisitMut<Chain>(
            Chain(LogicalAssignmentsHooks(), NullishCoalescingHooks(false),
                  OptionalChainingHooks({}, ast::testing::row_context().unresolved_mark),
                  OptionalCatchBindingHooks())));
      },
      [] { return ast::BoxedPass::make(InTurn()); }, inputs);
}

}  // namespace
}  // namespace quarn::compat::es2021
