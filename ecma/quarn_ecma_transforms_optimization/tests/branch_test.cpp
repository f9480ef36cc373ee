// The dead-branch remover through the pass-test harness.
#include <gtest/gtest.h>

#include <tbb/task_arena.h>
#include "quarn/ecma/testing/harness.h"

#include <string>

#include "quarn/ecma/transforms/optimization/branch.h"
#include "quarn/ecma/transforms/optimization/parallel.h"
#include "quarn/ecma/utils/parallel.h"

namespace quarn::transforms::optimization {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using ast::testing::row_context;

// Handed to run_pass_table as a factory, so the mark is taken from row_context() when the factory
// is called, not once when the table is built.
DeadBranchRemover remover(const NoOptions&) {
  return dead_branch_remover(row_context().unresolved_mark);
}

// In the row `switch (2) { case 1: var a = 1; break; case 2: f(); case 3: g(); break; case 4: var
// b; h(); }` the value enters at `case 2`, falls through into `case 3` and leaves at its `break`,
// so `f();g();` remain. The other bodies go, but a `var` binds in the whole enclosing function or
// module, so `var a,b;` must stay in front; without it, other code naming `a` would no longer find
// that binding. The same reason keeps `var x;` from a dead `if` and `var y;` after a `return`.
TEST(DeadBranchRemover, Statements) {
  // A loop that runs once loses its wrapper when the jump stands directly in its body: `do { a();
  // break; b(); } while (false)` becomes `a();`. With `if (c) break;` inside, the loop has to
  // stay, or the `break` would have no target. The body of `while ((g(), false)) x();` never runs,
  // yet `g` must still be called once, so the test is kept. In `if (x) if (y) a(); else b();` the
  // added braces keep the `else` with the inner `if`.
  const PassRow<> rows[] = {
      // Module code is strict: the block's function binds nothing outside it.
      {.input = "if (false) { var x = f(); function g() {} } else h();",
       .readable = "var x;\nh();\n",
       .minified = "var x;h();"},
      {.input = "if (a()) ; else {}", .readable = "a();\n", .minified = "a();"},
      {.input = "if (1) ;", .readable = "", .minified = ""},
      // A read of a declared name throws in its dead zone: a known test stays.
      {.input = "{ if ([x]) a(); [x] || b(); [x] && c(); let x; }",
       .readable = "{\n    x;\n    a();\n    [\n        x\n    ] || b();\n    [\n        x\n    ] "
                   "&& c();\n    let x;\n}",
       .minified = "{x;a();[x]||b();[x]&&c();let x}"},
      {.input = "if (x) if (y) a(); else b();",
       .readable = "if (x) {\n    if (y) a();\n    else b();\n}\n",
       .minified = "if(x){if(y)a();else b()}"},
      {.input = "function f() { return 1; var y = 2; function k() {} z(); }",
       .readable = "function f() {\n    var y;\n    return 1;\n    function k() {}\n}\n",
       .minified = "function f(){var y;return 1;function k(){}}"},
      {.input = "{ let a = 1; }", .readable = "{\n    let a = 1;\n}", .minified = "{let a=1}"},
      {.input = "{ a(); b(); }", .readable = "a();\nb();\n", .minified = "a();b();"},
      {.input = "function f() { { var v; return; } }",
       .readable = "function f() {\n    var v;\n    return;\n}\n",
       .minified = "function f(){var v;return}"},
      {.input = "L: {}", .readable = "", .minified = ""},
      {.input = "L: break L;", .readable = "", .minified = ""},
      {.input = "while (false) { var i = 0; }", .readable = "var i;\n", .minified = "var i;"},
      {.input = "while ((g(), false)) x();",
       .readable = "while(g(), false);\n",
       .minified = "while(g(),false);"},
      {.input = "do { a(); break; b(); } while (false)", .readable = "a();\n", .minified = "a();"},
      {.input = "do { if (c) break; } while (false)",
       .readable = "do {\n    if (c) break;\n}while (false);\n",
       .minified = "do{if(c)break}while(false);"},
      {.input = "do { a(); continue; var v = 1; } while (false)",
       .readable = "a();\nvar v;\n",
       .minified = "a();var v;"},
      {.input = "for (i = 0; false; i++) { var t; }",
       .readable = "for(i = 0; false;)var t;\n",
       .minified = "for(i=0;false;)var t;"},
      {.input = "try {} catch (e) { var q; } finally { f(); }",
       .readable = "var q;\nf();\n",
       .minified = "var q;f();"},
      {.input = "try { a(); } finally {}", .readable = "a();\n", .minified = "a();"},
      {.input = "var {} = 1;", .readable = "", .minified = ""},
      {.input = "var {} = f();", .readable = "var {} = f();\n", .minified = "var{}=f();"},
      {.input = "\"use strict\";", .readable = "\"use strict\";\n", .minified = "\"use strict\";"},
      {.input = "1;", .readable = "", .minified = ""},
      {.input = "1n; function f() { 1n; }",
       .readable = "1n;\nfunction f() {}\n",
       .minified = "1n;function f(){}"},
      {.input = "switch (2) { case 1: var a = 1; break; case 2: f(); case 3: g(); break; case 4: "
                "var b; h(); }",
       .readable = "var a, b;\nf();\ng();\n",
       .minified = "var a,b;f();g();"},
      {.input = "switch (1) { default: a(); case 2: b(); break; case 3: c(); }",
       .readable = "a();\nb();\n",
       .minified = "a();b();"},
      {.input = "switch (1) { case 2: a(); }", .readable = "", .minified = ""},
      {.input = "switch (1) { case 2: var v = a(); }",
       .readable = "var v;\n",
       .minified = "var v;"},
      {.input = "switch (undefined) { case undefined: f(); }",
       .readable = "undefined;\nf();\n",
       .minified = "undefined;f();"},
      {.input = "switch (NaN) { case NaN: f(); }",
       .readable = "switch(NaN){\n    case NaN:\n        f();\n}\n",
       .minified = "switch(NaN){case NaN:f()}"},
      {.input = "switch (\"1\") { case 1: f(); }", .readable = "", .minified = ""},
      {.input = "switch (true) { case false: a(); default: b(); }",
       .readable = "b();\n",
       .minified = "b();"},
      // Numbers match only when equal.
      {.input = "switch (1) { case 1.00000000001: f(); }", .readable = "", .minified = ""},
      {.input = "switch (2) { case \"a\": case 2: f(); }",
       .readable = "f();\n",
       .minified = "f();"},
      {.input = "switch (x) { default: f(); }", .readable = "x;\nf();\n", .minified = "x;f();"},
      {.input = "switch (k) { case 1: case 2: default: f(); break; }",
       .readable = "k;\nf();\n",
       .minified = "k;f();"},
      {.input = "switch (1) { case 1: a(); break; case 2: b(); break; case g(): c(); }",
       .readable = "a();\n",
       .minified = "a();"},
      {.input = "switch (\"a\") { case \"a\": if (c) break; f(); }",
       .readable = "switch(\"a\"){\n    case \"a\":\n        if (c) break;\n        f();\n}\n",
       .minified = "switch(\"a\"){case\"a\":if(c)break;f()}"},
      {.input = "switch (x++) { case 1: a(); case 2: b(); }",
       .readable = "switch(x++){\n    case 1:\n        a();\n    case 2:\n        b();\n}\n",
       .minified = "switch(x++){case 1:a();case 2:b()}"},
      {.input = "switch (x++) {}", .readable = "switch(x++){\n}\n", .minified = "switch(x++){}"},
      {.input = "switch (a) { case b++: }",
       .readable = "switch(a){\n    case b++:\n}\n",
       .minified = "switch(a){case b++:}"},
      {.input = "switch (f()) {}", .readable = "f();\n", .minified = "f();"},
      {.input = "function f() { switch (1) { default: \"use strict\"; var w = 1; f(); } }",
       .readable = "function f() {\n    var w = 1;\n    f();\n}\n",
       .minified = "function f(){var w=1;f()}"},
      {.input = "x = (0, obj.m)(); y = (1, \"s\", g);",
       .readable = "x = (0, obj.m)();\ny = (\"s\", g);\n",
       .minified = "x=(0,obj.m)();y=(\"s\",g);"},
      // The remover does not know whether `a` is a constant, whose write throws.
      {.input = "a = a; [] = f();", .readable = "a = a;\n[] = f();\n", .minified = "a=a;[]=f();"},
      {.input = "c ? undefined : void 0; x = c ? undefined : void 0; y = c ? undefined : void f();",
       .readable = "c && undefined;\nx = c ? undefined : void 0;\ny = c ? undefined : void f();\n",
       .minified = "c&&undefined;x=c?undefined:void 0;y=c?undefined:void f();"},
      {.input = "(function (a = undefined) {});", .readable = "", .minified = ""},
      {.input = "({ b = void 0 } = o); ({ x: {}, ...r } = o); ({ x: {} } = o);",
       .readable = "({ b } = o);\n({ x: {}, ...r } = o);\n({ x: {} } = o);\n",
       .minified = "({b}=o);({x:{},...r}=o);({x:{}}=o);"},
      {.input = "for (f(), 1; true; i++, 2) ;",
       .readable = "for(f();; i++);\n",
       .minified = "for(f();;i++);"},
      {.input = "x(1 + f()); 1 + f(); 1 + 2; x && f(); true && f(); false && f(); f() && 1;",
       .readable = "x(1 + f());\n1 + f();\nx && f();\nf();\nf();\n",
       .minified = "x(1+f());1+f();x&&f();f();f();"},
      {.input = "0 ?? f(); 0 || f(); 1 || f(); c ? f() : 1; c ? 1 : g();",
       .readable = "0 ?? f();\nf();\nc && f();\nc || g();\n",
       .minified = "0??f();f();c&&f();c||g();"},
      {.input = "[1, f(), ...xs]; [1, 2]; ({ a: 1 }); !function () {}(); !f(); typeof x;",
       .readable = "[\n    f(),\n    ...xs\n];\n!function() {}();\nf();\ntypeof x;\n",
       .minified = "[f(),...xs];!function(){}();f();typeof x;"},
      {.input = "function f() { if (x) { if (y) a(); } else b(); }",
       .readable = "function f() {\n    if (x) {\n        if (y) a();\n    } else b();\n}\n",
       .minified = "function f(){if(x){if(y)a()}else b()}"},
      {.input = "switch (1) { case 1: f(); break; case 2: if (c) { var y = 1; } }",
       .readable = "f();\nvar y;\n",
       .minified = "f();var y;"},
      // A jump nested below the loop's or the switch's own statements keeps them.
      {.input = "do { let x = 1; { let y = 2; continue; } } while (false);",
       .readable = "do {\n    let x = 1;\n    {\n        let y = 2;\n        continue;\n    "
                   "}\n}while (false);\n",
       .minified = "do{let x=1;{let y=2;continue}}while(false);"},
      {.input = "switch (1) { case 1: { let z; f(z); break; } g(); }",
       .readable = "switch(1){\n    case 1:\n        {\n            let z;\n            f(z);\n    "
                   "        break;\n        }\n        g();\n}\n",
       .minified = "switch(1){case 1:{let z;f(z);break}g()}"},
      // Conversions may run code or throw: only those of known primitives go.
      {.input = "Symbol() | 0n; -x; `${y}`; 1 + 2; 'a' + 1; k in o; 1 === f();",
       .readable = "Symbol() | 0n;\n-x;\n`${y}`;\nk in o;\nf();\n",
       .minified = "Symbol()|0n;-x;`${y}`;k in o;f();"},
      // A string statement never becomes a directive.
      {.input = "function f() { if (1) 'use strict'; return this; }",
       .readable = "function f() {\n    return this;\n}\n",
       .minified = "function f(){return this}"},
      {.input = "x = (0, function () {}); y = (1, 2, () => {});",
       .readable = "x = (0, function() {});\ny = (1, ()=>{});\n",
       .minified = "x=(0,function(){});y=(1,()=>{});"},
      // `delete` of a value deletes nothing; of a reference it does.
      {.input = "log(delete (a = a), delete (0, a), delete (0, o.p), delete (1, 2));",
       .readable = "log(delete (a = a), delete (0, a), delete (0, o.p), delete 2);\n",
       .minified = "log(delete(a=a),delete(0,a),delete(0,o.p),delete 2);"},
      // A declared name's read stays (a `let` read in its dead zone throws);
      // only `Date` and a plain function construct; a parent that is no
      // constructor and a static member named "prototype" throw.
      {.input = "[x, y, undefined]; let x, y; [new Math.floor(1), new Date(2)];",
       .readable = "x, y;\nlet x, y;\nnew Math.floor(1);\n",
       .minified = "x,y;let x,y;new Math.floor(1);"},
      {.input = "[class extends 1 {}, class { static ['prototype']() {} }, class extends null {}];",
       .readable = "(class extends 1 {\n}), class {\n    static ['prototype']() {}\n};\n",
       .minified = "(class extends 1{}),class{static[\"prototype\"](){}};"},
      {.input = "var {} = null; var [] = 1; var {} = 1; var [] = [];",
       .readable = "var {} = null;\nvar [] = 1;\n",
       .minified = "var{}=null;var[]=1;"},
      // Statements that stay before the first one a list drops, splices or
      // cuts keep their order.
      {.input = "function f() { a(); if (x) b(); return; c(); }",
       .readable = "function f() {\n    a();\n    if (x) b();\n    return;\n}\n",
       .minified = "function f(){a();if(x)b();return}"},
      {.input = "a(); if (x) b(); if (1) if (y) c(); else d();",
       .readable = "a();\nif (x) b();\n{\n    if (y) c();\n    else d();\n}",
       .minified = "a();if(x)b();{if(y)c();else d()}"},
      {.input = "function f() { a(); if (x) b(); 0; { c(); } }",
       .readable = "function f() {\n    a();\n    if (x) b();\n    c();\n}\n",
       .minified = "function f(){a();if(x)b();c()}"},
  };
  // An empty expected string means that the whole input goes. `switch ("1") { case 1: f(); }`
  // prints nothing, since cases compare with `===` and a string never equals a number that way.
  // `switch (1) { default: a(); case 2: b(); break; case 3: c(); }` matches no case, so it starts
  // at `default` although that is written first, falls into `case 2` and stops at the `break`,
  // giving `a();b();`.
  ast::testing::run_pass_table(Harness{}, rows, remover);
}

// Runs a remover the test keeps, so its flag can be read after the row.
class Probe : public ast::VisitMut {
 public:
  // The probe is passed to BoxedPass::make as a temporary, so the flag leaves through a pointer;
  // the bool it points to must outlive the run.
  explicit Probe(bool* changed) : changed_(changed) {}
  // Only the module hook is overridden, so an input parsed as a script would leave the caller's
  // bool at its starting value.
  void visit_mut_module(ast::Module& m) override {
    // A new remover for each module, so a flag raised by one input cannot carry over to the next.
    DeadBranchRemover r = dead_branch_remover(row_context().unresolved_mark);
    remove_dead_branches_in_module(r, m.body);
    *changed_ = r.changed;
  }

