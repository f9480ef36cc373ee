// TypeScript in expressions: assertions and their precedence, type arguments
// on calls, `new` and instantiation expressions, generic arrows in .ts and
// .tsx, annotated arrow parameters and return types, assignment targets.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "parser/parser.h"
#include "ts_show.h"

namespace quarn::ecma::testing {
namespace {

// Parses short source strings as modules and compares a compact text rendering of the result, or
// the error text, with an expected string. Most tests hand a table of rows to run, which calls
// first_expr on each row; that parses the source, enters the arena of the result and prints the
// first statement's expression. The remaining tests read the error text or the recorded facts
// directly, or parse one source under several settings and require equal output. Spans in expected
// errors are zero-based, half-open offsets into the source string.
struct ExprCase {
  const char* src;
  const char* shown;  // the first statement's expression, or "!" and the errors
};

// The second flag defaults to off, so both syntaxes accept angle-bracket forms unless a test turns
// it on; only ReservedJsxLikeSyntax does.
Syntax ts_syntax(bool tsx, bool reserved_jsx_like = false) {
  TsSyntax s;
  s.tsx = tsx;
  s.disallow_ambiguous_jsx_like = reserved_jsx_like;
  return Syntax::make_ts(s);
}

// A parse that succeeds but recorded an error also yields the "!" form, so a row expecting a plain
// rendering fails on any unexpected error. Statements after the first are parsed but not shown:
// "a\ntype T = 1" gives just "a".
std::string first_expr(const std::string& src, Syntax syntax) {
  auto p = parse(Mode::Module, syntax, src);
  if (!p->ok || !p->errors.empty()) return "!" + p->errors;
  // Declared after p, so the scope closes before the result that owns the arena is destroyed.
  ast::ArenaScope scope(p->arena);
  // Reads the first item without a size check, so each row's source needs at least one statement.
  const ast::ModuleItem& item = p->program.as_module().body[0];
  if (!item.is_stmt() || !item.as_stmt().is_expr()) return "<not an expression statement>";
  return show_ts_expr(*item.as_stmt().as_expr().expr);
}

void run(const ExprCase* begin, const ExprCase* end, Syntax syntax) {
  for (const ExprCase* c = begin; c != end; ++c)
    EXPECT_EQ(first_expr(c->src, syntax), c->shown) << c->src;
}

// The assertion operators bind like relational ones: looser than +, so "a + b as T" wraps the sum,
// but tighter than ===, so "a === b satisfies T" wraps only b. At equal level they group to the
// left, as in "a < b as T". A line break before "as" ends the statement, which is why "a\nas\nT;"
// shows only "a".
TEST(TsExprTest, AssertionsAndPrecedence) {
  const ExprCase cases[] = {
      {"a as T;", "(a as T)"},
      {"a as const;", "(a as const)"},
      {"a satisfies T;", "(a satisfies T)"},
      {"a!;", "a!"},
      {"a!.b!;", "a!.b!"},
      {"<T>a;", "(<T>a)"},
      {"<T>a + b;", "((<T>a) + b)"},
      {"a + b as T;", "((a + b) as T)"},
      {"a < b as T;", "((a < b) as T)"},
      {"a as T + b;", "((a as T) + b)"},
      {"a as A as B;", "((a as A) as B)"},
      {"a satisfies A as B;", "((a satisfies A) as B)"},
      {"a === b satisfies T;", "(a === (b satisfies T))"},
      {"a && b as T;", "(a && (b as T))"},
      {"x = y as T;", "(x = (y as T))"},
      {"a as any as T[];", "((a as any) as T[])"},
      {"a\nas\nT;", "a"},
      {"a\ntype T = 1", "a"},
      {"'s' satisfies T\nlet b", "('s' satisfies T)"},
      {"async as T;", "(async as T)"},
      {"<const>[a];", "(<1> as const)"},
      {"<const>a + b;", "((a as const) + b)"},
  };
  run(std::begin(cases), std::end(cases), ts_syntax(false));
}

// What follows the closing > decides between type arguments and comparisons. In "a<b> + 1" the +
// can start an operand, so the text becomes two comparisons with a unary plus; in "f<T>\nx" the
// line break ends the statement and the instantiation stands. An opening parenthesis makes a call
// even on the next line. Under new, arguments followed by parentheses belong to the new
// expression, while "new K<T>;" keeps them on the callee.
TEST(TsExprTest, TypeArgumentsInExpressions) {
  const ExprCase cases[] = {
      {"f<T>(x);", "f<T>(x)"},
      {"f<T>;", "f<T>"},
      {"f<T>\nx;", "f<T>"},
      {"f<T>\n(x);", "f<T>(x)"},
      {"f<T> === g;", "(f<T> === g)"},
      {"f<T>.x;", "f<T>.x"},
      {"a < b > c;", "((a < b) > c)"},
      {"a < b >= c;", "((a < b) >= c)"},
      {"a<b> + 1;", "((a < b) > (+1))"},
      {"a.b<T>(c);", "a.b<T>(c)"},
      {"f<A<B>>(x);", "f<A<B>>(x)"},
      {"f<<T>(x: T) => void>(g);", "f<fn<T>(x: T) => void>(g)"},
      {"new K<T>();", "new(K)<T>()"},
      {"new K<T>;", "new(K<T>)"},
      {"new A.B<C>(d);", "new(A.B)<C>(d)"},
      {"f<T>`x`;", "f`1`"},
      {"f?.<T>();", "?{f<T>()}"},
      {"a.b?.<T, U>(1);", "?{a.b<T, U>(1)}"},
      {"a?.b.<T>(c);", "!!ExpectedIdent@5..6"},
  };
  run(std::begin(cases), std::end(cases), ts_syntax(false));
}

// Type arguments first read by the instantiation attempt are taken from it by
// the call or the interface heritage that reads them next, not read again. A
// parse that reads them twice must agree, errors, spans and comments included;
// and .ts with .tsx.
TEST(TsExprTest, CallTypeArgumentsReadOnceAgreeWithASecondRead) {
  // Valid and rejected sources are mixed on purpose, since error text is compared too. Each row
  // must mean the same in .ts and .tsx, so angle-bracket assertions and elements have no place
  // here. Rows with '\01' carry a literal that records an error, which would show up as a
  // difference if one reading lost or doubled it.
  const char* const cases[] = {
      "f<T>(x);",
      "a.b<T, U>(c)<V>(d);",
      "new K<T>(x);",
      "new K<T>`x`;",
      "new K<T>\n(x);",
      "new (f<T>(x))<U>(y);",
      "a?.b<T>(c);",
      "a!<T>(c);",
      "f<A>(g<B>(h<C>()));",
      "f</* c */ T /* d */>(/* e */ x);",
      "f<{ a: 1, }>(x);",
      "f<[a: T, b?: U]>(x);",
      "f<typeof import('m')>(x);",
      "f<(x: T) => U>(y);",
      "f<T,>(x);",
      "f<'\\01'>(x);",
      "new K<'\\01'>(x);",
      "f<T>(x) < g<U>(y);",
      "f<T>((x) => x, y);",
      "f<T>`a${g<U>(b)}c`;",
      "a < b > (c);",
      "a < b > {};",
      "new K<T> {};",
      "x = f<T>(y) ? g<U>(z) : h<V>(w);",
      "interface I extends A<T> {}",
      "interface I extends A<T, U>, B.C<V>, D {}",
      "interface I extends A</* c */ T>\n{ x: B<T> }",
      "interface I extends A<{ a: 1, }> {}",
      "interface I extends A<'\\01'> {}",
      "interface I extends A<T>(x) {}",
      "interface I extends A<T>.B {}",
      "interface I extends A<<T>() => T> {}",
      "interface I extends A<T>, {}",
      "class K extends A<T> implements B<U> {}",
      "class K extends A.B<T, U> {}",
      "class K extends A<T>\n{}",
      "class K extends A<T>, B<U> {}",
      "class K extends A<T>(x) {}",
      "class K extends f<T>(x)<U> {}",
      "class K extends A<{ a: 1, }> {}",
      "class K extends A</* c */ T> { m() { return f<T>(x); } }",
  };
  // With the reuse off: each reader reads the arguments itself.
  auto read_twice = [](const char* src, Syntax syntax) {
    auto out = std::make_unique<Parsed>();
    // Entered before the parser is built so that the nodes go into the arena returned with the
    // program, which outlives this lambda.
    ast::ArenaScope scope(out->arena);
    SourceFile file = source(src);
    StringInput input(file.text(), file.start_pos(), file.end_pos());
    Parser p(new_lexer(syntax, EsVersion::EsNext, input, nullptr));
    // Must be set before parse_module, because the flag governs how that call reads the arguments.
    p.reuse_read_type_args = false;
    auto r = p.parse_module();
    std::vector<ParseError> errors;
    // Recorded errors are collected from the input, while a fatal one travels in r and is passed
    // to error_text separately. That has to happen before r is moved from below.
    for (auto& e : p.input().take_errors()) errors.push_back(std::move(e));
    out->ok = r.is_ok();
    out->errors = error_text(errors, r.is_ok() ? nullptr : &r.error());
    if (r.is_ok()) out->program = ast::Program(std::move(r).value());
    return out;
  };
  // Flattens a parse into one string: errors first, then expressions, superclasses and interface
  // heritage. A failed parse contributes only its errors, as there is no program to walk.
  auto all = [&](const char* src, Syntax syntax, bool reuse) {
    auto p = reuse ? parse(Mode::Module, syntax, src) : read_twice(src, syntax);
    std::string out = p->errors;
    if (!p->ok) return out;
    ast::ArenaScope scope(p->arena);
    // Adds the argument count and span but not the types, so "A<T, U>" contributes "<2>@" and its
    // bounds. Positions are printed without subtracting the file start, because they are compared
    // only with output of the same lambda.
    auto show_args = [&](const ast::Option<ast::Box<ast::TsTypeParamInstantiation>>& a) {
      if (!a) return;
      const Span s = (*a)->span;
      out += "<" + std::to_string((*a)->params.size()) + ">@" + std::to_string(s.lo.value) + ".." +
             std::to_string(s.hi.value);
    };
    for (const ast::ModuleItem& item : p->program.as_module().body) {
      if (item.is_stmt() && item.as_stmt().is_expr())
        out += " " + show_ts_expr(*item.as_stmt().as_expr().expr);
      if (!item.is_stmt() || !item.as_stmt().is_decl()) continue;
      const ast::Decl& d = item.as_stmt().as_decl();
      if (d.is_class() && d.as_class().class_->super_class) {
        const ast::Class& c = *d.as_class().class_;
        out += " extends " + show_ts_expr(**c.super_class);
        show_args(c.super_type_params);
      }
      if (!d.is_ts_interface()) continue;
      for (const ast::TsExprWithTypeArgs& h : d.as_ts_interface()->extends) {
        out += " " + show_ts_expr(*h.expr) + "@" + std::to_string(h.span.lo.value) + ".." +
               std::to_string(h.span.hi.value);
        show_args(h.type_args);
      }
    }
    return out;
  };
  // The .ts parse with reuse is the baseline for the other three combinations of syntax and reuse.
  for (const char* src : cases) {
    const std::string once = all(src, ts_syntax(false), true);
    EXPECT_EQ(once, all(src, ts_syntax(false), false)) << src;
    EXPECT_EQ(once, all(src, ts_syntax(true), true)) << src;
    EXPECT_EQ(once, all(src, ts_syntax(true), false)) << src;
  }
  // In TSX also inside elements, whose attempts count the code they read.
  const char* const tsx_cases[] = {
      "<a b={f<T>(x)} />;",
      "<a>{f<T>(x)}{g<U>`y`}</a>;",
      "<a b={new K<T>(x)}>{(c) => f<T>(c)}</a>;",
  };
  for (const char* src : tsx_cases)
    EXPECT_EQ(all(src, ts_syntax(true), true), all(src, ts_syntax(true), false)) << src;
  // Agreement alone would also hold if both readings were wrong in the same way, so these rows pin
  // the actual shape.
  const ExprCase shown[] = {
      {"new K<T>(x);", "new(K)<T>(x)"},
      {"a.b<T, U>(c)<V>(d);", "a.b<T, U>(c)<V>(d)"},
  };
  run(std::begin(shown), std::end(shown), ts_syntax(false));
}

TEST(TsExprTest, GenericAndTypedArrows) {
  // A colon after a parenthesised operand of a conditional may start an arrow's return type. In "a
  // ? (b): c => d : e" a second colon remains, so the arrow is the middle operand; in "a ? (b) : c
  // => d" taking it would leave the conditional without its colon, so (b) stays parenthesised and
  // the arrow is c => d.
  const ExprCase ts_cases[] = {
      {"<T>(x: T) => x;", "<T>(x: T) => x"},
      {"<T,>(x) => x;", "<T>(x) => x"},
      {"<const T extends U>(x: T): T => x;", "<const T extends U>(x: T): T => x"},
      {"<T>(x);", "(<T>P(x))"},
      {"<T>x;", "(<T>x)"},
      {"async <T>(x: T): T => x;", "async <T>(x: T): T => x"},
      {"async <const T>(x: T) => x;", "async <const T>(x: T) => x"},
      {"async<T>(x);", "async<T>(x)"},
      {"(a: number, b?: string): void => {};", "(a: number, b?: string): void => {}"},
      {"(x): x is string => true;", "(x): (x is string) => true"},
      {"(...r: T[]) => r;", "(...r: T[]) => r"},
      {"a ? (b) : c;", "(a ? P(b) : c)"},
      {"a ? (b) : (c) => d;", "(a ? P(b) : =>1)"},
      {"(a ? b : c);", "P((a ? b : c))"},
      {"a ? (b) : c => d;", "(a ? P(b) : =>1)"},
      {"a ? (b): c => d : e;", "(a ? =>1 : e)"},
  };
  run(std::begin(ts_cases), std::end(ts_cases), ts_syntax(false));
  // Every element prints as the same text, so those rows check only that JSX was chosen over an
  // arrow, not what the element contains.
  const ExprCase tsx_cases[] = {
      {"<T,>(x: T) => x;", "<T>(x: T) => x"},
      {"<T extends U>(x: T) => x;", "<T extends U>(x: T) => x"},
      {"<div>x</div>;", "<27>"},  // a JSX element
      {"<div className=\"a\">x</div>;", "<27>"},
      {"<a.b>{x}</a.b>;", "<27>"},
      {"<a:b>x</a:b>;", "<27>"},
      {"<br/>;", "<27>"},
      {"<a {...b}>x</a>;", "<27>"},
      {"<p>\n  <br /></p>;", "<27>"},
      {"<T>\n(x) => x;", "<T>(x) => x"},
      {"<T> /* c */ (x) => x;", "<T>(x) => x"},
      {"<T  extends U>(x: T) => x;", "<T extends U>(x: T) => x"},
      {"<const T extends U>(x: T) => x;", "<const T extends U>(x: T) => x"},
      {"<T>(x) => x;", "<T>(x) => x"},
      {"f(<T,>() => 1);", "f(=>0)"},
      {"x = [<T,>() => 1, <b>c</b>];", "(x = <1>)"},  // an array
  };
  run(std::begin(tsx_cases), std::end(tsx_cases), ts_syntax(true));
}

// What a speculative parse records stays when its parse is kept and goes
// with it when it is rolled back, so each error is reported exactly once.
TEST(TsExprTest, ErrorsOfSpeculativeParses) {
  struct Case {
    const char* src;
    bool tsx;
    // The complete error text, with entries separated by spaces, so a duplicate report fails the
    // comparison.
    const char* errors;
  };
  // In "a < '\01';" the < is first tried as type arguments; that attempt fails for lack of a
  // closing >, and the literal is read again as the right operand. Its error must still appear
  // once, at 5..7, where offset 5 is the backslash.
  const Case cases[] = {
      // Kept: type arguments, generic arrows, annotated arrows, JSX tries.
      {"x<'a\n>;", false, "UnterminatedStrLit@2..4"},
      {"f<'\\01'>(x);", false, "LegacyOctal@3..5"},
      {"x = f<'\\01'>;", false, "LegacyOctal@7..9"},
      {"async <T,>(x = '\\01') => x;", false, "LegacyOctal@16..18"},
      {"<T,>(x = '\\01') => x;", true, "LegacyOctal@10..12"},
      {"(x = '\\01'): T => x;", false, "LegacyOctal@6..8"},
      {"<a/><'b", true, "UnterminatedStrLit@5..7"},
      // Rolled back, then parsed again: once.
      {"a < '\\01';", false, "LegacyOctal@5..7"},
      {"x = a < '\\01' > b;", false, "LegacyOctal@9..11"},
      {"a ? (b = '\\01') : c;", false, "LegacyOctal@10..12"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse(Mode::Module, ts_syntax(c.tsx), c.src)->errors, c.errors) << c.src;
}

// Where the parser recovers with an Invalid node it has recorded an error.
TEST(TsExprTest, RecoveredOperandsAreErrors) {
  // The first row reports offset 12, the semicolon found where ~ needs its operand. In the second,
  // b<c/ reads as a comparison and a division, so the > at offset 8 stands where a divisor is
  // expected.
  const char* const cases[][2] = {
      {"x = <a/> > ~;", "TS1109@12..13"},
      {"<a>{b<c/>d", "TS1109@8..9"},
      {"<a>typeof\\u{^^vate", "TS1109@12..13 TS1109@13..14"},
  };
  for (auto& c : cases) EXPECT_EQ(parse(Mode::Module, ts_syntax(true), c[0])->errors, c[1]) << c[0];
}

// Each error covers just the opening <, and a trailing comma does not exempt an arrow. The const
// assertion is still accepted.
TEST(TsExprTest, ReservedJsxLikeSyntax) {
  const ExprCase cases[] = {
      {"<T>(x) => x;", "!ReservedArrowTypeParam@0..1"},
      {"<T,>(x) => x;", "!ReservedArrowTypeParam@0..1"},
      {"<T>a;", "!ReservedTypeAssertion@0..1"},
      {"<const>a;", "(a as const)"},
  };
  run(std::begin(cases), std::end(cases), ts_syntax(false, true));
}

// Where each JSX expression starts, for the passes that look only where JSX is: every element
// read as an expression, once and ascending, also where attempts read the text again.
TEST(TsExprTest, JsxStartsInTheFacts) {
  struct Case {
    const char* src;
    std::vector<uint32_t> starts;  // offsets
  } cases[] = {
      {"a = 1 < 2;", {}},
      {"<a b={<c/>}>{x.map(y => <d>{y}</d>)}<e/></a>;", {0, 6, 24}},
      {"f(<T,>(x: T) => <a/>, (<b/>));", {16, 23}},
      {"g((x) => <a>{(y) => <b/>}</a>); <></>;", {9, 20, 32}},
  };
  for (const Case& c : cases) {
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    SourceFile file = source(c.src);
    std::vector<ParseError> errors;
    ParseFacts facts;
    (void)parse_file_as_program(file, ts_syntax(true), EsVersion::EsNext, nullptr, errors, &facts);
    std::vector<uint32_t> starts;
    // Recorded starts are absolute positions, so the file's start is subtracted to get offsets.
    // Comparing whole vectors also checks order and catches a start recorded twice.
    for (uint32_t s : facts.jsx_starts) starts.push_back(s - file.start_pos().value);
    EXPECT_EQ(starts, c.starts) << c.src;
  }
}

// Assertions and ! may wrap a target, for plain and compound assignment alike. A const assertion
// may not, and its error span 0..12 includes the parentheses.
TEST(TsExprTest, AssignmentTargets) {
  const ExprCase cases[] = {
      {"(a as any) = 1;", "(<target> = 1)"},   {"a! = 1;", "(<target> = 1)"},
      {"(<any>a) = 1;", "(<target> = 1)"},     {"(a satisfies T) += 1;", "(<target> += 1)"},
      {"(a as const) += 1;", "!TS2406@0..12"},
  };
  run(std::begin(cases), std::end(cases), ts_syntax(false));
}

}  // namespace
}  // namespace quarn::ecma::testing
