// Hygiene on snippets: `name$$N` identifiers stand for names a pass inserted
// with a fresh mark; the table gives the printed result.

#include <gtest/gtest.h>

#include "hygiene_util.h"

namespace quarn::transforms::testing {
namespace {

void check(const Case* cases, size_t n, Lang lang, HygieneOptions opts = {}) {
  for (size_t i = 0; i < n; ++i)
    EXPECT_EQ(hygiene_dump(cases[i].input, lang, opts), cases[i].expected) << cases[i].input;
}

template <size_t N>
void check(const Case (&cases)[N], Lang lang, HygieneOptions opts = {}) {
  check(cases, N, lang, opts);
}

TEST(Hygiene, ClashesAreNumbered) {
  const Case cases[] = {
      // Nothing clashes: nothing changes.
      {"var a = 1; function f(b) { return a + b; }", "var a=1;function f(b){return a+b}"},
      {"let a = 1; { let a = 2; a; } a;", "let a=1;{let a=2;a}a"},
      // An inserted `a` next to the user's, used together.
      {"var a = 1; function f() { var a$$1 = 2; return a + a$$1; }",
       "var a=1;function f(){var a1=2;return a+a1}"},
      // Not used together: both keep the name.
      {"var a = 1; function f() { var a$$1 = 2; return a$$1; }",
       "var a=1;function f(){var a=2;return a}"},
      // The first declared keeps the name.
      {"var a$$1 = 1; var a = 2; a$$1 + a;", "var a=1;var a1=2;a+a1"},
      // A user `a1` is displaced.
      {"var a = 1, a1 = 2; function f() { var a$$1; return a + a1 + a$$1; }",
       "var a=1,a1=2;function f(){var a2;return a+a1+a2}"},
      // A free name is never handed out where it is used.
      {"function f() { var a$$1 = 1, a$$2 = 2; return a + a$$1 + a$$2; }",
       "function f(){var a1=1,a2=2;return a+a1+a2}"},
      {"function f() { var a$$1 = 1; return a$$1; } g(a);", "function f(){var a=1;return a}g(a)"},
      // A user variable named like a hygiene rename gets a number of its own.
      {"var a$$1, a, a1; a$$1 + a + a1;", "var a,a1,a11;a+a1+a11"},
      // Used before and after a function but not in it: the function may
      // take the name; used in a block inside it: it may not.
      {"var a = 1; a; function f() { var a$$1 = 2; return a$$1; } function g() { return a; } a;",
       "var a=1;a;function f(){var a=2;return a}function g(){return a}a"},
      {"var a = 1; function f() { var a$$1 = 2; { g(a$$1, a); } } function h() { a; }",
       "var a=1;function f(){var a1=2;{g(a1,a)}}function h(){a}"},
  };
  check(cases, Lang::Module);
}

// Scopes the language has, even where the tree shows no block: a name
// declared again in them is no clash.
TEST(Hygiene, UntouchedCodeKeepsItsNames) {
  const Case cases[] = {
      {"function f(e) { switch (e) { case 1: const e = 2; return e; } return e; }",
       "function f(e){switch(e){case 1:const e=2;return e}return e}"},
      {"function pairs(xs, p = pair) { const pairs = []; return pairs; } function pair() {}",
       "function pairs(xs,p=pair){const pairs=[];return pairs}function pair(){}"},
      {"const uv = () => 1; const f = ([c = uv()]) => { const uv = c * 2; return uv; };",
       "const uv=()=>1;const f=([c=uv()])=>{const uv=c*2;return uv}"},
      {"x = function g(p = 1) { var g = p; return g; };", "x=function g(p=1){var g=p;return g}"},
      // A global used somewhere does not take its name from every local.
      {"var out = self; function f(self) { return self; }",
       "var out=self;function f(self){return self}"},
      {"f(Array); function g(context) { var Array = context.Array; return Array; }",
       "f(Array);function g(context){var Array=context.Array;return Array}"},
  };
  check(cases, Lang::Module);
  const Case ts[] = {
      {"declare class I {} declare global { var I: number; }",
       "declare class I{}declare global{var I:number;}"},
      {"var N = 1; namespace M { export var N = 2; }", "var N=1;namespace M{export var N=2;}"},
  };
  check(ts, Lang::Ts);
}

TEST(Hygiene, NamesThatMeanMore) {
  const Case cases[] = {
      {"var a$$1 = 1; var a = 2; x = { a, a$$1 };", "var a=1;var a1=2;x={a:a1,a}"},
      {"var a$$1 = 1; var { a, b: c = a$$1 } = o; var { a: d } = o;",
       "var a=1;var{a:a1,b:c=a}=o;var{a:d}=o"},
      {"var a$$1 = 1; var { a = 1 } = o; a$$1;", "var a=1;var{a:a1=1}=o;a"},
      {"var a$$1 = 1; import { a } from 'm'; a + a$$1;", "var a=1;import{a as a1}from\"m\";a1+a"},
      {"var a$$1; import { x as a } from 'm'; a + a$$1;", "var a;import{x as a1}from\"m\";a1+a"},
      {"var a$$1; var a = 1; export { a }; a$$1;", "var a;var a1=1;export{a1 as a};a"},
      {"export { a } from 'm'; var a$$1, a;", "export{a}from\"m\";var a,a1"},
      {"var f$$1; export function f() {} f$$1;", "var f;function f1(){}export{f1 as f};f"},
      {"var C$$1; export class C {} C$$1;", "var C;class C1{}export{C1 as C};C"},
      {"var a$$1, c$$1; export const a = 1, { b: [c] } = o; a$$1; c$$1;",
       "var a,c;const a1=1,{b:[c1]}=o;export{a1 as a,c1 as c};a;c"},
      // Member properties and keys are names, not variables.
      {"var a$$1; var a; x.a; x = { a: 1, [a]: 2 }; a$$1;", "var a;var a1;x.a;x={a:1,[a1]:2};a"},
      {"var l$$1; l: for (;;) { break l; } l$$1;", "var l;l:for(;;){break l}l"},
  };
  check(cases, Lang::Module);
}

}  // namespace
}  // namespace quarn::transforms::testing

