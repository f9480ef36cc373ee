// The literal test and its size measure.

#include <gtest/gtest.h>

#include <string>

#include "quarn/ecma/utils/literal.h"
#include "snippet.h"

namespace quarn::utils {
namespace {

using testing::Snippet;

// Checks which syntax counts as a literal and what size it is given. Most cases are source
// snippets that are parsed, measured and turned into one short string, so that the verdict and the
// cost are compared together. The remaining tests pick nodes out of a parsed tree by hand, to
// reach inputs that are not whole expressions, such as element lists, single properties and an
// absent expression.
struct Case {
  const char* src;
  bool json;  // allow_non_json false
  const char* expected;
  bool ts = false;
  bool jsx = false;
};

std::string measure(const Case& c) {
  Snippet s(c.src, c.ts, c.jsx);
  if (!s.parsed()) return "<parse error>";
  // The flag is inverted: a case marked json must be measured with non-JSON forms disallowed.
  auto [lit, cost] = measure_literal(s.last_expr(), !c.json);
  // For a non-literal the cost is dropped, so no case pins it down.
  return lit ? "literal " + std::to_string(cost) : "not";
}

TEST(Literal, Measure) {
  // The expected costs add up from the parts. An array is 2 plus 1 per element plus the elements'
  // own costs, so "[...[1, 2]]" is 2 + 1 + 4 = 7. A property with a string or identifier key is 3
  // plus the key's UTF-8 bytes plus its value: 'é' has two bytes, giving 5.
  const Case cases[] = {
      {"[1, 2, 3]", true, "literal 5"},
      {"[]", true, "literal 2"},
      {"({})", true, "literal 0"},
      {"({ a: 1 })", true, "literal 4"},
      {"({ 'ab': [1], c: 'x' })", true, "literal 12"},
      {"({ 1: 'a' })", true, "literal 6"},
      {"({ 'é': 0 })", true, "literal 5"},
      {"[1, , 2]", false, "literal 5"},
      {"[1, , 2]", true, "not"},
      {"1e999", false, "literal 0"},
      {"1e999", true, "not"},
      {"({ 1e999: 1 })", true, "not"},
      {"NaN", false, "not"},
      {"[-1]", false, "not"},
      {"((1))", false, "literal 0"},
      {"`a`", false, "literal 0"},
      {"`a${x}`", false, "not"},
      {"/a/", false, "not"},
      {"1n", false, "literal 0"},
      {"({ 1n: 0 })", false, "not"},
      {"({ a })", false, "not"},
      {"({ ...x })", false, "not"},
      {"({ [k]: 1 })", false, "not"},
      {"({ ['k']: 1 })", false, "not"},
      {"({ m() {} })", false, "not"},
      {"({ get a() { return 1; } })", false, "not"},
      {"[...[1, 2]]", false, "literal 7"},
      {"[null, true, 'a', [{}]]", true, "literal 9"},
      {"[x]", false, "not"},
      {"[f()]", false, "not"},
      {"[1] as T", false, "literal 3", true},
      {"[1] as const", false, "not", true},
      {"[1] satisfies T", false, "literal 3", true},
      {"<div a=\"1\" b={2}>text{'x'}<b>{3}</b></div>", false, "literal 0", false, true},
      {"<div {...p} />", false, "not", false, true},
      {"<div a={x} />", false, "not", false, true},
      {"<>{[1]}</>", false, "literal 3", false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(measure(c), c.expected) << c.src;
}

TEST(Literal, SuperProperties) {
  Snippet s("class A extends B { m() { super.x; super[k]; super['k']; } }");
  ASSERT_TRUE(s.parsed());
  const ast::Vec<ast::Stmt>& body =
      s.stmt(0).as_decl().as_class().class_->body[0].as_method().function->body->stmts;
  // A fixed name after super is a literal, also when written as ['k']; super[k] is not, since it
  // reads a variable.
  EXPECT_TRUE(node_is_literal(*body[0].as_expr().expr));
  EXPECT_FALSE(node_is_literal(*body[1].as_expr().expr));
  EXPECT_TRUE(node_is_literal(*body[2].as_expr().expr));
}

TEST(Literal, OtherNodes) {
  Snippet s("[1, , 'a']; ({ a: 1, b: [2] });");
  ASSERT_TRUE(s.parsed());
  const ast::ArrayLit& arr = s.stmt(0).as_expr().expr->as_array();
  // The element list is measured without its array, so neither brackets nor elements add to the
  // cost.
  auto [lit, cost] = measure_literal(arr.elems, false);
  EXPECT_TRUE(lit);
  EXPECT_EQ(cost, 0u);
  const ast::ObjectLit& obj = s.stmt(1).as_expr().expr->as_paren().expr->as_object();
  auto [olit, ocost] = measure_literal(obj.props, false);
  EXPECT_TRUE(olit);
  // "a: 1" costs 4; "b: [2]" costs 4 plus 3 for its array.
  EXPECT_EQ(ocost, 4u + 7u);
  EXPECT_TRUE(node_is_literal(*obj.props[1].as_prop()));
  ast::Option<ast::Box<ast::Expr>> absent;
  EXPECT_EQ(measure_literal(absent, false), std::make_pair(true, std::size_t{0}));
}

}  // namespace
}  // namespace quarn::utils
