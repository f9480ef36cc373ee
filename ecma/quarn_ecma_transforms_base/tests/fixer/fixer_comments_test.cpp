// Comments of removed parentheses: parentheses that come back keep their span
// (and so their comments); the comments of those that do not come back move
// to the expression they held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixer/fixer_test_util.h"

namespace quarn::transforms::testing {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

// Works in a Compilation of its own, so the comments of one input cannot show up in the print of
// another. A parse failure comes back as text that matches no expected print, which puts the
// parser's message in the test output.
std::string fixed_with_comments(const char* input, bool remover_first) {
  Compilation c;
  Compilation::Parsed p = c.parse(input, Syntax(), true);
  if (!p.program) return "parse error: " + p.error;
  // Without the remover the fixer meets the parentheses still in the tree; after it they are gone
  // and the needed ones must be put back. Both ways have to give the same text.
  if (remover_first) run_remover(*p.program, &c.comments);
  run_fixer(*p.program, &c.comments);
  std::string out = c.print(*p.program, false, true);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(FixerComments, MoveToTheInnerExpressionOrStayWithParenthesesPutBack) {
  const Case cases[] = {
      {"x = /* c */ (a + b);", "x = /* c */ a + b;"},
      {"x = (a + b) /* t */;", "x = a + b /* t */ ;"},
      {"x = /* c */ ((a));", "x = /* c */ a;"},
      {"x = /* c */ (((a + b)));", "x = /* c */ a + b;"},
      {"x = /* c */ (a + b) * c;", "x = /* c */ (a + b) * c;"},
      {"x = /* c */ ((a + b)) * c;", "x = /* c */ (a + b) * c;"},
      {"x = (a + b /* i */) * c;", "x = (a + b /* i */ ) * c;"},
      {"if (\n// c\n((a) || (b))) {}", "if (// c\na || b) {}"},
      {"f(/* c */ (a), /* d */ (b));", "f(/* c */ a, /* d */ b);"},
      {"/* c */ (function () {})();", "/* c */ (function() {})();"},
  };
  for (bool remover_first : {false, true})
    for (const Case& c : cases)
      EXPECT_EQ(fixed_with_comments(c.input, remover_first), c.expected)
          << c.input << (remover_first ? " (remover, then fixer)" : " (fixer)");
}

// A comment that ends a line must not come between `return`, `throw` or
// `yield` and its value, nor between an operand and its `++`, nor after an
// `async` that begins an arrow: the statement would end there. Each print
// computes what its source does.
TEST(FixerComments, NoLineBreakWhereTheGrammarForbidsOne) {
  // In the first row `.filter` needs no pair around `a`, but without one the line comment would
  // stand between `return` and `a`, and its line break would make the function return undefined.
  // The pair therefore moves out to hold the whole value. Before a postfix `++` or `--` it stays
  // around the operand.
  const Case cases[] = {
      {"function f(a) { return ( // c\n a ).filter(Boolean); } r = f([0, 1]);",
       "function f(a) {\n    return(// c\n    a.filter(Boolean));\n}\nr = f([\n    0,\n    1\n]);"},
      {"function f(a) { return ( /* c\n */ a ).length; } r = f([0, 1]);",
       "function f(a) {\n    return(/* c\n */ a.length);\n}\nr = f([\n    0,\n    1\n]);"},
      {"function f(a) { return (( // c\n a ) || 0)(1); } r = f(String);",
       "function f(a) {\n    return (// c\n    a || 0)(1);\n}\nr = f(String);"},
      {"function f(a) { return ( // c\n a )`x`; } r = f(String.raw);",
       "function f(a) {\n    return(// c\n    a`x`);\n}\nr = f(String.raw);"},
      {"function f(a) { return ( // c\n a )++; } r = f(1);",
       "function f(a) {\n    return(// c\n    a++);\n}\nr = f(1);"},
      {"function f() { throw ( // c\n 1 ).toString(); } try { f(); } catch (e) { r = e; }",
       "function f() {\n    throw(// c\n    1..toString());\n}\ntry {\n    f();\n} catch (e) {\n   "
       " r = e;\n}"},
      {"function* g() { yield ( // c\n 2 ).toString(); } r = g().next().value;",
       "function* g() {\n    yield(// c\n    2..toString());\n}\nr = g().next().value;"},
      {"var q = 1; ( q // c\n )++; r = q;", "var q = 1;\n(q // c\n)++;\nr = q;"},
      {"var o = {q: 1}; ( o.q /* c\n */ )--; r = o.q;",
       "var o = {\n    q: 1\n};\n(o.q /* c\n */ )--;\nr = o.q;"},
      {"var f = async ( // c\n x ) => x; r = typeof f;",
       "var f = async (// c\nx)=>x;\nr = typeof f;"},
  };
  // Filled over both loops and checked in one call: 10 inputs, 2 pass orders and 2 prints make 40
  // cases.
  std::vector<NodeCase> node_cases;
  for (bool remover_first : {false, true})
    for (const Case& c : cases) {
      EXPECT_EQ(fixed_with_comments(c.input, remover_first), c.expected)
          << c.input << (remover_first ? " (remover, then fixer)" : " (fixer)");
      // The table states the readable print alone; the minified one is checked by what it
      // computes.
      for (bool minify : {false, true}) {
        Compilation comp;
        Compilation::Parsed p = comp.parse(c.input, Syntax(), true);
        ASSERT_TRUE(p.program) << p.error;
        if (remover_first) run_remover(*p.program, &comp.comments);
        run_fixer(*p.program, &comp.comments);
        // Each input leaves its result in `r`. The added last line makes that the value of the
        // script, for the print and the source alike.
        node_cases.push_back(NodeCase{c.input, "value",
                                      comp.print(*p.program, minify, true) + "\nr",
                                      std::string(c.input) + "\nr", ""});
      }
    }
  if (node_available()) {
    EXPECT_EQ(node_check(node_cases), "");
  }
}

// The remover moves the comments in the same way.
TEST(FixerComments, RemoverMovesThemToo) {
  // No fixer runs here, so the print lacks the pair that `* c` needs, while the comment has
  // already moved to `a`.
  Compilation c;
  Compilation::Parsed p = c.parse("x = /* c */ ((a + b)) * c;", Syntax(), true);
  ASSERT_TRUE(p.program);
  run_remover(*p.program, &c.comments);
  EXPECT_EQ(c.print(*p.program, false, true), "x = /* c */ a + b * c;\n");
}

}  // namespace
}  // namespace quarn::transforms::testing
