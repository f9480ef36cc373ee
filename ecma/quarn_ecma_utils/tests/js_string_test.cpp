// String values as the tree holds them: UTF-16 lengths, code units and order,
// unknown where a value holds the escape form of a lone surrogate.

#include <gtest/gtest.h>

#include "quarn/ecma/utils/js_string.h"

namespace quarn::utils {
namespace {

TEST(JsString, Length) {
  EXPECT_EQ(js_string_length("abc"), 3u);
  EXPECT_EQ(js_string_length("\xc3\xa9"), 1u);          // U+00E9
  EXPECT_EQ(js_string_length("\xf0\x9f\x98\x80"), 2u);  // U+1F600
  EXPECT_EQ(js_string_length("a\\b"), 3u);              // a real backslash
  EXPECT_EQ(js_string_length("\\ud800"), std::nullopt);
  EXPECT_EQ(js_string_length("\\u{DC00}x"), std::nullopt);
}

TEST(JsString, LessThanByCodeUnits) {
  EXPECT_EQ(js_string_less_than("a", "b"), true);
  EXPECT_EQ(js_string_less_than("a", "ab"), true);
  EXPECT_EQ(js_string_less_than("ab", "a"), false);
  EXPECT_EQ(js_string_less_than("", ""), false);
  // U+1F600 is the units D83D DE00, below U+FFFF (UTF-8 orders them the
  // other way).
  EXPECT_EQ(js_string_less_than("\xf0\x9f\x98\x80", "\xef\xbf\xbf"), true);
  EXPECT_EQ(js_string_less_than("\xef\xac\x81", "\xf0\x90\x80\x80"), false);
  EXPECT_EQ(js_string_less_than("\\ud800", "b"), std::nullopt);
  EXPECT_EQ(js_string_less_than("b", "\\u{d800}"), std::nullopt);
  EXPECT_EQ(js_string_less_than("\\u0041", "b"), true);  // no surrogate: a backslash
}

TEST(JsString, UnitAt) {
  EXPECT_EQ(js_string_unit_at("abc", 1), u'b');
  EXPECT_EQ(js_string_unit_at("abc", 3), std::nullopt);
  EXPECT_EQ(js_string_unit_at("abc", 0.5), std::nullopt);
  EXPECT_EQ(js_string_unit_at("\xf0\x9f\x98\x80", 1), char16_t{0xDE00});
  EXPECT_EQ(js_string_unit_at("\\ud800", 0), std::nullopt);
}

TEST(JsString, LoneSurrogateEscapes) {
  EXPECT_EQ(lone_surrogate_escape_at("\\ud800", 0), 6u);
  EXPECT_EQ(lone_surrogate_escape_at("\\u{DFFF}", 0), 8u);
  EXPECT_EQ(lone_surrogate_escape_at("\\u0041", 0), 0u);
  EXPECT_EQ(lone_surrogate_escape_at("\\u{1F600}", 0), 0u);
  EXPECT_FALSE(has_lone_surrogate_escape("plain"));
  EXPECT_TRUE(has_lone_surrogate_escape("x\\udc00"));
}

}  // namespace
}  // namespace quarn::utils
