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

std::string fixed_with_comments(const char* input, bool remover_first) {
  Compilation c;
  Compilation::Parsed p = c.parse(input, Syntax(), true);
  if (!p.program) return "parse error: " + p.error;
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

// The remover moves the comments in the same way.
TEST(FixerComments, RemoverMovesThemToo) {
  Compilation c;
  Compilation::Parsed p = c.parse("x = /* c */ ((a + b)) * c;", Syntax(), true);
  ASSERT_TRUE(p.program);
  run_remover(*p.program, &c.comments);
  EXPECT_EQ(c.print(*p.program, false, true), "x = /* c */ a + b * c;\n");
}

}  // namespace
}  // namespace quarn::transforms::testing
