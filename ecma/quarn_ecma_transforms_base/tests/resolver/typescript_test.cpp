// The scope resolver on TypeScript: type names live apart from value names;
// in a type position types are looked for first, then values.

#include <gtest/gtest.h>

#include "resolve_util.h"

namespace quarn::transforms::testing {
namespace {

template <size_t N>
void check_table(const DumpCase (&cases)[N], Lang lang = Lang::Ts) {
  for (const DumpCase& c : cases) EXPECT_EQ(resolve_dump(c.input, lang), c.expected) << c.input;
}

TEST(ResolverTs, TypeAndValueLookup) {
  const DumpCase cases[] = {
      // A type parameter wins over a value of the same name.
      {"function f<T>(a: T): T { let T = 1; return a as T; }",
       "function f#1<T#2>(a#2:T#2):T#2{let T#2=1;return a#2 as T#2}"},
      {"let T = 1; function f<T>(a: T) { { let T; let b: T; } }",
       "let T#1=1;function f#1<T#2>(a#2:T#2){{let T#3;let b#3:T#2}}"},
      // Names of classes, enums and imports are found through the values.
      {"let x: Foo; class Foo {} enum E { A } let y: E; import { I } from \"m\"; let z: I;",
       "let x#1:Foo#1;class Foo#1{}enum E#1{A}let y#1:E#1;import{I#1}from\"m\";let z#1:I#1"},
      {"let x = 1; type Q = typeof x; function g<x>(v: typeof x) {}",
       "let x#1=1;type Q#1=typeof x#1;function g#1<x#2>(v#2:typeof x#2){}"},
      {"class C<T> implements I<T> { p: T; m(): T { return this.p; } }",
       "class C#1<T#2> implements I#u<T#2>{p: T#2;m():T#2{return this.p}}"},
      {"let v = <T>w; let q = w!; let r = w as const; let s = f<string>;",
       "let v#1=<T#u>w#u;let q#1=w#u!;let r#1=w#u as const;let s#1=f#u<string>"},
      {"x = y satisfies Z;", "x#u=y#u satisfies Z#u"},
      // Of qualified names and `typeof` queries only the leftmost name.
      {"let a = 1; function g<T>(): [T, typeof a.b, x: A.B<T>] {}",
       "let a#1=1;function g#1<T#2>():[T#2,typeof a#1.b,x:A#u.B<T#2>]{}"},
      {"function f(this: Window, ...rest: number[]) {}",
       "function f#1(this#2:Window#u,...rest#2:number[]){}"},
  };
  check_table(cases);
}

TEST(ResolverTs, ConditionalAndMappedTypes) {
  const DumpCase cases[] = {
      // `infer` declares nothing: its uses resolve like any type name.
      {"type A<T> = T extends (infer U)[] ? U : never;",
       "type A#1<T#2>=T#2 extends (infer U#u)[] ? U#u : never"},
      {"type A<T> = T extends (infer U)[] ? U : never; let U;",
       "type A#1<T#2>=T#2 extends (infer U#1)[] ? U#1 : never;let U#1"},
      // The mapped type's parameter lands in the scope that holds it.
      {"type M = { [K in keyof T]: K }; K;", "type M#1={[K#2 in keyof T#u]:K#2};K#u"},
      // Held by a property signature, however deep, it stays in the
      // signature's scope.
      {"interface I { a: Box<{ [K in T]: K }>; b: K; c: { get g(): { [J in T]: J } }; d: J; }",
       "interface I#1{a:Box#u<{[K#2 in T#u]:K#2}>;b:K#u;c:{get g():{[J#3 in T#u]:J#3}};d:J#u}"},
  };
  check_table(cases);
}

TEST(ResolverTs, SignaturesHaveScopes) {
  const DumpCase cases[] = {
      {"let f: (a: number, b: typeof a) => void; a; b;",
       "let f#1:(a#2:number,b#2:typeof a#2)=>void;a#u;b#u"},
      {"interface I<T> { x: T; m<U>(a: U): T; new (b: T): I<T>; (c: number): void; "
       "[k: string]: any } export { I }; export default I;",
       "interface I#1<T#2>{x:T#2;m<U#3>(a#3:U#3):T#2;new(b#4:T#2): I#1<T#2>;"
       "(c#5:number) : void;[k#u:string]:any}export{I#1};export default I#1"},
      {"abstract class A { abstract m(): void; [key: string]: any; }",
       "abstract class A#1{abstract m():void;[key#u:string]:any}"},
  };
  check_table(cases);
}

// With the names inside types left alone, every other name is told apart
// as before, and the types keep their names as parsed.
TEST(ResolverTs, TypesLeftAlone) {
  const char* inputs[] = {
      "function f<T>(a: T): T { let T = 1; return a as T; }",
      "let T = 1; function f<T>(a: T) { { let T; let b: T; } }",
      "import { I, V } from \"m\"; let z: I = V; export { I }; export default I;",
      "interface I<T> { x: T; [Symbol.iterator](): T } type A<U> = { [K in keyof U]: U[K] };"
      " export { A }; let a = <A<number>>b;",
      "class C<T> extends B<T> implements I<T> { p: T; [k: string]: any;"
      " constructor(private q: T) { super(); } m<U>(this: C<T>, u: U): U { return u; } }",
      "enum E { A = 1, B = A } namespace N { export const v: E = E.B; } let s = f<E>(N.v);",
      "const g = <T,>(x: T): x is T => x satisfies T; let h = (y?: number): void => {};",
      "declare function d(x: number): void; declare let q: string; export = q;",
      "abstract class K { abstract m(): void; declare x: number; @dec() y!: K; }",
  };
  for (const char* text : inputs) {
    std::unique_ptr<Resolved> typed = resolve(text, Lang::Ts);
    std::unique_ptr<Resolved> untyped = resolve(text, Lang::Ts, /*resolve_types=*/false);
    ASSERT_TRUE(typed->parsed && typed->stable && untyped->parsed && untyped->stable) << text;
    std::vector<uint32_t> a, b;
    {
      auto g = GLOBALS.enter(typed->globals);
      a = value_context_classes(typed->program);
    }
    {
      auto g = GLOBALS.enter(untyped->globals);
      b = value_context_classes(untyped->program);
    }
    EXPECT_EQ(a, b) << text;
  }
  EXPECT_EQ(resolve_dump("function f<T>(a: T): T { return a; } let x: Foo;", Lang::Ts, false),
            "function f#1<T>(a#2:T):T{return a#2}let x#1:Foo");
}

// A parameter's type may name a later parameter: every name of the list is
// known before the first is visited.
TEST(ResolverTs, ParametersSeeEachOther) {
  struct Case {
    const char* input;
    bool resolve_types;
    const char* expected;
  };
  const Case cases[] = {
      {"function f(a: typeof b, b: number) {}", true, "function f#1(a#2:typeof b#2,b#2:number){}"},
      {"function f(a: typeof b, b: number) {}", false, "function f#1(a#2:typeof b,b#2:number){}"},
      {"const g = (a: typeof b, b) => a;", true, "const g#1=(a#2:typeof b#2,b#2)=>a#2"},
      {"const g = (a: typeof b, b) => a;", false, "const g#1=(a#2:typeof b,b#2)=>a#2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve_dump(c.input, Lang::Ts, c.resolve_types), c.expected) << c.input;
}

TEST(ResolverTs, EnumsAndNamespaces) {
  const DumpCase cases[] = {
      // Initialisers find other members in the enum's scope; member names
      // themselves stay as parsed.
      {"enum E { A = 1, B = A, C = E.A } A;", "enum E#1{A=1,B=A#2,C=E#1.A}A#u"},
      // Each part of a dotted name is a namespace in the one before.
      {"namespace N.M { export const v = 1; M; v; } N; M;",
       "namespace N#1.M#2{export const v#3=1;M#2;v#3;}N#1;M#u"},
      {"namespace D.D { export namespace D { D; } D; }",
       "namespace D#1.D#2{export namespace D#3{D#3;}D#3;}"},
      {"import x = require(\"x\"); import y = x.z; export = y;",
       "import x#1=require(\"x\");import y#1=x#1.z;export=y#1"},
      {"declare module \"m\" { export const v: number; } declare global { var g: number; } g;",
       "declare module \"m\"{export const v#1:number;}declare global{var g#3:number;}g#u"},
  };
  check_table(cases);
}

TEST(ResolverTs, ExportsFallBackToTypes) {
  const DumpCase cases[] = {
      {"export type { T }; type T = 1; export { T as U };",
       "export type{T#1};type T#1=1;export{T#1 as U#u}"},
      {"interface I {} export = I;", "interface I#1{}export=I#1"},
      {"export { Q };", "export{Q#u}"},
  };
  check_table(cases);
}

// Without the TypeScript flag types are not walked, while enums, namespaces
// and parameter properties still are.
TEST(ResolverTs, TypeScriptFlagOff) {
  const DumpCase cases[] = {
      {"function f<T>(a: T): T { return a; } enum E { A = 1, B = A } "
       "namespace N { export const v = 1; v; } class C { constructor(private p: number) { p; } }",
       "function f#1<T>(a#2:T):T{return a#2}enum E#1{A=1,B=A#3}"
       "namespace N#1{export const v#4=1;v#4;}class C#1{constructor(private p#5:number){p#5}}"},
  };
  check_table(cases, Lang::TsDisabled);
}

}  // namespace
}  // namespace quarn::transforms::testing
