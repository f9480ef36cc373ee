// The type grammar: every type form, its precedence and its errors, read as
// the right side of a type alias.

#include <gtest/gtest.h>

#include "ts_show.h"

namespace quarn::ecma::testing {
namespace {

// The default leaves TSX off, and the tests below all parse with that setting.
Syntax ts(bool tsx = false) {
  TsSyntax s;
  s.tsx = tsx;
  return Syntax::make_ts(s);
}

// "type T = <src>;" parsed as a module: the alias's type, or "!" and the errors.
std::string alias_type(const std::string& src) {
  auto p = parse(Mode::Module, ts(), "type T = " + src + ";");
  // Errors count even when the parse went through, so a recovered error can't hide behind a usable
  // tree. The leading "!" is added here; a second one in an expected text belongs to the parser's
  // own error string.
  if (!p->ok || !p->errors.empty()) return "!" + p->errors;
  // The scope is open while the tree is printed, as `show_type` clones nodes on its way.
  ast::ArenaScope scope(p->arena);
  // Just the first item is looked at. For the source "T\n[]" the alias ends at the line break and
  // "[];" becomes a second statement, so the result is "T" and not "T[]".
  const ast::ModuleItem& item = p->program.as_module().body[0];
  return show_type(*item.as_stmt().as_decl().as_ts_type_alias()->type_ann);
}

// A source text and the exact result of `alias_type` for it: the printed type, or the error text
// in the error table.
struct TypeCase {
  const char* src;
  const char* shown;
};

TEST(TsTypeTest, PrimaryTypes) {
  // Expected texts are normalised by the printer, so `- 1` gives "-1" and `[A,]` gives "[A]".
  // Words such as `await`, `yield` and `break` are read as type names, while `delete` is refused
  // in the error table. The labelled `[a?: string, b: number]` parses here, although its
  // unlabelled counterpart `[string?, number]` is an error.
  const TypeCase cases[] = {
      {"string", "string"},
      {"string.Foo", "string.Foo"},
      {"undefined", "undefined"},
      {"null", "null"},
      {"void", "void"},
      {"never", "never"},
      {"await", "await"},
      {"yield", "yield"},
      {"break", "break"},
      {"Foo<T>", "Foo<T>"},
      {"A<B<D>>", "A<B<D>>"},
      {"A.B.D<x, y>", "A.B.D<x, y>"},
      {"this", "this"},
      {"typeof x.y<T>", "typeof x.y<T>"},
      {"typeof import('m')", "typeof import('m')"},
      {"import('m').A.B<T>", "import('m').A.B<T>"},
      // Import attributes, the only second argument.
      {"import('m', { with: { 'resolution-mode': 'import' } }).A",
       "import('m', {with: {'resolution-mode': 'import'}}).A"},
      {"typeof import('m', { with: { 'resolution-mode': 'require', } },)",
       "typeof import('m', {with: {'resolution-mode': 'require'}})"},
      {"import('m', { assert: { a: 'b', c: 'd' } })", "import('m', {assert: {a: 'b', c: 'd'}})"},
      {"import('m',)", "import('m')"},
      {"-1", "-1"},
      {"- 1", "-1"},
      {"-10n", "-10n"},
      {"'s'", "'s'"},
      {"0x1F", "0x1F"},
      {"true", "true"},
      {"`a${B}c${D}e`", "`a${B}c${D}e`"},
      {"`plain`", "`plain`"},
      {"(A)", "P(A)"},
      {"[]", "[]"},
      {"[A,]", "[A]"},
      {"[a: string, b?: number]", "[a: string, b?: number]"},
      {"[...rest: T[]]", "[...rest: T[]]"},
      {"[string, number?]", "[string, number?]"},
      {"[...T, U]", "[...T, U]"},
      {"[a?: string, b: number]", "[a?: string, b: number]"},
      {"[A.B, C<D>[], e?]", "[A.B, C<D>[], e?]"},
      {"{ readonly [K in keyof T]?: T[K] }", "{ readonly [K in (keyof T)]?: T[K] }"},
      {"{ -readonly [K in T]-?: U }", "{ -readonly [K in T]-?: U }"},
      {"{ +readonly [K in T]+?: U }", "{ +readonly [K in T]+?: U }"},
      {"{ [K in T as N]: U }", "{ [K in T as N]: U }"},
      {"{ [K in T]: U; }", "{ [K in T]: U }"},
      {"{ [k: string]: T }", "{ [k: string]: T }"},
      {"{}", "{}"},
      {"{ readonly a: T; b: U }", "{ readonly a: T; b: U }"},
  };
  // The source is appended to the message, as the shared line number wouldn't tell which row
  // failed; EXPECT_EQ lets the remaining rows run.
  for (const auto& c : cases) EXPECT_EQ(alias_type(c.src), c.shown) << c.src;
}

TEST(TsTypeTest, OperatorsAndPrecedence) {
  // The U(..), I(..) and parenthesis marks make binding strength visible: `A | B & D` gives "U(A |
  // I(B & D))", so `&` binds tighter. A leading `|` before one type leaves no union node, hence
  // plain "A". The `extends` after `infer U` is a constraint inside the extends part of a
  // conditional, but starts the conditional when `infer U` is itself the checked type.
  const TypeCase cases[] = {
      {"A extends B ? X : Y extends Z ? V : W", "(A extends B ? X : (Y extends Z ? V : W))"},
      {"A | B extends D ? X : Y", "(U(A | B) extends D ? X : Y)"},
      // Type arguments read conditional types, also where the type around them may not.
      {"F<A extends B ? C : D, E>", "F<(A extends B ? C : D), E>"},
      {"T extends F<A extends B ? C : D> ? X : Y", "(T extends F<(A extends B ? C : D)> ? X : Y)"},
      {"A | B & D", "U(A | I(B & D))"},
      {"| A", "A"},
      {"| A | B", "U(A | B)"},
      {"& A & B", "I(A & B)"},
      {"keyof typeof x", "(keyof typeof x)"},
      {"keyof T[]", "(keyof T[])"},
      {"readonly string[]", "(readonly string[])"},
      {"unique symbol", "(unique symbol)"},
      {"unique string", "(unique string)"},
      {"T extends infer U extends string ? X : Y", "(T extends infer(U: string) ? X : Y)"},
      {"infer U extends string ? X : Y", "(infer(U) extends string ? X : Y)"},
      {"T extends [infer H, ...infer R] ? H : never",
       "(T extends [infer(H), ...infer(R)] ? H : never)"},
      {"(a: string) => void", "fn(a: string) => void"},
      {"<T>(x: T) => T", "fn<T>(x: T) => T"},
      {"new () => T", "new() => T"},
      {"abstract new () => T", "abstract new() => T"},
      {"(a?: string, ...rest: number[]) => void", "fn(a?: string, ...rest: number[]) => void"},
      {"({ x }: P) => void", "fn({..}: P) => void"},
      {"(this: Window) => void", "fn(this: Window) => void"},
      {"() => () => T", "fn() => fn() => T"},
      {"(string)", "P(string)"},
      {"(A | B)[]", "P(U(A | B))[]"},
      {"(a) | b", "U(P(a) | b)"},
      {"T[][]", "T[][]"},
      {"T[K][]", "T[K][]"},
      {"T\n[]", "T"},
      {"T[\n]", "T[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(alias_type(c.src), c.shown) << c.src;
}

// After "(" a function type and a parenthesised type are told apart from the text where plain
// characters decide it, from the tokens otherwise: comments, escapes, odd spaces, long names.
TEST(TsTypeTest, FunctionOrParenthesisedType) {
  // Two hundred characters, so that the end of the name lies far from the opening parenthesis.
  const std::string long_name(200, 'n');
  const TypeCase cases[] = {
      {"( ) => T", "fn() => T"},
      {"(...a: T) => T", "fn(...a: T) => T"},
      {"(a , b) => T", "fn(a, b) => T"},
      {"(a\n:\tA) => T", "fn(a: A) => T"},
      {"(a?) => T", "fn(a?) => T"},
      {"(a) => T", "fn(a) => T"},
      {"(a\n)\n=> T", "fn(a) => T"},
      {"(a /* c */ : A) => T", "fn(a: A) => T"},
      {"(a) /* c */ => T", "fn(a) => T"},
      {"(/* c */ a: A) => T", "fn(a: A) => T"},
      {"(\\u0061: A) => T", "fn(a: A) => T"},
      {"(a\\u0062: A) => T", "fn(ab: A) => T"},
      {"(\u00e9: A) => T", "fn(\u00e9: A) => T"},
      {"(a\u00a0: A) => T", "fn(a: A) => T"},
      {"(\va: A) => T", "fn(a: A) => T"},
      {"({ a }: A) => T", "fn({..}: A) => T"},
      {"([a]) => T", "fn([..]) => T"},
      {"(A)", "P(A)"},
      {"(A)[]", "P(A)[]"},
      {"(A) | B", "U(P(A) | B)"},
      {"(A.B)", "P(A.B)"},
      {"(A<B>)", "P(A<B>)"},
      {"(A[])", "P(A[])"},
      {"(typeof a)", "P(typeof a)"},
      {"(1)", "P(1)"},
      {"(.5)", "P(.5)"},
      {"('a')", "P('a')"},
      {"(-1)", "P(-1)"},
      {"(keyof A)", "P((keyof A))"},
      {"(A\n| B)", "P(U(A | B))"},
  };
  for (const auto& c : cases) EXPECT_EQ(alias_type(c.src), c.shown) << c.src;
  // A window that ends inside the name.
  EXPECT_EQ(alias_type("(" + long_name + ": A) => T"), "fn(" + long_name + ": A) => T");
  // The same long name without an arrow after it, so that both outcomes are covered and neither
  // can be a mere default for long names.
  EXPECT_EQ(alias_type("(" + long_name + ")"), "P(" + long_name + ")");
}

TEST(TsTypeTest, TypeMembers) {
  // Commas, semicolons and line breaks all separate members and print as "; ". The words `new`,
  // `get`, `set` and `readonly` are also tried as plain member names: what follows decides, so
  // `get(): T` is a method called get and `readonly?: C` an optional property. An escaped
  // `readonly` before a name still acts as the modifier.
  const TypeCase cases[] = {
      {"{ a: string; b?: number, c(): void\n d<T>(x: T): T }",
       "{ a: string; b?: number; c(): void; d<T>(x: T): T }"},
      {"{ (x: number): string; new (x: number): Foo; new: string }",
       "{ call(x: number): string; new(x: number): Foo; new: string }"},
      {"{ readonly [k: string]: number }", "{ readonly [k: string]: number }"},
      {"{ get x(): number; set x(v: number) }", "{ get x(): number; set x(v: number) }"},
      {"{ get(): T; set: T }", "{ get(): T; set: T }"},
      {"{ [Symbol.iterator](): Iterator<T> }", "{ [Symbol.iterator](): Iterator<T> }"},
      {"{ 'a': A; 1: B }", "{ 'a': A; 1: B }"},
      {"{ m?(): void }", "{ m?(): void }"},
      {"{ readonly a: A; readonly: B; readonly?: C; r\\u0065adonly d: D }",
       "{ readonly a: A; readonly: B; readonly?: C; readonly d: D }"},
  };
  for (const auto& c : cases) EXPECT_EQ(alias_type(c.src), c.shown) << c.src;
}

// Offsets count from the start of "type T = ", nine characters before the type.
TEST(TsTypeTest, Errors) {
  // In `[A B]` the bracket is at 9, A at 10 and B at 12, which gives 12..13. Some errors cover a
  // whole construct: `[string?, number]` is 17 characters long and reports 9..26. Equal ends, as
  // in 13..13 for `void.x`, mark a position where something is absent. The empty source reports
  // the semicolon that `alias_type` appends, at 9..10.
  const TypeCase cases[] = {
      {"[string?, number]", "!!TsRequiredAfterOptional@9..26"},
      {"[A B]", "!!Expected@12..13"},
      {"T[K;", "!!Expected@12..13"},
      {"A extends B ? X", "!!Expected@24..25"},
      {"{ [K in T]: U, }", "!!Expected@22..23"},
      {"{ [K T]: U }", "!!Expected@14..15"},
      {"(a = 1) => T", "!!Unexpected@15..16"},
      {"-x", "!!Unexpected@10..11"},
      {"delete", "!!Unexpected@9..15"},
      {"A | new () => T", "!!Unexpected@13..16"},
      {"import(1)", "!TS1141@16..17"},
      {"import('m', { a: 1 })", "!!Unexpected@21..29"},
      {"import('m', { with: 1 })", "!!Unexpected@21..32"},
      {"import('m', { with: {}, a: {} })", "!!Unexpected@21..40"},
      {"import('m', { with: { ...a } })", "!!Unexpected@21..39"},
      {"import('m', x)", "!!Unexpected@21..22"},
      {"private Foo", "!TS2369@9..20"},
      {"{ #x: string }", "!PrivateNameInInterface@11..13"},
      {"{ [a, b]: T }", "!TS1096@12..13"},
      {"{ readonly m(): void }", "!!ReadOnlyMethod@21..22"},
      {"{ set x() }", "!!Expected@15..16"},
      {"", "!!Unexpected@9..10"},
      {"void.x", "!TS1005@13..13"},
      {"{ a: A. }", "!TS1003@17..17"},
  };
  // A row that parses without an error fails too, as its result would be a printed type without
  // the leading "!".
  for (const auto& c : cases) EXPECT_EQ(alias_type(c.src), c.shown) << c.src;
}

}  // namespace
}  // namespace quarn::ecma::testing
