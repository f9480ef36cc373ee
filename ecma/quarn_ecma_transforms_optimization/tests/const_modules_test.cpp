// Constant modules through the pass-test harness.
#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/optimization/const_modules.h"

namespace quarn::transforms::optimization {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using ast::testing::row_context;

// Builds the same one-module table on each call and takes the source map from the current row's
// context. The errors test calls it directly for the same table.
ConstModules pass(const NoOptions&) {
  // The values are source text, not strings: `'A'` carries its own quotes and becomes a string
  // literal, while `false` and `1` become a boolean and a number. The `default` entry is what
  // `import d from 'flags'` reads.
  ConstModuleTexts texts = {
      {"flags", {{"DEBUG", "false"}, {"a", "'A'"}, {"default", "1"}, {"LEVEL", "false"}}},
  };
  return const_modules(*row_context().cm, texts);
}

TEST(ConstModules, Table) {
  // `ns[k]` stays because its key is not known, even though the import it came from is gone. The
  // shorthand `{ a }` has to be written out as `a: 'A'`, since a shorthand can hold only a name.
  // `other` is not in the table, so its import is left alone, as is a re-export from `flags`.
  const PassRow<> rows[] = {
      {.input = "import { DEBUG } from 'flags'; if (DEBUG) log();",
       .readable = "if (false) log();\n",
       .minified = "if(false)log();"},
      {.input = "import { a as b } from 'flags'; use(b, a);",
       .readable = "use('A', a);\n",
       .minified = "use(\"A\",a);"},
      // Matched by binding: a parameter or local of the same name keeps its value.
      {.input = "import { DEBUG } from 'flags'; function f(DEBUG) { return DEBUG; } { let DEBUG = "
                "2; g(DEBUG); } h(DEBUG);",
       .readable = "function f(DEBUG) {\n    return DEBUG;\n}\n{\n    let DEBUG = 2;\n    "
                   "g(DEBUG);\n}h(false);\n",
       .minified = "function f(DEBUG){return DEBUG}{let DEBUG=2;g(DEBUG)}h(false);"},
      {.input = "import d from 'flags'; x = d + d;",
       .readable = "x = 1 + 1;\n",
       .minified = "x=1+1;"},
      {.input = "import * as ns from 'flags'; use(ns.a, ns['LEVEL'], ns[k]);",
       .readable = "use('A', false, ns[k]);\n",
       .minified = "use(\"A\",false,ns[k]);"},
      {.input = "import 'flags'; import x from 'other'; x();",
       .readable = "import x from 'other';\nx();\n",
       .minified = "import x from\"other\";x();"},
      {.input = "import { a } from 'flags'; o = { a };",
       .readable = "o = {\n    a: 'A'\n};\n",
       .minified = "o={a:\"A\"};"},
      {.input = "export { a } from 'flags'; f();",
       .readable = "export { a } from 'flags';\nf();\n",
       .minified = "export{a}from\"flags\";f();"},
  };
  ast::testing::run_pass_table(Harness{}, rows, pass);
}

TEST(ConstModules, Errors) {
  // The first row never uses NOPE, so the import alone must fail. In the last row the shorthand `{
  // ns }` counts as a bare use of the namespace.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"import { NOPE } from 'flags';",
       "The requested const_module `flags` does not provide an export named `NOPE`"},
      {"import * as ns from 'flags'; ns.NOPE;",
       "The requested const_module `flags` does not provide an export named `NOPE`"},
      {"import * as ns from 'flags'; use(ns);",
       "The const_module namespace `ns` cannot be used without member accessor"},
      {"import * as ns from 'flags'; use({ ns });",
       "The const_module namespace `ns` cannot be used without member accessor"},
  };
  for (const auto& [input, message] : rows) {
    auto run = ast::testing::run_row(
        Harness{}, [] { return ast::BoxedPass::make(pass({})); }, input, true);
    // Searches for the message within the failure, so text around it does not matter.
    EXPECT_NE(run.failure.find(message), std::string::npos) << input << ": " << run.failure;
  }
  ConstModuleTexts jsx = {{"m", {{"X", "<div/>"}}}};
  // Builds the pass inside the factory, because it needs the row's source map and a table other
  // than the one in `pass`.
  auto run = ast::testing::run_row(
      Harness{}, [&] { return ast::BoxedPass::make(const_modules(*row_context().cm, jsx)); },
      "import { X } from 'm';", true);
  EXPECT_NE(run.failure.find("failed to parse jsx option X: '<div/>' is not an expression"),
            std::string::npos)
      << run.failure;
}

}  // namespace
}  // namespace quarn::transforms::optimization
