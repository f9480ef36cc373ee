// Namespaces, merge declarations, parameter properties, import and export
// assignments, and the empty export list.

#include <gtest/gtest.h>

#include "ts_run.h"

namespace quarn::transforms::typescript::testing {
namespace {

// A namespace becomes a function called with the namespace object. Exported variables lose their
// declaration and live only as properties, so each read is rewritten: `b = a + 1` turns into
// `N.b=N.a+1`. Exported functions and classes keep their local declaration and are copied with
// `N.f=f`, so calls such as `f()` stay bare.
TEST(Namespace, Lowering) {
  // An exported inner namespace or enum gets a local `let M` set to the same object as `N.M`,
  // while the dotted form `A.B` needs no local. Destructuring turns into an assignment in
  // parentheses, because a statement that starts with `{` would be a block. Shorthand `{ v }` is
  // spelled out as `{v:N.v}` to keep its key, and a parameter `v` that shadows the export is
  // untouched. An earlier function or namespace block of the same name makes a second `var N`
  // needless.
  const Row rows[] = {
      {"namespace N { export const a = 1, b = a + 1; }",
       "var N;(function(N){N.a=1,N.b=N.a+1})(N||(N={}));"},
      {"namespace N { export function f() {} f(); }",
       "var N;(function(N){function f(){}N.f=f;f()})(N||(N={}));"},
      {"namespace N { export let x; x = 2; }", "var N;(function(N){N.x=2})(N||(N={}));"},
      {"namespace A.B { export const c = 1; }",
       "var A;(function(A){(function(B){B.c=1})(A.B||(A.B={}))})(A||(A={}));"},
      {"namespace N { export namespace M { export const z = 1; } }",
       "var N;(function(N){let M;(function(M){M.z=1})(M=N.M||(N.M={}))})(N||(N={}));"},
      {"namespace N { export enum E { A } }",
       "var N;(function(N){let E;(function(E){E[E[\"A\"]=0]=\"A\"})(E=N.E||(N.E={}))})(N||(N={"
       "}));"},
      {"namespace N { export import y = Q.R; y; }", "var N;(function(N){N.y=Q.R;N.y})(N||(N={}));"},
      {"namespace N { import y = Q.R; y; }", "var N;(function(N){const y=Q.R;y})(N||(N={}));"},
      {"namespace N { export const { a, b: [c], d = 1, ...e } = o; f(a, c, d, e); }",
       "var N;(function(N){({a:N.a,b:[N.c],d:N.d=1,...N.e}=o);f(N.a,N.c,N.d,N.e)})(N||(N={}));"},
      {"namespace N { export var v = 1; function g(v: number) { return v; } ({ v }); [v] = w; }",
       "var N;(function(N){N.v=1;function g(v){return v}({v:N.v});[N.v]=w})(N||(N={}));"},
      {"namespace N { export class C {} new C(); }",
       "var N;(function(N){class C{}N.C=C;new C})(N||(N={}));"},
      {"function N() {} namespace N { export const x = 1; }",
       "function N(){}(function(N){N.x=1})(N||(N={}));"},
      {"namespace N { export const a = 1; } namespace N { export const b = 2; }",
       "var N;(function(N){N.a=1})(N||(N={}));(function(N){N.b=2})(N||(N={}));"},
      {"namespace N { export const a = 1; } class N {}",
       "var N;(function(N){N.a=1})(N||(N={}));class N{}"},
      {"export namespace N { export const a = 1; }",
       "export var N;(function(N){N.a=1})(N||(N={}));"},
      // A member named as its namespace, and one a later block exports: the
      // blocks' own `N` stays the parameter.
      {"namespace N { export namespace N { export const a = 1; } }",
       "var N;(function(N){let N1;(function(N1){N1.a=1})(N1=N.N||(N.N={}))})(N||(N={}));"},
      {"namespace N { export const a = 1; } namespace N { export namespace N { export const b = a; "
       "} }",
       "var N;(function(N){N.a=1})(N||(N={}));(function(N){let N1;(function(N1){N1.b=N.a})(N1=N.N||"
       "(N.N={}))})(N||(N={}));"},
      {"namespace N { export const N = 1; } namespace N { export enum E { A } }",
       "var N;(function(N){N.N=1})(N||(N={}));(function(N){let "
       "E;(function(E){E[E[\"A\"]=0]=\"A\"})(E="
       "N.E||(N.E={}))})(N||(N={}));"},
  };
  // For a namespace nested in one of the same name, the inner binding is printed as `N1`: a `let
  // N` in the body of `function(N)` would clash with the parameter, and `N.N` must still read the
  // outer object.
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

TEST(Namespace, JsxNamesOfExportedComponents) {
  TsOptions tsx;
  tsx.tsx = true;
  // After lowering there is no local `C`, so the element name must become the member `N.C`.
  EXPECT_EQ(run_ts("namespace N { export const C = 1; <C />; }", tsx).code,
            "var N;(function(N){N.C=1;<N.C/>})(N||(N={}));");
}

TEST(Namespace, Errors) {
  struct ErrorRow {
    const char* input;
    const char* code;
    const char* error;
  };
  // The pass reports the statement, drops it and lowers the rest, so each row checks the code as
  // well as the message. A namespace emptied this way still prints its block.
  const ErrorRow rows[] = {
      {"namespace N { import x = require('m'); x(); }", "var N;(function(N){x()})(N||(N={}));",
       "Import declarations in a namespace cannot reference a module."},
      {"namespace N { export default 1; }", "var N;(function(N){})(N||(N={}));",
       "ESM-style module declarations are not permitted in a namespace."},
      {"namespace N { export { a }; const a = 1; }", "var N;(function(N){const a=1})(N||(N={}));",
       "ESM-style module declarations are not permitted in a namespace."},
      {"module 'm' { export const a = 1; } f();", "f();",
       "Only ambient modules can use quoted names."},
  };
  for (const ErrorRow& r : rows) {
    TsResult out = run_ts(r.input);
    EXPECT_EQ(out.code, r.code) << r.input;
    // An ASSERT, since indexing an empty error list below would be undefined.
    ASSERT_EQ(out.errors.size(), 1u) << r.input;
    EXPECT_EQ(out.errors[0], r.error) << r.input;
  }
}

// The declaration depends on where the enum stands: `var` at the top level, `let` in a function,
// `export var` when exported. In the last row `g(E.A)` also becomes `g(0)`, so inlining and
// lowering work on the same list.
TEST(MergeDeclarations, Lists) {
  const Row rows[] = {
      {"enum E { A }", "var E;(function(E){E[E[\"A\"]=0]=\"A\"})(E||(E={}));"},
      {"function f() { enum E { A } }",
       "function f(){let E;(function(E){E[E[\"A\"]=0]=\"A\"})(E||(E={}))}"},
      {"export enum E { A }", "export var E;(function(E){E[E[\"A\"]=0]=\"A\"})(E||(E={}));"},
      // A list with an enum loses its empty statements; other lists keep theirs.
      {"function f() { ; enum E {} ; } function g() { ; }",
       "function f(){let E;(function(E){})(E||(E={}))}function g(){;}"},
      // Beside an enum, only the items that hold something to lower are walked:
      // they are found again after elision removes items before them.
      {"import { T } from 't'; let a: T; enum E { A } function f() { enum F { B } }"
       " class C { constructor(public x) {} } class D { [k()] = 1; } g(E.A);",
       "let a;var E;(function(E){E[E[\"A\"]=0]=\"A\"})(E||(E={}));function f(){let F;(function(F){"
       "F[F[\"B\"]=0]=\"B\"})(F||(F={}))}class C{x;constructor(x){this.x=x}}class D{[k()]=1}g(0);"
       "export{};"},
  };
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

// Each parameter property yields a field and an assignment in the constructor. In class A the
// order is super(), `this.x=x`, the moved initialiser `this.y=1`, then the rest of the body.
// `this` cannot be used before super() returns, and initialisers may read the parameter
// properties. Class B has no such constructor, so its initialiser stays in place.
TEST(ParameterProperties, Lowering) {
  // A computed key must run once, when the class is defined, but its moved initialiser runs for
  // each instance; `k()` is therefore stored in `_k` and both places use that. A literal key such
  // as 'a' needs no variable. Static initialisers do not move. Every super() call gets its own
  // assignments, one per branch in class I. Where the value of super() is used, as in class K, the
  // sequence ends in `this`, which is what super() evaluates to.
  const Row rows[] = {
      {"class A extends Base { y = 1; constructor(public x: number) { super(); f(); } }",
       "class A extends Base{x;y;constructor(x){super();this.x=x;this.y=1;f()}}"},
      {"class B { z = 2; }", "class B{z=2}"},
      {"class G { [k()] = 1; constructor(private p) {} }",
       "let _k=k();class G{p;[_k];constructor(p){this.p=p;this[_k]=1}}"},
      {"const D = class { [k()] = 1; constructor(public q) {} };",
       "let _k;const D=(_k=k(),class{q;[_k];constructor(q){this.q=q;this[_k]=1}});"},
      {"class E { ['a'] = 1; constructor(public q) {} }",
       "class E{q;[\"a\"];constructor(q){this.q=q;this[\"a\"]=1}}"},
      {"class F { static s = 1; #p = 2; constructor(public q) {} }",
       "class F{q;static s=1;#p;constructor(q){this.q=q;this.#p=2}}"},
      {"class H { constructor(public x = 5, readonly y?) {} }",
       "class H{x;y;constructor(x=5,y){this.x=x;this.y=y}}"},
      {"class I extends J { constructor(public a) { if (c) super(1); else super(2); } }",
       "class I extends J{a;constructor(a){if(c){super(1);this.a=a}else{super(2);this.a=a}}}"},
      {"class K extends L { constructor(public a) { const t = super(); } }",
       "class K extends L{a;constructor(a){const t=(super(),this.a=a,this)}}"},
      {"class M { m() { class N { constructor(public n) {} } } constructor(public o) {} }",
       "class M{o;m(){class N{n;constructor(n){this.n=n}}}constructor(o){this.o=o}}"},
      // The walk ends after the last such constructor: what follows it still
      // gets its initialisers moved and its keys hoisted.
      {"class P { constructor(public a) { class Q { constructor(public b) {} } } } class R {}",
       "class P{a;constructor(a){this.a=a;class Q{b;constructor(b){this.b=b}}}}class R{}"},
      {"const S = class { constructor(public a) {} [k()] = 1; }; class T { [j()] = 2; }",
       "let _k;const S=(_k=k(),class{a;constructor(a){this.a=a;this[_k]=1}[_k]});class "
       "T{[j()]=2}"},
      // Constructors in class expressions anywhere in an expression are reached, and their
      // hoisted keys keep the order of the classes.
      {"f(a.b, [class { [k()] = 1; constructor(public q) {} }], x ? class { [j()] = 2;"
       " constructor(public r) {} } : (y, `${-class { constructor(public s) {} }}`),"
       " await class { [m()] = 3; constructor(public t) {} });",
       "let _k,_j,_m;f(a.b,[(_k=k(),class{q;[_k];constructor(q){this.q=q;this[_k]=1}})],x?(_j=j(),"
       "class{r;[_j];constructor(r){this.r=r;this[_j]=2}}):(y,`${-class{s;constructor(s){this.s=s}}"
       "}`"
       "),await (_m=m(),class{t;[_m];constructor(t){this.t=t;this[_m]=3}}));"},
      // Only the items holding such constructors are walked: they are found
      // again after elision removes items before them, and after the lowering
      // of import assignments moves items.
      {"import { T } from 't'; import { v } from 'v'; let a: T = v;"
       " class G { [k()] = 1; constructor(private p) {} } class U { [j()] = 2; }",
       "import{v}from\"v\";let a=v;let _k=k();class G{p;[_k];constructor(p){this.p=p;this[_k]=1}}"
       "class U{[j()]=2}"},
      {"export = G; import { T } from 't'; let a: T;"
       " class G { [k()] = 1; constructor(private p) {} }",
       "let a;let _k=k();class G{p;[_k];constructor(p){this.p=p;this[_k]=1}}module.exports=G;"
       "export{};"},
  };
  // In the `export = G` row the assignment lands after the class, since reading G before its
  // declaration has run would throw.
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

TEST(ImportExportAssignments, ByModuleKind) {
  struct KindRow {
    AssignmentLowering lowering;
    const char* input;
    const char* expected;
  };
  using L = AssignmentLowering;
  // The helper import of CreateRequire goes below 'use strict', which must come first to count as
  // a directive. `export =` moves to the end of the module, and of two such statements the first
  // one wins. `import A = N.M` names no module, so even Reject lowers it to a const.
  const KindRow rows[] = {
      {L::Keep, "import fs = require('fs'); export = f; g(fs);",
       "import fs=require(\"fs\");g(fs);export=f;"},
      {L::CommonJs, "import fs = require('fs'); export = fs.x;",
       "const fs=require(\"fs\");module.exports=fs.x;"},
      {L::CommonJs, "export import x = require('m');", "const x=exports.x=require(\"m\");"},
      {L::CreateRequire, "'use strict'; f(); import x = require('m'); x;",
       "\"use strict\";import{createRequire as _createRequire}from\"module\";const "
       "__require=_createRequire(import.meta.url);f();const x=__require(\"m\");x;"},
      {L::CreateRequire, "export import y = require('m');",
       "import{createRequire as _createRequire}from\"module\";const "
       "__require=_createRequire(import.meta.url);export const y=__require(\"m\");"},
      {L::Reject, "import A = N.M; A;", "const A=N.M;A;"},
      {L::CommonJs, "export = 1; export = 2;", "module.exports=1;"},
  };
  for (const KindRow& r : rows) {
    TsOptions o;
    o.config.assignment_lowering = r.lowering;
    // Output under Keep still holds `import fs=require("fs")`, which is TypeScript and not
    // JavaScript, so it is not parsed again.
    o.check_parse = r.lowering != L::Keep;
    TsResult out = run_ts(r.input, o);
    EXPECT_EQ(out.code, r.expected) << r.input;
    EXPECT_TRUE(out.errors.empty()) << r.input;
  }
}

// Both statements are dropped with one error each, in source order, and the code around them
// survives.
TEST(ImportExportAssignments, EsModulesRejectBoth) {
  TsOptions o;
  o.config.assignment_lowering = AssignmentLowering::Reject;
  TsResult out = run_ts("import fs = require('fs'); export = fs; f();", o);
  EXPECT_EQ(out.code, "f();");
  ASSERT_EQ(out.errors.size(), 2u);
  EXPECT_EQ(out.errors[0],
            "Import assignment cannot be used when targeting ECMAScript modules. Consider using "
            "`import * as ns from \"mod\"`, `import {a} from \"mod\"`, `import d from \"mod\"`, "
            "or another module format instead.");
  EXPECT_EQ(out.errors[1],
            "Export assignment cannot be used when targeting ECMAScript modules. Consider using "
            "`export default` or another module format instead.");
  // CreateRequire supplies a `require` but no `module.exports`, so `export =` is still an error
  // here.
  o.config.assignment_lowering = AssignmentLowering::CreateRequire;
  out = run_ts("export = 1;", o);
  ASSERT_EQ(out.errors.size(), 1u);
}

// When elision removes the last import or export, `export{}` is added so that the file is still
// read as a module. A file that had no module syntax gets nothing, whether it is parsed as a
// module or as a script.
TEST(EmptyExport, Restoration) {
  TsOptions script;
  script.script = true;
  EXPECT_EQ(run_ts("import type { T } from 'm'; let x: T;").code, "let x;export{};");
  EXPECT_EQ(run_ts("let x = 1;").code, "let x=1;");
  EXPECT_EQ(run_ts("let x = 1;", script).code, "let x=1;");
  // Import assignments do not count as module syntax.
  EXPECT_EQ(run_ts("import x = require('m'); x;").code, "const x=require(\"m\");x;");
  TsOptions skip;
  // With this set nothing takes the place of the removed import, and the output is empty.
  skip.config.skip_empty_export = true;
  EXPECT_EQ(run_ts("import type { T } from 'm';", skip).code, "");
}

}  // namespace
}  // namespace quarn::transforms::typescript::testing
