// Side-effect extraction: the parts of a dropped expression that must still
// run, printed as one sequence ("-" for none) without the parentheses the
// fixer would add.

#include <gtest/gtest.h>

#include <string>

#include "quarn/ecma/utils/side_effects.h"
#include "snippet.h"

namespace quarn::utils {
namespace {

using testing::Snippet;

std::string extract(const char* src, bool refs_safe = false, bool ts = false,
                    Conversions conv = Conversions::Free) {
  Snippet s(src, ts);
  if (!s.parsed()) return "<parse error>";
  s.ctx().unresolved_refs_safe = refs_safe;
  ast::Box<ast::Expr>& slot = s.module().body.back().as_stmt().as_expr().expr;
  ast::Box<ast::Expr> e = std::move(slot);
  if (e->is_paren()) e = std::move(e->as_paren().expr);
  ast::Vec<ast::Box<ast::Expr>> out;
  extract_side_effects_into(s.ctx(), conv, out, std::move(e));
  if (out.empty()) return "-";
  slot = ast::expr_from_exprs(std::move(out));
  std::string printed = s.print();
  return printed.substr(printed.rfind(';') == std::string::npos ? 0 : printed.rfind(';') + 1);
}

struct Case {
  const char* src;
  const char* expected;
};

TEST(SideEffects, Extracted) {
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

TEST(SideEffects, UnresolvedRefsSafe) {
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
  extract_side_effects_into(s.ctx(), Conversions::Free, out, std::move(s.stmt(0).as_expr().expr));
  extract_side_effects_into(s.ctx(), Conversions::Free, out, std::move(s.stmt(1).as_expr().expr));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->as_call().callee.as_expr()->as_ident().sym, "f");
  EXPECT_EQ(out[1]->as_call().callee.as_expr()->as_ident().sym, "g");
}

TEST(SideEffects, InvalidInputStops) {
  Snippet s("1");
  ASSERT_TRUE(s.parsed());
  ast::Vec<ast::Box<ast::Expr>> out;
  ast::Box<ast::Expr> invalid{ast::Expr(ast::Invalid(Span()))};
  EXPECT_THROW(extract_side_effects_into(s.ctx(), Conversions::Free, out, std::move(invalid)),
               InternalError);
}

}  // namespace
}  // namespace quarn::utils
