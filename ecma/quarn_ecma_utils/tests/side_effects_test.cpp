// Side-effect extraction: the parts of a dropped expression that must still
// run, printed as one sequence ("-" for none) without the parentheses the
// fixer would add.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "quarn/ecma/utils/side_effects.h"
#include "snippet.h"

namespace quarn::utils {
namespace {

using testing::Snippet;

// Feeds short scripts to the side-effect helpers and compares what they keep. The extraction cases
// take the expression out of the last statement, collect the parts that must still run, put them
// back into the same statement and compare its printed text; earlier statements serve only to
// declare names. Other tests ask the yes-or-no helpers directly or inspect the collected nodes.
// The same source is often run under several rule sets, since the result depends on whether
// conversions, reads and calls count as effects.
std::string extract_with(const char* src, const UnusedRules& rules, bool refs_safe = false,
                         bool ts = false) {
  Snippet s(src, ts);
  if (!s.parsed()) return "<parse error>";
  s.ctx().unresolved_refs_safe = refs_safe;
  ast::Box<ast::Expr>& slot = s.module().body.back().as_stmt().as_expr().expr;
  // The statement is left without its expression from here until slot is filled again, so the tree
  // must not be printed in between.
  ast::Box<ast::Expr> e = std::move(slot);
  if (e->is_paren()) e = std::move(e->as_paren().expr);
  ast::Vec<ast::Box<ast::Expr>> out;
  extract_side_effects_into(s.ctx(), rules, out, std::move(e));
  // Returns before printing, as slot is still empty here.
  if (out.empty()) return "-";
  slot = ast::expr_from_exprs(std::move(out));
  std::string printed = s.print();
  // Keeps what follows the last semicolon: "let a; a + f()" prints as "let a;f()" and yields
  // "f()". This relies on the printer omitting the final semicolon, and an expected text cannot
  // itself contain one.
  return printed.substr(printed.rfind(';') == std::string::npos ? 0 : printed.rfind(';') + 1);
}

// By default operand conversions count as free, so "-f()" shrinks to "f()".
std::string extract(const char* src, bool refs_safe = false, bool ts = false,
                    Conversions conv = Conversions::Free) {
  return extract_with(src, UnusedRules::standard(conv), refs_safe, ts);
}

struct Case {
  const char* src;
  const char* expected;
};

TEST(SideEffects, Extracted) {
  // Reading an undeclared name such as foo can throw, so it stays, while a declared a or a known
  // global such as Math goes. typeof does not throw on an undeclared name, hence "-" for "typeof
  // foo". A spread in an array runs an iterator, so that array is kept whole.
  const Case cases[] = {
      {"this", "-"},
      {"1", "-"},
      {"(function () { f(); })", "-"},
      {"() => f()", "-"},
      {"let a; a", "-"},
      {"undefined", "-"},
      {"NaN", "-"},
      {"Math", "-"},
      {"Date", "-"},
      {"document", "-"},
      {"Promise", "-"},
      {"foo", "foo"},
      {"typeof foo", "-"},
      {"typeof foo.bar", "foo.bar"},
      {"let a; a + f()", "f()"},
      {"a + f()", "a,f()"},
      {"a || f()", "a||f()"},
      {"a ?? f()", "a??f()"},
      {"a ? b : c", "a?b:c"},
      {"!f()", "f()"},
      {"void 0", "-"},
      {"-f()", "f()"},
      {"let o; delete o.p", "delete o.p"},
      {"new Date()", "-"},
      {"new Date", "-"},
      {"new Date(1)", "new Date(1)"},
      {"new Foo()", "new Foo"},
      {"(a.b)", "a.b"},
      {"f(), 1, g()", "f(),g()"},
      {"[1, f(), , g()]", "f(),g()"},
      {"[1, f(), ...g()]", "[1,f(),...g()]"},
      {"`a${f()}b${1}`", "f()"},
      {"let t; t`a${f()}`", "t`a${f()}`"},
      {"({ a: 1, b: f(), [k()]: 2 })", "f(),k()"},
      {"({ a: 1, ...s })", "{...s}"},
      {"({ [k()]: 1, a: 2, ...s })", "{[k()]:1,...s}"},
      {"({ get [k()]() {} })", "k()"},
      {"({ m() {} })", "-"},
      {"let x; ({ x })", "-"},
      {"({ x })", "x"},
      {"({ Math })", "-"},
      {"x = 1", "x=1"},
      {"x++", "x++"},
      {"f()", "f()"},
      {"a?.b", "a?.b"},
      {"import.meta", "import.meta"},
      {"(class {})", "-"},
      {"(class { static x = f(); })", "class{static x=f()}"},
      {"f() + g() * h()", "f(),g(),h()"},
  };
  for (const Case& c : cases) EXPECT_EQ(extract(c.src), c.expected) << c.src;
}

// With Conversions::Run what converts an operand that may run code or throw
// stays whole.
TEST(SideEffects, ConversionsRun) {
  // Adding to an unknown a may call its valueOf, and 1 + 1n throws, so both stay. "!" and "==="
  // call no user code, so only their operands matter. typeof yields a string, which makes the
  // conversion around "typeof f()" harmless and leaves just f().
  const Case cases[] = {
      {"let a; a + 1", "a+1"},
      {"let a; a + f()", "a+f()"},
      {"1 + f()", "1+f()"},
      {"'a' + 1 + typeof f()", "f()"},
      {"1 + 1n", "1+1n"},
      {"let a; -a", "-a"},
      {"let a; !a", "-"},
      {"let a; a === f()", "f()"},
      {"let a; `${a}`", "`${a}`"},
      {"`${1}${typeof f()}`", "f()"},
      {"let a; ({ [a]: 1 })", "{[a]:1}"},
      {"({ ['k']: f() })", "f()"},
      {"let a; [a - 1, 2]", "a-1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(extract(c.src, false, false, Conversions::Run), c.expected) << c.src;
}

// Each rule where the callers' standards differ, against the standard.
TEST(SideEffects, Rules) {
  // Kept in a named variable because the rule set stores its address; it has to outlive the loop
  // that uses the rules.
  const std::function<bool(const ast::Ident&)> not_a = [](const ast::Ident& i) {
    return i.sym != "a";
  };
  UnusedRules keep_reads = UnusedRules::standard(Conversions::Run);
  keep_reads.declared_reads = UnusedRules::Reads::Keep;
  // Copied from keep_reads, so the variants that start from it also count conversions as effects.
  UnusedRules ask = keep_reads;
  ask.declared_reads = UnusedRules::Reads::Ask;
  ask.read_inert = &not_a;
  UnusedRules names = keep_reads;
  names.names_stay = true;
  UnusedRules literals = keep_reads;
  literals.bigint_literals_stay = true;
  literals.early_errors_stay = true;
  UnusedRules calls = UnusedRules::standard(Conversions::Run);
  calls.calls_taken_apart = true;
  UnusedRules plain = UnusedRules::standard(Conversions::Run);
  plain.objects = UnusedRules::Objects::Plain;
  const UnusedRules run = UnusedRules::standard(Conversions::Run);
  struct Row {
    const char* src;
    const UnusedRules* rules;
    const char* expected;
    const char* standard;
  };
  // In the second row not_a returns false for a, so that read stays; b is inert and goes; the
  // undeclared c stays under either set. Math.floor is taken apart only when its arguments are
  // known to convert without running code: "typeof f()" qualifies, the result of f() does not.
  const Row rows[] = {
      {"let a; [a, 1]", &keep_reads, "a", "-"},
      {"let a, b; [a, b, c]", &ask, "a,c", "c"},
      {"let a; typeof a", &keep_reads, "typeof a", "-"},
      {"typeof c", &keep_reads, "-", "-"},
      {"[this, NaN, 1]", &names, "this,NaN", "-"},
      {"[1n, 2]", &literals, "1n", "-"},
      {"[/a/, 1]", &literals, "/a/", "-"},
      {"Math.floor(1, typeof f())", &calls, "f()", "Math.floor(1,typeof f())"},
      {"Math.floor(f())", &calls, "Math.floor(f())", "Math.floor(f())"},
      {"let a; Math.floor(a)", &calls, "Math.floor(a)", "Math.floor(a)"},
      {"({ b: f(), get c() {} })", &plain, "{b:f(),get c(){}}", "f()"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(extract_with(r.src, *r.rules), r.expected) << r.src;
    // The standard set runs on the same source, showing which rows owe their result to the changed
    // rule.
    EXPECT_EQ(extract_with(r.src, run), r.standard) << r.src;
  }
}

// The strictest set: only operators over literals run nothing.
TEST(SideEffects, OperatorsOnly) {
  const UnusedRules strict = UnusedRules::operators_only();
  const std::pair<const char*, bool> rows[] = {
      {"1 + 2", false},     {"[1, 'a' + 2]", false}, {"!0 ? 1 : void 2", false},
      {"1n", false},        {"let a; a", true},      {"undefined", true},
      {"this", true},       {"/a/", true},           {"({})", true},
      {"Math.floor", true}, {"Math.floor(1)", true}, {"(function () {})", true},
      {"'a' + {}", true},
  };
  for (const auto& [src, effects] : rows) {
    Snippet s(src);
    ASSERT_TRUE(s.parsed()) << src;
    // Takes the last statement, so "let a; a" tests the read and not the declaration.
    const ast::Expr& e = *s.module().body.back().as_stmt().as_expr().expr;
    EXPECT_EQ(expr_may_have_side_effects(e, s.ctx(), strict), effects) << src;
  }
}

// Only `Date` and an empty plain function construct; `Date` converts what
// it is given.
TEST(SideEffects, ConstructReducesToArgs) {
  const UnusedRules run = UnusedRules::standard(Conversions::Run);
  // An unknown o may run code when Date converts it, whereas 1 and 'a' cannot. Math.floor, async
  // functions and generators are not constructors, so new throws on them and the expression cannot
  // shrink to its arguments.
  const std::pair<const char*, bool> rows[] = {
      {"new Date()", true},
      {"new Date(1, 'a')", true},
      {"let o; new Date(o)", false},
      {"new (function () {})(1)", true},
      {"new Math.floor(1)", false},
      {"new (async function () {})()", false},
      {"new (function* () {})()", false},
      {"new Date(...[1])", false},
  };
  for (const auto& [src, reduces] : rows) {
    Snippet s(src);
    ASSERT_TRUE(s.parsed()) << src;
    const ast::Expr* e = &*s.module().body.back().as_stmt().as_expr().expr;
    if (e->is_paren()) e = &*e->as_paren().expr;
    const ast::NewExpr& n = e->as_new();
    const ast::Expr* callee = &*n.callee;
    // A function expression used as callee is written in parentheses, and the helper is given the
    // function itself.
    if (callee->is_paren()) callee = &*callee->as_paren().expr;
    EXPECT_EQ(construct_reduces_to_args(*callee, n.args, s.ctx(), run), reduces) << src;
  }
}

TEST(SideEffects, UnresolvedRefsSafe) {
  // An undeclared name is kept by default because reading it may throw; this setting lifts that.
  EXPECT_EQ(extract("foo", true), "-");
  EXPECT_EQ(extract("foo + f()", true), "f()");
  EXPECT_EQ(extract("({ foo })", true), "-");
}

TEST(SideEffects, TypeScriptWrappers) {
  EXPECT_EQ(extract("f()!", false, true), "f()");
  EXPECT_EQ(extract("f() as T", false, true), "f()");
  EXPECT_EQ(extract("<T>f()", false, true), "f()");
  EXPECT_EQ(extract("f() satisfies T", false, true), "f()");
  EXPECT_EQ(extract("[f()] as const", false, true), "f()");
}

TEST(SideEffects, EarlierItemsStayFirst) {
  Snippet s("f(); g() + 1;");
  ASSERT_TRUE(s.parsed());
  ast::Vec<ast::Box<ast::Expr>> out;
  // Both calls append to the same list, so a later extraction must leave earlier items in place.
  extract_side_effects_into(s.ctx(), Conversions::Free, out, std::move(s.stmt(0).as_expr().expr));
  extract_side_effects_into(s.ctx(), Conversions::Free, out, std::move(s.stmt(1).as_expr().expr));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->as_call().callee.as_expr()->as_ident().sym, "f");
  // "g() + 1" has shrunk to its call, since the addition counts as free here.
  EXPECT_EQ(out[1]->as_call().callee.as_expr()->as_ident().sym, "g");
}

TEST(SideEffects, InvalidInputStops) {
  Snippet s("1");
  ASSERT_TRUE(s.parsed());
  ast::Vec<ast::Box<ast::Expr>> out;
  ast::Box<ast::Expr> invalid{ast::Expr(ast::Invalid(Span()))};
  // A node that stands for invalid syntax has to raise an error instead of being silently dropped.
  EXPECT_THROW(extract_side_effects_into(s.ctx(), Conversions::Free, out, std::move(invalid)),
               InternalError);
}

}  // namespace
}  // namespace quarn::utils
