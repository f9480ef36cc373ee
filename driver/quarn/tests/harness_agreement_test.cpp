// The pass-test harness runs what the product runs: a pass tested on the
// harness prints exactly what the road prints with that pass in its slot.
// Each row is compiled both ways (the road with default options, the harness
// with the pass under test) and the readable texts must be the same; a
// member added to the product's tail, or a harness that builds its own, makes
// them differ.
#include "quarn/driver/main_chain.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/testing/trees.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/visit/pass.h"
#include "support.h"

namespace quarn::driver {
namespace {

namespace b = quarn::ast::build;

// A build tool's pass: `b` becomes `c + d` (needs parentheses under `*`), and
// `check(x)` a call of a runtime helper.
struct ToolPass : ast::VisitMut {
  // Children are visited first, so the `c + d` put in here is not walked again by this pass. In `a
  // * b` the right operand becomes the sum with no parentheses node around it, and printing has to
  // yield `a * (c + d)`. The match is by spelling alone, whatever scope the name belongs to.
  void visit_mut_expr(ast::Expr& e) override {
    ast::VisitMut::visit_mut_expr(e);
    if (e.is_ident() && e.as_ident().sym.str() == "b")
      e = b::expr_bin(ast::BinaryOp::Add, ast::testing::id("c"), ast::testing::id("d"));
  }
  // Arguments are visited before the call itself, so a `check` nested in another's arguments is
  // rewritten too. Only the callee is replaced; the argument list stays as it was.
  void visit_mut_call_expr(ast::CallExpr& n) override {
    ast::VisitMut::visit_mut_call_expr(n);
    // The order of the tests matters: the callee is taken as an expression only once it is known
    // to be one.
    if (!n.callee.is_expr() || !n.callee.as_expr()->is_ident()) return;
    ast::Ident& callee = n.callee.as_expr()->as_ident();
    if (callee.sym.str() != "check") return;
    // The identifier built next merely names the helper; this request is what records that it is
    // needed. `callee` refers into the node about to be overwritten, and its span is read before
    // the assignment happens.
    helpers::request_helper_class_call_check();
    *n.callee.as_expr() =
        ast::Expr(helpers::helper_ident(helpers::HelperId::ClassCallCheck, callee.span));
  }
};

// Each call builds its own compiler, globals and comments, so rows share none of these. A failure
// comes back as text, so a row that fails on one side only shows up as a mismatch.
std::string through_the_road(const std::string& code, const std::string& file,
                             const std::string& options_json, bool with_tool_pass) {
  options::Options opts = testing::read_options_or_fail(options_json);
  Compiler compiler(std::make_shared<SourceMap>());
  Globals globals;
  // The guard is declared after `globals` and is therefore destroyed first, so the slot never
  // outlives what it points to.
  auto g = GLOBALS.enter(globals);
  auto cm = compiler.new_call_source_map();
  SourceFilePtr fm =
      cm->new_source_file(std::make_shared<const FileName>(FileName::real(file)), code);
  Handler handler(true, false, nullptr);
  SingleThreadedComments comments;
  // Stays empty unless the tool pass is wanted, so the TypeScript and React rows add no custom
  // pass to the road.
  BeforePassFactory before;
  if (with_tool_pass)
    before = [](const ast::Program&) -> std::unique_ptr<ast::Fold> {
      return std::make_unique<ast::VisitMutAsFold<ToolPass>>(ToolPass());
    };
  auto r = compiler.process_js_with_custom_pass(cm, fm, std::nullopt, handler, opts, comments,
                                                before, nullptr);
  if (!r) return "<error> " + r.error().to_string();
  return std::move(r).value().code;
}

// Reports failure with the same prefix as the road, which keeps the two results comparable as
// plain strings.
std::string on_the_harness(const ast::testing::Harness& h, const ast::testing::PassFactory& make,
                           const std::string& code) {
  ast::testing::RowRun run = ast::testing::run_row(h, make, code, false);
  if (!run.failure.empty()) return "<error> " + run.failure;
  return run.printed;
}

// The harness runs no lowering: the road is asked for none either.
const char* kTs =
    R"({"quarnrc": false, "jsc": {"target": "esnext", "parser": {"syntax": "typescript"}}})";
// Must agree with the syntax the React test sets on its harness, where `jsx` is switched on by
// hand.
const char* kJsx =
    R"({"quarnrc": false, "jsc": {"target": "esnext", "parser": {"syntax": "ecmascript", "jsx": true}}})";
const char* kEs = R"({"quarnrc": false, "jsc": {"target": "esnext"}})";

TEST(HarnessAgreement, TypeScriptRowsPrintAsTheRoadPrintsThem) {
  TsSyntax ts;
  ast::testing::Harness h;
  h.syntax = Syntax::make_ts(ts);
  // The passes behind the slot are asked for by slot rather than listed, so the test holds no copy
  // of that list to keep in step.
  h.after = ast::testing::standard_passes_after(Slot::typescript);
  h.file_name = "a.ts";
  auto make = [] {
    // The context is read when the factory is called, not when the lambda is made, because the
    // comments and marks belong to the row being run.
    const ast::testing::RowContext& c = ast::testing::row_context();
    return ast::BoxedPass(
        std::make_unique<ast::testing::RunAsFold<transforms::typescript::TypeScript>>(
            transforms::typescript::TypeScript({}, {}, *c.comments, c.unresolved_mark,
                                               c.top_level_mark)));
  };
  // Several rows strip a cast where bare output would parse differently: `() => <any>{}` must not
  // end up with `{}` as a block body. In the enum row A is 0 and B is 1.
  for (const char* code : {
           "const f = () => <any>{};",
           "<any>function(){}();",
           "<any>{ a: 1 }.a;",
           "export default <any>function foo() {};",
           "x = (a as A)!.b; (<any>y).z = 2;",
           "enum E { A, B = A + 1 } namespace N { export const x = E.B; }",
           "import { T, v } from 'm'; let x: T = v;",
           "class P { constructor(private a: number) {} }",
           "/* keep */ let a = (/* inner */ (b as any));",
       }) {
    EXPECT_EQ(on_the_harness(h, make, code), through_the_road(code, "a.ts", kTs, false)) << code;
  }
}

TEST(HarnessAgreement, ReactRowsPrintAsTheRoadPrintsThem) {
  EsSyntax es;
  es.jsx = true;
  ast::testing::Harness h;
  h.syntax = Syntax::make_es(es);
  h.after = ast::testing::standard_passes_after(Slot::react);
  h.file_name = "a.jsx";
  auto make = [] {
    const ast::testing::RowContext& c = ast::testing::row_context();
    // The two marks go in the opposite order to the TypeScript constructor above.
    return ast::BoxedPass(std::make_unique<ast::testing::RunAsFold<transforms::react::ReactGroup>>(
        transforms::react::ReactGroup(c.cm, *c.comments, transforms::react::ReactConfig{},
                                      c.top_level_mark, c.unresolved_mark)));
  };
  for (const char* code : {
           "export const d = <div>{x, y}</div>;",
           "const _jsx = 1; export const a = <div x={_jsx}/>;",
           "export const F = () => <><a/>{b}</>;",
           "export default () => ((<p {...q}>text</p>));",
       }) {
    EXPECT_EQ(on_the_harness(h, make, code), through_the_road(code, "a.jsx", kJsx, false)) << code;
  }
}

TEST(HarnessAgreement, AToolPassPrintsAsTheRoadPrintsIt) {
  ast::testing::Harness h;
  h.file_name = "a.js";
  auto make = [] { return ast::BoxedPass::make(ToolPass()); };
  // The last row puts `c + d` into a block whose `c` shadows an outer one, so both sides must
  // settle name clashes alike.
  for (const char* code : {
           "a * b;",
           "function P() { check(this, P); }",
           "let c = 1; { let c = 2; f(b, c); }",
       }) {
    EXPECT_EQ(on_the_harness(h, make, code), through_the_road(code, "a.js", kEs, true)) << code;
  }
}

}  // namespace
}  // namespace quarn::driver
