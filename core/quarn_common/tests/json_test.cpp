#include "quarn/common/json.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

TEST(Json, RoundTrips) {
  const char* docs[] = {
      "null",
      "true",
      "[]",
      "{}",
      "[1,-2.5,1e+21,\"x\"]",
      "{\"b\":1,\"a\":{\"c\":[null,false]}}",  // member order kept
      "\"tab\\tquote\\\"back\\\\nl\\nctl\\u0001\"",
      "\"\xC3\xA9\xF0\x9F\x98\x80\"",
  };
  for (const char* doc : docs) {
    auto v = json::parse(doc);
    ASSERT_TRUE(v.is_ok()) << doc << ": " << v.error().message;
    EXPECT_EQ(json::write(*v), doc);
  }
}

TEST(Json, Escapes) {
  auto v = json::parse(" \"\\u00e9\\ud83d\\ude00\\ud800x\\/\" ");
  ASSERT_TRUE(v.is_ok());
  EXPECT_EQ(v->as_string(), "\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBDx/");
}

TEST(Json, WrittenStringsReadBack) {
  // Characters that need an escape at every offset within and across 16- and
  // 8-byte blocks, alone and followed closely by another, among plain ASCII and
  // text beyond it.
  std::string specials = std::string("\"\\\n\r\t\b\f\x01\x1f \x7f\x80\xff", 13);
  for (char c : specials) {
    for (size_t at = 0; at < 80; ++at) {
      std::string text(40, 'a');
      text[at % 40] = c;
      if (at >= 40 && at % 40 + 1 + at % 3 < 40) text[at % 40 + 1 + at % 3] = '\n';
      text += "\xE2\x82\xAC";
      std::string out;
      json::write_string(out, text);
      auto v = json::parse(out);
      ASSERT_TRUE(v.is_ok()) << out;
      EXPECT_EQ(v->as_string(), text) << out;
      EXPECT_EQ(out.find_first_of(std::string("\n\r\t\b\f\x01\x1f", 7)), std::string::npos);
    }
  }
  std::string out;
  json::write_string(out, std::string("a\x02\"", 3));
  EXPECT_EQ(out, "\"a\\u0002\\\"\"");
}

TEST(Json, SurrogatesDecode) {
  // A pair is one character; a lone half reads as U+FFFD, and an escape after
  // a leading half that is no trailing one is read on its own.
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {R"("\ud83d")", "\xef\xbf\xbd"},
      {R"("\ude00x")", "\xef\xbf\xbdx"},
      {R"("\ud83d\u0041")",
       "\xef\xbf\xbd"
       "A"},
      {R"("\ud83d\ud83d\ude00")", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
  };
  for (auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v.is_ok()) << c.text;
    EXPECT_EQ(v->as_string(), c.value) << c.text;
  }
}

TEST(Json, Errors) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1,\n2,]", "expected value at line 2 column 3"},
      {"\"abc", "EOF while parsing a string at line 1 column 5"},
      {"01", "trailing characters at line 1 column 2"},
      {"-", "invalid number at line 1 column 2"},
      {"\"\\q\"", "invalid escape at line 1 column 3"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 6"},
      {"\"a\nb\"", "control character in string at line 1 column 3"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {std::string(100000, '['), "recursion limit exceeded at line 1 column 514"},
  };
  for (auto& c : cases) {
    auto v = json::parse(c.text);
    ASSERT_TRUE(v.is_err()) << c.text;
    EXPECT_EQ(v.error().message, c.message) << c.text.substr(0, 20);
  }
}

}  // namespace
}  // namespace quarn
