/*
 * Exercises the JSON parser, its conversion to a tree, the float formatter and the text reader's
 * error messages. Each test feeds a literal and checks either the resulting nodes or the exact
 * message with its line and column. `parse` keeps the members as written, while `to_tree` folds
 * repeated keys, and other tests rely on that difference.
 */
#include "quarn/compiler_base/json.h"

#include <gtest/gtest.h>

#include "quarn/compiler_base/read.h"
#include "quarn/compiler_base/roads.h"

namespace quarn::options::json {
namespace {

TEST(Json, KeepsRepeatedKeysInOrderAndTellsIntegersFromFloats) {
  Document d = parse(R"({"b": 1, "a": -2, "b": 2.0, "c": 18446744073709551616, "d": 1e2})");
  ASSERT_FALSE(d.error);
  const Node& o = d.root;
  ASSERT_EQ(o.members.size(), 5u);
  EXPECT_EQ(o.members[0].key, "b");
  EXPECT_EQ(o.members[0].value.kind, Kind::UInt);
  EXPECT_EQ(o.members[1].value.kind, Kind::NegInt);
  EXPECT_EQ(o.members[2].value.kind, Kind::Float);
  EXPECT_EQ(o.members[3].value.kind, Kind::Float);  // beyond 64 bits
  EXPECT_EQ(o.members[4].value.kind, Kind::Float);
  auto tree = to_tree(d);
  ASSERT_TRUE(tree);
  // Five parsed members become four: the second `b` replaces the first one's value without moving
  // it, so `b` stays ahead of `a`.
  ASSERT_EQ(tree->members.size(), 4u);
  EXPECT_EQ(tree->members[0].key, "b");  // first place, last value
  EXPECT_EQ(tree->members[0].value.kind, Kind::Float);
  EXPECT_EQ(tree->members[1].key, "a");
}

// Shortest digits that read back to the same double, padded with zeros and never in exponent form:
// 2^64 gives 18446744073709552000.0.
TEST(Json, FormatsFloatsShortestWithPointZero) {
  struct {
    double v;
    const char* text;
  } cases[] = {{2.0, "2.0"},
               {1.5, "1.5"},
               {0.1, "0.1"},
               {-3.0, "-3.0"},
               {1e21, "1000000000000000000000.0"},
               {1e-7, "0.0000001"},
               {0.0, "0.0"},
               {18446744073709551616.0, "18446744073709552000.0"}};
  for (auto& c : cases) EXPECT_EQ(format_float(c.v), c.text);
}

// Columns count from 1 and restart after a newline, so the stray `1` on the second line is at
// column 7.
TEST(Json, SyntaxErrorsCarryTheirPlace) {
  struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"{\"a\": tru}", "expected ident at line 1 column 10"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\n  \"a\" 1}", "expected `:` at line 2 column 7"},
      {"\"abc", "EOF while parsing a string at line 1 column 5"},
      {"01", "invalid number at line 1 column 2"},
      {"1e400", "number out of range at line 1 column 1"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
  };
  for (auto& c : cases) {
    auto res = from_text<Node>(c.text);
    ASSERT_FALSE(res) << c.text;
    EXPECT_EQ(res.error(), c.message) << c.text;
  }
}

TEST(Json, DeepNestingIsAnErrorNotACrash) {
  std::string deep(100000, '[');
  auto res = from_text<Node>(deep);
  ASSERT_FALSE(res);
  // 24 is the length of the expected text; the position after it is not compared.
  EXPECT_EQ(res.error().substr(0, 24), "recursion limit exceeded");
}

TEST(Json, DecodesEscapes) {
  // The surrogate pair must join into one code point, giving four UTF-8 bytes.
  Document d = parse(R"("a\"\\\/\n\u00e9\ud83d\ude00")");
  ASSERT_FALSE(d.error);
  EXPECT_EQ(d.root.s, "a\"\\/\n\xc3\xa9\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace quarn::options::json