 private:
  bool* changed_;
};

// Gives the printed text together with the flag, so that one equality can compare both between a
// sequential and a parallel run.
std::pair<std::string, bool> run_once(std::string_view input) {
  // Pool jobs build nodes in arenas that outlive the print.
  utils::WorkerArenas arenas;
  // Declared after `arenas`, so it is destroyed before them and the arenas are not freed while
  // still entered. Both live until the return value has been built.
  auto guard = utils::WORKER_ARENAS.enter(arenas);
  bool changed = false;
  // The probe gets the address of the local `changed`, which is read only after run_row has
  // returned.
  auto run = ast::testing::run_row(
      Harness{}, [&] { return ast::BoxedPass::make(Probe(&changed)); }, input, true);
  // EXPECT_EQ does not leave the function, so a failed row still returns its text and flag, and
  // the caller's own checks run as well.
  EXPECT_EQ(run.failure, "");
  return {run.printed, changed};
}

// The flag is raised only by the rewrites that may enable another round.
// Code that a function declared in a block or a case may be called from
// keeps it; a removed block keeps only the binding sloppy code makes for it
// (these rows are modules, strict; scripts are run in the add-on's tests).
TEST(DeadBranchRemover, BlockFunctions) {
  // The functions of a switch body are all created on entry to it, whichever case is taken. In
  // `switch (2) { case 1: function g() {} case 2: g(); }` the call therefore works although `case
  // 1` never runs, and dropping that case with its function would break it. The expected output
  // moves the declaration behind the live statements and keeps a block around both, so that `g`
  // stays local as it was in the switch.
  const PassRow<> rows[] = {
      {.input = "if (false) { function c() {} }", .readable = "", .minified = ""},
      {.input = "switch (1) { case 1: g(); break; function g() {} }",
       .readable = "{\n    g();\n    function g() {}\n}",
       .minified = "{g();function g(){}}"},
      {.input = "switch (2) { case 1: function g() {} case 2: g(); }",
       .readable = "{\n    g();\n    function g() {}\n}",
       .minified = "{g();function g(){}}"},
      {.input = "switch (0) { case 1: function g() {} break; default: g(); }",
       .readable = "{\n    g();\n    function g() {}\n}",
       .minified = "{g();function g(){}}"},
  };
  ast::testing::run_pass_table(Harness{}, rows, remover);
}

TEST(DeadBranchRemover, ChangedFlag) {
  // A false flag does not mean that the text is unchanged: `L: {}` prints nothing in the table
  // above and still expects false here. The pairs show the border. `if (false) a();` vanishes
  // without raising the flag, while the same test with `else b();` puts the live branch in its
  // place and raises it. After a `return`, cutting a bare `var y;` does not count, but cutting the
  // call `z()` along with it does.
  const std::pair<std::string_view, bool> rows[] = {
      {"if (false) a(); else b();", true},
      {"if (false) a();", false},
      {"function f() { return 1; var y; z(); }", true},
      {"function f() { return 1; var y; }", false},
      {"if (a) ;", true},
      {"function f() { if (a) { b(); } }", false},
      {"1; { a(); }", false},
      {"switch (1) { case 1: a(); }", false},
      {"L: {}", false},
      {"x = [1, 2][0];", false},
  };
  // Streams the input into the message, as the two compared bools would not tell which row failed.
  for (const auto& [input, expected] : rows) EXPECT_EQ(run_once(input).second, expected) << input;
}

// A long list walked on the pool gives the sequential output and flag,
// whatever the number of threads.
TEST(DeadBranchRemover, ConcurrentParallelListsAgree) {
  // Each of the 64 functions has a dead `if` whose `var v` must survive and a call after `return`
  // that must go, so each one alone is enough to raise the flag.
  std::string fns;
  for (int i = 0; i < 64; ++i)
    fns += "function f" + std::to_string(i) + "() { if (false) { var v = " + std::to_string(i) +
           "; } return; g(); }\n";
  // The jump met on a worker keeps the loop it leaves.
  std::string jump = "do {";
  // The item at 40 holds the one `break`; the other 63 are blocks with a `let`, which keep their
  // braces and so give no rewrite. The jump sits in the middle of the list, where a split can put
  // it in a different part from the start, and what that part learns must still reach the decision
  // about the loop.
  for (int i = 0; i < 64; ++i) jump += i == 40 ? " { if (c) break; }" : " { let x; f(x); }";
  jump += " } while (false);";
  // The bool is the expected flag: the functions are rewritten, while the loop must come back
  // without raising it.
  const std::pair<std::string, bool> rows[] = {{fns, true}, {jump, false}};
  for (const auto& row : rows) {
    const std::string& input = row.first;
    const bool changes = row.second;
    // Called on the spot, so `sequential` is the finished result and not a function; the runs
    // below are all compared with this one value.
    auto sequential = [&] {
      // SIZE_MAX is a threshold that no list can exceed. The object lives only inside the lambda,
      // so it is gone before the parallel runs set their own.
      ScopedParallelThreshold never(SIZE_MAX);
      return run_once(input);
    }();
    EXPECT_EQ(sequential.second, changes);
    // `!changes` also stands for the loop being kept: the functions contain no `while` at all, and
    // the other input must still print its own. This catches a loop wrongly unwrapped in the
    // sequential run, which the comparison below would miss if the parallel runs made the same
    // mistake.
    EXPECT_EQ(sequential.first.find("while") != std::string::npos, !changes);
    // With one thread the low threshold still applies, so a difference there points at how the
    // list is divided, not at timing.
    for (int threads : {1, 2, 8}) {
      // Far below the 64 items of either list, so both are long enough for the pool.
      ScopedParallelThreshold often(4);
      // The arena caps how many threads work in it, the calling one included; the work counts
      // against that cap because run_once is called through execute.
      tbb::task_arena arena(threads);
      auto parallel = arena.execute([&] { return run_once(input); });
      // Compares the pair, so a run that prints the right text but loses the flag fails too.
      EXPECT_EQ(parallel, sequential) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace quarn::transforms::optimization
