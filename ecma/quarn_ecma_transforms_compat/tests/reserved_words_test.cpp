// Identifiers spelled like reserved words get an underscore.

#include "quarn/ecma/transforms/compat/reserved_words.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"

namespace quarn::transforms::compat {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

ReservedWords marked() {
  const ast::testing::RowContext& c = ast::testing::row_context();
  return reserved_words(c.unresolved_mark, c.top_level_mark);
}

TEST(ReservedWords, ScriptTable) {
  // Bindings inside functions are renamed; the top-level bindings of a
  // script and globals are seen by their names from outside and keep them.
  const PassRow<> rows[] = {
      {.input = "function f() { var yield = 1; yield++; }",
       .readable = "function f() {\n    var _yield = 1;\n    _yield++;\n}\n",
       .minified = "function f(){var _yield=1;_yield++}"},
      {.input = "interface: for (;;) break interface;",
       .readable = "_interface: for(;;)break _interface;\n",
       .minified = "_interface:for(;;)break _interface;"},
      {.input = "function f(public) { obj.public = public; }",
       .readable = "function f(_public) {\n    obj.public = _public;\n}\n",
       .minified = "function f(_public){obj.public=_public}"},
      {.input = "globalThis.public = 7; log(public); var package = 1; let private = 2; "
                "function protected() {} yield = interface;",
       .readable = "globalThis.public = 7;\nlog(public);\nvar package = 1;\nlet private = 2;\n"
                   "function protected() {}\nyield = interface;\n",
       .minified = "globalThis.public=7;log(public);var package=1;let private=2;function "
                   "protected(){}yield=interface;"},
      {.input = "var o = { await: 1 }; var let = 1; var static = 2;",
       .readable = "var o = {\n    await: 1\n};\nvar let = 1;\nvar static = 2;\n",
       .minified = "var o={await:1};var let=1;var static=2;"},
      {.input = "function f() { var _yield = 1, yield = 2, Class = 3, NEW = 4; }",
       .readable = "function f() {\n    var _yield = 1, _yield = 2, Class = 3, NEW = 4;\n}\n",
       .minified = "function f(){var _yield=1,_yield=2,Class=3,NEW=4}"},
      // Shorthands keep their keys; computed keys follow the renamed binding.
      {.input = "function f() { var yield = 1; var o = { yield, [yield]: 2 }; var { yield: y, "
                "package } = o; var implements; ({ implements = 1 } = o); }",
       .readable =
           "function f() {\n    var _yield = 1;\n    var o = {\n        yield: _yield,\n   "
           "     [_yield]: 2\n    };\n    var { yield: y, package: _package } = o;\n    var "
           "_implements;\n    ({ implements: _implements = 1 } = o);\n}\n",
       .minified = "function f(){var _yield=1;var o={yield:_yield,[_yield]:2};var{yield:y,package:_"
                   "package}=o;var _implements;({implements:_implements=1}=o)}"},
      {.input = "function f(protected, private) { return a[protected] + this.private; }",
       .readable =
           "function f(_protected, _private) {\n    return a[_protected] + this.private;\n}\n",
       .minified = "function f(_protected,_private){return a[_protected]+this.private}"},
      // Strict code cannot bind the words reserved only there (the parser
      // rejects it); a name reserved only in modules is renamed in a strict
      // script, and a strict function leaves the sloppy one beside it alone.
      {.input = "'use strict'; function f() { var await = 2; }",
       .readable = "'use strict';\nfunction f() {\n    var _await = 2;\n}\n",
       .minified = "\"use strict\";function f(){var _await=2}"},
      {.input = "function f() { 'use strict'; } function g() { var public; }",
       .readable = "function f() {\n    'use strict';\n}\nfunction g() {\n    var "
                   "_public;\n}\n",
       .minified = "function f(){\"use strict\"}function g(){var _public}"},
      // A direct eval or a `with` body reads names as written: a script that
      // has one keeps them all.
      {.input = "function f() { var public = 1; return eval('public'); }",
       .readable = "function f() {\n    var public = 1;\n    return eval('public');\n}\n",
       .minified = "function f(){var public=1;return eval(\"public\")}"},
      {.input = "function g(o) { var yield = 1, x = { yield }; with (o) { ({ yield = 2 } = x); } }",
       .readable =
           "function g(o) {\n    var yield = 1, x = {\n        yield: yield\n    };\n    with "
           "(o){\n        ({ yield: yield = 2 } = x);\n    }\n}\n",
       .minified = "function g(o){var yield=1,x={yield:yield};with(o){({yield:yield=2}=x)}}"},
  };
  Harness h;
  h.module = false;
  ast::testing::run_pass_table(h, rows, [](const NoOptions&) { return marked(); });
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
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) { return marked(); });
}

}  // namespace
}  // namespace quarn::transforms::compat
