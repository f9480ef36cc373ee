// Identifiers spelled like reserved words get an underscore.

#include "quarn/ecma/transforms/compat/reserved_words.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"

namespace quarn::transforms::compat {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

TEST(ReservedWords, ScriptTable) {
  const PassRow<> rows[] = {
      {.input = "var yield = 1; yield++;",
       .readable = "var _yield = 1;\n_yield++;\n",
       .minified = "var _yield=1;_yield++;"},
      {.input = "interface: for (;;) break interface;",
       .readable = "_interface: for(;;)break _interface;\n",
       .minified = "_interface:for(;;)break _interface;"},
      {.input = "obj.public = public;",
       .readable = "obj.public = _public;\n",
       .minified = "obj.public=_public;"},
      {.input = "var o = { await: 1 }; var let = 1; var static = 2;",
       .readable = "var o = {\n    await: 1\n};\nvar let = 1;\nvar static = 2;\n",
       .minified = "var o={await:1};var let=1;var static=2;"},
      {.input = "var _yield = 1, yield = 2, Class = 3, NEW = 4;",
       .readable = "var _yield = 1, _yield = 2, Class = 3, NEW = 4;\n",
       .minified = "var _yield=1,_yield=2,Class=3,NEW=4;"},
      // Shorthands keep their keys; computed keys follow the renamed binding.
      {.input = "var yield = 1; var o = { yield, [yield]: 2 }; var { yield: y, package } = o; "
                "({ implements = 1 } = o);",
       .readable = "var _yield = 1;\nvar o = {\n    yield: _yield,\n    [_yield]: 2\n};\nvar { "
                   "yield: y, package: _package } = o;\n({ implements: _implements = 1 } = o);\n",
       .minified = "var _yield=1;var "
                   "o={yield:_yield,[_yield]:2};var{yield:y,package:_package}=o;({implements:_"
                   "implements=1}=o);"},
      {.input = "function f(protected, private) { return a[protected] + this.private; }",
       .readable =
           "function f(_protected, _private) {\n    return a[_protected] + this.private;\n}\n",
       .minified = "function f(_protected,_private){return a[_protected]+this.private}"},
      // Strict code keeps the words reserved only there: it is invalid as
      // written, and stays so.
      {.input = "'use strict'; var yield = 1, await = 2;",
       .readable = "'use strict';\nvar yield = 1, _await = 2;\n",
       .minified = "\"use strict\";var yield=1,_await=2;"},
      {.input = "function f() { 'use strict'; var public; } var public;",
       .readable = "function f() {\n    'use strict';\n    var public;\n}\nvar _public;\n",
       .minified = "function f(){\"use strict\";var public}var _public;"},
  };
  Harness h;
  h.module = false;
  ast::testing::run_pass_table(h, rows, [](const NoOptions&) { return reserved_words(); });
}

TEST(ReservedWords, ModuleTable) {
  const PassRow<> rows[] = {
      {.input = "const x = 1; export { x as default }; import { default as d } from 'm'; d(x);",
       .readable =
           "const x = 1;\nexport { x as default };\nimport { default as d } from 'm';\nd(x);\n",
       .minified = "const x=1;export{x as default};import{default as d}from\"m\";d(x);"},
      {.input = "export { a as yield } from 'm'; export * as interface from 'm';",
       .readable = "export { a as yield } from 'm';\nexport * as interface from 'm';\n",
       .minified = "export{a as yield}from\"m\";export*as interface from\"m\";"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) { return reserved_words(); });
}

}  // namespace
}  // namespace quarn::transforms::compat
