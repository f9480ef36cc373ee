// Nullish coalescing, optional chains and namespace re-exports, each lowered
// alone; the first two in one walk against the two in turn.

#include <gtest/gtest.h>

#include "quarn/ecma/compat/es2020/export_namespace_from.h"
#include "quarn/ecma/compat/es2020/nullish_coalescing.h"
#include "quarn/ecma/compat/es2020/optional_chaining.h"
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

TEST(OptionalChaining, Table) {
  const PassRow<OptionalChainingConfig> rows[] = {
      {.input = "let x; a?.b; x?.b; a?.[k]; a?.b.c(); x.b?.();",
       .readable =
           "var _a, _a1, _a2, _x_b;\nlet x;\n(_a = a) === null || _a === void 0 ? void 0 : "
           "_a.b;\nx === null || x === void 0 ? void 0 : x.b;\n(_a1 = a) === null || _a1 === void "
           "0 ? void 0 : _a1[k];\n(_a2 = a) === null || _a2 === void 0 ? void 0 : "
           "_a2.b.c();\n(_x_b = x.b) === null || _x_b === void 0 ? void 0 : _x_b.call(x);\n",
       .minified =
           "var _a,_a1,_a2,_x_b;let x;(_a=a)===null||_a===void 0?void 0:_a.b;x===null||x===void "
           "0?void 0:x.b;(_a1=a)===null||_a1===void 0?void 0:_a1[k];(_a2=a)===null||_a2===void "
           "0?void 0:_a2.b.c();(_x_b=x.b)===null||_x_b===void 0?void 0:_x_b.call(x);"},
      {.input = "a?.b?.c; a?.(); a.b?.(); a?.b?.();",
       .readable =
           "var _a_b, _a, _a1, _a_b1, _a2, _a_b2, _a3;\n(_a = a) === null || _a === void 0 ? void "
           "0 : (_a_b = _a.b) === null || _a_b === void 0 ? void 0 : _a_b.c;\n(_a1 = a) === null "
           "|| _a1 === void 0 ? void 0 : _a1();\n(_a_b1 = (_a2 = a).b) === null || _a_b1 === void "
           "0 ? void 0 : _a_b1.call(_a2);\n(_a3 = a) === null || _a3 === void 0 ? void 0 : (_a_b2 "
           "= _a3.b) === null || _a_b2 === void 0 ? void 0 : _a_b2.call(_a3);\n",
       .minified = "var _a_b,_a,_a1,_a_b1,_a2,_a_b2,_a3;(_a=a)===null||_a===void 0?void "
                   "0:(_a_b=_a.b)===null||_a_b===void 0?void 0:_a_b.c;(_a1=a)===null||_a1===void "
                   "0?void 0:_a1();(_a_b1=(_a2=a).b)===null||_a_b1===void 0?void "
                   "0:_a_b1.call(_a2);(_a3=a)===null||_a3===void 0?void "
                   "0:(_a_b2=_a3.b)===null||_a_b2===void 0?void 0:_a_b2.call(_a3);"},
      // A parenthesised chain called as a method keeps its receiver.
      {.input = "let x; (a?.b)(); (x?.b.c)(1);",
       .readable = "var _a, _x_b;\nlet x;\n((_a = a) === null || _a === void 0 ? void 0 : "
                   "_a.b).call(_a);\n(x === null || x === void 0 ? void 0 : (_x_b = "
                   "x.b).c).call(_x_b, 1);\n",
       .minified = "var _a,_x_b;let x;((_a=a)===null||_a===void 0?void "
                   "0:_a.b).call(_a);(x===null||x===void 0?void 0:(_x_b=x.b).c).call(_x_b,1);"},
      {.input = "delete a?.b; (a?.b).c; delete x.y;",
       .readable = "var _a, _a1;\n(_a = a) === null || _a === void 0 ? true : delete _a.b;\n((_a1 "
                   "= a) === null || _a1 === void 0 ? void 0 : _a1.b).c;\ndelete x.y;\n",
       .minified = "var _a,_a1;(_a=a)===null||_a===void 0?true:delete "
                   "_a.b;((_a1=a)===null||_a1===void 0?void 0:_a1.b).c;delete x.y;"},
      {.input = "a?.b;",
       .options = {.no_document_all = true},
       .readable = "var _a;\n(_a = a) == null ? void 0 : _a.b;\n",
       .minified = "var _a;(_a=a)==null?void 0:_a.b;"},
      {.input = "this.m?.(); a.b.c?.();",
       .options = {.pure_getters = true},
       .readable = "this.m === null || this.m === void 0 ? void 0 : this.m.call(this);\na.b.c === "
                   "null || a.b.c === void 0 ? void 0 : a.b.c.call(a.b);\n",
       .minified = "this.m===null||this.m===void 0?void "
                   "0:this.m.call(this);a.b.c===null||a.b.c===void 0?void 0:a.b.c.call(a.b);"},
      {.input = "class C extends D { m() { return super.m?.(); } }",
       .readable =
           "class C extends D {\n    m() {\n        var _super_m;\n        return (_super_m = "
           "super.m) === null || _super_m === void 0 ? void 0 : _super_m.call(this);\n    }\n}\n",
       .minified =
           "class C extends D{m(){var _super_m;return(_super_m=super.m)===null||_super_m===void "
           "0?void 0:_super_m.call(this)}}"},
      {.input = "\"use strict\"; f(a?.b);",
       .readable =
           "\"use strict\";\nvar _a;\nf((_a = a) === null || _a === void 0 ? void 0 : _a.b);\n",
       .minified = "\"use strict\";var _a;f((_a=a)===null||_a===void 0?void 0:_a.b);"},
      {.input = "let x; const g = () => a?.b; const h = () => x?.b;",
       .readable =
           "let x;\nconst g = ()=>{\n    var _a;\n    return (_a = a) === null || _a === void 0 ? "
           "void 0 : _a.b;\n};\nconst h = ()=>x === null || x === void 0 ? void 0 : x.b;\n",
       .minified = "let x;const g=()=>{var _a;return(_a=a)===null||_a===void 0?void 0:_a.b};const "
                   "h=()=>x===null||x===void 0?void 0:x.b;"},
      {.input = "function f(p = a?.b) { return p; }",
       .readable = "function f(p = (()=>{\n    var _a;\n    return (_a = a) === null || _a === "
                   "void 0 ? void 0 : _a.b;\n})()) {\n    return p;\n}\n",
       .minified =
           "function f(p=(()=>{var _a;return(_a=a)===null||_a===void 0?void 0:_a.b})()){return p}"},
      {.input = "{ a?.b; } switch (k) { case 1: a?.c; }",
       .readable = "{\n    var _a;\n    (_a = a) === null || _a === void 0 ? void 0 : "
                   "_a.b;\n}switch(k){\n    case 1:\n        var _a1;\n        (_a1 = a) === null "
                   "|| _a1 === void 0 ? void 0 : _a1.c;\n}\n",
       .minified = "{var _a;(_a=a)===null||_a===void 0?void 0:_a.b}switch(k){case 1:var "
                   "_a1;(_a1=a)===null||_a1===void 0?void 0:_a1.c}"},
      {.input = "a?.b(c?.d, x?.[e?.f]);",
       .readable = "var _a, _c, _x, _e;\n(_a = a) === null || _a === void 0 ? void 0 : _a.b((_c = "
                   "c) === null || _c === void 0 ? void 0 : _c.d, (_x = x) === null || _x === void "
                   "0 ? void 0 : _x[(_e = e) === null || _e === void 0 ? void 0 : _e.f]);\n",
       .minified =
           "var _a,_c,_x,_e;(_a=a)===null||_a===void 0?void 0:_a.b((_c=c)===null||_c===void 0?void "
           "0:_c.d,(_x=x)===null||_x===void 0?void 0:_x[(_e=e)===null||_e===void 0?void 0:_e.f]);"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const OptionalChainingConfig& o) {
    return optional_chaining(o, ast::testing::row_context().unresolved_mark);
  });
}

