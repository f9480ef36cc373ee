// Layout normalisation of JSX text children and attribute strings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jsx/text.h"
#include "quarn/common/hygiene.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::transforms::react {
namespace {

TEST(JsxText, Normalisation) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\n  hello\n  ", "hello"},
      {"a\n\nb", "a b"},  // empty lines add no second space
      {"  a  \n  b  ", "  a b  "},
      {"   ", "   "},  // no line feed: unchanged
      {"  \n   \n ", ""},
      {"a\r\nb", "a b"},
      {"a\rb", "a\rb"},
      {"\ta\t\n\tb", " a b"},
      {"a\n", "a"},
      {" x \n", " x "},  // the last line keeps its trailing spaces
      {"\n", ""},
      {"", ""},
      {"one\n  two  three\n    four", "one two  three four"},
      {"\xC2\xA0"
       "a\n\xC2\xA0",
       "\xC2\xA0"
       "a \xC2\xA0"},  // only U+0020 is trimmed
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_jsx_text(c.in), c.out) << c.in;
}

// The blank test stands in for normalising when children are counted: every text of up to six
// characters of white space, line breaks and a letter.
TEST(JsxText, BlankAgreesWithNormalisation) {
  const char alphabet[] = {' ', '\t', '\n', '\r', 'a'};
  std::string text;
  auto check = [&](auto&& self, size_t left) -> void {
    EXPECT_EQ(is_blank_jsx_text(text), normalize_jsx_text(text).empty())
        << testing::PrintToString(text);
    if (left == 0) return;
    for (char c : alphabet) {
      text.push_back(c);
      self(self, left - 1);
      text.pop_back();
    }
  };
  check(check, 6);
  // Indentation is read a word at a time: runs of spaces around the word's length, between any
  // two texts of up to two of those characters.
  std::vector<std::string> shorts = {""};
  for (char c : alphabet) {
    shorts.push_back(std::string(1, c));
    for (char d : alphabet) shorts.push_back(std::string{c, d});
  }
  for (const std::string& a : shorts)
    for (const std::string& b : shorts)
      for (size_t run : {7, 8, 9, 16, 23}) {
        text = a + std::string(run, ' ') + b;
        EXPECT_EQ(is_blank_jsx_text(text), normalize_jsx_text(text).empty())
            << testing::PrintToString(text);
      }
}

TEST(JsxText, AttributeStrings) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\n    b", "a b"},
      {"a\n\tb", "a  b"},
      {"a\r\n  b", "a  b"},
      {"a\bb", "a\\bb"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\v\f", "\\v\\f"},
      {"say \"hi\"", "say \"hi\""},
      {"  a  ", "  a  "},
      {"\x01", "\x01"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_attr_string(c.in), c.out) << c.in;
}

TEST(JsxText, RenderedChildren) {
  struct Case {
    const char* element;
    size_t count;
  } cases[] = {
      {"<a>\n  {/* c */}\n  <b/>\n</a>", 1},
      {"<a>  </a>", 1},
      {"<a>x{y}<b/><></>{...z}</a>", 5},
      {"<a>\n</a>", 0},
      {"<a></a>", 0},
  };
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  for (const Case& c : cases) {
    auto name = std::make_shared<const FileName>(FileName::anon());
    SourceFile file(name, false, name, std::make_shared<const std::string>(c.element), BytePos(1));
    EsSyntax es;
    es.jsx = true;
    std::vector<ecma::ParseError> errors;
    auto e =
        ecma::parse_file_as_expr(file, Syntax::make_es(es), EsVersion::EsNext, nullptr, errors);
    ASSERT_TRUE(e.is_ok()) << c.element;
    EXPECT_EQ(count_rendered_children(e.value()->as_jsx_element()->children), c.count) << c.element;
  }
}

}  // namespace
}  // namespace quarn::transforms::react
