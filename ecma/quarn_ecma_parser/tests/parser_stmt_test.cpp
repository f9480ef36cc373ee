#include <gtest/gtest.h>

#include <string>

#include "parse_util.h"

namespace quarn::ecma::testing {
namespace {

struct StmtCase {
  Mode mode;
  const char* input;
  const char* errors;  // recorded errors, fatal one last with "!"
};

Syntax full() {
  return es_with([](EsSyntax& s) {
    s.jsx = true;
    s.decorators = true;
    s.export_default_from = true;
    s.import_attributes = true;
    s.explicit_resource_management = true;
    s.auto_accessors = true;
  });
}

class StmtTest : public ::testing::TestWithParam<StmtCase> {};

TEST_P(StmtTest, Errors) {
  const StmtCase& c = GetParam();
  auto p = parse(c.mode, full(), c.input);
  EXPECT_EQ(p->errors, c.errors) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, StmtTest,
    ::testing::Values(
        StmtCase{Mode::Script, "a: { break a; }", ""},
        StmtCase{Mode::Script, "a: a: ;", "DuplicateLabel@3..4"},
        StmtCase{Mode::Script, "break;", "TS1105@0..6"},
        StmtCase{Mode::Script, "while (1) break b;", "TS1116@10..18"},
        StmtCase{Mode::Script, "a: { continue a; }", "TS1115@5..16"},
        // `continue` names a label only of a loop, or of labels stacked straight onto one.
        StmtCase{Mode::Script, "for (;;) { a: { continue a; } }", "TS1115@16..27"},
        StmtCase{Mode::Script, "a: b: for (;;) continue a;", ""},
        StmtCase{Mode::Script, "a: b: { c: for (;;) continue b; }", "TS1115@20..31"},
        StmtCase{Mode::Script, "let [let] = []; var [let] = [];", "Unexpected@5..8"},
        StmtCase{Mode::Script, "for (const {a: [let], let: b} of []);", "Unexpected@16..19"},
        StmtCase{Mode::Script, "({ __proto__: 1, '__proto__': 2, __proto__: 3 });",
                 "DuplicateProto@17..28"},
        StmtCase{Mode::Script, "async ({ __proto__: a, __proto__: b });", "DuplicateProto@23..32"},
        // Patterns may name it twice; a computed key, a shorthand and a method set no prototype.
        StmtCase{
            Mode::Script,
            "({ __proto__: a, __proto__: b } = x); [{ __proto__: a, __proto__: b }] = x;"
            " ({ __proto__: a, __proto__: b }) => 0; async ({ __proto__: a, __proto__: b }) => 1;"
            " for ({ __proto__: a, __proto__: b } of x); ({ __proto__, __proto__,"
            " ['__proto__']: 1, __proto__() {} });",
            ""},
        StmtCase{Mode::Script, "a: while (1) { (() => { while (1) continue a; })() }",
                 "TS1107@34..45"},
        // A body starts without the labels around it, which come back after it.
        StmtCase{Mode::Script, "a: { function f() { a: ; } x = () => { a: ; }; break a; }", ""},
        StmtCase{Mode::Script, "a: { x = function () { break a; }; }", "TS1116@23..31"},
        StmtCase{Mode::Program, "function f() { import.meta; } with (a) b;", "WithInStrict@30..34"},
        StmtCase{Mode::Script, "return 1;", "ReturnNotAllowed@0..9"},
        StmtCase{Mode::Script, "function f() { return 1 }", ""},
        StmtCase{Mode::Script, "switch (a) { default: case 1: default: }",
                 "!MultipleDefault@37..38"},
        StmtCase{Mode::Script, "throw\na", "!LineBreakInThrow@6..7"},
        StmtCase{Mode::Script, "for (let of x);", "!Expected@12..13"},
        StmtCase{Mode::Script, "for (let x of y);", ""},
        StmtCase{Mode::Script, "for (let x = 1 of y);", "VarInitializerInForInHead@9..10"},
        StmtCase{Mode::Script, "for (var a, b in c);", "TooManyVarInForInHead@12..13"},
        StmtCase{Mode::Script, "for (async of x);", "TS1106@5..10"},
        StmtCase{Mode::Script, "async function f() { for await (async of x); }", ""},
        StmtCase{Mode::Script, "for await (x in y);", "!AwaitForStmt@4..9"},
        StmtCase{Mode::Script, "for (using x of y);", ""},
        StmtCase{Mode::Script, "for (using x in y);", "UsingDeclNotAllowedForForInLoop@5..12"},
        StmtCase{Mode::Script, "{ using x = f(); }", ""},
        StmtCase{Mode::Script, "a: using x = f();", "!ExpectedSemiForExprStmt@9..10"},
        StmtCase{Mode::Script, "{ using x; }", "InitRequiredForUsingDecl@2..9"},
        StmtCase{Mode::Script, "const [a];", "!PatVarWithoutInit@6..9"},
        StmtCase{Mode::Script, "'use strict'; const a;",
                 "ConstDeclarationsRequireInitialization@20..21"},
        StmtCase{Mode::Script, "function f(a = 1) { 'use strict' }",
                 "IllegalLanguageModeDirective@20..32"},
        StmtCase{Mode::Script, "if (a) function f() {}", "DeclNotAllowed@7..15"},
        // Strict code reserves the text of a word even when it is escaped.
        StmtCase{Mode::Script, "var C = class st\\u0061tic {};", "InvalidIdentInStrict@14..25"},
        StmtCase{Mode::Script, "var st\\u0061tic;", ""},
        // Nor a labelled function as the body of an if, a loop or a with.
        StmtCase{Mode::Script, "while (0) l: function f() {}", "DeclNotAllowed@13..28"},
        StmtCase{Mode::Script, "if (a) ; else l: m: function f() {}", "DeclNotAllowed@20..35"},
        StmtCase{Mode::Script, "l: m: function f() {}", ""},
        // An async arrow's parameters, first read as the arguments of a call, bind no `await`.
        StmtCase{Mode::Script, "async (a, [await]) => 1;", "InvalidIdentInAsync@11..16"},
        StmtCase{Mode::Script, "async (await);", ""},
        // Nor do they read it: a name, a nested arrow's parameter, a shorthand, an await
        // expression; functions, arrow bodies and field values inside them may.
        StmtCase{
            Mode::Script, "async (a = await, b = (await) => 1, c = { await }) => 1;",
            "InvalidIdentInAsync@11..16 InvalidIdentInAsync@23..28 InvalidIdentInAsync@42..47"},
        StmtCase{Mode::Module, "async (a = await x) => 1;", "AwaitParamInAsync@11..16"},
        StmtCase{Mode::Script, "async (a = class await {}) => 1;", "InvalidIdentInAsync@17..22"},
        StmtCase{Mode::Script, "async (a = async(await)) => 1; async(b = await);",
                 "InvalidIdentInAsync@17..22"},
        StmtCase{Mode::Script,
                 "async (a = function () { await }, b = () => await, c = class { x = await }, "
                 "d = function await() {}, e = x.await) => 1;",
                 ""},
        // A class static block reserves `await` as an async function does.
        StmtCase{Mode::Script, "class C { static { await 0; } }", "AwaitInStaticBlock@19..24"},
        StmtCase{Mode::Script, "class C { static { await; } }", "ExpectedIdent@19..24"},
        StmtCase{Mode::Script, "class C { static { () => await; } }", ""},
        // A private name starts only `#x in o`, never the right operand of an operator.
        StmtCase{Mode::Script,
                 "class C { #f; m(o) { #f in #f in o; #f; (#f) in o; a < #f in o; } }",
                 "PrivateNameNotBeforeIn@27..29 PrivateNameNotBeforeIn@36..38 "
                 "PrivateNameNotBeforeIn@41..43 PrivateNameNotBeforeIn@55..57"},
        StmtCase{Mode::Script,
                 "class C { #f; m(o) { return [a && #f in o in p, !(#f in o), #f in o < 1]; } }",
                 ""},
        // A module export name is well-formed text: escapes of surrogates come in pairs.
        StmtCase{Mode::Module,
                 "import { '\\uD83D' as a } from 'm'; export { b as '\\u0041\\uDE00' };",
                 "ExportNameLoneSurrogate@9..17 ExportNameLoneSurrogate@49..63"},
        StmtCase{Mode::Module,
                 "export { b as '\\uD83D\\uDE00', c as '\\u{D83D}\\u{DE00}', d as '\\\\uD83D' };",
                 ""},
        // A shorthand target of an assignment pattern is not `eval` in strict code.
        StmtCase{Mode::Script, "'use strict'; ({ eval } = a); for ({ arguments = 1 } in a);",
                 "NotSimpleAssign@17..21 NotSimpleAssign@37..46"},
        StmtCase{Mode::Script, "({ eval } = a); 'use strict'; ({ eval: b } = a);", ""},
        StmtCase{
            Mode::Script, "import(); import(...a); import(a, b, c);",
            "InvalidImportCallArgs@0..8 InvalidImportCallArgs@10..22 InvalidImportCallArgs@24..39"},
        StmtCase{Mode::Script, "import(a); import(a, { with: {} },);", ""},
        // Parameter names: unique where the list is not simple and in arrows;
        // never redeclared by a lexical declaration of the body.
        StmtCase{Mode::Script, "function f(a, a) {}", ""},
        StmtCase{Mode::Script, "function f(a, a = 1) {}", "DuplicateParam@14..15"},
        StmtCase{Mode::Script, "function f([a], { a }) {}", "DuplicateParam@18..19"},
        StmtCase{Mode::Script, "(a, a) => 1;", "DuplicateParam@4..5"},
        StmtCase{Mode::Script, "function f(a) { let a; }", "ParamRedeclared@20..21"},
        StmtCase{Mode::Script, "x => { const x = 1; };", "ParamRedeclared@13..14"},
        // Names of nested patterns are met in source order: the later one is the duplicate.
        StmtCase{Mode::Script, "function f({ a, b: [c, a] }) {}", "DuplicateParam@23..24"},
        StmtCase{Mode::Script, "function f([x, [y, [z]]], { p: { q: [r = 1, ...z] } }) {}",
                 "DuplicateParam@47..48"},
        StmtCase{Mode::Script,
                 "function f([a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, "
                 "a15, a16, a17, a18, a19, { k: a3 }]) {}",
                 "DuplicateParam@107..109"},
        StmtCase{Mode::Script, "(a, [b, { c: [d, ...b] }]) => 1;", "DuplicateParam@20..21"},
        StmtCase{Mode::Script, "function f(a) { const { b: [a] } = x; }", "ParamRedeclared@28..29"},
        StmtCase{Mode::Script, "function f(a) { var a; { let a; } }", ""},
        StmtCase{Mode::Script, "a b", "!ExpectedSemiForExprStmt@2..3"},
        StmtCase{Mode::Script, "try {}", "TS1005@6..6"}, StmtCase{Mode::Script, "with (a) b;", ""},
        StmtCase{Mode::Module, "with (a) b;", "WithInStrict@0..4"},
        StmtCase{Mode::Program, "with (a) b; import x from 'y';", "WithInStrict@0..4"},
        StmtCase{Mode::Program, "with (a) b;", ""}, StmtCase{Mode::Script, "{", "Expected@0..1"}));

INSTANTIATE_TEST_SUITE_P(
    Classes, StmtTest,
    ::testing::Values(
        StmtCase{Mode::Script,
                 "class A { static\nx; get\nfoo() {} async\nbar() {} static {} accessor y = 1; "
                 "#p = 1; static m() {} get; set = 1; static() {} }",
                 ""},
        StmtCase{Mode::Script, "class A { get a(x) {} }", "GetterParam@14..15"},
        StmtCase{Mode::Script, "class A { set a() {} }", "SetterParam@14..15"},
        StmtCase{Mode::Script, "class A { constructor() {} constructor() {} }",
                 "DuplicateConstructor@27..43"},
        StmtCase{Mode::Script, "class A { *constructor() {} }", "GeneratorConstructor@10..22"},
        StmtCase{Mode::Script, "class A { async constructor() {} }", "!AsyncConstructor@16..27"},
        StmtCase{Mode::Script, "class A { get constructor() {} }", "ConstructorAccessor@10..13"},
        StmtCase{Mode::Script, "class A { constructor = 1 }", "!PropertyNamedConstructor@10..21"},
        StmtCase{Mode::Script, "class A { #constructor() {} }", "PrivateConstructor@10..22"},
        StmtCase{Mode::Script, "class A { x = 1 y = 2 }", "TS1005@16..17"},
        StmtCase{Mode::Script, "class A { x = arguments }", "ArgumentsInClassField@14..23"},
        StmtCase{Mode::Script, "class A { x = () => arguments }", "ArgumentsInClassField@20..29"},
        StmtCase{Mode::Script, "class A { x = function () { arguments } }", ""},
        StmtCase{Mode::Script, "@dec class A { @dec m() {} }", ""},
        StmtCase{Mode::Script, "class let {}", "!Unexpected@6..9"}));

INSTANTIATE_TEST_SUITE_P(
    Modules, StmtTest,
    ::testing::Values(
        StmtCase{Mode::Module,
                 "import a, * as ns from 'm'; import b, { c as d, 'e-f' as g } from 'm' with "
                 "{ type: 'json' }; import {} from 'm'; import 'm'; import source s from 'm'; "
                 "import defer * as n from 'm';",
                 ""},
        StmtCase{Mode::Module, "import { 'e-f' } from 'm'", "!ImportBindingIsString@9..14"},
        StmtCase{Mode::Module, "import a { b } from 'm'", "!Expected@9..10"},
        // A specifier without `as` binds its own name, which must be a binding name.
        StmtCase{Mode::Module, "import { a, if, b } from 'm'", "ReservedWordInImport@12..14"},
        StmtCase{Mode::Module, "import { \\u0069f } from 'm'", "ReservedWordInImport@9..16"},
        StmtCase{Mode::Module, "import { await } from 'm'", "ReservedWordInImport@9..14"},
        StmtCase{Mode::Module, "import { yield, enum } from 'm'",
                 "ReservedWordInImport@9..14 ReservedWordInImport@16..20"},
        StmtCase{Mode::Module, "import { eval, arguments } from 'm'",
                 "EvalAndArgumentsInStrict@9..13 EvalAndArgumentsInStrict@15..24"},
        StmtCase{Mode::Module, "import { if as a, type, as, from } from 'm'", ""},
        StmtCase{Mode::Script, "import a from 'm'", "!ImportExportInScript@0..6"},
        StmtCase{Mode::Script, "import('m'); import.meta", "ImportMetaInScript@13..24"},
        StmtCase{Mode::Program, "import '\\07'", "LegacyOctal@8..10"},
        StmtCase{Mode::Module,
                 "export * from 'm'; export * as ns from 'm'; export { a as default, b as 'c-d' } "
                 "from 'm'; export default function () {} export const x = 1;",
                 ""},
        StmtCase{Mode::Module, "let a; export { 'c-d' }", "ExportBindingIsString@16..21"},
        StmtCase{Mode::Module, "export { if }", "ExportExpectFrom@9..11"},
        StmtCase{Mode::Module, "export { let }", ""},
        StmtCase{Mode::Module,
                 "export v from 'm'; export w, * as ns from 'm'; export u, { x } from 'm';", ""},
        StmtCase{Mode::Module, "export let;", "!Expected@10..11"},
        StmtCase{Mode::Module, "export default class {} export default (1, 2);", ""}));

INSTANTIATE_TEST_SUITE_P(
    Jsx, StmtTest,
    ::testing::Values(
        StmtCase{Mode::Module,
                 "<div a=\"1\" b={2} {...c}>text{x}<br/><>frag</><a.b.c></a.b.c><a:b></a:b></div>",
                 ""},
        StmtCase{Mode::Module, "<a></b>", "!JSXExpectedClosingTag@3..7"},
        StmtCase{Mode::Module, "<ab></a>", "!JSXExpectedClosingTag@4..8"},
        StmtCase{Mode::Module, "<a.b></a>", "!JSXExpectedClosingTag@5..9"},
        StmtCase{Mode::Module, "<a></a.b>", "!JSXExpectedClosingTag@3..9"},
        StmtCase{Mode::Module, "<a:b></a.b>", "!JSXExpectedClosingTag@5..11"},
        StmtCase{Mode::Module, "<></a>", "!JSXExpectedClosingTagForLtGt@2..6"},
        StmtCase{Mode::Module, "<a></>", "!JSXExpectedClosingTag@3..6"},
        StmtCase{Mode::Module, "<a b={} />", "!EmptyJSXAttr@5..7"},
        StmtCase{Mode::Module, "<a:b.c />", "!Unexpected@4..5"}));

// Among an element's children the byte after a "<" tells a child from a closing tag where it
// can; after space or a comment the next token tells. Both ways read the same tree.
TEST(JsxChildren, ByteAfterTagStartAndNextTokenAgree) {
  struct Case {
    const char* direct;
    const char* spaced;
  };
  const Case cases[] = {
      {"<a><b/></a>", "<a>< b/>< /a>"},
      {"<a><b></b></a>", "<a>< b>< /b></ a>"},
      {"<a><></></a>", "<a>< >< /></a>"},
      {"<a>x<_b/>y<$c/>z<B/></a>", "<a>x< _b/>y< $c/>z</* c */B/></a>"},
      {"<a><b.c></b.c></a>", "<a>< b.c></ b.c></a>"},
      {"<a><b:c/></a>", "<a>< b:c/></a>"},
      {"<a>{x}<b>{y}</b></a>", "<a>{x}<\n b>{y}<//c\n/b></a>"},
  };
  for (const Case& c : cases) {
    auto direct = parse(Mode::Module, full(), c.direct);
    auto spaced = parse(Mode::Module, full(), c.spaced);
    ASSERT_TRUE(direct->ok && spaced->ok) << direct->errors << " / " << spaced->errors;
    EXPECT_TRUE(ast::eq_ignore_span(direct->program, spaced->program)) << c.spaced;
  }
}

// Strict-mode rules hold in a "use strict" script and class bodies, not only in modules; a
// strict function body makes its own name and parameters strict. Sloppy code keeps them.
INSTANTIATE_TEST_SUITE_P(
    StrictCode, StmtTest,
    ::testing::Values(
        StmtCase{Mode::Script, "var eval, arguments; function f(eval, a, a) { with (a) {} }", ""},
        StmtCase{Mode::Script, "var public, static, yield, let, implements, interface;", ""},
        StmtCase{Mode::Script, "'use strict'; var eval;", "EvalAndArgumentsInStrict@18..22"},
        StmtCase{Mode::Script, "'use strict'; with (a) b;", "WithInStrict@14..18"},
        StmtCase{Mode::Script, "'use strict'; var public;", "InvalidIdentInStrict@18..24"},
        StmtCase{Mode::Script, "'use strict'; x = static;",
                 "InvalidIdentInStrict@18..24 InvalidIdentInStrict@18..24"},
        StmtCase{Mode::Script, "'use strict'; delete x;", "TS1102@21..22"},
        StmtCase{Mode::Script, "'use strict'; (eval) => 1;", "EvalAndArgumentsInStrict@15..19"},
        StmtCase{Mode::Script, "class A { m(arguments) {} }", "EvalAndArgumentsInStrict@12..21"},
        StmtCase{Mode::Script, "class A { m() { var yield; } }", "InvalidIdentInStrict@20..25"},
        StmtCase{Mode::Script, "function f(eval) { 'use strict' }",
                 "EvalAndArgumentsInStrict@11..15"},
        StmtCase{Mode::Script, "(function eval() { 'use strict' });",
                 "EvalAndArgumentsInStrict@10..14"},
        StmtCase{Mode::Script, "function eval() { 'use strict' }",
                 "EvalAndArgumentsInStrict@9..13"},
        // Names that only modules reserve, and property names, stay allowed.
        StmtCase{Mode::Script, "'use strict'; var await; o.eval = { arguments() {}, static: 1 };",
                 ""},
        StmtCase{Mode::Program, "'use strict'; var await; class A { m() { return await; } }", ""},
        StmtCase{Mode::Script, "function f(eval) { 'use\\x20strict' }", ""},
        StmtCase{Mode::Script, "function f(eval) { g(); 'use strict' }", ""},
        // An async function is a declaration, not a statement.
        StmtCase{Mode::Script, "if (a) async function f() {}", "DeclNotAllowed@7..12"},
        StmtCase{Mode::Script, "a: async function f() {}", "DeclNotAllowed@3..8"},
        StmtCase{Mode::Script, "if (a) async\nfunction f() {}", ""}));

// Private names: declared once by the class (a getter and setter of one placement pair up),
// used in a class only where a class around declares them (a class's heritage is outside
// it), never deleted.
INSTANTIATE_TEST_SUITE_P(
    PrivateNames, StmtTest,
    ::testing::Values(
        StmtCase{Mode::Script,
                 "class A { m() { return this.#z + (#z in o) } #z = 1; static get #g() {} "
                 "static set #g(v) {} get #h() {} set #h(v) {} accessor #i; static #j() {} }",
                 ""},
        StmtCase{Mode::Script,
                 "class A { #x; m() { f(a => this.#x); class B { g() { return this.#x } } "
                 "return { m() { return this.#x } } } }",
                 ""},
        StmtCase{Mode::Script, "class A { #x; m() { return this.x().#x?.y } }", ""},
        StmtCase{Mode::Script, "class A { static { A.#t; } static #t = 1; }", ""},
        StmtCase{Mode::Script, "class A { static { A.#u; } }", "UndeclaredPrivateName@21..23"},
        StmtCase{Mode::Script, "class A { m() { this.#y } }", "UndeclaredPrivateName@21..23"},
        StmtCase{Mode::Script, "class A { m() { class B { #y; } this.#y } }",
                 "UndeclaredPrivateName@37..39"},
        StmtCase{Mode::Script, "class A { m() { class B extends (o.#b) { #b; } } }",
                 "UndeclaredPrivateName@35..37"},
        StmtCase{Mode::Script, "class A { #a; [this.#a] = 1 }", ""},
        // Outside every class: a snippet that may be meant for a class body.
        StmtCase{Mode::Script, "this.#x; #x in o;", ""},
        StmtCase{Mode::Script, "class A { #a; #a() {} }", "DuplicatePrivateName@14..16"},
        StmtCase{Mode::Script, "class A { get #a() {} get #a() {} }",
                 "DuplicatePrivateName@26..28"},
        StmtCase{Mode::Script, "class A { get #a() {} set #a(v) {} set #a(v) {} }",
                 "DuplicatePrivateName@39..41"},
        StmtCase{Mode::Script, "class A { static get #a() {} set #a(v) {} }",
                 "DuplicatePrivateName@33..35"},
        StmtCase{Mode::Script, "class A { #x; m() { delete this.#x } }",
                 "DeletePrivateName@27..34"},
        StmtCase{Mode::Script, "class A { #x; m() { delete ((this?.#x)) } }",
                 "DeletePrivateName@27..39"},
        StmtCase{Mode::Script, "class A { #x; m() { delete this.#x.y } }", ""}));

// `super()` only in a derived class's constructor (and arrows in it); a static member
// is never named "prototype".
INSTANTIATE_TEST_SUITE_P(
    SuperCallsAndStaticNames, StmtTest,
    ::testing::Values(
        StmtCase{Mode::Script,
                 "class A extends B { constructor(a = super()) { super(); (() => super())(); "
                 "class C extends super() {} new class { [super()]() {} [super()] = 1 }; } }",
                 ""},
        StmtCase{Mode::Script, "class A { constructor() { super(); } }", "InvalidSuperCall@26..31"},
        StmtCase{Mode::Script, "class A extends B { m() { super(); } }", "InvalidSuperCall@26..31"},
        StmtCase{Mode::Script, "class A extends B { x = super(); }", "InvalidSuperCall@24..29"},
        StmtCase{Mode::Script, "class A extends B { static { super(); } }",
                 "InvalidSuperCall@29..34"},
        StmtCase{Mode::Script,
                 "class A extends B { constructor() { class C { constructor() { super(); } } } }",
                 "InvalidSuperCall@62..67"},
        StmtCase{Mode::Script,
                 "class A extends B { constructor() { ({ m() { super(); } }); function f() { "
                 "super(); } } }",
                 "InvalidSuperCall@45..50 InvalidSuperCall@75..80"},
        StmtCase{Mode::Script, "function f() { super(); }", "InvalidSuperCall@15..20"},
        StmtCase{
            Mode::Script,
            "class A { prototype() {} get prototype() {} prototype = 1; static ['prototype']() "
            "{} static constructor() {} }",
            ""},
        StmtCase{Mode::Script, "class A { static prototype() {} }",
                 "StaticPropertyNamedPrototype@17..26"},
        StmtCase{Mode::Script, "class A { static 'prototype' = 1 }",
                 "StaticPropertyNamedPrototype@17..28"},
        StmtCase{Mode::Script, "class A { static set prototype(v) {} }",
                 "StaticPropertyNamedPrototype@21..30"}));

// Regular-expression patterns: what only evaluation would report, reported at the literal.
TEST(RegExpPatterns, EarlyErrorsAtTheLiteral) {
  const char* valid[] = {
      "/(?<a>x)|(?<a>y)/",
      "/(?<a>.)\\k<a>/",
      "/\\k/",
      "/a{2,1/",
      "/{/",
      "/}/",
      "/]/",
      "/(?i:a)(?-m:b)(?s-i:c)/",
      "/\\1(a)/",
      "/\\8/",
      "/[\\d-a]/",
      "/(?=a)*/",
      "/\\c/",
      "/\\u{110000}/",
      "/\\p{L}/u",
      "/[\\-]/u",
      "/\\u{10FFFF}/u",
      "/(?<$a1>)\\k<$a1>/u",
      "/x{2,}?/",
      "/[^]/",
      "/[]/",
      "/\\0/u",
      "/(a)\\1/u",
      "/[\\b]/u",
      "/\\//u",
      "/(?<a>(?<b>x)|(?<b>y))|(?<a>z)/",
      "/[\\p{L}--\\p{N}]/v",
      "/\\cJ/u",
      "/\\x4/",
      // Group names beyond ASCII, written or escaped (a pair of escapes is one character).
      "/(?<\\u{1d4d1}>.)\\k<\\u{1d4d1}>/u",
      "/(?<a\\uD835\\uDC9C>.)/",
      "/(?<π>.)\\k<π>/",
  };
  for (const char* v : valid) EXPECT_EQ(parse(Mode::Script, full(), v)->errors, "") << v;
  const char* invalid[] = {
      "/(?<a>x)(?<a>y)/",
      "/(?<a>x)|((?<a>y)(?<a>z))/",
      "/(?<a>x)\\k<b>/",
      "/(?<a>x)\\k/",
      "/a{2,1}/",
      "/(?m-m:a)/",
      "/(?-:a)/",
      "/(?x:a)/",
      "/(?ii:a)/",
      "/{1}/",
      "/(?<=a)*/",
      "/\\1/u",
      "/(?=a)*/u",
      "/[\\d-a]/u",
      "/\\u{110000}/u",
      "/\\c/u",
      "/{/u",
      "/]/u",
      "/\\-/u",
      "/(?<1a>x)/",
      "/(?<a\\uD83D\\uDF12>.)/",
      "/(?<𐒤>a)/u",
      "/(?<a\\uD801>.)/",
      "/(?<a>.)(?<\\u0061>.)/",
      "/(?<>x)/",
      "/(?<a/",
      "/\\00/u",
      "/\\k<a>/u",
      "/a**/",
      "/(/",
      "/)/",
  };
  for (const char* v : invalid) {
    std::string at = "InvalidRegExpPattern@0.." + std::to_string(std::string_view(v).size());
    EXPECT_EQ(parse(Mode::Script, full(), v)->errors, at) << v;
  }
}

struct KindCase {
  const char* input;
  bool is_module;
};

class ProgramKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ProgramKindTest, ModuleExactlyWhenModuleSyntaxIsSeen) {
  auto p = parse(Mode::Program, full(), GetParam().input);
  ASSERT_TRUE(p->ok) << p->errors;
  EXPECT_EQ(p->is_module, GetParam().is_module) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramKindTest,
    ::testing::Values(KindCase{"a; b;", false}, KindCase{"a; export {}", true},
                      KindCase{"await x;", true}, KindCase{"import('x');", false},
                      KindCase{"import.meta.url", true}, KindCase{"import x from 'y'", true},
                      // Told by the text after the keyword, or by a
                      // look at the next token where it cannot tell.
                      KindCase{"import\t{a}from'y'", true},
                      KindCase{"import * as n from 'y'", true}, KindCase{"import/**/('x');", false},
                      KindCase{"import\n('x');", false}, KindCase{"import\n.meta", true}));

// await decides the kind only where it takes an operand; as a name it keeps
// the text a script.
INSTANTIATE_TEST_SUITE_P(
    AwaitDecides, ProgramKindTest,
    ::testing::Values(KindCase{"await;", false}, KindCase{"f(await, await)", false},
                      KindCase{"await\nx", false}, KindCase{"await\n(x)", false},
                      KindCase{"\\u0061wait + x", false}, KindCase{"x = await => 1", false},
                      KindCase{"function f() { await (x) }", false}, KindCase{"x = await y", true},
                      KindCase{"await (x)", true}, KindCase{"await [x]", true},
                      KindCase{"await /x/", true}, KindCase{"await +x", true},
                      KindCase{"if (a) { await b }", true}, KindCase{"await using x = y", true},
                      KindCase{"for await (x of y);", true},
                      // Known to be a module, it reads the rest as one.
                      KindCase{"await (a);\nawait\nb;", true}));

// Parameter lists of every length up to well past the point where names stop
// being compared one by one: each duplicate and each name the body declares
// again is reported, in order.
TEST(ParamNames, DuplicatesAndRedeclarationsAtAnyLength) {
  for (int n = 1; n <= 40; ++n) {
    std::string src = "(", expected;
    auto name = [](int i) { return "p" + std::to_string(i); };
    auto at = [&](const std::string& kind, size_t pos, size_t len) {
      expected += (expected.empty() ? "" : " ") + kind + "@" + std::to_string(pos) + ".." +
                  std::to_string(pos + len);
    };
    for (int i = 0; i < n; ++i) src += (i ? ", " : "") + name(i);
    // The first name again, and for longer lists the middle one in a pattern.
    src += ", ";
    at("DuplicateParam", src.size(), name(0).size());
    src += name(0);
    if (n > 2) {
      src += ", { ";
      at("DuplicateParam", src.size(), name(n / 2).size());
      src += name(n / 2) + " }";
    }
    src += ") => { let ";
    at("ParamRedeclared", src.size(), name(n - 1).size());
    src += name(n - 1) + ", q; class ";
    at("ParamRedeclared", src.size(), name(0).size());
    src += name(0) + " {} };";
    EXPECT_EQ(parse(Mode::Script, Syntax::make_es({}), src)->errors, expected) << src;
  }
}

}  // namespace
}  // namespace quarn::ecma::testing
