// The tree shaker through the pass-test harness: one sweep per row.
#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/optimization/tree_shaker.h"

namespace quarn::transforms::optimization {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;
using ast::testing::row_context;

// Checks which declarations, writes and imports one sweep removes and which have to stay, by
// comparing printed programs. Each row may carry a `Config`, which `shaker` turns into pass
// options along with the unresolved mark of the current row context. The first test reads its rows
// as modules and the second as scripts, where outermost names stay although the default options
// allow dropping them.
struct Config {
  bool top_level = true;
  // When false, an import with no used name goes entirely; when true, `import d, { n } from 'x'`
  // shrinks to `import 'x'`, so the module is still evaluated.
  bool keep_imports = false;
  // Names kept although nothing uses them: with `keep` listed, `function keep` stays and `function
  // gone` goes.
  std::vector<std::string> retained = {};
};

TreeShaker shaker(const Config& c) {
  // The mark is read on each call, so this has to run while the context of the row in question is
  // in place.
  return tree_shaker({.retained_names = c.retained,
                      .drop_top_level = c.top_level,
                      .keep_side_effect_imports = c.keep_imports},
                     row_context().unresolved_mark);
}

// Removing a binding must not remove the effects of its initializer: `var a = f(); var b = 1, c =
// g();` leaves `f(); g();`. One sweep does not finish every chain: `let n; n = 1;` loses the write
// but keeps `let n; 1;`, and later passes take the rest. A write whose value is a call, as in `m =
// f()`, stays whole together with its declaration.
TEST(TreeShaker, Sweep) {
  // Being mentioned is not enough to stay: `a` and `b` call each other and `r` calls itself, yet
  // nothing outside reaches them. Unused classes stay when defining them runs code, as with a
  // static block, a computed key that is a call, or an `extends` clause that is a call.
  const PassRow<Config> rows[] = {
      // Without top-level dropping nothing at the outermost level goes; in a
      // block there `let` goes and `var` stays.
      {.input = "function f() {} class C {} var v = 1; import a from 'a'; x = 1; { var w; let l; }",
       .options = {.top_level = false},
       .readable = "function f() {}\nclass C {\n}\nvar v = 1;\nimport a from 'a';\nx = 1;\n{\n    "
                   "var w;\n}",
       .minified = "function f(){}class C{}var v=1;import a from\"a\";x=1;{var w}"},
      {.input = "function f() {} class C {} var v = 1; let u; g();",
       .readable = "g();\n",
       .minified = "g();"},
      {.input = "function keep() {} function gone() {}",
       .options = {.retained = {"keep"}},
       .readable = "function keep() {}\n",
       .minified = "function keep(){}"},
      {.input = "export function f() {} export const c = 1; export default class {}",
       .readable = "export function f() {}\nexport const c = 1;\nexport default class {\n}\n",
       .minified = "export function f(){}export const c=1;export default class{}"},
      {.input = "var a = f(); var b = 1, c = g();",
       .readable = "f();\ng();\n",
       .minified = "f();g();"},
      {.input = "let n; n = 1; use();",
       .readable = "let n;\n1;\nuse();\n",
       .minified = "let n;1;use();"},
      {.input = "undeclared = 1; let m; m = f();",
       .readable = "undeclared = 1;\nlet m;\nm = f();\n",
       .minified = "undeclared=1;let m;m=f();"},
      {.input = "import d, { n } from 'x'; import 'y';",
       .readable = "import 'y';\n",
       .minified = "import\"y\";"},
      {.input = "import d, { n } from 'x';",
       .options = {.keep_imports = true},
       .readable = "import 'x';\n",
       .minified = "import\"x\";"},
      {.input = "import { a, b, c } from 'x'; use(a, c);",
       .readable = "import { a, c } from 'x';\nuse(a, c);\n",
       .minified = "import{a,c}from\"x\";use(a,c);"},
      {.input = "class S { static { f(); } } class K { [k()]() {} } class E extends g() {}",
       .readable = "class S {\n    static{\n        f();\n    }\n}\nclass K {\n    [k()]() "
                   "{}\n}\nclass E extends g() {\n}\n",
       .minified = "class S{static{f()}}class K{[k()](){}}class E extends g(){}"},
      {.input = "x = function () { return { a, b: c }; }();",
       .readable = "x = {\n    a,\n    b: c\n};\n",
       .minified = "x={a,b:c};"},
      {.input = "function outer() { function inner() {} return 1; } outer();",
       .options = {.top_level = false},
       .readable = "function outer() {\n    return 1;\n}\nouter();\n",
       .minified = "function outer(){return 1}outer();"},
      // Two declarations that only use each other go in one sweep.
      {.input = "function a() { b(); } function b() { a(); } function r() { r(); }",
       .readable = "",
       .minified = ""},
      {.input = "function f(x) { return arguments.length; } use(f);",
       .readable = "function f(x) {\n    return arguments.length;\n}\nuse(f);\n",
       .minified = "function f(x){return arguments.length}use(f);"},
      {.input = "function g() { var hidden = 1; return eval('hidden'); } use(g);",
       .readable = "function g() {\n    var hidden = 1;\n    return eval('hidden');\n}\nuse(g);\n",
       .minified = "function g(){var hidden=1;return eval(\"hidden\")}use(g);"},
      // Defining a subclass reads the parent's prototype.
      {.input = "export function f() { class C extends B {} class D {} let n = 1; n = 2; }",
       .readable =
           "export function f() {\n    class C extends B {\n    }\n    let n = 1;\n    2;\n}\n",
       .minified = "export function f(){class C extends B{}let n=1;2}"},
      // A write to a `let` that may come before its declaration, or to a `const`, stays.
      {.input = "export function g() { h(); let x; function h() { x = 1; } const c = 1; c = 2; }",
       .readable = "export function g() {\n    h();\n    let x;\n    function h() {\n        x = "
                   "1;\n    }\n    const c = 1;\n    c = 2;\n}\n",
       .minified = "export function g(){h();let x;function h(){x=1}const c=1;c=2}"},
      // A direct eval may read any outermost name.
      {.input = "var secret = 1; function f() { return eval('secret'); } use(f);",
       .readable = "var secret = 1;\nfunction f() {\n    return eval('secret');\n}\nuse(f);\n",
       .minified = "var secret=1;function f(){return eval(\"secret\")}use(f);"},
      {.input = "for (var i = 0; i < 1; i++); delete unused.p; { } ;",
       .readable = "for(var i = 0; i < 1; i++);\ndelete unused.p;\n",
       .minified = "for(var i=0;i<1;i++);delete unused.p;"},
  };
  ast::testing::run_pass_table(Harness{}, rows, shaker);
}

TEST(TreeShaker, Scripts) {
  // In the second row `'use strict'` follows `var x`, so it is a plain string and not a directive.
  // Were it left in place after `var x` goes, it would become one and change what `this` means in
  // the function. A real `'use asm'` directive keeps its whole body, including the unused `f`.
  const PassRow<Config> rows[] = {
      // The outermost names of a script are globals; blocks and functions still shake.
      {.input = "var g = 1; function h() { var local = 2; } let l; { let inner; }",
       .readable = "var g = 1;\nfunction h() {}\nlet l;\n",
       .minified = "var g=1;function h(){}let l;"},
      {.input = "function s() { var x; 'use strict'; return this; } use(s);",
       .readable = "function s() {\n    return this;\n}\nuse(s);\n",
       .minified = "function s(){return this}use(s);"},
      {.input = "function m() { 'use asm'; function f() {} return {}; } use(m);",
       .readable =
           "function m() {\n    'use asm';\n    function f() {}\n    return {};\n}\nuse(m);\n",
       .minified = "function m(){\"use asm\";function f(){}return{}}use(m);"},
  };
  Harness h;
  // Parses the rows as scripts, where outermost declarations are visible to other scripts and so
  // cannot be judged unused from this text alone.
  h.module = false;
  ast::testing::run_pass_table(h, rows, shaker);
}

}  // namespace
}  // namespace quarn::transforms::optimization
