// Path modularisation: imports, re-exports and export-all of packages matched
// by pattern, paths rendered from templates, and the failures.
#include <gtest/gtest.h>

#include "quarn/plugins/modularize_imports.h"
#include "quarn/plugins/testing/support.h"

namespace quarn::plugins {
namespace {

using Packages = std::vector<std::pair<std::string, ModularizeImportsPackage>>;

// With both flags left false, a package tolerates imports of the whole library and turns named
// members into default imports; a table entry sets only the flag it is about.
ModularizeImportsPackage package(std::string transform, bool prevent = false, bool skip = false) {
  ModularizeImportsPackage p;
  p.transform = std::move(transform);
  p.prevent_full_import = prevent;
  p.skip_default_conversion = skip;
  return p;
}

// Folds one compilation into a single string, so a row can expect either printed code or a
// diagnostic. When errors were reported, the first one comes back behind "error: " and the printed
// code is ignored.
std::string run(std::string_view code, const Packages& packages,
                testing::Input input = testing::Input::Module) {
  testing::Compiled c = testing::run_plugin(
      code,
      [&](const testing::Marks&) -> std::unique_ptr<ast::VisitMut> {
        auto pass = ModularizeImports::make(packages);
        // The packages given here have to pass make, because value() is taken right after this
        // check. The invalid pattern below therefore calls make directly.
        EXPECT_TRUE(pass.is_ok());
        return std::make_unique<ModularizeImports>(std::move(pass).value());
      },
      input);
  EXPECT_EQ(c.failure, "") << code;
  if (!c.errors.empty()) return "error: " + c.errors[0];
  return c.code;
}

TEST(ModularizeImports, Table) {
  // The pattern covers the whole source text: 'my-lib' is rewritten, while the 'my-lib/sub' row
  // keeps its import under this package.
  Packages lib = {{"my-lib", package("my-lib/{{member}}")}};
  // The text caught by the group goes into the path. 'my-lib/sub' gives "sub" and so my-lib/sub/A;
  // 'my-lib/' gives an empty text, and the doubled slash that leaves is reduced to one.
  Packages sub = {{"^my-lib/(.*)", package("my-lib/{{ matches.[1] }}/{{member}}")}};
  Packages skip = {{"my-lib", package("my-lib/{{member}}", false, true)}};
  // Puts four case helpers into one path, so a single row shows how they differ: date_picker loses
  // its underscore in kebab and camel case but keeps it in upper and lower case.
  Packages helpers = {{"my-lib", package("x/{{kebabCase member}}/{{camelCase member}}/"
                                         "{{upperCase member}}/{{lowerCase member}}")}};
  struct Row {
    const Packages* packages;
    const char* in;
    const char* out;
  } rows[] = {
      {&lib, "import { A, B } from 'my-lib';",
       "import A from\"my-lib/A\";import B from\"my-lib/B\";"},
      {&skip, "import { A, B } from 'my-lib';",
       "import{A}from\"my-lib/A\";import{B}from\"my-lib/B\";"},
      {&lib, "import { A } from 'my-lib/sub';", "import{A}from\"my-lib/sub\";"},
      {&sub, "import { A } from 'my-lib/sub';", "import A from\"my-lib/sub/A\";"},
      {&sub, "import { A } from 'my-lib/';", "import A from\"my-lib/A\";"},
      {&lib, "import { A as B } from 'my-lib';", "import B from\"my-lib/A\";"},
      {&lib, "import { 'a-b' as B } from 'my-lib';", "import B from\"my-lib/a-b\";"},
      {&lib, "import x from 'my-lib';", "import x from\"my-lib/x\";"},
      {&lib, "import * as ns from 'my-lib';", "import*as ns from\"my-lib/ns\";"},
      {&lib, "import x, { A } from 'my-lib';",
       "import x from\"my-lib/x\";import A from\"my-lib/A\";"},
      {&lib, "import { A } from 'my-lib' with { type: 'json' };",
       "import{A}from\"my-lib\"with{type:\"json\"};"},
      {&lib, "import 'my-lib';", "import\"my-lib\";"},
      {&lib, "export { A as B } from 'my-lib';", "export{default as B}from\"my-lib/B\";"},
      {&lib, "export { A, C } from 'my-lib';",
       "export{default as A}from\"my-lib/A\";export{default as C}from\"my-lib/C\";"},
      {&skip, "export { A as B } from 'my-lib';", "export{A as B}from\"my-lib/B\";"},
      {&lib, "export * as ns from 'my-lib';", "export*as ns from\"my-lib/ns\";"},
      {&lib, "export {} from 'my-lib';", ""},
      {&lib, "export * from 'my-lib';", "export*from\"my-lib/\";"},
      {&lib, "export { A }; const A = 1;", "export{A};const A=1;"},
      {&lib, "import('my-lib'); require('my-lib');", "import(\"my-lib\");require(\"my-lib\");"},
      {&helpers, "import { DatePicker } from 'my-lib';",
       "import DatePicker from\"x/date-picker/datePicker/DATEPICKER/datepicker\";"},
      {&helpers, "import { date_picker } from 'my-lib';",
       "import date_picker from\"x/date-picker/datePicker/DATE_PICKER/date_picker\";"},
  };
  for (const Row& r : rows) EXPECT_EQ(run(r.in, *r.packages), r.out) << r.in;
  // Type-only declarations stay whole although the package matches them, so no path is rendered
  // for A or B.
  EXPECT_EQ(run("import type { A } from 'my-lib'; export type { B } from 'my-lib'; let a: A;", lib,
                testing::Input::TypeScript),
            "import type{A}from\"my-lib\";export type{B}from\"my-lib\";let a:A;");
  EXPECT_EQ(run("var a = require('my-lib');", lib, testing::Input::Script),
            "var a=require(\"my-lib\");");
}

TEST(ModularizeImports, Slashes) {
  // The group catches nothing for the source 'lib', so the template renders lib//A, which has to
  // come out as lib/A.
  Packages p = {{"^lib(.*)$", package("lib/{{matches.[1]}}/{{member}}")}};
  EXPECT_EQ(run("import { A } from 'lib';", p), "import A from\"lib/A\";");
  // Three slashes come out as two: the shortened path is not searched again until no double slash
  // remains.
  Packages triple = {{"lib", package("lib///{{member}}")}};
  EXPECT_EQ(run("import { A } from 'lib';", triple), "import A from\"lib//A\";");
}

TEST(ModularizeImports, Failures) {
  // An unclosed group is not a valid regular expression, so make fails before there is a module to
  // visit.
  EXPECT_EQ(ModularizeImports::make({{"(", package("x")}}).error().message,
            "transform-imports: invalid regex");
  Packages prevent = {{"my-lib", package("my-lib/{{member}}", true)}};
  Packages keep = {{"my-lib", package("my-lib/{{member}}", false)}};
  // The default specifier v makes this count as an import of the entire module, even though A
  // alone could have its own path.
  const char* whole = "export v, { A } from 'my-lib';";
  EXPECT_EQ(
      run(whole, prevent),
      "error: import export v, { A } from \"my-lib\" causes the entire module to be imported");
  // Without preventFullImport the declaration stays whole.
  testing::Compiled c = testing::run_plugin(whole, [&](const testing::Marks&) {
    return std::unique_ptr<ast::VisitMut>(
        std::make_unique<ModularizeImports>(ModularizeImports::make(keep).value()));
  });
  EXPECT_TRUE(c.errors.empty());
  // The unclosed block gets through make and is reported only once a matching import is rendered.
  // Finding the prefix at position 0 is a starts-with test, which leaves the template engine's own
  // wording open.
  Packages bad = {{"my-lib", package("{{#if member}}")}};
  EXPECT_EQ(run("import { A } from 'my-lib';", bad)
                .rfind("error: error rendering template for 'my-lib': ", 0),
            0u);
}

}  // namespace
}  // namespace quarn::plugins
