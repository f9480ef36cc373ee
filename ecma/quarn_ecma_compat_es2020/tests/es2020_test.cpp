// Nullish coalescing and namespace re-exports, each lowered alone.

#include <gtest/gtest.h>

#include "quarn/ecma/compat/es2020/export_namespace_from.h"
#include "quarn/ecma/compat/es2020/nullish_coalescing.h"
#include "quarn/ecma/testing/harness.h"

namespace quarn::compat::es2020 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

struct Nullish {
  bool no_document_all = false;
};

TEST(NullishCoalescing, Table) {
  const PassRow<Nullish> rows[] = {
      {.input = "a ?\? b;",
       .readable = "a !== null && a !== void 0 ? a : b;\n",
       .minified = "a!==null&&a!==void 0?a:b;"},
      {.input = "a ?\? b;",
       .options = {.no_document_all = true},
       .readable = "a != null ? a : b;\n",
       .minified = "a!=null?a:b;"},
      {.input = "x = f() ?\? 0; x = o.p ?\? 0;",
       .readable = "var _f;\nx = (_f = f()) !== null && _f !== void 0 ? _f : 0;\nvar _o_p;\nx = "
                   "(_o_p = o.p) !== null && _o_p !== void 0 ? _o_p : 0;\n",
       .minified = "var _f;x=(_f=f())!==null&&_f!==void 0?_f:0;var "
                   "_o_p;x=(_o_p=o.p)!==null&&_o_p!==void 0?_o_p:0;"},
      {.input = "a ?\? b ?\? c;",
       .readable = "var _ref;\n(_ref = a !== null && a !== void 0 ? a : b) !== null && _ref !== "
                   "void 0 ? _ref : c;\n",
       .minified = "var _ref;(_ref=a!==null&&a!==void 0?a:b)!==null&&_ref!==void 0?_ref:c;"},
      {.input = "x ?\?= y; o.p ?\?= v;",
       .readable = "x = x !== null && x !== void 0 ? x : y;\nvar _o_p;\n_o_p = (_o_p = o.p) !== "
                   "null && _o_p !== void 0 ? _o_p : o.p = v;\n",
       .minified =
           "x=x!==null&&x!==void 0?x:y;var _o_p;_o_p=(_o_p=o.p)!==null&&_o_p!==void 0?_o_p:o.p=v;"},
      {.input = "const f = () => g() ?\? 0; const h = () => a ?\? 0;",
       .readable = "const f = ()=>{\n    var _g;\n    return (_g = g()) !== null && _g !== void 0 "
                   "? _g : 0;\n};\nconst h = ()=>a !== null && a !== void 0 ? a : 0;\n",
       .minified = "const f=()=>{var _g;return(_g=g())!==null&&_g!==void 0?_g:0};const "
                   "h=()=>a!==null&&a!==void 0?a:0;"},
      {.input = "{ y = g() ?\? 0; }",
       .readable = "{\n    var _g;\n    y = (_g = g()) !== null && _g !== void 0 ? _g : 0;\n}",
       .minified = "{var _g;y=(_g=g())!==null&&_g!==void 0?_g:0}"},
      {.input = "function h(p = g() ?\? 0) {}",
       .readable = "var _g;\nfunction h(p = (_g = g()) !== null && _g !== void 0 ? _g : 0) {}\n",
       .minified = "var _g;function h(p=(_g=g())!==null&&_g!==void 0?_g:0){}"},
      {.input = "switch (g() ?\? 1) { case h() ?\? 2: k() ?\? 3; }",
       .readable = "var _g, _h;\nswitch((_g = g()) !== null && _g !== void 0 ? _g : 1){\n    case "
                   "(_h = h()) !== null && _h !== void 0 ? _h : 2:\n        var _k;\n        (_k = "
                   "k()) !== null && _k !== void 0 ? _k : 3;\n}\n",
       .minified =
           "var _g,_h;switch((_g=g())!==null&&_g!==void 0?_g:1){case(_h=h())!==null&&_h!==void "
           "0?_h:2:var _k;(_k=k())!==null&&_k!==void 0?_k:3}"},
      {.input = "a || b; x += 1;", .readable = "a || b;\nx += 1;\n", .minified = "a||b;x+=1;"},
  };
  ast::testing::run_pass_table(
      Harness{}, rows, [](const Nullish& o) { return nullish_coalescing(o.no_document_all); });
}

TEST(ExportNamespaceFrom, Table) {
  const PassRow<> rows[] = {
      {.input = "export * as ns from 'mod';",
       .readable = "import * as _ns from 'mod';\nexport { _ns as ns };\n",
       .minified = "import*as _ns from\"mod\";export{_ns as ns};"},
      {.input = "export * as data from './d.json' with { type: 'json' };",
       .readable = "import * as _data from './d.json' with {\n    type: 'json'\n};\nexport { _data "
                   "as data };\n",
       .minified = "import*as _data from\"./d.json\"with{type:\"json\"};export{_data as data};"},
      {.input = "export * as 'default' from 'mod';",
       .readable = "import * as _default from 'mod';\nexport { _default as 'default' };\n",
       .minified = "import*as _default from\"mod\";export{_default as \"default\"};"},
      // A name that is no identifier still gives a valid private local.
      {.input = "export * as 'a-b' from 'mod';",
       .readable = "import * as _a_b from 'mod';\nexport { _a_b as 'a-b' };\n",
       .minified = "import*as _a_b from\"mod\";export{_a_b as \"a-b\"};"},
      {.input = "export * from 'mod'; export { a } from 'mod';",
       .readable = "export * from 'mod';\nexport { a } from 'mod';\n",
       .minified = "export*from\"mod\";export{a}from\"mod\";"},
      {.input = "const _ns = 1; export * as ns from 'mod'; export { _ns };",
       .readable = "const _ns = 1;\nimport * as _ns1 from 'mod';\nexport { _ns1 as ns };\nexport { "
                   "_ns };\n",
       .minified = "const _ns=1;import*as _ns1 from\"mod\";export{_ns1 as ns};export{_ns};"},
      {.input = "a(); export * as x from 'x'; b();",
       .readable = "a();\nimport * as _x from 'x';\nexport { _x as x };\nb();\n",
       .minified = "a();import*as _x from\"x\";export{_x as x};b();"},
  };
  Harness h;
  h.syntax.es.import_attributes = true;
  ast::testing::run_pass_table(h, rows, [](const NoOptions&) { return export_namespace_from(); });
}

}  // namespace
}  // namespace quarn::compat::es2020
