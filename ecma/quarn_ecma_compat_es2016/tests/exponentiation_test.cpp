// The shapes of the exponent lowering. Behaviour is checked by running
// compiled programs (tests/run) and test262; these rows fix the exact forms.

#include "quarn/ecma/compat/es2016/exponentiation.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"

namespace quarn::compat::es2016 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

// Operators, nesting, identifier and member targets (read and stored through
// temporaries made when the assignment runs), super, parentheses, modules.
TEST(Exponentiation, Shapes) {
  // Both outputs are pinned, so a change in spacing or in the numbering of temporaries shows up
  // here. The object and a non-literal key are held in temporaries and evaluated once: `o[k()] **=
  // 2` reads and stores through ref and ref1 but calls k a single time. `this`, `super`, the key 0
  // and a plain variable need no temporary. In `a.b **= c.d **= 2` the inner assignment gets ref
  // and the outer ref1, though ref1 is assigned first. A BigInt literal operand leaves the
  // operator as written, since Math.pow throws on BigInt values.
  const PassRow<> rows[] = {
      {.input = "2 ** 10;", .readable = "Math.pow(2, 10);\n", .minified = "Math.pow(2,10);"},
      {.input = "a ** b ** c;",
       .readable = "Math.pow(a, Math.pow(b, c));\n",
       .minified = "Math.pow(a,Math.pow(b,c));"},
      {.input = "(-a) ** 2; (a ** b) ** c;",
       .readable = "Math.pow(-a, 2);\nMath.pow(Math.pow(a, b), c);\n",
       .minified = "Math.pow(-a,2);Math.pow(Math.pow(a,b),c);"},
      {.input = "f(); g(1);", .readable = "f();\ng(1);\n", .minified = "f();g(1);"},
      {.input = "x **= y;", .readable = "x = Math.pow(x, y);\n", .minified = "x=Math.pow(x,y);"},
      {.input = "o.p **= 2;",
       .readable = "var ref;\nref = o, ref.p = Math.pow(ref.p, 2);\n",
       .minified = "var ref;ref=o,ref.p=Math.pow(ref.p,2);"},
      {.input = "this.p **= 2; o[0] **= 2;",
       .readable =
           "this.p = Math.pow(this.p, 2);\nvar ref;\nref = o, ref[0] = Math.pow(ref[0], 2);\n",
       .minified = "this.p=Math.pow(this.p,2);var ref;ref=o,ref[0]=Math.pow(ref[0],2);"},
      {.input = "o[k()] **= 2;",
       .readable = "var ref, ref1;\nref = o, ref1 = k(), ref[ref1] = Math.pow(ref[ref1], 2);\n",
       .minified = "var ref,ref1;ref=o,ref1=k(),ref[ref1]=Math.pow(ref[ref1],2);"},
      {.input = "(x) **= 2;", .readable = "x = Math.pow(x, 2);\n", .minified = "x=Math.pow(x,2);"},
      {.input = "a.b **= c.d **= 2;",
       .readable = "var ref, ref1;\nref1 = a, ref1.b = Math.pow(ref1.b, (ref = c, ref.d = "
                   "Math.pow(ref.d, 2)));\n",
       .minified = "var ref,ref1;ref1=a,ref1.b=Math.pow(ref1.b,(ref=c,ref.d=Math.pow(ref.d,2)));"},
      {.input = "class A extends B { m() { super.x **= 2; super[k] **= 3; } }",
       .readable = "class A extends B {\n    m() {\n        super.x = Math.pow(super.x, 2);\n      "
                   "  var ref;\n        ref = k, super[ref] = Math.pow(super[ref], 3);\n    }\n}\n",
       .minified = "class A extends B{m(){super.x=Math.pow(super.x,2);var "
                   "ref;ref=k,super[ref]=Math.pow(super[ref],3)}}"},
      {.input = "for (;;) o.p **= 2;",
       .readable = "var ref;\nfor(;;)ref = o, ref.p = Math.pow(ref.p, 2);\n",
       .minified = "var ref;for(;;)ref=o,ref.p=Math.pow(ref.p,2);"},
      {.input = "const f = () => o.p **= 2;",
       .readable =
           "const f = ()=>{\n    var ref;\n    return ref = o, ref.p = Math.pow(ref.p, 2);\n};\n",
       .minified = "const f=()=>{var ref;return ref=o,ref.p=Math.pow(ref.p,2)};"},
      {.input = "export const v = o.p **= 2;",
       .readable = "var ref;\nexport const v = (ref = o, ref.p = Math.pow(ref.p, 2));\n",
       .minified = "var ref;export const v=(ref=o,ref.p=Math.pow(ref.p,2));"},
      {.input = "1n ** 2n; x ** -1n; x **= 2n; x ** y;",
       .readable = "1n ** 2n;\nx ** -1n;\nx **= 2n;\nMath.pow(x, y);\n",
       .minified = "1n**2n;x**-1n;x**=2n;Math.pow(x,y);"},
  };
  // The factory ignores its options and returns a new pass from exponentiation(). `f(); g(1);` is
  // the row that shows code without the operator coming through unchanged. The loop, arrow and
  // export rows fix where `var ref` lands: before the `for`, inside an arrow body that becomes a
  // block with a `return`, and ahead of the `export`, where the initializer keeps its parentheses
  // around the comma expression.
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) { return exponentiation(); });
}

}  // namespace
}  // namespace quarn::compat::es2016