// The two members in one walk print what they print one after the other:
// where a chain and `??` meet, nest, or need temporaries in the same arrow
// body, default value or list, and where `??=` aliases a target whose key
// holds a chain.
TEST(NullishAndChainHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  class InTurn : public ast::VisitMut {
   public:
    explicit InTurn(OptionalChainingConfig c) : config_(c) {}
    void visit_mut_program(ast::Program& p) override {
      nullish_coalescing(config_.no_document_all).visit_mut_program(p);
      optional_chaining(config_, ast::testing::row_context().unresolved_mark).visit_mut_program(p);
    }

   private:
    OptionalChainingConfig config_;
  };
  using Shared =
      ast::TraversalVisitMut<ast::HookChain<NullishCoalescingHooks, OptionalChainingHooks>>;
  const char* inputs[] = {
      R"(a?.b ?? c; x.y?.z ?? w.v; f()?.() ?? g?.();)",
      R"((a ?? b)?.c; (o.p ?? q)?.[k ?? j]; x?.[a.b ?? c];)",
      R"(o[a?.b] ??= 1; x ??= y?.z; o[k] ??= a?.b ?? c;)",
      R"(const f = () => a.b ?? c?.d; const g = () => x?.y ?? z; const h = () => u ?? v;)",
      R"("use strict"; a.b ?? c; d?.e; { f?.g ?? h.i; })",
      R"(function f(p = x.y ?? z?.w, { q = a?.b ?? c } = {}, [r = s?.t] = []) { return p; })",
      R"(switch (a?.b ?? c) { case d.e ?? f?.g: h?.i ?? j.k; })",
      R"(class C { m = a?.b ?? c; static { d.e ?? f?.g; } n(p = q?.r) { return p ?? s?.t; } })",
      R"((a?.b ?? c)(); (o?.m ?? n)`t`; delete (a ?? b)?.c; (x ?? y)?.z();)",
      R"(for (const k of o?.list ?? []) k.v ?? k?.w; if (a?.b) c.d ?? e;)",
      R"(export const v = a?.b ?? (() => c?.d ?? e.f)(); export default g?.h ?? i.j;)",
  };
  const OptionalChainingConfig settings[] = {{}, {.no_document_all = true}, {.pure_getters = true}};
  for (const OptionalChainingConfig& c : settings)
    ast::testing::expect_same_print(
        ast::testing::Harness{},
        [&] {
          return ast::BoxedPass::make(
              Shared(ast::HookChain<NullishCoalescingHooks, OptionalChainingHooks>(
                  NullishCoalescingHooks(c.no_document_all),
                  OptionalChainingHooks(c, ast::testing::row_context().unresolved_mark))));
        },
        [&] { return ast::BoxedPass::make(InTurn(c)); }, inputs);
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
