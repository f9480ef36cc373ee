// Logical assignments with their member objects and keys evaluated once.

#include "quarn/ecma/compat/es2021/logical_assignments.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"

namespace quarn::compat::es2021 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

TEST(LogicalAssignments, Table) {
  const PassRow<> rows[] = {
      {.input = "a ||= b; a &&= b; a ?\?= b;",
       .readable = "a || (a = b);\na && (a = b);\na ?\? (a = b);\n",
       .minified = "a||(a=b);a&&(a=b);a?\?(a=b);"},
      {.input = "o.p ||= v;",
       .readable = "var _o;\n(_o = o).p || (_o.p = v);\n",
       .minified = "var _o;(_o=o).p||(_o.p=v);"},
      {.input = "o[k] &&= v;",
       .readable = "var _o, _k;\n(_o = o)[_k = k] && (_o[_k] = v);\n",
       .minified = "var _o,_k;(_o=o)[_k=k]&&(_o[_k]=v);"},
      {.input = "class A extends B { m() { this.x ?\?= y; super[k] ||= v; super.x ||= v; } }",
       .readable =
           "class A extends B {\n    m() {\n        var _k;\n        this.x ?\? (this.x = y);\n    "
           "    super[_k = k] || (super[_k] = v);\n        super.x || (super.x = v);\n    }\n}\n",
       .minified = "class A extends B{m(){var "
                   "_k;this.x?\?(this.x=y);super[_k=k]||(super[_k]=v);super.x||(super.x=v)}}"},
      {.input = "a ||= b ||= c;",
       .readable = "a || (a = b || (b = c));\n",
       .minified = "a||(a=b||(b=c));"},
      {.input = "function f() { 'use strict'; o.p ||= 1; }",
       .readable =
           "function f() {\n    'use strict';\n    var _o;\n    (_o = o).p || (_o.p = 1);\n}\n",
       .minified = "function f(){\"use strict\";var _o;(_o=o).p||(_o.p=1)}"},
      {.input = "const f = () => (o.p ||= 1);",
       .readable = "const f = ()=>{\n    var _o;\n    return (_o = o).p || (_o.p = 1);\n};\n",
       .minified = "const f=()=>{var _o;return(_o=o).p||(_o.p=1)};"},
      {.input = "a.b.c[d()] ?\?= e;",
       .readable = "var _a_b_c, _d;\n(_a_b_c = a.b.c)[_d = d()] ?\? (_a_b_c[_d] = e);\n",
       .minified = "var _a_b_c,_d;(_a_b_c=a.b.c)[_d=d()]?\?(_a_b_c[_d]=e);"},
      {.input = "x += 1; x = 2;", .readable = "x += 1;\nx = 2;\n", .minified = "x+=1;x=2;"},
  };
  ast::testing::run_pass_table(Harness{}, rows,
                               [](const NoOptions&) { return logical_assignments(); });
}

}  // namespace
}  // namespace quarn::compat::es2021
