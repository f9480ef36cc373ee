// `using` declarations, the export-default-from form and the stripping of
// import attributes: the forms the passes write.

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/proposal/explicit_resource_management.h"
#include "quarn/ecma/transforms/proposal/export_default_from.h"
#include "quarn/ecma/transforms/proposal/import_attributes.h"

namespace quarn::transforms::proposal {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

Harness harness(driver::Slot slot, bool module = true) {
  Harness h;
  h.syntax.es.explicit_resource_management = true;
  h.syntax.es.export_default_from = true;
  h.syntax.es.import_attributes = true;
  h.module = module;
  h.after = ast::testing::standard_passes_after(slot);
  return h;
}

// The pass in a helper record of its own: the rows show the helper's calls,
// not its import.
class InHelperRecord : public ast::VisitMut {
 public:
  void visit_mut_program(ast::Program& p) override {
    helpers::Helpers record = helpers::new_helpers(false);
    helpers::HELPERS.set(record, [&] { pass_.visit_mut_program(p); });
  }

 private:
  ExplicitResourceManagement pass_ = explicit_resource_management();
};

auto lowering = [](const NoOptions&) { return InHelperRecord(); };
constexpr driver::Slot kSlot = driver::Slot::explicit_resource_management;

TEST(ExplicitResourceManagement, StatementLists) {
  const PassRow<> rows[] = {
      {.input = "function f() { const a = 1; ; return a; }",
       .readable = "function f() {\n    const a = 1;\n    ;\n    return a;\n}\n",
       .minified = "function f(){const a=1;return a}"},
      {.input = "{ using x = a; { f(); } ; }",
       .readable = "{\n    try {\n        var _usingCtx = _using_ctx();\n        const x = "
                   "_usingCtx.u(a);\n        {\n            f();\n        }\n    } catch (_) {\n   "
                   "     _usingCtx.e = _;\n    } finally{\n        _usingCtx.d();\n    }\n}",
       .minified = "{try{var _usingCtx=_using_ctx();const "
                   "x=_usingCtx.u(a);{f()}}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}}"},
      {.input = "function f() { { using x = a; } g(); ; }",
       .readable =
           "function f() {\n    {\n        try {\n            var _usingCtx = _using_ctx();\n      "
           "      const x = _usingCtx.u(a);\n        } catch (_) {\n            _usingCtx.e = _;\n "
           "       } finally{\n            _usingCtx.d();\n        }\n    }\n    g();\n    ;\n}\n",
       .minified = "function f(){{try{var _usingCtx=_using_ctx();const "
                   "x=_usingCtx.u(a)}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}}g()}"},
      {.input = "async function f() { using a = g(), b = h(); await using c = i(); return a; }",
       .readable = "async function f() {\n    try {\n        var _usingCtx = _using_ctx();\n       "
                   " const a = _usingCtx.u(g()), b = _usingCtx.u(h());\n        const c = "
                   "_usingCtx.a(i());\n        return a;\n    } catch (_) {\n        _usingCtx.e = "
                   "_;\n    } finally{\n        await _usingCtx.d();\n    }\n}\n",
       .minified = "async function f(){try{var _usingCtx=_using_ctx();const "
                   "a=_usingCtx.u(g()),b=_usingCtx.u(h());const c=_usingCtx.a(i());return "
                   "a}catch(_){_usingCtx.e=_}finally{await _usingCtx.d()}}"},
      {.input = "using x = a; f(x);",
       .readable =
           "try {\n    var _usingCtx = _using_ctx();\n    var x = _usingCtx.u(a);\n    f(x);\n} "
           "catch (_) {\n    _usingCtx.e = _;\n} finally{\n    _usingCtx.d();\n}\n",
       .minified = "try{var _usingCtx=_using_ctx();var "
                   "x=_usingCtx.u(a);f(x)}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}"},
      {.input = "switch (v) { case 1: using s = t; break; default: using u = w; }",
       .readable =
           "switch(v){\n    case 1:\n        try {\n            var _usingCtx = _using_ctx();\n    "
           "        const s = _usingCtx.u(t);\n            break;\n        } catch (_) {\n         "
           "   _usingCtx.e = _;\n        } finally{\n            _usingCtx.d();\n        }\n    "
           "default:\n        try {\n            var _usingCtx1 = _using_ctx();\n            const "
           "u = _usingCtx1.u(w);\n        } catch (_) {\n            _usingCtx1.e = _;\n        } "
           "finally{\n            _usingCtx1.d();\n        }\n}\n",
       .minified = "switch(v){case 1:try{var _usingCtx=_using_ctx();const "
                   "s=_usingCtx.u(t);break}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}default:"
                   "try{var _usingCtx1=_using_ctx();const "
                   "u=_usingCtx1.u(w)}catch(_){_usingCtx1.e=_}finally{_usingCtx1.d()}}"},
      {.input = "for (using x of xs) f(x);",
       .readable = "for (const _x of xs){\n    try {\n        var _usingCtx = _using_ctx();\n      "
                   "  const x = _usingCtx.u(_x);\n        f(x);\n    } catch (_) {\n        "
                   "_usingCtx.e = _;\n    } finally{\n        _usingCtx.d();\n    }\n}\n",
       .minified = "for(const _x of xs){try{var _usingCtx=_using_ctx();const "
                   "x=_usingCtx.u(_x);f(x)}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}}"},
      {.input = "async function g() { for (await using y of ys) { h(y); } for await (using z of "
                "zs) h(z); }",
       .readable = "async function g() {\n    for (const _y of ys){\n        try {\n            "
                   "var _usingCtx = _using_ctx();\n            const y = _usingCtx.a(_y);\n        "
                   "    {\n                h(y);\n            }\n        } catch (_) {\n           "
                   " _usingCtx.e = _;\n        } finally{\n            await _usingCtx.d();\n      "
                   "  }\n    }\n    for await (const _z of zs){\n        try {\n            var "
                   "_usingCtx1 = _using_ctx();\n            const z = _usingCtx1.u(_z);\n          "
                   "  h(z);\n        } catch (_) {\n            _usingCtx1.e = _;\n        } "
                   "finally{\n            _usingCtx1.d();\n        }\n    }\n}\n",
       .minified = "async function g(){for(const _y of ys){try{var _usingCtx=_using_ctx();const "
                   "y=_usingCtx.a(_y);{h(y)}}catch(_){_usingCtx.e=_}finally{await "
                   "_usingCtx.d()}}for await(const _z of zs){try{var _usingCtx1=_using_ctx();const "
                   "z=_usingCtx1.u(_z);h(z)}catch(_){_usingCtx1.e=_}finally{_usingCtx1.d()}}}"},
  };
  ast::testing::run_pass_table(harness(kSlot), rows, lowering);
}

TEST(ExplicitResourceManagement, Script) {
  const PassRow<> rows[] = {
      {.input = "{ using x = a; }",
       .readable = "{\n    try {\n        var _usingCtx = _using_ctx();\n        const x = "
                   "_usingCtx.u(a);\n    } catch (_) {\n        _usingCtx.e = _;\n    } finally{\n "
                   "       _usingCtx.d();\n    }\n}",
       .minified = "{try{var _usingCtx=_using_ctx();const "
                   "x=_usingCtx.u(a)}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}}"},
      {.input = "using x = a; f(x);",
       .readable =
           "try {\n    var _usingCtx = _using_ctx();\n    const x = _usingCtx.u(a);\n    f(x);\n} "
           "catch (_) {\n    _usingCtx.e = _;\n} finally{\n    _usingCtx.d();\n}\n",
       .minified = "try{var _usingCtx=_using_ctx();const "
                   "x=_usingCtx.u(a);f(x)}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}"},
  };
  ast::testing::run_pass_table(harness(kSlot, false), rows, lowering);
}

TEST(ExplicitResourceManagement, ModuleTopLevel) {
  const PassRow<> rows[] = {
      {.input = "import a from \"a\"; export { b } from \"b\"; export * from \"c\"; using r = a; "
                "export const k = 1, { p, q: [s = 2, ...t] } = o; export function f() {} export "
                "class C {} export { k as kk };",
       .readable = "import a from \"a\";\nexport { b } from \"b\";\nexport * from \"c\";\nvar _k, "
                   "_p, _s, _t;\nvar _f;\nvar _C;\nexport { _k as kk };\ntry {\n    var _usingCtx "
                   "= _using_ctx();\n    var r = _usingCtx.u(a);\n    const k = 1, { p, q: [s = 2, "
                   "...t] } = o;\n    _k = k, _p = p, _s = s, _t = t;\n    function f() {}\n    _f "
                   "= f;\n    class C {\n    }\n    _C = C;\n} catch (_) {\n    _usingCtx.e = "
                   "_;\n} finally{\n    _usingCtx.d();\n}\nexport { _k as k, _p as p, _s as s, _t "
                   "as t };\nexport { _f as f };\nexport { _C as C };\n",
       .minified = "import a from\"a\";export{b}from\"b\";export*from\"c\";var _k,_p,_s,_t;var "
                   "_f;var _C;export{_k as kk};try{var _usingCtx=_using_ctx();var "
                   "r=_usingCtx.u(a);const k=1,{p,q:[s=2,...t]}=o;_k=k,_p=p,_s=s,_t=t;function "
                   "f(){}_f=f;class C{}_C=C}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}export{_k "
                   "as k,_p as p,_s as s,_t as t};export{_f as f};export{_C as C};"},
      {.input = "using r = a; export default class {}",
       .readable = "export { _default as default };\ntry {\n    var _usingCtx = _using_ctx();\n    "
                   "var r = _usingCtx.u(a);\n    var _default = class {\n    };\n} catch (_) {\n   "
                   " _usingCtx.e = _;\n} finally{\n    _usingCtx.d();\n}\n",
       .minified =
           "export{_default as default};try{var _usingCtx=_using_ctx();var r=_usingCtx.u(a);var "
           "_default=class{}}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}"},
      {.input = "using r = a; export default 1 + 2;",
       .readable = "export { _default as default };\ntry {\n    var _usingCtx = _using_ctx();\n    "
                   "var r = _usingCtx.u(a);\n    var _default = 1 + 2;\n} catch (_) {\n    "
                   "_usingCtx.e = _;\n} finally{\n    _usingCtx.d();\n}\n",
       .minified =
           "export{_default as default};try{var _usingCtx=_using_ctx();var r=_usingCtx.u(a);var "
           "_default=1+2}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}"},
      {.input =
           "export { g, v as w }; using r = a; function g() {} let v = 1; var z; export { z };",
       .readable = "export { _g as g, _v as w };\nvar _g;\nvar _v;\nexport { z };\ntry {\n    var "
                   "_usingCtx = _using_ctx();\n    var r = _usingCtx.u(a);\n    function g() {}\n  "
                   "  _g = g;\n    let v = 1;\n    _v = v;\n    var z;\n} catch (_) {\n    "
                   "_usingCtx.e = _;\n} finally{\n    _usingCtx.d();\n}\n",
       .minified = "export{_g as g,_v as w};var _g;var _v;export{z};try{var "
                   "_usingCtx=_using_ctx();var r=_usingCtx.u(a);function g(){}_g=g;let "
                   "v=1;_v=v;var z}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}"},
      {.input = "export const {} = o; using r = a;",
       .readable = "try {\n    var _usingCtx = _using_ctx();\n    const {} = o;\n    var r = "
                   "_usingCtx.u(a);\n} catch (_) {\n    _usingCtx.e = _;\n} finally{\n    "
                   "_usingCtx.d();\n}\n",
       .minified = "try{var _usingCtx=_using_ctx();const{}=o;var "
                   "r=_usingCtx.u(a)}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}"},
  };
  ast::testing::run_pass_table(harness(kSlot), rows, lowering);
}

// Exported `let` and `var` bindings stay declared in front, so importers see
// what the module assigns them later (during disposal too).
TEST(ExplicitResourceManagement, LiveExportedBindings) {
  const PassRow<> rows[] = {
      {.input = "using r = a; export let v = 1, w; export var x = v; r.f = () => v++;",
       .readable = "export let v, w;\nexport var x;\ntry {\n    var _usingCtx = _using_ctx();\n    "
                   "var r = _usingCtx.u(a);\n    v = 1;\n    x = v;\n    r.f = ()=>v++;\n} catch "
                   "(_) {\n    _usingCtx.e = _;\n} finally{\n    _usingCtx.d();\n}\n",
       .minified =
           "export let v,w;export var x;try{var _usingCtx=_using_ctx();var "
           "r=_usingCtx.u(a);v=1;x=v;r.f=()=>v++}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}"},
  };
  ast::testing::run_pass_table(harness(kSlot), rows, lowering);
}

// A named default-exported function keeps its name as the variable and as the
// function expression's own name: two bindings of one name on purpose.
TEST(ExplicitResourceManagement, NamedDefaultFunction) {
  const PassRow<> rows[] = {
      {.input = "using r = a; export default function named() {}",
       .readable = "export { named as default };\ntry {\n    var _usingCtx = _using_ctx();\n    "
                   "var r = _usingCtx.u(a);\n    var named = function named() {};\n} catch (_) {\n "
                   "   _usingCtx.e = _;\n} finally{\n    _usingCtx.d();\n}\n",
       .minified =
           "export{named as default};try{var _usingCtx=_using_ctx();var r=_usingCtx.u(a);var "
           "named=function named(){}}catch(_){_usingCtx.e=_}finally{_usingCtx.d()}"},
  };
  Harness h = harness(kSlot);
  h.check_bindings = false;
  ast::testing::run_pass_table(h, rows, lowering);
}

TEST(ExportDefaultFrom, Table) {
  const PassRow<> rows[] = {
      {.input = "export v from \"mod\";",
       .readable = "export { default as v } from \"mod\";\n",
       .minified = "export{default as v}from\"mod\";"},
      {.input = "export v, { a, b as c } from \"mod\";",
       .readable = "export { default as v, a, b as c } from \"mod\";\n",
       .minified = "export{default as v,a,b as c}from\"mod\";"},
      {.input = "export v, * as ns from \"mod\" with { type: \"json\" };",
       .readable = "export { default as v } from \"mod\";\nexport * as ns from \"mod\" with {\n    "
                   "type: \"json\"\n};\n",
       .minified = "export{default as v}from\"mod\";export*as ns from\"mod\"with{type:\"json\"};"},
      {.input = "export v from \"mod\" with { type: \"json\" };",
       .readable = "export { default as v } from \"mod\";\n",
       .minified = "export{default as v}from\"mod\";"},
      {.input = "export { a } from \"b\"; import c from \"d\"; export { c };",
       .readable = "export { a } from \"b\";\nimport c from \"d\";\nexport { c };\n",
       .minified = "export{a}from\"b\";import c from\"d\";export{c};"},
  };
  ast::testing::run_pass_table(harness(driver::Slot::export_default_from), rows,
                               [](const NoOptions&) { return export_default_from(); });
}

TEST(ImportAttributeStripper, Table) {
  const PassRow<> rows[] = {
      {.input = "import a from \"a\" with { type: \"json\" }; export { b } from \"b\" with { type: "
                "\"json\" }; export * from \"c\" with { type: \"json\" }; import(\"d\", { with: { "
                "type: \"json\" } });",
       .readable = "import a from \"a\";\nexport { b } from \"b\";\nexport * from "
                   "\"c\";\nimport(\"d\", {\n    with: {\n        type: \"json\"\n    }\n});\n",
       .minified =
           "import a "
           "from\"a\";export{b}from\"b\";export*from\"c\";import(\"d\",{with:{type:\"json\"}});"},
  };
  ast::testing::run_pass_table(harness(driver::Slot::import_attributes), rows,
                               [](const NoOptions&) { return import_attribute_stripper(); });
}

// Module blocks of TypeScript hold module items too; other statements and
// declarations are not entered.
TEST(ImportAttributeStripper, ModuleBlocks) {
  Harness h = harness(driver::Slot::import_attributes);
  h.syntax = Syntax::make_ts(TsSyntax{});
  const PassRow<> rows[] = {
      {.input = "declare module \"m\" { export * from \"a\" with { type: \"json\" }; }\n"
                "export declare namespace N { module \"k\" { import b from \"b\" with { type: "
                "\"json\" }; } }\nfunction f() { return import(\"c\", { with: { type: \"json\" } "
                "}); }",
       .readable =
           "declare module \"m\" {\n    export * from \"a\";\n}\nexport declare namespace N "
           "{\n    module \"k\" {\n        import b from \"b\";\n    }\n}\nfunction f() {\n    "
           "return import(\"c\", {\n        with: {\n            type: \"json\"\n        }\n    "
           "});\n}\n",
       .minified = "declare module \"m\"{export*from\"a\";}export declare namespace N{module "
                   "\"k\"{import b from\"b\";}}function f(){return "
                   "import(\"c\",{with:{type:\"json\"}})}"},
  };
  ast::testing::run_pass_table(h, rows,
                               [](const NoOptions&) { return import_attribute_stripper(); });
}

}  // namespace
}  // namespace quarn::transforms::proposal
