// The worked example's table test: each row is an input, the expected readable
// output and the expected minified output; the harness also re-parses both.
#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "remove_debugger.h"

namespace quarn::examples {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

TEST(RemoveDebugger, Table) {
  const PassRow<> rows[] = {
      {.input = "debugger; a();", .readable = "a();\n", .minified = "a();"},
      {.input = "function f() { debugger; return 1; }",
       .readable = "function f() {\n    return 1;\n}\n",
       .minified = "function f(){return 1}"},
      {.input = "if (a) debugger; else { debugger; b(); }",
       .readable = "if (a) ;\nelse {\n    b();\n}\n",
       .minified = "if(a);else{b()}"},
      {.input = "for (;;) debugger;", .readable = "for(;;);\n", .minified = "for(;;);"},
      {.input = "l: debugger;", .readable = "l: ;\n", .minified = "l:;"},
      {.input = "export const f = () => { debugger; };",
       .readable = "export const f = ()=>{};\n",
       .minified = "export const f=()=>{};"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) { return RemoveDebugger(); });
}

}  // namespace
}  // namespace quarn::examples
