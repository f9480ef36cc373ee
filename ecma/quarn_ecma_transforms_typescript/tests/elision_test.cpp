// Import and export elision, and the JSX pragma names that count as used.

#include <string>

#include <gtest/gtest.h>

#include "ts_run.h"

namespace quarn::transforms::typescript::testing {
namespace {

TEST(Elision, Imports) {
  const Row rows[] = {
      {"import { A, B } from 'm'; let x: A = B;", "import{B}from\"m\";let x=B;"},
      {"import { A } from 'm'; let x: A;", "let x;export{};"},
      {"import 'm'; import type { T } from 'm';", "import\"m\";"},
      {"import D, * as NS from 'm'; D; let n: NS.T;", "import D from\"m\";D;let n;"},
      {"import { a } from 'm'; const a = 1; a;", "const a=1;a;export{};"},
      {"import { x } from 'm'; function f(x: number) { return x; }",
       "function f(x){return x}export{};"},
      {"import { T } from 'm'; declare const v: T;", "export{};"},
      {"import { B } from 'm'; declare class Shape extends B {}", "import{B}from\"m\";"},
      {"import { C } from 'm'; class K implements C {}", "class K{}export{};"},
      {"import { d } from 'm'; class K { @d m() {} }", "import{d}from\"m\";class K{@d\nm(){}}"},
      {"import { e } from 'm'; let y = typeof e;", "import{e}from\"m\";let y=typeof e;"},
      {"import { f } from 'm'; ({ f });", "import{f}from\"m\";({f});"},
      {"import { g } from 'm'; g = 1;", "g=1;export{};"},
      {"import { h } from 'm'; h++;", "import{h}from\"m\";h++;"},
      {"import { type I, J } from 'm'; J;", "import{J}from\"m\";J;"},
      {"import { K } from 'm'; let k = <K>{};", "let k={};export{};"},
  };
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

TEST(Elision, ExportsAndDefaultExports) {
  const Row rows[] = {
      {"import { T } from 'm'; export { T };", "import{T}from\"m\";export{T};"},
      {"import type { T } from 'm'; export { T }; export default T;", "export{};"},
      {"interface I {} export { I };", "export{};"},
      {"interface I {} const I = 1; export { I };", "const I=1;export{I};"},
      {"namespace N { export type T = 1 } export { N };", "export{};"},
      {"export {};", "export{};"},
      {"export { A as B } from 'm'; export * as ns from 'm';",
       "export{A as B}from\"m\";export*as ns from\"m\";"},
      {"type U = 1; export default U;", "export{};"},
      {"export { type V, W } from 'm';", "export{W}from\"m\";"},
  };
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

// One pass over the items gathers the imports, the export lists and the
// declarations: wherever each stands, they meet as they do in a file.
TEST(Elision, ImportsExportsAndDeclarationsInAnyOrder) {
  const Row rows[] = {
      {"import { A, B } from 'm'; export = { a: A };", "import{A}from\"m\";module.exports={a:A};"},
      {"interface T {} export { T } from 'm';", "export{T}from\"m\";"},
      {"import { v } from 'm'; export { v as w } from 'm';", "export{v as w}from\"m\";"},
      {"import { A } from 'm'; import B = A.B; export { B };",
       "import{A}from\"m\";const B=A.B;export{B};"},
      {"import { A } from 'm'; import type B = A.B; export { B };", "export{};"},
      {"import { a } from 'm'; function a() {} a();", "function a(){}a();export{};"},
      {"import { N } from 'm'; namespace N { export const x = 1; } N.x;",
       "var N;(function(N){N.x=1})(N||(N={}));N.x;export{};"},
      {"import { N } from 'm'; namespace N { export type X = 1; } let y: N.X; N;",
       "import{N}from\"m\";let y;N;"},
      {"export default C; class C {}", "export default C;class C{}"},
      {"interface U {} const U = 1; export default U;", "const U=1;export default U;"},
      {"import { U } from 'm'; interface U {} export default U;", "import{U}from\"m\";"},
      {"import { U } from 'm'; export { U }; type U = 1;", "import{U}from\"m\";"},
      {"import { type T, V } from 'm'; export { T, V };", "import{V}from\"m\";export{V};"},
      {"import { T } from 'm'; let a: T; export { a };", "let a;export{a};"},
      {"import * as NS from 'm'; type Q = NS.T; export { Q };", "export{};"},
      {"import { A } from 'm'; export namespace Q { import b = A.b; export const c = b; }",
       "import{A}from\"m\";export var Q;(function(Q){const b=A.b;Q.c=b})(Q||(Q={}));"},
      {"import D, { A } from 'm'; export default D; export { A as B };",
       "import D,{A}from\"m\";export default D;export{A as B};"},
  };
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

TEST(Elision, ImportAliases) {
  const Row rows[] = {
      {"import * as NS from 'm'; import x = NS.a; x();",
       "import*as NS from\"m\";const x=NS.a;x();"},
      {"import * as NS from 'm'; import x = NS.a;", "export{};"},
      {"import * as NS from 'm'; import x = NS.P; import y = x.Q; y;",
       "import*as NS from\"m\";const x=NS.P;const y=x.Q;y;"},
      {"import * as Ns from 'm'; export import x = Ns.Sub;",
       "import*as Ns from\"m\";export const x=Ns.Sub;"},
      {"import type t = M.z; import u = t; u;", "const u=t;u;"},
      // A cycle of aliases ends (the first alias names `b` before it is declared).
      {"import a = b; import b = a; a;", "const a=b;a;"},
      // Aliases in namespace blocks keep what they name, wherever the block is.
      {"import * as NS from 'm'; namespace Q { import x = NS.a; x(); }",
       "import*as NS from\"m\";var Q;(function(Q){const x=NS.a;x()})(Q||(Q={}));"},
      {"import * as NS from 'm'; export namespace Q.R { import x = NS.a; export const y = x; }",
       "import*as NS from\"m\";export var Q;(function(Q){(function(R){const "
       "x=NS.a;R.y=x})(Q.R||(Q.R={}))})(Q||(Q={}));"},
      {"import * as NS from 'm'; function f() { namespace Q { import x = NS.a; x(); } }",
       "import*as NS from\"m\";function f(){let Q;(function(Q){const x=NS.a;x()})(Q||(Q={}))}"},
  };
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

// A file with many imports, local names and export lists is judged as one with few: past a
// handful, the names are kept another way. Even imports are used as values, odd ones as types;
// the last alias names a value import, the others type-only ones.
TEST(Elision, ManyNames) {
  for (int n : {2, 15, 16, 17, 40}) {
    std::string in, out, exports_out;
    for (int i = 0; i < n; ++i) {
      std::string k = std::to_string(i);
      in += "import { v" + k + ", t" + k + " } from 'm" + k + "'; ";
      out += "import{v" + k + "}from\"m" + k + "\";";
    }
    for (int i = 0; i < n; ++i) {
      std::string k = std::to_string(i);
      in +=
          "let x" + k + ": t" + k + " = v" + k + "; interface I" + k + " {} const c" + k + " = 1; ";
      out += "let x" + k + "=v" + k + ";const c" + k + "=1;";
    }
    in += "import { w } from 'w'; import q = w.q; q; export {";
    out += "import{w}from\"w\";const q=w.q;q;";
    for (int i = 0; i < n; ++i) {
      std::string k = std::to_string(i);
      in += " I" + k + ", c" + k + ",";
      exports_out += (i ? ",c" : "c") + k;
    }
    in += " };";
    out += "export{" + exports_out + "};";
    EXPECT_EQ(run_ts(in).code, out) << n;
  }
}

TEST(Elision, NamespaceAliases) {
  EXPECT_EQ(run_ts("namespace N { import y = M.z; import w = y.q; w(); }").code,
            "var N;(function(N){const y=M.z;const w=y.q;w()})(N||(N={}));");
  EXPECT_EQ(run_ts("namespace N { import y = M.z; }").code, "");
  TsOptions script;
  script.script = true;
  EXPECT_EQ(run_ts("namespace N { import y = M.z; f(); }", script).code,
            "var N;(function(N){f()})(N||(N={}));");
}

// The stripping walk collects the uses: what it drops or reshapes still counts
// as it reads before stripping.
TEST(Elision, UsesInWhatTheStrippingDropsOrReshapes) {
  const Row rows[] = {
      {"import { K } from 'm'; class C { declare [K]: number; }", "import{K}from\"m\";class C{}"},
      {"import { K } from 'm'; abstract class C { abstract [K](): void; }",
       "import{K}from\"m\";class C{}"},
      // A default in a signature is a grammar error of its own.
      {"import { K } from 'm'; function f(x = K): void; function f(x) {}", "<parse error>"},
      {"import { K } from 'm'; export function f({ [K]: x }): void; export function f() {}",
       "import{K}from\"m\";export function f(){}"},
      {"import { K } from 'm'; abstract class C { abstract m({ [K]: x }): void; }",
       "import{K}from\"m\";class C{}"},
      // Used in types alone, the signatures keep nothing.
      {"import { T } from 'm'; export function f(x: T, ...r: T[]): void; export function f() {}",
       "export function f(){}"},
      {"import { T } from 'm'; class C { m(x: T): void; declare p: T; [k: string]: T; m() {} }",
       "class C{m(){}}export{};"},
      {"import { K } from 'm'; declare enum E { A = K }", "import{K}from\"m\";"},
      {"import { K } from 'm'; declare namespace N { const x = K; }", "import{K}from\"m\";"},
      {"import { K } from 'm'; export as namespace K;", "import{K}from\"m\";"},
      {"import { K } from 'm'; (K as any) = 1;", "import{K}from\"m\";K=1;"},
      {"import { K } from 'm'; interface K {} export default K as any;",
       "import{K}from\"m\";export default K;"},
      {"import { type A } from 'm';", "export{};"},
      // A namespace left without values once its aliases are pruned is gone.
      {"import { K } from 'm'; namespace N { import y = M.z; }", "export{};"},
      {"import { K, L } from 'm'; function f() { namespace Q { import x = K.a; x(); } } L;",
       "import{K,L}from\"m\";function f(){let Q;(function(Q){const x=K.a;x()})(Q||(Q={}))}L;"},
  };
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

TEST(Elision, JsxNames) {
  TsOptions tsx;
  tsx.tsx = true;
  const Row rows[] = {
      {"import Foo from 'm'; <Foo />;", "import Foo from\"m\";<Foo/>;"},
      {"import div from 'm'; <div />;", "<div/>;export{};"},
      {"import * as UI from 'm'; <UI.Button />;", "import*as UI from\"m\";<UI.Button/>;"},
      {"import a from 'm'; <a:b />;", "<a:b/>;export{};"},
      {"import _x from 'm'; <_x />;", "import _x from\"m\";<_x/>;"},
      // The default pragma's root counts as used.
      {"import React from 'react'; <div />;", "import React from\"react\";<div/>;"},
      {"import React, { Fragment } from 'react'; <></>;", "import React from\"react\";<></>;"},
      // Uses in attributes and children, and names only used as types.
      {"import { a, b, c, d, e, T } from 'm'; <X<T> p={a} {...b} q=<Y r={c} />>{d}<>{e}</></X>;",
       "import{a,b,c,d,e}from\"m\";<X p={a} {...b} q=<Y r={c}/>>{d}<>{e}</></X>;"},
  };
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input, tsx).code, r.expected) << r.input;
}

TEST(Elision, PragmaNames) {
  TsOptions o;
  o.tsx = true;
  o.pragmas.pragma = "h";
  o.pragmas.pragma_frag = "null";
  EXPECT_EQ(run_ts("import { h } from 'preact'; import React from 'react'; <div />;", o).code,
            "import{h}from\"preact\";<div/>;");
  // A comment directive adds its root; the configured one stays.
  EXPECT_EQ(
      run_ts("/** @jsx jsx */ import { jsx } from 'e'; import { h } from 'p'; <div/>;", o).code,
      "/** @jsx jsx */import{jsx}from\"e\";import{h}from\"p\";<div/>;");
  EXPECT_EQ(run_ts("#!/usr/bin/env node\n/* @jsxFrag Frag */ import Frag from 'f'; <></>;", o).code,
            "#!/usr/bin/env node\n/* @jsxFrag Frag */import Frag from\"f\";<></>;");
  // Line comments and rooted-in-this pragmas record nothing.
  EXPECT_EQ(run_ts("// @jsx jsx\nimport { jsx } from 'e'; <div/>;", o).code,
            "// @jsx jsx\n<div/>;export{};");
  o.pragmas.pragma = "this.h";
  EXPECT_EQ(run_ts("import { h } from 'p'; <div/>;", o).code, "<div/>;export{};");

  TsOptions verbatim;
  verbatim.tsx = true;
  verbatim.config.verbatim_imports = true;
  EXPECT_EQ(run_ts("import React from 'react'; import x from 'x';", verbatim).code,
            "import React from\"react\";import x from\"x\";");
}

TEST(Elision, BadPragmas) {
  TsOptions o;
  o.tsx = true;
  // A pragma that does not parse stops the compilation.
  o.pragmas.pragma = "a..b";
  EXPECT_EQ(run_ts("<div/>;", o).code.rfind("<failure>: ", 0), 0u);
  o.pragmas.pragma.reset();
  TsResult r = run_ts("/* @jsxRuntime Classic */ <div/>;", o);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "Runtime must be either `classic` or `automatic`.");
  // A directive value that is no name is ignored; one that does not parse fails.
  EXPECT_TRUE(run_ts("/* @jsx 1h */ <div/>;", o).errors.empty());
  EXPECT_EQ(run_ts("/* @jsx a..b */ <div/>;", o).code,
            "<failure>: failed to parse jsx option module-jsx-pragma: 'a..b' is not an expression");
}

}  // namespace
}  // namespace quarn::transforms::typescript::testing
