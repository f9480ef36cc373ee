/*
 * Checks expression parsing with tables of short snippets and the exact text expected for each.
 * One parameterised test compares the printed shape and the errors of a lone expression; the other
 * parses whole scripts, modules or programs and compares errors only. Two plain tests cover what
 * the tables cannot: where each link of a chain starts, and how await is read in declaration
 * files. Since errors are compared as one string, their kind, order, number and byte span all
 * count. Every case parses afresh into its own arena, so cases do not affect each other.
 */
#include <gtest/gtest.h>

#include "parse_util.h"

namespace quarn::ecma::testing {
namespace {

// A case may expect a shape and errors together, since a recorded error still leaves a tree:
// "/a/gg" prints in full and reports its duplicate flag.
struct ExprCase {
  const char* input;
  const char* shown;   // compact form of the expression, or "" on failure
  const char* errors;  // recorded errors, fatal one last with "!"
};

Syntax plain() {
  return Syntax::make_es({});
}

// The suites below run under names such as Precedence/ExprTest, apart from the plain TEST that
// also uses the name ExprTest.
class ExprTest : public ::testing::TestWithParam<ExprCase> {};

TEST_P(ExprTest, ShapeAndErrors) {
  const ExprCase& c = GetParam();
  auto p = parse(Mode::Expr, plain(), c.input);
  // Also catches an unexpected failure, because a fatal error adds an entry marked "!" that the
  // expected text would lack.
  EXPECT_EQ(p->errors, c.errors) << c.input;
  // A failed parse has no expression to print, so shown is not compared for it.
  if (p->ok) {
    EXPECT_EQ(show(*p->expr), c.shown) << c.input;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, ExprTest,
    ::testing::Values(
        ExprCase{"a - b - c", "((a - b) - c)", ""}, ExprCase{"a ** b ** c", "(a ** (b ** c))", ""},
        ExprCase{"a + b * c", "(a + (b * c))", ""}, ExprCase{"a || b && c", "(a || (b && c))", ""},
        ExprCase{"a | b ^ c & d", "(a | (b ^ (c & d)))", ""},
        ExprCase{"a == b < c << d", "(a == (b < (c << d)))", ""},
        ExprCase{"(a in b instanceof c)", "P(((a in b) instanceof c))", ""},
        ExprCase{"!a + -b", "((!a) + (-b))", ""},
        ExprCase{"typeof a === 'x'", "((typeof a) === 'x')", ""},
        ExprCase{"a++ + ++b", "((a++) + (++b))", ""}, ExprCase{"(-a) ** 2", "(P((-a)) ** 2)", ""},
        ExprCase{"a ?? b", "(a ?? b)", ""}, ExprCase{"(a ?? b) || c", "(P((a ?? b)) || c)", ""},
        ExprCase{"a ?? b || c", "((a ?? b) || c)", "NullishCoalescingWithLogicalOp@0..11"},
        ExprCase{"a || b ?? c", "((a || b) ?? c)", "NullishCoalescingWithLogicalOp@0..6"},
        ExprCase{"-a ** 2", "", "!UnaryInExp@6..7"}, ExprCase{"a, b, c", "(a, b, c)", ""},
        ExprCase{"a ? b : c ? d : e", "(a ? b : (c ? d : e))", ""},
        ExprCase{"a = b = c", "(<target> = (<target> = c))", ""},
        ExprCase{"a.b += 1", "(<target> += 1)", ""},
        ExprCase{"1 += 1", "", "NotSimpleAssign@0..1 !InvalidAssignTarget@0..1"},
        ExprCase{"[a, b] = [b, a]", "(<pat> = <1>)", ""}));

// Several inputs differ only in what follows the bracket. "({a = 1})" is an error as an object,
// yet the same text before "=>" is a valid parameter, so the verdict has to wait for the arrow.
// When the input ends too early, these cases expect the span of the last token: "[a" reports 1..2,
// which is the a.
INSTANTIATE_TEST_SUITE_P(
    Primary, ExprTest,
    ::testing::Values(
        ExprCase{"(a)", "P(a)", ""}, ExprCase{"(a, b)", "P((a, b))", ""},
        ExprCase{"()", "", "!EmptyParenExpr@0..2"},
        ExprCase{"(...a)", "", "!SpreadInParenExpr@4..5"}, ExprCase{"(a,)", "P(a)", ""},
        ExprCase{"() => 1", "=>0", ""}, ExprCase{"(a, ...b) => 1", "=>2", ""},
        ExprCase{"x => x", "=>1", ""}, ExprCase{"async x => x", "async=>1", ""},
        ExprCase{"async (a) => a", "async=>1", ""}, ExprCase{"async (a, b)", "async(a, b)", ""},
        ExprCase{"({a = 1})", "P(<2>)", "AssignProperty@2..7"},
        ExprCase{"({a = 1}) => a", "=>1", ""}, ExprCase{"(...a, b) => 0", "=>1", "TS1014@1..5"},
        ExprCase{"(...a,) => 0", "=>1", "CommaAfterRestElement@5..6"},
        ExprCase{"(a.b) => 0", "=>1", "InvalidPat@1..4"},
        ExprCase{"(a)\n=> a", "", "!LineBreakBeforeArrow@0..3"},
        ExprCase{"a + (b) => c", "", "!ArrowNotAllowed@4..7"},
        ExprCase{"async x;", "", "!Expected@7..8"}, ExprCase{"[a,,b]", "<1>", ""},
        ExprCase{"[a", "", "!Expected@1..2"},
        ExprCase{"/a/gg", "/a/gg", "DuplicatedRegExpFlags@0..5"},
        ExprCase{"/a/xz", "/a/xz", "UnknownRegExpFlags@0..5"}, ExprCase{"`a${b}c${d}`", "`3`", ""},
        ExprCase{"tag`x`", "tag`1`", ""}, ExprCase{"`a${b", "", "!Expected@4..5"},
        ExprCase{"(#x in obj)", "P((#x in obj))", ""}, ExprCase{"yield", "yield", ""},
        ExprCase{"{a b}", "", "!Unexpected@3..4"}));

// Parentheses end an optional chain: "a?.b.c.d" wraps each later link in braces, but "(a?.b).c"
// prints ".c" outside them. Some errors keep the tree, such as a template after "?.", and others
// are fatal, such as "?." in the callee of new. For "!)" the missing operand becomes an invalid
// node and parsing carries on.
INSTANTIATE_TEST_SUITE_P(
    MemberCallNew, ExprTest,
    ::testing::Values(
        ExprCase{"new X", "new(X)", ""}, ExprCase{"new X.y", "new(X.y)", ""},
        ExprCase{"new X().y()", "new(X)().y()", ""},
        ExprCase{"new a?.b()", "", "!OptChainCannotFollowConstructorCall@4..8"},
        ExprCase{"new.target", "new.target", "InvalidNewTarget@0..10"},
        ExprCase{"new.foo", "", "!Unexpected@4..7"}, ExprCase{"import.meta", "import.meta", ""},
        ExprCase{"import.foo", "", "!Unexpected@7..10"}, ExprCase{"import(a,)", "import(a)", ""},
        ExprCase{"import(a, b,)", "import(a, b)", ""},
        ExprCase{"import[0]", "", "!Unexpected@6..7"},
        ExprCase{"super.x", "", "!InvalidSuper@6..7"}, ExprCase{"a?.b", "?{a.b}", ""},
        ExprCase{"a?.[0]", "?{a[0]}", ""}, ExprCase{"a?.(1)", "?{a(1)}", ""},
        ExprCase{"a?.b.c()", "{{?{a.b}.c}()}", ""}, ExprCase{"(a?.b).c", "P(?{a.b}).c", ""},
        ExprCase{"a?.b`x`", "?{a.b}`1`", "TaggedTplInOptChain@0..7"},
        ExprCase{"f(...)", "", "!WithLabel@5..6"},
        ExprCase{"a.# b", "", "!SpaceBetweenHashAndIdent@2..3"}, ExprCase{"a.#b", "a.#b", ""},
        ExprCase{"1++", "(1++)", "TS2406@0..1"}, ExprCase{"a.class.if", "a.class.if", ""},
        ExprCase{"a.b.c(d).e", "a.b.c(d).e", ""}, ExprCase{"a?.b.c.d", "{{?{a.b}.c}.d}", ""},
        ExprCase{"a.b.#c.d", "a.b.#c.d", ""}, ExprCase{"!)", "(!<invalid>)", "TS1109@1..2"}));

// Names, `this`, `null`, `true`, `false`, strings and numbers are read at once where an operand
// starts; what follows them must still continue each level.
INSTANTIATE_TEST_SUITE_P(
    SimpleOperands, ExprTest,
    ::testing::Values(ExprCase{"'s'.length + 1", "('s'.length + 1)", ""},
                      ExprCase{"1..toString()", "1..toString()", ""},
                      ExprCase{"this.a++ * 2", "((this.a++) * 2)", ""},
                      ExprCase{"this?.a(b)", "{?{this.a}(b)}", ""},
                      ExprCase{"(this in b) ? 1 : 2", "(P((this in b)) ? 1 : 2)", ""},
                      ExprCase{"a\n++b", "a", ""}, ExprCase{"a\n=> 1", "a", ""},
                      ExprCase{"a\nb", "a", ""}, ExprCase{"1 instanceof b", "(1 instanceof b)", ""},
                      ExprCase{"1 => 2", "1", ""},
                      ExprCase{"x = 'a' = 1", "", "TS2406@4..7 !InvalidAssignTarget@4..7"},
                      ExprCase{"a`x`.b", "a`1`.b", ""},
                      ExprCase{"a[ ** 2]", "a[(<invalid> ** 2)]", "TS1109@3..5"},
                      ExprCase{"f(a, 'b', 3, this)", "f(a, 'b', 3, this)", ""},
                      ExprCase{"null ?? true.x", "(null ?? true.x)", ""},
                      ExprCase{"false\n++a", "false", ""},
                      ExprCase{"null = 1", "", "TS2406@0..4 !InvalidAssignTarget@0..4"},
                      ExprCase{"undefined === type.of", "(undefined === type.of)", ""},
                      ExprCase{"of => of", "=>1", ""}, ExprCase{"enum + 1", "", "!TS1109@0..4"}));

// Parenthesised lists, array and object literals and templates are read as a
// left-hand side at once too; what follows them must still continue each level.
INSTANTIATE_TEST_SUITE_P(
    BracketedOperands, ExprTest,
    ::testing::Values(ExprCase{"(a).b++ * 2", "((P(a).b++) * 2)", ""},
                      ExprCase{"[a][0](1) instanceof b", "(<1>[0](1) instanceof b)", ""},
                      ExprCase{"({}).x ? 1 : 2", "(P(<2>).x ? 1 : 2)", ""},
                      ExprCase{"`a`.length << 1", "(`1`.length << 1)", ""},
                      ExprCase{"(a)`t` ** 2", "(P(a)`1` ** 2)", ""},
                      ExprCase{"(a)\n++b", "P(a)", ""}, ExprCase{"[a] = [1]", "(<pat> = <1>)", ""},
                      ExprCase{"(a, b) => c || d", "=>2", ""},
                      ExprCase{"(a) += 1", "(<target> += 1)", ""},
                      ExprCase{"[a]++", "(<1>++)", "TS2406@0..3"},
                      ExprCase{"(a?.b)()", "P(?{a.b})()", ""}));

// The links of a chain, from the outermost to the head: each member, call, non-null
// assertion, tagged template and optional chain starts where the chain does.
std::string chain_starts(const ast::Expr& e) {
  std::string out;
  const ast::Expr* p = &e;
  // Ends at the first node that is not a link, which is the head. A call on super or import ends
  // it as well, since its callee holds no expression to follow.
  for (;;) {
    // Written before the kind is tested, so the head adds an entry too: "a.b" inside parentheses
    // gives "1 1 ".
    out += std::to_string(ast::span_of(*p).lo.value) + " ";
    if (p->is_member()) {
      p = &*p->as_member().obj;
    } else if (p->is_call() && p->as_call().callee.is_expr()) {
      p = &*p->as_call().callee.as_expr();
    } else if (p->is_ts_non_null()) {
      p = &*p->as_ts_non_null().expr;
    } else if (p->is_tagged_tpl()) {
      p = &*p->as_tagged_tpl().tag;
    } else if (p->is_opt_chain()) {
      const ast::OptChainBase& b = *p->as_opt_chain().base;
      // The base of an optional chain is either a member or a call, and the walk goes on through
      // its object or its callee.
      p = b.is_member() ? &*b.as_member().obj : &*b.as_call().callee;
    } else {
      return out;
    }
  }
}

// A chain of names read in place, then a suffix read by the general path: the suffix takes
// the chain's start from its head however many names came before it.
TEST(ExprTest, ChainLinksStartAtTheHead) {
  struct Case {
    // Needed for the cases with "!" or type arguments, which only TypeScript syntax accepts.
    bool ts;
    // Each source is wrapped in parentheses, so the chain starts at 1 and a link with a default
    // start of 0 would show up. The as_paren() call below relies on this wrapping.
    const char* src;
    const char* starts;
  };
  // The number of entries is the number of links plus the head: "(a.b!.c!)" has two members and
  // two assertions over a, so five. In "(new a.b.c().d)" the new expression is itself the head,
  // which leaves two.
  const Case cases[] = {
      {false, "(a.b.c[d])", "1 1 1 1 "},     {false, "(a.b?.c.d)", "1 1 1 1 "},
      {false, "(a.b.c`t`.d)", "1 1 1 1 1 "}, {false, "(a.b(c).d[e](f))", "1 1 1 1 1 1 "},
      {false, "(x.y?.[z](w))", "1 1 1 1 "},  {false, "(new a.b.c().d)", "1 1 "},
      {true, "(a.b!.c!)", "1 1 1 1 1 "},     {true, "(a.b.c<T>(d).e)", "1 1 1 1 1 "},
  };
  for (const Case& c : cases) {
    auto p = parse(Mode::Expr, c.ts ? Syntax::make_ts({}) : plain(), c.src);
    // Has to be an ASSERT, because the lines below dereference the expression.
    ASSERT_TRUE(p->ok) << c.src << ": " << p->errors;
    // The scope inside parse() closed when it returned, so the result's arena is put back in scope
    // while its nodes are walked.
    ast::ArenaScope scope(p->arena);
    const ast::Expr& inner = *p->expr->as_paren().expr;
    EXPECT_EQ(chain_starts(inner), c.starts) << c.src;
  }
}

// Object literals print only as their kind number, so these cases check the errors and not the
// properties. Accessor errors point at the key: in "({get a(x) {}})" the span 6..7 is the a. A
// setter without a parameter is expected to report the same error twice.
INSTANTIATE_TEST_SUITE_P(
    Objects, ExprTest,
    ::testing::Values(
        ExprCase{"({get, set: 1, get a() {}, set a(v) {}, async *g() {}, [k]: v, ...c})", "P(<2>)",
                 ""},
        ExprCase{"({get a(x) {}})", "P(<2>)", "GetterParam@6..7"},
        ExprCase{"({set a() {}})", "P(<2>)", "SetterParam@6..7 SetterParam@6..7"},
        ExprCase{"({set a(...b) {}})", "P(<2>)", "RestPatInSetter@6..7"},
        ExprCase{"({a?})", "P(<2>)", "TS1162@3..4"}, ExprCase{"({\"a\"})", "", "!Unexpected@5..6"},
        ExprCase{"({,})", "", "!Unexpected@2..3"}));

// Most bad elements are recorded and the assignment is still built, but a method in an object
// pattern is fatal. Spans tell neighbouring faults apart: in "[...a, b]" the rest element 1..5 is
// reported, in "[...a,]" the comma 5..6.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ExprTest,
    ::testing::Values(ExprCase{"[...a, b] = x", "(<pat> = x)", "NonLastRestParam@1..5"},
                      ExprCase{"[...a,] = x", "(<pat> = x)", "CommaAfterRestElement@5..6"},
                      ExprCase{"[...a = 1] = x", "(<pat> = x)", "TS1048@1..9"},
                      ExprCase{"[f()] = x", "(<pat> = x)", "NotSimpleAssign@1..4"},
                      ExprCase{"[a + b] = x", "(<pat> = x)", "InvalidPat@1..6 InvalidPat@1..6"},
                      ExprCase{"({a() {}} = x)", "", "!InvalidPat@2..8"},
                      ExprCase{"({...a, b} = x)", "P((<pat> = x))", "NonLastRestParam@2..6"},
                      ExprCase{"({...{a}}) => 0", "=>1", "DotsWithoutIdentifier@2..8"},
                      ExprCase{"[a += 1] = x", "(<pat> = x)", "InvalidPat@1..7"}));

// Has no shape to compare. The mode is part of the case because the same text can be valid in one
// and wrong in another.
struct CtxCase {
  Mode mode;
  const char* input;
  const char* errors;
};

class ContextTest : public ::testing::TestWithParam<CtxCase> {};

// Does not look at ok, since the "!" in the error text already tells a failed parse from a
// recovered one.
TEST_P(ContextTest, Errors) {
  const CtxCase& c = GetParam();
  auto p = parse(c.mode, plain(), c.input);
  EXPECT_EQ(p->errors, c.errors) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    YieldAwait, ContextTest,
    ::testing::Values(
        CtxCase{Mode::Script, "function* g(a = yield) {}", "!YieldParamInGen@16..21"},
        CtxCase{Mode::Script, "function* g() { yield\n* a }", "TS1109@22..23"},
        CtxCase{Mode::Script, "function* g() { yield* a; yield /re/; (yield) }", ""},
        CtxCase{Mode::Script, "function* g() { yield {", "!WithLabel@23..23"},
        CtxCase{Mode::Script, "function f() { await x }", "AwaitInFunction@21..22"},
        CtxCase{Mode::Script, "async function f() { await* x }", "!AwaitStar@26..27"},
        CtxCase{Mode::Script, "await;", ""},
        CtxCase{Mode::Script, "x = await y", "TopLevelAwaitInScript@4..9"},
        CtxCase{Mode::Module, "f(await)", "InvalidIdentInAsync@2..7"},
        CtxCase{Mode::Module, "let x = await;", "InvalidIdentInAsync@8..13"},
        CtxCase{Mode::Script, "var await = 1; await", ""},
        CtxCase{Mode::Script, "'use strict'; var \\u0061wait; await", ""},
        CtxCase{Mode::Script, "function f() { await + 1 }", ""},
        CtxCase{Mode::Program, "await x; var await;", "InvalidIdentInStrict@13..18"},
        CtxCase{Mode::Program, "import x from 'y'; \\u0061wait", "!EscapeInReservedWord@19..29"},
        CtxCase{Mode::Program, "a\\u0077ait x", "!ExpectedSemiForExprStmt@11..12"},
        CtxCase{Mode::Module, "await\nx", ""},
        CtxCase{Mode::Module, "a\\u0077ait x", "!EscapeInReservedWord@0..10"},
        CtxCase{Mode::Module, "delete x", "TS1102@7..8"}, CtxCase{Mode::Script, "delete x", ""},
        CtxCase{Mode::Module, "var let = 1", "InvalidIdentInStrict@4..7"},
        CtxCase{Mode::Module, "let let = 1", "!Unexpected@4..7"},
        CtxCase{Mode::Script, "var enum = 1", "InvalidIdentInStrict@4..8"},
        CtxCase{Mode::Module, "var static = 1", "InvalidIdentInStrict@4..10"},
        CtxCase{Mode::Module, "x = static + undefined",
                "InvalidIdentInStrict@4..10 InvalidIdentInStrict@4..10"},
        CtxCase{Mode::Script, "import.meta", "ImportMetaInScript@0..11"},
        CtxCase{Mode::Script, "super.x", "!InvalidSuper@6..7"},
        CtxCase{Mode::Script, "class A extends B { m() { super.x; super(); } }",
                "InvalidSuperCall@35..40"},
        CtxCase{Mode::Script, "(function() { new.target })", ""},
        CtxCase{Mode::Script, "'use strict'; (eval) => 0", "EvalAndArgumentsInStrict@15..19"},
        CtxCase{Mode::Script, "(eval) => 0", ""},
        CtxCase{Mode::Module, "(eval) => 0", "EvalAndArgumentsInStrict@1..5"}));

// A declaration file names `await` freely, but once the text turns out to be
// a module the name stands only where a module reads one.
TEST(ContextTest, AmbientAwaitNameReadsAsAModuleWould) {
  TsSyntax ts;
  // Turns on declaration file reading, which plain() cannot express, so these cases run in their
  // own loop and not through ContextTest.
  ts.dts = true;
  // In the first two cases the sign of a module, "await ++e" or "export {}", comes after the
  // label, yet the error points back at the label, 0..5. With no such sign the label is accepted,
  // and await as a bare statement or in parentheses passes even when one follows.
  const CtxCase cases[] = {
      {Mode::Program, "await:;\nawait ++e;", "InvalidIdentInAsync@0..5"},
      {Mode::Program, "await\n: ;\nexport {}", "InvalidIdentInAsync@0..5"},
      {Mode::Program, "await;\n(await);\nawait ++e;", ""},
      {Mode::Program, "await: ;", ""},
      {Mode::Module, "await;\nf(await);", ""},
  };
  for (const CtxCase& c : cases)
    EXPECT_EQ(parse(c.mode, Syntax::make_ts(ts), c.input)->errors, c.errors) << c.input;
}

// An escaped word is a name, never a keyword: a reserved one only where any
// identifier name may stand (property and member names).
INSTANTIATE_TEST_SUITE_P(
    EscapedWords, ContextTest,
    ::testing::Values(
        CtxCase{Mode::Script, "({ ext\\u0065nds: 1 }).ext\\u0065nds", ""},
        CtxCase{Mode::Script, "class C { \\u0069f() {} }", ""},
        CtxCase{Mode::Script, "({ \\u0069f })", "!EscapeInReservedWord@3..10"},
        CtxCase{Mode::Script, "({ if })", "!InvalidIdentInStrict@3..5"},
        CtxCase{Mode::Script, "x = \\u0069f", "!EscapeInReservedWord@4..11"},
        CtxCase{Mode::Script, "l\\u0065t\na", ""}, CtxCase{Mode::Script, "l\\u0065t\n[0]", ""},
        CtxCase{Mode::Script, "let l\\u0065t", "!Unexpected@4..12"},
        CtxCase{Mode::Script, "if (a) l\\u0065t\n[0] = 1", ""},
        CtxCase{Mode::Script, "if (a) let\n[0] = 1", "DeclNotAllowed@7..10"},
        CtxCase{Mode::Script, "for (\\u0061sync of x);", ""},
        CtxCase{Mode::Script, "for (async of x);", "TS1106@5..10"},
        CtxCase{Mode::Script, "({ g\\u0065t x() {} })", "!Unexpected@12..13"},
        CtxCase{Mode::Script, "class C { static constructor() {} }", ""},
        CtxCase{Mode::Script, "class C { static async *constructor() {} }", ""},
        CtxCase{Mode::Script, "class C { async constructor() {} }", "!AsyncConstructor@16..27"},
        CtxCase{Mode::Script, "class C { static { (function await(await) {}); } }", ""},
        CtxCase{Mode::Script, "class C { static { function await() {} } }",
                "!ExpectedIdent@28..33"}));

}  // namespace
}  // namespace quarn::ecma::testing