namespace quarn::transforms::testing {
namespace {

TEST(Hygiene, EvalAndWithUnits) {
  const Case cases[] = {
      // Top-level user names are kept and never handed out.
      {"var a = 1; function f() { var a$$1 = 2; eval('a'); return a + a$$1; }",
       "var a=1;function f(){var a1=2;eval(\"a\");return a+a1}"},
      {"var a$$1 = 1; var a = 2; eval('a');", "var a1=1;var a=2;eval(\"a\")"},
      // A sibling without eval is renamed as a unit of its own.
      {"function f() { eval(''); } function g() { var a$$1 = 1, a = 2; return a$$1 + a; }",
       "function f(){eval(\"\")}function g(){var a=1,a1=2;return a+a1}"},
      // Names kept because of eval count as taken.
      {"function f() { var a = 1; var a$$1 = 2; eval(''); return a + a$$1; }",
       "function f(){var a=1;var a1=2;eval(\"\");return a+a1}"},
      {"function f() { var a$$1 = 1; return () => { var a = 2; eval(''); return a$$1 + a; }; }",
       "function f(){var a1=1;return()=>{var a=2;eval(\"\");return a1+a}}"},
      // A unit sees the enclosing names as the top-level map prints them.
      {"var b = 1; var b$$1 = 2; eval(''); function f() { var b = 3; return b$$1 + b; }",
       "var b=1;var b1=2;eval(\"\");function f(){var b2=3;return b1+b2}"},
      // `with` counts as eval; calls of a method named eval do not.
      {"function f(o) { with (o) { g(); } } function h() { var a$$1, a; return [a$$1, a]; }",
       "function f(o){with(o){g()}}function h(){var a,a1;return[a,a1]}"},
      {"var a = 1; function f() { var a$$1 = 2; o.eval(a$$1); new eval(); return a; }",
       "var a=1;function f(){var a1=2;o.eval(a1);new eval;return a}"},
      // A script's own global keeps its name; the other binding gives way.
      {"var a$$1 = 1; var a = 2; o.eval('a');", "var a1=1;var a=2;o.eval(\"a\")"},
  };
  check(cases, Lang::Script);
  const Case modules[] = {
      // A default-exported function is walked, not renamed as a unit.
      {"eval(''); export default function () { var a$$1 = 1, a = 2; return a$$1 + a; }",
       "eval(\"\");export default function(){var a1=1,a=2;return a1+a}"},
      {"eval(''); x = function () { var a$$1 = 1, a = 2; return a$$1 + a; };",
       "eval(\"\");x=function(){var a=1,a1=2;return a+a1}"},
  };
  check(modules, Lang::Module);
  // Told there is no eval, the pass renames as if there were none.
  const Case ignored[] = {
      {"var a$$1 = 1; var a = 2; eval('a');", "var a1=1;var a=2;eval(\"a\")"},
      {"function f() { eval(''); var a = 1, a$$1 = 2; } ", "function f(){eval(\"\");var a=1,a1=2}"},
  };
  check(ignored, Lang::Script, {.ignore_eval = true});
}

TEST(Hygiene, ObjectLiteralAccessorsAreUnits) {
  const Case cases[] = {
      {"eval(''); x = { get p() { var a$$1 = 1, a = 2; return a$$1 + a; } };",
       "eval(\"\");x={get p(){var a=1,a1=2;return a+a1}}"},
      {"x = { set p(v) { eval(''); var a$$1 = 1, a = 2; }, m() { var b$$1, b; } };",
       "x={set p(v){eval(\"\");var a1=1,a=2},"
       "m(){var b,b1}}"},
      // A setter's parameter is bound in the setter.
      {"var v = 1; x = { set p(v$$1) { this.q = v + v$$1; } };",
       "var v=1;x={set p(v1){this.q=v+v1}}"},
      {"var v; x = { set p(v) { this.q = v; }, get [v]() {} };",
       "var v;x={set p(v){this.q=v},get[v](){}}"},
      {"var m$$1; x = { m() { return m$$1; }, m };", "var m1;x={m(){return m1},m}"},
  };
  check(cases, Lang::Script);
}

TEST(Hygiene, KeepClassNames) {
  const Case cases[] = {
      {"var C$$1; class C { static m() { return C; } } C$$1;",
       "var C;let C1=class C{static m(){return C}};C"},
      {"class A {} new A();", "let A=class A{};new A"},
      {"var C = 1; x = class C$$1 { m() { return C$$1.y; } };",
       "var C=1;x=class C{m(){return C.y}}"},
      // The kept name would be taken inside: the class is renamed instead.
      {"var C = 1; x = class C$$1 { m() { return C + C$$1.y; } };",
       "var C=1;x=class C1{m(){return C+C1.y}}"},
      {"var C = 1; class C$$1 { m() { return C + C$$1.y; } }",
       "var C=1;class C1{m(){return C+C1.y}}"},
      // Exported classes keep their public name through an export list.
      {"var C$$1; export class C {} C$$1;", "var C;class C1{}export{C1 as C};C"},
  };
  check(cases, Lang::Module, {.keep_class_names = true});
}

TEST(Hygiene, TypesAreNeverRenamed) {
  const Case cases[] = {
      {"var T$$1; type T = number; let x: T = T$$1;", "var T;type T=number;let x:T=T"},
      {"var a$$1 = 1; let a: typeof a = 2; a$$1;", "var a=1;let a1:typeof a=2;a"},
  };
  check(cases, Lang::Ts);
}

// A watched run meets every identifier of a flagged name that a pass walking
// the whole tree could rename (names and keys of properties are not such),
// and, when asked, every shape the parenthesis remover would change; when it
// meets one it renames nothing.
// The resolver says the names stay apart only where hygiene renames nothing.
TEST(Hygiene, ResolverSaysWhenNamesStayApart) {
  struct ApartCase {
    const char* input;
    Lang lang;
    bool apart;
    bool renamed;
  } cases[] = {
      {"let a = 1; function f(b) { return a + b; } function g(b) { let c; return c; }",
       Lang::Module, true, false},
      {"try {} catch (e) { let x; } x;", Lang::Module, true, false},
      {"let a; { let a; a; }", Lang::Module, true, false},
      {"let f; { function f() {} }", Lang::Module, false, true},
      {"{ let x; { var x; } }", Lang::Module, false, true},
      {"var x; { let x; }", Lang::Module, true, false},
      {"var x; function f() { { let x; } x; }", Lang::Module, true, false},
      {"{ let x; { { var x; } } }", Lang::Module, false, true},
      {"function f(x) { try {} catch (x) { var x; } }", Lang::Module, false, true},
      {"function g() { try {} catch (x) { var x; } }", Lang::Module, true, false},
      // A function in a block is declared in the function's scope by hygiene.
      {"{ function f() {} } f();", Lang::Module, false, true},
      {"try {} catch (e) { function f() {} } f();", Lang::Module, false, true},
      {"export function g() { f(); if (g) { function f() {} } }", Lang::Module, false, true},
      {"const f = function f() { return f; }; function g() { function f() {} }", Lang::Module, true,
       false},
      {"for (const x of x) {}", Lang::Module, true, false},
      {"function f(a = x) { let x; return a; }", Lang::Module, true, false},
      {"let x; function f(a = x) { let x; return a; }", Lang::Module, false, false},
      {"switch (x) { case 0: let x; }", Lang::Module, true, false},
      {"let x = 1; try {} catch ([_ = () => x]) { let x; }", Lang::Module, false, true},
      {"try {} catch ([a = x]) { let x; }", Lang::Module, false, true},
      {"try {} catch ({ a }) { let b; }", Lang::Module, false, false},
      {"for (let x; ; ) { var x; }", Lang::Module, false, true},
      {"var Infinity = 1; Infinity = 2;", Lang::Script, false, true},
      {"function f() { eval(''); let q; }", Lang::Module, false, false},
      // Contexts given before the resolver ran.
      {"a$$1; let a;", Lang::Module, false, true},
      // A lowered enum's initialisers keep what they name, unless they name
      // the enum or a member.
      {"enum E { A, B = -1, C = 'c' + `d`, D = (1 << 2) }", Lang::Ts, true, false},
      {"enum E { A = f(x.B) * 2 }", Lang::Ts, true, false},
      {"enum E { A = 1, B = A }", Lang::Ts, false, false},
      {"enum E { A = g({ B }), B = 1 }", Lang::Ts, false, false},
      {"enum E { A = E.B, B = 1 }", Lang::Ts, false, false},
      {"declare enum E { A = B }", Lang::Ts, true, false},
  };
  for (const ApartCase& c : cases) {
    std::unique_ptr<Compiled> r = parse_and_resolve(c.input, c.lang);
    ASSERT_TRUE(r->parsed) << c.input;
    auto globals = GLOBALS.enter(r->globals);
    ast::ArenaScope scope(r->arena);
    EXPECT_EQ(r->globals.take_names_apart(ast::span_of(r->program)), c.apart) << c.input;
    EXPECT_FALSE(r->globals.take_names_apart(ast::span_of(r->program))) << c.input;
    std::string before = print(r->program);
    HygienePass pass = hygiene_pass_with_config(RenameConfig{r->top_level_mark, false, false});
    pass.visit_mut_program(r->program);
    EXPECT_EQ(print(r->program) != before, c.renamed) << c.input;
  }
}

TEST(Hygiene, WatchedRunsMeetWhatTheyLookFor) {
  struct WatchCase {
    const char* input;
    Lang lang;
    bool remover_work;  // looked for
    bool met;
  } cases[] = {
      {"word;", Lang::Script, false, true},
      {"var word;", Lang::Script, false, true},
      {"word: for (;;) break word;", Lang::Script, false, true},
      {"({ word });", Lang::Script, false, true},
      {"({ word = 1 } = o);", Lang::Script, false, true},
      {"({ a = word } = o);", Lang::Script, false, true},
      {"class word {}", Lang::Script, false, true},
      {"(function word() {});", Lang::Script, false, true},
      {"try {} catch (word) {}", Lang::Script, false, true},
      {"import word from 'm';", Lang::Module, false, true},
      {"import { a as word } from 'm';", Lang::Module, false, true},
      {"export default function word() {}", Lang::Module, false, true},
      {"enum E { word }", Lang::Ts, false, true},
      {"a = <word.b />;", Lang::Jsx, false, true},
      {"a = <this.b />;", Lang::Jsx, false, true},
      // Never renamed, so never met.
      {"o.word; ({ word: 1, [word2]: 2 }); class A { word() {} #word; }", Lang::Script, false,
       false},
      {"a = <a word=\"1\" />;", Lang::Jsx, false, false},
      // What the remover changes, looked for or not.
      {"(a, (b, c));", Lang::Script, true, true},
      {"(a, b);", Lang::Script, true, false},
      {"if (a) for (;;) if (b) c();", Lang::Script, true, true},
      {"if (a) { if (b) c(); } else d();", Lang::Script, true, false},
      {"class A { ; }", Lang::Script, true, true},
      {"(f)();", Lang::Script, true, true},
      {"(a) = 1;", Lang::Script, true, true},
      {"[(b)] = c;", Lang::Script, true, true},
      {"(f)(); (a) = 1; (a, (b, c));", Lang::Script, false, false},
      {"f(); a = (1); [b] = c; export { a } from 'm';", Lang::Module, true, false},
  };
  for (const WatchCase& c : cases) {
    std::unique_ptr<Compiled> in = parse_and_resolve(c.input, c.lang);
    ASSERT_TRUE(in->parsed) << c.input;
    auto globals = GLOBALS.enter(in->globals);
    ast::ArenaScope scope(in->arena);
    HygienePass pass = hygiene_pass_with_config(RenameConfig{in->top_level_mark, false, false});
    HygieneWatch watch{[](std::string_view n) { return n == "word" || n == "this"; },
                       c.remover_work};
    pass.watch(&watch);
    pass.visit_mut_program(in->program);
    EXPECT_EQ(pass.watch_met(), c.met) << c.input;
  }
  // Met: nothing is renamed; otherwise the run is an ordinary one.
  const char* clash = "var a = 1; function f() { var a$$1 = 2; return a + a$$1 + word; }";
  for (bool flagged : {true, false}) {
    std::unique_ptr<Compiled> in = parse_and_resolve(clash, Lang::Script);
    auto globals = GLOBALS.enter(in->globals);
    ast::ArenaScope scope(in->arena);
    HygienePass pass = hygiene_pass_with_config(RenameConfig{in->top_level_mark, false, false});
    HygieneWatch watch{flagged ? +[](std::string_view n) { return n == "word"; }
                               : +[](std::string_view) { return false; },
                       true};
    pass.watch(&watch);
    pass.visit_mut_program(in->program);
    EXPECT_EQ(pass.watch_met(), flagged);
    EXPECT_EQ(print(in->program), flagged ? "var a=1;function f(){var a=2;return a+a+word}"
                                          : "var a=1;function f(){var a1=2;return a+a1+word}");
  }
}

// Remover work that keeps every name and scope settles a watched run that
// renames nothing: no run has to follow. Work that may drop or add names or
// scopes, a run that would rename, and `eval` leave it unsettled.
TEST(Hygiene, WatchedRunsSettleWhenTheRemoverKeepsTheShape) {
  struct SettleCase {
    const char* input;
    bool settled;
  } cases[] = {
      {"(f)(); let a = 1;", true},
      {"(a.b)(); (a) = 1; [(b)] = c; class A { ; }", true},
      {"(f)(); function g() { (h)(); }", true},
      // The remover changes the sequence or the statement.
      {"(f)(); (a, (b, c));", false},
      {"(f)(); if (a) for (;;) if (b) c();", false},
      // Without parentheses the call is a direct `eval`.
      {"(eval)(x);", false},
      {"((eval))(x);", false},
      {"(f)(); eval(x);", false},
      // A clash: the run renames, so it must come again after the remover.
      {"(f)(); var a = 1; function g() { var a$$1 = 2; return a + a$$1; }", false},
      // A flagged name is met after the kept shape too.
      {"(f)(); word;", false},
  };
  for (const SettleCase& c : cases) {
    std::unique_ptr<Compiled> in = parse_and_resolve(c.input, Lang::Script);
    ASSERT_TRUE(in->parsed) << c.input;
    auto globals = GLOBALS.enter(in->globals);
    ast::ArenaScope scope(in->arena);
    RenameConfig config{in->top_level_mark, false, false};
    config.contexts_unread = true;
    HygienePass pass = hygiene_pass_with_config(config);
    HygieneWatch watch{[](std::string_view n) { return n == "word"; }, true};
    pass.watch(&watch);
    std::string before = print(in->program);
    pass.visit_mut_program(in->program);
    EXPECT_TRUE(pass.watch_met()) << c.input;
    EXPECT_EQ(pass.watch_settled(), c.settled) << c.input;
    EXPECT_EQ(print(in->program), before) << c.input;
    // Unwatched, a later run settles nothing.
    pass.watch(nullptr);
    pass.visit_mut_program(in->program);
    EXPECT_FALSE(pass.watch_met() || pass.watch_settled()) << c.input;
  }
  // Contexts a later pass reads must be cleared by a run after the remover.
  std::unique_ptr<Compiled> in = parse_and_resolve("(f)(); let a = 1;", Lang::Script);
  auto globals = GLOBALS.enter(in->globals);
  ast::ArenaScope scope(in->arena);
  HygienePass pass = hygiene_pass_with_config(RenameConfig{in->top_level_mark, false, false});
  HygieneWatch watch{[](std::string_view) { return false; }, true};
  pass.watch(&watch);
  pass.visit_mut_program(in->program);
  EXPECT_TRUE(pass.watch_met());
  EXPECT_FALSE(pass.watch_settled());
}

}  // namespace
}  // namespace quarn::transforms::testing
