// The interop helpers the import analysis asks for, shown by helper injection
// (as imports) ahead of the module the module pass has not turned yet.

#include "quarn/ecma/transforms/module/import_analysis.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"

namespace quarn::transforms::module {
namespace {

using ast::testing::PassRow;

// Pins which helper imports the analysis adds for a source text, in readable and minified print.
// Each row gives an input, an Opts and both expected texts, and run_pass_table builds a fresh
// import_analysis pass from the row's Opts through the lambda. The import and export declarations
// come out as they went in, so a row differs from its input only in the helper lines at the top
// and in printing.
struct Opts {
  ImportInterop interop = ImportInterop::Quarn;
  // When true, import() asks for no helper: the last two rows share one input, and only the one
  // with the default false gets _interop_require_wildcard.
  bool ignore_dynamic = false;
};

TEST(ImportAnalysis, Table) {
  using I = ImportInterop;
  // Under the default interop a lone default import asks for _interop_require_default. Node drops
  // that helper, and None drops the one for a namespace import too, yet `export *` still asks for
  // _export_star there.
  const PassRow<Opts> rows[] = {
      {.input = "import a from 'm';",
       .readable = "import { _ as _interop_require_default } from "
                   "\"@quarn/helpers/_/_interop_require_default\";\nimport a from 'm';\n",
       .minified = "import{_ as "
                   "_interop_require_default}from\"@quarn/helpers/_/"
                   "_interop_require_default\";import a from\"m\";"},
      // A default and a named use of one source: the wildcard helper only.
      {.input = "import a from 'm'; import { b } from 'm';",
       .readable = "import { _ as _interop_require_wildcard } from "
                   "\"@quarn/helpers/_/_interop_require_wildcard\";\nimport a from 'm';\nimport { "
                   "b } from 'm';\n",
       .minified = "import{_ as "
                   "_interop_require_wildcard}from\"@quarn/helpers/_/"
                   "_interop_require_wildcard\";import a from\"m\";import{b}from\"m\";"},
      {.input = "import { default as d } from 'm'; export * from 'n';",
       .readable =
           "import { _ as _export_star } from \"@quarn/helpers/_/_export_star\";\nimport { _ as "
           "_interop_require_default } from \"@quarn/helpers/_/_interop_require_default\";\nimport "
           "{ default as d } from 'm';\nexport * from 'n';\n",
       .minified = "import{_ as _export_star}from\"@quarn/helpers/_/_export_star\";import{_ as "
                   "_interop_require_default}from\"@quarn/helpers/_/"
                   "_interop_require_default\";import{default as d}from\"m\";export*from\"n\";"},
      {.input = "import a from 'm';",
       .options = {.interop = I::Node},
       .readable = "import a from 'm';\n",
       .minified = "import a from\"m\";"},
      {.input = "export * from 'm'; import * as ns from 'n';",
       .options = {.interop = I::None},
       .readable = "import { _ as _export_star } from \"@quarn/helpers/_/_export_star\";\nexport * "
                   "from 'm';\nimport * as ns from 'n';\n",
       .minified = "import{_ as "
                   "_export_star}from\"@quarn/helpers/_/_export_star\";export*from\"m\";import*as "
                   "ns from\"n\";"},
      {.input = "function f() { return import('./x'); }",
       .readable = "import { _ as _interop_require_wildcard } from "
                   "\"@quarn/helpers/_/_interop_require_wildcard\";\nfunction f() {\n    return "
                   "import('./x');\n}\n",
       .minified = "import{_ as "
                   "_interop_require_wildcard}from\"@quarn/helpers/_/"
                   "_interop_require_wildcard\";function f(){return import(\"./x\")}"},
      {.input = "function f() { return import('./x'); }",
       .options = {.ignore_dynamic = true},
       .readable = "function f() {\n    return import('./x');\n}\n",
       .minified = "function f(){return import(\"./x\")}"},
  };
  ast::testing::Harness h;
  // The slot names the place of the pass under test, so the passes run after it are those that
  // follow import analysis.
  h.after = ast::testing::standard_passes_after(driver::Slot::import_analysis);
  // Prints each helper as an import from @quarn/helpers, which keeps the helper's name visible in
  // the row instead of its whole body.
  h.external_helpers = true;
  // Helper injection adds the helpers' bindings.
  h.check_bindings = false;
  // One harness serves the whole table, since no option here changes the syntax or the later
  // passes.
  ast::testing::run_pass_table(
      h, rows, [](const Opts& o) { return import_analysis(o.interop, o.ignore_dynamic); });
}

}  // namespace
}  // namespace quarn::transforms::module
