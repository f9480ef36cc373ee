// The expression simplifier through the pass-test harness.
#include <gtest/gtest.h>

#include <string>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/optimization/expr_simplifier.h"

namespace quarn::transforms::optimization {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using ast::testing::row_context;

// The mark tells the global `undefined` from a binding of that name: `function f(a = undefined)
// {}` loses its default, but under a parameter called `undefined` the same default must stay.
ExprSimplifier simplifier_pass(const NoOptions&) {
  return expr_simplifier(row_context().unresolved_mark);
}

// Integer rows follow the 32-bit rules of the language. `1 << 40` uses the count modulo 32, so it
// is `1 << 8`, which is 256. `2147483648 | 0` wraps to -2147483648, and `~4294967296` first
// becomes `~0`, which is -1. `-7 % 2` is -1 because a remainder takes the sign of the left side.
// Other sums are expected to stay as written, such as `0.1 + 0.2`, whose exact double prints as
// the longer 0.30000000000000004, and `x + 0`, where `x` may be a string.
TEST(ExprSimplifier, Table) {
  // An element is taken out of an array only if what ran before still runs: `[f(), 2][1]` becomes
  // `(f(), 2)`, while `[1, f()][0]` stays because `f()` runs after the wanted value. An absent key
  // stays too: `"abc"[3]` and `({a: 1}).b` may find a property on a prototype. With duplicate keys
  // the last one wins, so `{a: 1, a: 2}.a` is 2. `(1, a.b)()` turns into `(0, a.b)()` and not
  // `a.b()`, which would pass `a` as `this`.
  const PassRow<> rows[] = {
      {.input = "x = (0, a.b)();", .readable = "x = (0, a.b)();\n", .minified = "x=(0,a.b)();"},
      // A read of a declared name throws in its dead zone.
      {.input = "{ y = [x, 1][1]; y = void [x]; y = typeof [x]; let x; }",
       .readable = "{\n    y = (x, 1);\n    y = void [\n        x\n    ];\n    y = typeof [\n      "
                   "  x\n    ];\n    let x;\n}",
       .minified = "{y=(x,1);y=void[x];y=typeof[x];let x}"},
      {.input = "x = (1, a.b)();", .readable = "x = (0, a.b)();\n", .minified = "x=(0,a.b)();"},
      {.input = "let x, y; z = (x, y, a.b)();",
       .readable = "let x, y;\nz = (0, a.b)();\n",
       .minified = "let x,y;z=(0,a.b)();"},
      {.input = "z = (x, a.b)();", .readable = "z = (x, a.b)();\n", .minified = "z=(x,a.b)();"},
      {.input = "x = (f(), a.b)();",
       .readable = "x = (f(), a.b)();\n",
       .minified = "x=(f(),a.b)();"},
      {.input = "z = (1, 2, x);", .readable = "z = x;\n", .minified = "z=x;"},
      {.input = "z = ([a, b], c);", .readable = "z = (a, b, c);\n", .minified = "z=(a,b,c);"},
      {.input = "z = ([...a], c);",
       .readable = "z = ([\n    ...a\n], c);\n",
       .minified = "z=([...a],c);"},
      {.input = "function f(a = undefined) {}",
       .readable = "function f(a) {}\n",
       .minified = "function f(a){}"},
      {.input = "function f(undefined) { function g(a = undefined) {} }",
       .readable = "function f(undefined) {\n    function g(a = undefined) {}\n}\n",
       .minified = "function f(undefined){function g(a=undefined){}}"},
      {.input = "function f(a = void g()) {}",
       .readable = "function f(a = void g()) {}\n",
       .minified = "function f(a=void g()){}"},
      {.input = "a.b = 1; a.b++; for (a.b in o);",
       .readable = "a.b = 1;\na.b++;\nfor(a.b in o);\n",
       .minified = "a.b=1;a.b++;for(a.b in o);"},
      {.input = "x = a?.[1 + 2];", .readable = "x = a?.[1 + 2];\n", .minified = "x=a?.[1+2];"},
      {.input = "x = [a, ...[b, , c], d]; y = [...[...x]];",
       .readable = "x = [\n    a,\n    b,\n    void 0,\n    c,\n    d\n];\ny = [\n    ...x\n];\n",
       .minified = "x=[a,b,void 0,c,d];y=[...x];"},
      {.input = "x = {a, ...{b: 1, c}}; y = {...{get y() {}}}; z = {...{...y}};",
       .readable = "x = {\n    a,\n    b: 1,\n    c\n};\ny = {\n    ...{\n        get y () {}\n    "
                   "}\n};\nz = {\n    ...{\n        ...y\n    }\n};\n",
       .minified = "x={a,b:1,c};y={...{get y(){}}};z={...{...y}};"},
      {.input = "x = [-NaN, -Infinity, -5];",
       .readable = "x = [\n    NaN,\n    -Infinity,\n    -5\n];\n",
       .minified = "x=[NaN,-Infinity,-5];"},
      // Infinite results name the global, which a local binding may shadow.
      {.input = "function f(Infinity) { return [+\"1e400\", -2e308, 1e308 * 10]; }",
       .readable =
           "function f(Infinity1) {\n    return [\n        Infinity,\n        -Infinity,\n        "
           "Infinity\n    ];\n}\n",
       .minified = "function f(Infinity1){return[Infinity,-Infinity,Infinity]}"},
      {.input = "x = [+\"12\", +\"x\", +f()];",
       .readable = "x = [\n    12,\n    NaN,\n    +f()\n];\n",
       .minified = "x=[12,NaN,+f()];"},
      {.input = "x = [!0, !1, !function(){}(), !\"a\", !{}];",
       .readable = "x = [\n    !0,\n    !1,\n    !function() {}(),\n    false,\n    false\n];\n",
       .minified = "x=[!0,!1,!function(){}(),false,false];"},
      {.input = "x = [~5, ~1.5, ~4294967296];",
       .readable = "x = [\n    -6,\n    ~1.5,\n    -1\n];\n",
       .minified = "x=[-6,~1.5,-1];"},
      {.input = "x = [typeof [], typeof null, typeof function(){}, typeof void f(), typeof 1n];",
       .readable = "x = [\n    \"object\",\n    \"object\",\n    \"function\",\n    typeof void "
                   "f(),\n    typeof 1n\n];\n",
       .minified = "x=[\"object\",\"object\",\"function\",typeof void f(),typeof 1n];"},
      // The pass does not know which reads are past their dead zone: `void x` stays.
      {.input = "let x; y = [void f(), void x, void 0, void [1]];",
       .readable = "let x;\ny = [\n    void f(),\n    void x,\n    void 0,\n    void 0\n];\n",
       .minified = "let x;y=[void f(),void x,void 0,void 0];"},
      {.input = "x = [\"abc\".length, \"\\u{1F600}\".length, \"abc\"[1], \"abc\"[3], \"abc\"[-1], "
                "\"abc\"[1.5]];",
       .readable = "x = [\n    3,\n    2,\n    \"b\",\n    \"abc\"[3],\n    \"abc\"[-1],\n    "
                   "\"abc\"[1.5]\n];\n",
       .minified = "x=[3,2,\"b\",\"abc\"[3],\"abc\"[-1],\"abc\"[1.5]];"},
      {.input = "x = [\"abc\"[\"1\"], \"abc\"[\"length\"]];",
       .readable = "x = [\n    \"b\",\n    3\n];\n",
       .minified = "x=[\"b\",3];"},
      {.input = "x = [[1, 2, 3].length, [f(), 2].length, [1, , 3].length];",
       .readable = "x = [\n    3,\n    [\n        f(),\n        2\n    ].length,\n    3\n];\n",
       .minified = "x=[3,[f(),2].length,3];"},
      {.input = "x = [[1, 2][0], [f(), 2][1], [1, f()][0], [1, , 3][1]];",
       .readable = "x = [\n    (0, 1),\n    (f(), 2),\n    [\n        1,\n        f()\n    ][0],\n "
                   "   (0, void 0)\n];\n",
       .minified = "x=[(0,1),(f(),2),[1,f()][0],(0,void 0)];"},
      {.input = "x = {a: 1, a: 2}.a; y = {a: 1}.b; z = {a: f()}.a; w = {yield: 1}.yield; v = "
                "{__proto__: {a: 1}}.a; u = {0: 1, __proto__: y}[0];",
       .readable = "x = 2;\ny = ({\n    a: 1\n}).b;\nz = ({\n    a: f()\n}).a;\nw = ({\n    yield: "
                   "1\n}).yield;\nv = 1;\nu = ({\n    0: 1,\n    __proto__: y\n})[0];\n",
       .minified =
           "x=2;y=({a:1}).b;z=({a:f()}).a;w=({yield:1}).yield;v=1;u=({0:1,__proto__:y})[0];"},
      {.input = "f().x; a.b; \"abc\".length(); [1, 2][0]();",
       .readable = "f().x;\na.b;\n3();\n[\n    1,\n    2\n][0]();\n",
       .minified = "f().x;a.b;3();[1,2][0]();"},
      {.input = "x = [true ? a.b : c, true ? a : c, f() ? 1 : 2, [f()] ? a : b];",
       .readable =
           "x = [\n    (0, a.b),\n    a,\n    f() ? 1 : 2,\n    ([\n        f()\n    ], a)\n];\n",
       .minified = "x=[(0,a.b),a,f()?1:2,([f()],a)];"},
      {.input = "x = [1 + 2, \"a\" + \"b\", \"a\" + 1, [1, 2] + \"x\", 1 + {}, x + 0];",
       .readable =
           "x = [\n    3,\n    \"ab\",\n    \"a1\",\n    \"1,2x\",\n    1 + {},\n    x + 0\n];\n",
       .minified = "x=[3,\"ab\",\"a1\",\"1,2x\",1+{},x+0];"},
      {.input = "x = 0.1 + 0.2;", .readable = "x = 0.1 + 0.2;\n", .minified = "x=.1+.2;"},
      {.input = "x = [1 / 0, 0 / 0, 5 % 0, f() ** 0, 2 ** 10];",
       .readable = "x = [\n    1 / 0,\n    0 / 0,\n    5 % 0,\n    f() ** 0,\n    1024\n];\n",
       .minified = "x=[1/0,0/0,5%0,f()**0,1024];"},
      {.input = "x = [-7 % 2, 5 | 3, 2147483648 | 0, 2 ** 31];",
       .readable = "x = [\n    -1,\n    7,\n    -2147483648,\n    2 ** 31\n];\n",
       .minified = "x=[-1,7,-2147483648,2**31];"},
      {.input = "x = [1 << 2, x << 2, 1 << 40];",
       .readable = "x = [\n    4,\n    x << 2,\n    256\n];\n",
       .minified = "x=[4,x<<2,256];"},
      // A product of a double rounds at every step: only a 32-bit integer's
      // chain of small whole factors is one product.
      {.input = "y = a * 2 * 3; z = a * 2 + 3; w = (a | 0) * 2 * 3; v = (a | 0) * 0.5 * 3;",
       .readable = "y = a * 2 * 3;\nz = a * 2 + 3;\nw = (a | 0) * 6;\nv = (a | 0) * 0.5 * 3;\n",
       .minified = "y=a*2*3;z=a*2+3;w=(a|0)*6;v=(a|0)*.5*3;"},
      {.input = "x = [\"a\" == \"a\", null == undefined, 1 == \"1\", 0 == false, NaN === NaN, x "
                "=== NaN, typeof x === typeof x, [] == []];",
       .readable = "x = [\n    true,\n    true,\n    true,\n    true,\n    false,\n    (x, "
                   "false),\n    true,\n    [] == []\n];\n",
       .minified = "x=[true,true,true,true,false,(x,false),true,[]==[]];"},
      {.input = "let x; y = [\"\\v\" < \"a\", \"a\" < \"b\", x < x, x <= x, NaN <= 1];",
       .readable = "let x;\ny = [\n    \"\\v\" < \"a\",\n    true,\n    false,\n    x <= x,\n    "
                   "false\n];\n",
       .minified = "let x;y=[\"\\v\"<\"a\",true,false,x<=x,false];"},
      {.input = "x = [f() == 1, [f()] === [f()]];",
       .readable =
           "x = [\n    f() == 1,\n    [\n        f()\n    ] === [\n        f()\n    ]\n];\n",
       .minified = "x=[f()==1,[f()]===[f()]];"},
      {.input = "x = [true && x, true && a.b, 0 && f(), f() || x, [f()] && x];",
       .readable = "x = [\n    x,\n    (0, a.b),\n    0,\n    f() || x,\n    (f(), x)\n];\n",
       .minified = "x=[x,(0,a.b),0,f()||x,(f(),x)];"},
      {.input = "x = [1 instanceof Foo, !x instanceof Foo, !undefined instanceof Foo, [] "
                "instanceof Object, f() instanceof Object, 1 instanceof function () {}];",
       .readable = "x = [\n    1 instanceof Foo,\n    !x instanceof Foo,\n    true instanceof "
                   "Foo,\n    true,\n    f() instanceof Object,\n    false\n];\n",
       .minified = "x=[1 instanceof Foo,!x instanceof Foo,true instanceof Foo,true,f() instanceof "
                   "Object,false];"},
      {.input = "function f(Object) { return [] instanceof Object; }",
       .readable = "function f(Object) {\n    return [] instanceof Object;\n}\n",
       .minified = "function f(Object){return[]instanceof Object}"},
      {.input = "x = [x in y, a ?? b];",
       .readable = "x = [\n    x in y,\n    a ?? b\n];\n",
       .minified = "x=[x in y,a??b];"},
      // An anonymous function alone would take the binding's name.
      {.input = "x = (0, function () {}); y = (1, class {}); z = true ? () => 1 : 0; w = true && "
                "function () {};",
       .readable = "x = (0, function() {});\ny = (0, class {\n});\nz = (0, ()=>1);\nw = (0, "
                   "function() {});\n",
       .minified = "x=(0,function(){});y=(0,class{});z=(0,()=>1);w=(0,function(){});"},
  };
  // Spreads are opened only where the copy gives the same result. A hole in `[b, , c]` spreads as
  // undefined, so it is written `void 0`; leaving a hole would make an absent element. `{...{get
  // y() {}}}` stays, because a spread calls the getter and stores its value, whereas merging would
  // copy the getter itself. `x <= x` stays as well, being false for NaN and true for other
  // numbers, while `x < x` is false for both.
  ast::testing::run_pass_table(Harness{}, rows, simplifier_pass);
}

// Long chains: the facts of a link are kept for the next fold, also when a
// fold below rewrote a link or its operands.
TEST(ExprSimplifier, Chains) {
  // Chains of `+` group from the left. `1 + 2 + 3 + 4 + "s" + 5 + 6 + c` goes through 3, 6, 10,
  // `"10s"`, `"10s5"` and `"10s56"`, and stops at the unknown `c`. The same grouping keeps `+ 1 +
  // 2` apart after `[a, b, c] + ""`: the left side is already a string, so writing 3 would be
  // wrong. In `"ab" + c + d + "e" + "f"` the last two strings are not operands of one `+`, and
  // they are expected to stay separate.
  const PassRow<> rows[] = {
      {.input = "x = \"a\" + \"b\" + c + d + \"e\" + \"f\";",
       .readable = "x = \"ab\" + c + d + \"e\" + \"f\";\n",
       .minified = "x=\"ab\"+c+d+\"e\"+\"f\";"},
      {.input = "x = 1 + 2 + 3 + 4 + \"s\" + 5 + 6 + c;",
       .readable = "x = \"10s56\" + c;\n",
       .minified = "x=\"10s56\"+c;"},
      {.input = "x = (a() || b || !0 || c || d) ? y : z;",
       .readable = "x = (a() || b || !0, y);\n",
       .minified = "x=(a()||b||!0,y);"},
      {.input = "x = (p || q || r || s || 0 || \"\") ? y : z;",
       .readable = "x = p || q || r || s || 0 || \"\" ? y : z;\n",
       .minified = "x=p||q||r||s||0||\"\"?y:z;"},
      {.input = "x = !(a && b && c && (0, d) && e);",
       .readable = "x = !(a && b && c && d && e);\n",
       .minified = "x=!(a&&b&&c&&d&&e);"},
      {.input = "x = [a, b, c] + \"\" + 1 + 2 + [d][0] + 3;",
       .readable = "x = [\n    a,\n    b,\n    c\n] + \"\" + 1 + 2 + (0, d) + 3;\n",
       .minified = "x=[a,b,c]+\"\"+1+2+(0,d)+3;"},
      {.input = "x = (Math && NaN && 0 && Math) ? y : z; w = (Math || NaN || 1 || Math) ? y : z;",
       .readable = "x = z;\nw = y;\n",
       .minified = "x=z;w=y;"},
      // A read of a declared name may throw in its dead zone: it stays.
      {.input = "let a, b; x = (a && b && 0 && a) ? y : z; w = [c] ? y : z; let c;",
       .readable = "let a, b;\nx = (a && b && 0, z);\nw = ([\n    c\n], y);\nlet c;\n",
       .minified = "let a,b;x=(a&&b&&0,z);w=([c],y);let c;"},
  };
  // For conditionals, `!0` settles `a() || b || !0 || c || d` as true, so `c` and `d` never run
  // and go, while `a() || b` stays in front of `y` for what it runs. `p || q || r || s || 0 || ""`
  // cannot be decided, since one of the names may be truthy. `Math` and `NaN` are known globals
  // whose reads can be dropped, so the row with them leaves just `z` and `y`.
  ast::testing::run_pass_table(Harness{}, rows, simplifier_pass);
}

// A conditional whose test is a long chain is decided in time linear in the
// chain (nested conditionals sharing a branch become one).
TEST(ExprSimplifier, LongChainTest) {
  // `&&` groups from the left, so this text parses into a tree about 50,000 levels deep, with the
  // deciding `0` as the right operand of the outermost link. Looking through the whole rest of the
  // chain again at each link would take about 50,000 * 50,000 / 2, or 1.25 billion, steps.
  std::string input = "x = (";
  for (int i = 0; i < 50000; ++i) input += "Math && ";
  // Closes the `&& ` the loop leaves open. A falsy last operand makes the whole test falsy
  // whatever stands before it, so `z` is the answer, and the reads of `Math` leave nothing behind.
  input += "0) ? y : z;";
  const PassRow<> rows[] = {
      {.input = input, .readable = "x = z;\n", .minified = "x=z;"},
  };
  // Nothing here measures time; a return to quadratic work would show only as a very slow test,
  // not as a failed comparison.
  ast::testing::run_pass_table(Harness{}, rows, simplifier_pass);
}

// A `with` body is left alone: its names may read the object's properties.
TEST(ExprSimplifier, WithInScripts) {
  // The object of a `with` is evaluated outside its scope, so it is simplified as usual: `[1,
  // 2][0]` becomes `(0, 1)`, printed without a second pair of parentheses. In the body even `1 +
  // 2`, which reads no name, is expected to stay.
  const PassRow<> rows[] = {
      {.input = "with (o) { x = 1 + 2; } with ([1, 2][0]) {}",
       .readable = "with (o){\n    x = 1 + 2;\n}\nwith (0, 1){}\n",
       .minified = "with(o){x=1+2}with(0,1){}"},
  };
  Harness h;
  // Module code is strict, where `with` is a syntax error, so these rows must be parsed as
  // scripts. The setting has to be made before the harness is handed to the table run.
  h.module = false;
  ast::testing::run_pass_table(h, rows, simplifier_pass);
}

}  // namespace
}  // namespace quarn::transforms::optimization
