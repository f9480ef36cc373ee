// Type stripping: what has no runtime form goes, what has one stays.

#include <gtest/gtest.h>

#include "ts_run.h"

namespace quarn::transforms::typescript::testing {
namespace {

// A declaration that goes may still leave something behind, depending on where it stood. The body
// of an `if` must stay a statement, so the type alias in `if (x) type T = number;` becomes an
// empty one, `if(x);`. An empty statement at the top of a module is dropped, while one inside a
// function body is kept.
TEST(StripType, DeclarationsWithoutValues) {
  const Row rows[] = {
      {"declare const x: number; declare function f(): void; declare class Box {} a();", "a();"},
      {"declare enum E {} declare namespace N {} declare module 'm' {} declare global {} a();",
       "a();"},
      // Module syntax seen in the source keeps the file a module.
      {"export declare const x: number; export declare function f(): void; a();", "a();export{};"},
      {"interface I { a: string } type T = number; a();", "a();"},
      {"function f(a: string): void; function f(a: any) {}", "function f(a){}"},
      {"namespace N { export type T = string; } namespace M {} a();", "a();"},
      {"export default interface I {} export as namespace Lib; a();", "a();export{};"},
      {"export default abstract class {}", "export default class{}"},
      {"; a();", "a();"},
      {"if (x) type T = number;", "if(x);"},
      {"if (x) interface I {} else declare const y: number;", "if(x);else;"},
      {"function g() { ; type T = 1; a(); }", "function g(){;a()}"},
      {"import type { A } from 'm'; export type { A }; export type * from 'm'; a();",
       "a();export{};"},
      {"import type X = require('m'); a();", "a();"},
  };
  // Output that does not read back comes out of `run_ts` as an error text in `code`, so this one
  // comparison catches that too. Diagnostics in `errors` are not compared.
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

// With `script` set the leading `;` survives, where the same text run as a module gives `a();`.
TEST(StripType, ScriptsKeepTheirEmptyStatements) {
  TsOptions script;
  script.script = true;
  EXPECT_EQ(run_ts("; a(); declare var v: number;", script).code, ";a();");
}

// Members go when they have no runtime form: `declare` fields, abstract methods, index signatures
// and overloads without a body. A field without an initializer still creates a property, so `y!:
// string` stays as `y;`.
TEST(StripType, Classes) {
  const Row rows[] = {
      {"abstract class Box { declare x: number; y!: string; abstract z(): void; [k: string]: any; "
       "private constructor() {} }",
       "class Box{y;constructor(){}}"},
      {"class C { m(a: string): void; m(a: any) {} constructor(a: number); constructor(a: any) {} "
       "}",
       "class C{m(a){}constructor(a){}}"},
      {"abstract class A<T> extends B<T> implements I, J { protected readonly p?: T = 1; "
       "public static override q: number; #r?: number; accessor s: string = ''; }",
       "class A extends B{p=1;static q;#r;accessor s=\"\"}"},
      {"class K { get v(): number { return 1 } set v(this: K, x: number) {} }",
       "class K{get v(){return 1}set v(x){}}"},
      {"@dec<T>() class D { @f m(@g a: string) {} }", "@dec()\nclass D{@f\nm(@g\na){}}"},
      // Computed names of every kind of member, and plain ones beside them.
      {"class E { [k as K]() {} [j!]: number = 1; get [x<T>]() { return 1 } constructor() {} "
       "static [<K>s] = o as O; m() {} }",
       "class E{[k](){}[j]=1;get[x](){return 1}constructor(){}static [s]=o;m(){}}"},
  };
  // The read-back parser has decorators and auto-accessors switched on, which the `@dec` and
  // `accessor` rows need.
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

TEST(StripType, ParameterPropertiesKeepTheirModifiersForTheLowering) {
  // Stripping alone is seen through the lowering: the modifiers turned into
  // assignments, the annotations gone.
  EXPECT_EQ(run_ts("class P { constructor(private readonly a: number, b?: string) {} }").code,
            "class P{a;constructor(a,b){this.a=a}}");
  // Here the optional mark and the modifier sit on the same parameter: the `?` goes, but the field
  // and its assignment must still be made.
  EXPECT_EQ(run_ts("class P { constructor(private a?: number) {} }").code,
            "class P{a;constructor(a){this.a=a}}");
}

// A `this` parameter is only a type, so it is removed whole and the real parameters move up:
// `f(this: Window, a: number)` becomes `f(a)`.
TEST(StripType, FunctionsAndPatterns) {
  const Row rows[] = {
      {"function f(this: Window, a: number): void {}", "function f(a){}"},
      {"const o = { set v(this: Foo, x) {}, m<T>(this: any, y?: T): T { return y } };",
       "const o={set v(x){},m(y){return y}};"},
      {"let [a, b]: [number, number] = p;", "let[a,b]=p;"},
      {"function g({ x }: P = {}, ...rest: any[]) {}", "function g({x}={},...rest){}"},
      {"const h = (x?: number): number => x;", "const h=x=>x;"},
      {"const k = async <T,>(x: T) => { return x };", "const k=async x=>{return x};"},
      {"let { a = 1, ...r }: Q = q;", "let{a=1,...r}=q;"},
      {"let { [k as K]: { b = c!, d: [e] }, f = <T>g } = q;", "let{[k]:{b=c,d:[e]},f=g}=q;"},
  };
  // In the last row the strip must reach a computed key, a default inside a nested pattern and a
  // default beside it.
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

// An assertion gives way to its operand, also as an assignment target: `(x as any) = 1` becomes
// `x=1`.
TEST(StripType, Expressions) {
  const Row rows[] = {
      {"x = a as any as B;", "x=a;"},
      // Without the assertion the expression needs parentheses of its own.
      {"const f = () => <any>{};", "const f=()=>({});"},
      {"<any>function(){}();", "(function(){})();"},
      {"<any>{ a: 1 }.a;", "({a:1}).a;"},
      {"export default <any>function foo() {};", "export default(function foo(){});"},
      {"(<any>a, b) ? c : d;", "(a,b)?c:d;"},
      {"x = <T>a;", "x=a;"},
      {"x = a!;", "x=a;"},
      {"x = a satisfies T;", "x=a;"},
      {"x = f<string>;", "x=f;"},
      {"x = obj as const;", "x=obj;"},
      {"x = (a as A)!.b;", "x=a.b;"},
      // Every link of a chain, and what its computed keys hold.
      {"x = a!.b[c as K]!.d[e<T>(f!)].g<T>(h!);", "x=a.b[c].d[e(f)].g(h);"},
      {"x = new Map<string, number>();", "x=new Map;"},
      {"f<T>(x); a?.b<T>(); tag<T>`t`;", "f(x);a?.b();tag`t`;"},
      {"(x as any) = 1; obj.a! = 1; (<any>y).z = 2;", "x=1;obj.a=1;y.z=2;"},
      {"o = { get [a as K]() { return 1 }, set [b!](v: T) {}, [c<T>]<U>() {}, d: 1 };",
       "o={get[a](){return 1},set[b](v){},[c](){},d:1};"},
  };
  // The long chain loses seven pieces of syntax: the `!` after `a`, after `]`, after `f` and after
  // `h`, the `as K`, and the type arguments of `e` and `g`.
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input).code, r.expected) << r.input;
}

// The rows assert with `as`, `satisfies` and `!` only, since `<T>x` would read as an element in a
// .tsx file.
TEST(StripType, Jsx) {
  TsOptions tsx;
  tsx.tsx = true;
  const Row rows[] = {
      {"const e = <Comp<T> a={b as any} />;", "const e=<Comp a={b}/>;"},
      // Every place of an element that holds an expression.
      {"<A<T> {...(p as P)} e=<B<U> c={q!} /> f=<>{r satisfies R}</>>{...(s as S)}<>{t as T}</>"
       "</A>;",
       "<A {...p} e=<B c={q}/> f=<>{r}</>>{...s}<>{t}</></A>;"},
  };
  // `tsx` also turns on JSX for the read-back, as the elements are still in the output.
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input, tsx).code, r.expected) << r.input;
}

// Only specifiers marked `type` go. `B` stays though nothing reads it, and an import left without
// names still loads its module: `import"m"`.
TEST(StripType, ImportsAndExportsUnderVerbatimModuleSyntax) {
  TsOptions verbatim;
  verbatim.config.verbatim_imports = true;
  const Row rows[] = {
      {"import { type A, B } from 'm';", "import{B}from\"m\";"},
      {"import { type A } from 'm';", "import\"m\";"},
      {"export { type A };", "export{};"},
      {"import X = require('m'); export = X;", "const X=require(\"m\");module.exports=X;"},
  };
  for (const Row& r : rows) EXPECT_EQ(run_ts(r.input, verbatim).code, r.expected) << r.input;
}

// A body holding just `declare const` still produces the namespace object, unlike one holding just
// a type, which vanishes entirely.
TEST(StripType, NamespaceBodiesAreStripped) {
  EXPECT_EQ(run_ts("namespace N { declare const x: number; }").code,
            "var N;(function(N){})(N||(N={}));");
  // A dotted name nests one function per part, and the inner object hangs on the outer as `A.B`.
  // The exported `f` is also assigned to `B`.
  EXPECT_EQ(run_ts("namespace A.B { export function f(): void {} }").code,
            "var A;(function(A){(function(B){function f(){}B.f=f})(A.B||(A.B={}))})(A||(A={}));");
}

}  // namespace
}  // namespace quarn::transforms::typescript::testing
