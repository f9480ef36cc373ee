// The scope resolver on ECMAScript: snippets printed with `name#n` for each
// identifier (same number, same binding; `#u` for unresolved references).

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "quarn/common/internal_error.h"
#include "resolve_util.h"

namespace quarn::transforms::testing {
namespace {

void check_table(const DumpCase* cases, size_t n, Lang lang) {
  for (size_t i = 0; i < n; ++i)
    EXPECT_EQ(resolve_dump(cases[i].input, lang), cases[i].expected) << cases[i].input;
}

template <size_t N>
void check_table(const DumpCase (&cases)[N], Lang lang) {
  check_table(cases, N, lang);
}

TEST(Resolver, HoistingInScripts) {
  const DumpCase cases[] = {
      {"var a = 1; function f(b) { return a + b + c; }",
       "var a#1=1;function f#1(b#2){return a#1+b#2+c#u}"},
      // Calls before the declaration see the hoisted function.
      {"f(); function f() {} { function g() {} } g();",
       "f#1();function f#1(){}{function g#1(){}}g#1()"},
      {"function f() { if (x) { var v; } else var w; while (y) var z; do { var q; } while (0); "
       "label: { var r; } with (o) var s; switch (k) { case 1: var t; } "
       "return [v, w, z, q, r, s, t]; }",
       "function f#1(){if(x#u){var v#2}else var w#2;while(y#u)var z#2;do{var q#2}while(0)"
       "label:{var r#2}with(o#u)var s#2;switch(k#u){case 1:var t#2}"
       "return[v#2,w#2,z#2,q#2,r#2,s#2,t#2]}"},
      {"for (var i in o) { var j; } i; j;", "for(var i#1 in o#u){var j#1}i#1;j#1"},
      {"try { var a; } catch { var b; } finally { var c; } a; b; c;",
       "try{var a#1}catch{var b#1}finally{var c#1}a#1;b#1;c#1"},
      {"function f() { var f; return f; }", "function f#1(){var f#2;return f#2}"},
      // Block functions (Annex B): hoisted unless a lexical or parameter
      // binding of the name is in the way, and never in strict code.
      {"function h() { let g; { function g() {} } g; }",
       "function h#1(){let g#2;{function g#3(){}}g#2}"},
      {"function h(g) { { function g() {} } g; }", "function h#1(g#2){{function g#3(){}}g#2}"},
      {"function f() { { function f() {} } }", "function f#1(){{function f#2(){}}}"},
      {"\"use strict\"; { function f() {} } f;", "\"use strict\";{function f#1(){}}f#u"},
      {"function f() { \"use strict\"; { function g() {} } g; }",
       "function f#1(){\"use strict\";{function g#2(){}}g#u}"},
      {"x = function () { \"use strict\"; { function g() {} } g; };",
       "x#u=function(){\"use strict\";{function g#1(){}}g#u}"},
      // Class bodies are strict code.
      {"class A { m() { { function g() {} } g; } }", "class A#1{m(){{function g#2(){}}g#u}}"},
      // Bindings outside the function do not stop it; a lexical name in a
      // block on the way does, wherever it stands in that block.
      {"let g; function h() { { function g() {} } g; }",
       "let g#1;function h#1(){{function g#2(){}}g#2}"},
      {"function h() { { let g; { function g() {} } } g; }",
       "function h#1(){{let g#2;{function g#3(){}}}g#u}"},
      {"function h() { { { function g() {} } let g; } g; }",
       "function h#1(){{{function g#2(){}}let g#3}g#u}"},
      {"function h() { { function g() {} } let g; }", "function h#1(){{function g#2(){}}let g#3}"},
      {"function h() { { function g() {} } { function g() {} } g; }",
       "function h#1(){{function g#2(){}}{function g#2(){}}g#2}"},
      {"function h() { { function g() {} { function g() {} } } g; }",
       "function h#1(){{function g#2(){}{function g#2(){}}}g#2}"},
      // A function reaches only its own function, never a block between.
      {"function h() { { let g; { { function g() {} } g; } } }",
       "function h#1(){{let g#2;{{function g#3(){}}g#2}}}"},
      {"function h() { switch (x) { case 1: let g; case 2: { function g() {} } } g; }",
       "function h#1(){switch(x#u){case 1:let g#2;case 2:{function g#3(){}}}g#u}"},
  };
  check_table(cases, Lang::Script);
}

TEST(Resolver, HoistingInModules) {
  const DumpCase cases[] = {
      {"f(); { function g() {} } g();", "f#u();{function g#1(){}}g#u()"},
      {"let a = 1; { let a = 2; a; } a;", "let a#1=1;{let a#2=2;a#2}a#1"},
      {"class C { m() { C; } static x = C; } new C();", "class C#1{m(){C#1}static x=C#1}new C#1"},
      {"export const a = 1, { b } = o; export function g() { a; b; } export class K {}",
       "export const a#1=1,{b#1}=o#u;export function g#1(){a#1;b#1}export class K#1{}"},
      {"export let l; export var v; l; v;", "export let l#1;export var v#1;l#1;v#1"},
      // `using` is not hoisted: it is declared where it stands.
      {"{ using r = open(); r; } r;", "{using r#1=open#u();r#1}r#u"},
      {"for (using x of y) { x; }", "for(using x#1 of y#u){x#1}"},
  };
  check_table(cases, Lang::Module);
}

TEST(Resolver, CatchParameters) {
  const DumpCase cases[] = {
      // The function declares `e` first: the `var` binds to the parameter.
      {"function f(e) { try {} catch (e) { var e = 1; } e; }",
       "function f#1(e#2){try{}catch(e#3){var e#3=1}e#2}"},
      {"function f(e) { try {} catch (e) { { var e = 1; } } e; }",
       "function f#1(e#2){try{}catch(e#3){{var e#3=1}}e#2}"},
      // Nothing declared it before: the `var` and the parameter are one binding
      // of the function.
      {"function f() { try {} catch (e) { var e = 1; } e; }",
       "function f#1(){try{}catch(e#2){var e#2=1}e#2}"},
      {"function f() { try {} catch (e) { var e; } } e;",
       "function f#1(){try{}catch(e#2){var e#2}}e#u"},
      {"try {} catch (e) { var e = 1; } e;", "try{}catch(e#1){var e#1=1}e#1"},
      // After the clause a `var e` is an ordinary function binding.
      {"function f() { try {} catch (e) {} { var e; } e; }",
       "function f#1(){try{}catch(e#2){}{var e#3}e#3}"},
      {"try {} catch ({ message }) { message; } message;",
       "try{}catch({message#1}){message#1}message#u"},
      // Lists around a clause are walked again by each nested list's prepass.
      {"function f(e) { { try { try {} catch (e) { { var e = 1; } } } finally {} } e; }",
       "function f#1(e#2){{try{try{}catch(e#3){{var e#3=1}}}finally{}}e#2}"},
      {"function f() { { try { try {} catch (e) { var e = 1; } } catch (x) { x; } } e; }",
       "function f#1(){{try{try{}catch(e#2){var e#2=1}}catch(x#3){x#3}}e#2}"},
      {"function f() { try { { try {} catch (e) {} } } catch (e) { { var e; } } e; }",
       "function f#1(){try{{try{}catch(e#2){}}}catch(e#3){{var e#3}}e#3}"},
      // A block function named like the parameter stays in the clause.
      {"function g() {} try {} catch (g) { function g() {} } g;",
       "function g#1(){}try{}catch(g#2){function g#2(){}}g#1"},
      // Lists in a catch body settle too; one that binds a parameter's name
      // of a clause around it does not, through clauses nested in between.
      {"function f(e) { try {} catch (e) { try {} catch (x) { { { var e; } } } } e; }",
       "function f#1(e#2){try{}catch(e#3){try{}catch(x#4){{{var e#3}}}}e#2}"},
      {"function f(e) { try {} catch (e) { { var a; } try {} catch (x) { { var e; } x; } } e; a; }",
       "function f#1(e#2){try{}catch(e#3){{var a#2}try{}catch(x#4){{var e#3}x#4}}e#2;a#2}"},
      {"function g() {} try {} catch (g) { try {} catch (x) { { function g() {} } } } g;",
       "function g#1(){}try{}catch(g#2){try{}catch(x#3){{function g#4(){}}}}g#1"},
      {"function f() { try {} catch (e) { try { { var e; } } catch (e) { { var e; } } } e; }",
       "function f#1(){try{}catch(e#2){try{{var e#2}}catch(e#3){{var e#3}}}e#2}"},
      // A `var` named like the parameter of a clause further out than the
      // innermost writes that parameter and is declared in the function.
      {"function f() { try {} catch (e) { try {} catch (x) { { var e = 1; } } return e; } }",
       "function f#1(){try{}catch(e#2){try{}catch(x#3){{var e#2=1}}return e#2}}"},
      {"function f() { try {} catch (e) { try {} catch (x) { { var e = 1; } } } return e; }",
       "function f#1(){try{}catch(e#2){try{}catch(x#3){{var e#2=1}}}return e#2}"},
      {"function f() { try {} catch (e) { try {} catch (x) { var e = 1; } e; } e; }",
       "function f#1(){try{}catch(e#2){try{}catch(x#3){var e#2=1}e#2}e#2}"},
      {"function f() { try {} catch (e) { try {} catch (x) { try {} catch (y) { { { var e = 1; } } "
       "} } e; } e; }",
       "function f#1(){try{}catch(e#2){try{}catch(x#3){try{}catch(y#4){{{var e#2=1}}}}e#2}e#2}"},
      {"function f() { try {} catch (e) { try {} catch (x) { try {} catch (y) { { var x, e; } } x; "
       "} e; } }",
       "function f#1(){try{}catch(e#2){try{}catch(x#2){try{}catch(y#3){{var x#2,e#2}}x#2}e#2}}"},
      {"function f() { try {} catch (e) { try {} catch (x) { switch (0) { case 0: var e; } } e; } "
       "e; }",
       "function f#1(){try{}catch(e#2){try{}catch(x#3){switch(0){case 0:var e#2}}e#2}e#2}"},
      {"try {} catch (e) { try {} catch (x) { { var e = 1; } } e; } e;",
       "try{}catch(e#1){try{}catch(x#2){{var e#1=1}}e#1}e#1"},
      // A destructured parameter with such a `var` is not valid; its names stay
      // as written, so the output is no more valid than the input.
      {"function f() { try {} catch ({ e }) { try {} catch (x) { { var e; } } } }",
       "function f#1(){try{}catch({e#2}){try{}catch(x#3){{var e#2}}}}"},
  };
  check_table(cases, Lang::Script);
}

TEST(Resolver, Functions) {
  const DumpCase cases[] = {
      // A default sees every parameter, earlier or later; the rest too.
      {"function f(a = b, b = a, ...c) { return c; }",
       "function f#1(a#2=b#2,b#2=a#2,...c#2){return c#2}"},
      {"function f({ a = b, b }, [c = d]) {}", "function f#1({a#2=b#2,b#2},[c#2=d#u]){}"},
      // A named function expression's name is visible inside only.
      {"var g = function f() { f; }; f;", "var g#1=function f#2(){f#2};f#u"},
      // ... in a scope of its own, which parameters and body shadow.
      {"x = function f(f) { f; }; y = function g() { var g; return g; };",
       "x#u=function f#1(f#2){f#2};y#u=function g#3(){var g#4;return g#4}"},
      {"var a = (b, c = b) => { return c; }; b; c;", "var a#1=(b#2,c#2=b#2)=>{return c#2};b#u;c#u"},
      {"var a = async (x) => await x;", "var a#1=async x#2=>await x#2"},
      {"({ get x() { var v; return v; }, set x(a) { var w; a; w; } }); v; w;",
       "({get x(){var v#1;return v#1},set x(a#2){var w#3;a#2;w#3}});v#u;w#u"},
      {"({ a, b: c, [d]: e, m() { a; } });", "({a#u,b:c#u,[d#u]:e#u,m(){a#u}})"},
      {"arguments; eval; function f() { arguments; }",
       "arguments#u;eval#u;function f#1(){arguments#u}"},
  };
  check_table(cases, Lang::Module);
}

TEST(Resolver, Classes) {
  const DumpCase cases[] = {
      // The super class is resolved outside the scope of the class name.
      {"var A = 1; var B = class A extends A { m() { A; } };",
       "var A#1=1;var B#1=class A#2 extends A#2{m(){A#2}}"},
      {"class A { #p = 1; #m() { return this.#p; } static { let s; s; } get g() { var q; "
       "return q; } set g(v) { v; } }",
       "class A#1{#p=1;#m(){return this.#p}static{let s#2;s#2}get g(){var q#3;return q#3}"
       "set g(v#4){v#4}}"},
      {"@dec class A { @m method(@p x) {} @f field = 1; accessor acc = a; }",
       "@dec#u\nclass A#1{@m#u\nmethod(@p#u\nx#2){}@f#u\nfield=1;accessor acc=a#u}"},
  };
  check_table(cases, Lang::Module);
}

TEST(Resolver, Statements) {
  const DumpCase cases[] = {
      // Each case's test comes after its statements, in the switch's scope.
      {"switch (x) { case a: let a; break; case b: a; }",
       "switch(x#u){case a#1:let a#1;break;case b#u:a#1}"},
      // The cases share one scope: a later case's `let` is seen earlier.
      {"switch (x) { case 0: f = () => a; case 1: let a; } a;",
       "switch(x#u){case 0:f#u=()=>a#1;case 1:let a#1}a#u"},
      {"for (let i = 0; i < 1; i++) { let i = 2; i; } i;",
       "for(let i#1=0;i#1<1;i#1++){let i#2=2;i#2}i#u"},
      {"for (const x of x) { x; }", "for(const x#1 of x#1){x#1}"},
      {"for (let [a, b] of c) { a; b; } a;", "for(let[a#1,b#1]of c#u){a#1;b#1}a#u"},
      {"for (x of y) { let x; x; }", "for(x#u of y#u){let x#1;x#1}"},
      // Labels never meet variables.
      {"a: for (;;) { var a; break a; continue a; }", "a:for(;;){var a#1;break a;continue a}"},
      {"label: { break label; } label;", "label:{break label}label#u"},
      {"let { a, b: [c, d = a], ...e } = x; [a, c] = [c, a];",
       "let{a#1,b:[c#1,d#1=a#1],...e#1}=x#u;[a#1,c#1]=[c#1,a#1]"},
  };
  check_table(cases, Lang::Module);
}

TEST(Resolver, UndefinedNaNInfinity) {
  // Declared in a script's outermost scope they still read as globals.
  EXPECT_EQ(resolve_dump("var undefined; undefined; NaN; Infinity; "
                         "function f() { var NaN; NaN; undefined; }",
                         Lang::Script),
            "var undefined#1;undefined#u;NaN#u;Infinity#u;"
            "function f#1(){var NaN#2;NaN#2;undefined#u}");
  EXPECT_EQ(resolve_dump("var undefined; undefined; NaN;", Lang::Module),
            "var undefined#1;undefined#1;NaN#u");
}

TEST(Resolver, Modules) {
  const DumpCase cases[] = {
      // The exported name is resolved like a reference.
      {"export { a as b }; export { c }; var c;", "export{a#u as b#u};export{c#1};var c#1"},
      {"import d, { e as f, g } from \"m\"; import * as ns from \"n\"; d; f; g; ns; e;",
       "import d#1,{e as f#1,g#1}from\"m\";import*as ns#1 from\"n\";d#1;f#1;g#1;ns#1;e#u"},
      {"import j from \"./j.json\" with { type: \"json\" }; j;",
       "import j#1 from\"./j.json\"with{type:\"json\"};j#1"},
      // Re-exports name nothing of this module.
      {"export * as ns from \"m\"; ns;", "export*as ns from\"m\";ns#u"},
      {"export { x as y } from \"n\"; x;", "export{x as y}from\"n\";x#u"},
      {"export default class A { m() { A; } } A;", "export default class A#1{m(){A#1}}A#1"},
      {"export default function f() { f; } f;", "export default function f#1(){f#1}f#1"},
      {"export default function () { var x; } x;", "export default function(){var x#1}x#u"},
      {"export default (class B {}); B;", "export default(class B#1{});B#u"},
  };
  check_table(cases, Lang::Module);
}

TEST(Resolver, Jsx) {
  const DumpCase cases[] = {
      {"<Foo bar={x}><div>{y}</div></Foo>;", "<Foo#u bar={x#u}><div#u>{y#u}</div#u></Foo#u>"},
      {"let a; <a.b.c></a.b.c>; <svg:rect />;", "let a#1;<a#1.b.c></a#1.b.c>;<svg:rect/>"},
      {"<this.X />; <this.a.b />;", "<this.X/>;<this.a.b/>"},
      // Every place of an element that holds an expression.
      {"let p; <A {...p} s=\"t\" e=<B c={p} /> f=<>{p}</>>{...p}<>{(p) => p}</>{}</A>;",
       "let p#1;<A#u {...p#1} s=\"t\" e=<B#u c={p#1}/> "
       "f=<>{p#1}</>>{...p#1}<>{p#2=>p#2}</>{}</A#u>"},
  };
  check_table(cases, Lang::Jsx);
}

// Each thread keeps one resolver's tables from file to file: a file resolves
// the same after one that grew them past the size its text suggests, and
// after one too large for them to be kept.
TEST(Resolver, KeptTablesAcrossFiles) {
  // `a1` is declared by the files between, not by this one.
  const char* small = "let a; function f(b) { { let a; a; } return a + b + a1; }";
  const char* small_dump = "let a#1;function f#1(b#2){{let a#3;a#3}return a#1+b#2+a1#u}";
  auto many = [](int n) {
    std::string in = "var a0", out = "var a0#1";
    for (int i = 1; i < n; ++i) {
      in += ",a" + std::to_string(i);
      out += ",a" + std::to_string(i) + "#1";
    }
    std::string last = "a" + std::to_string(n - 1);
    in += "; a0; { let " + last + "; " + last + "; } " + last + ";";
    out += ";a0#1;{let " + last + "#2;" + last + "#2}" + last + "#1";
    return std::pair{in, out};
  };
  EXPECT_EQ(resolve_dump(small), small_dump);
  // Several hundred names in a few kilobytes: the table grows as they come.
  for (int n : {300, 40000}) {
    auto [in, out] = many(n);
    EXPECT_EQ(resolve_dump(in, Lang::Script), out) << n;
    EXPECT_EQ(resolve_dump(small), small_dump) << n;
  }
}

// Every reference to one undeclared name shares one context, and bindings of
// one name in sibling scopes get different ones.
TEST(Resolver, ContextsAreSharedAndDistinct) {
  EXPECT_EQ(resolve_dump("x; function f() { x; { x; } } function g(y) {} function h(y) {}"),
            "x#u;function f#1(){x#u;{x#u}}function g#1(y#2){}function h#1(y#3){}");
}

}  // namespace
}  // namespace quarn::transforms::testing
