/*
 * Checks the lexer by comparing its output, rendered as text by lex_dump, with expected strings. A
 * dump lists the tokens with zero-based, half-open byte spans and then the errors, each marked
 * with an exclamation mark, so errors stand last wherever in the input they arose. Separate tests
 * cover line comments, the handover of comments to a store, NUL and non-ASCII bytes, and the
 * wording of error messages.
 */
#include <gtest/gtest.h>

#include "css_test_util.h"

namespace quarn::css {
namespace {

using testing::lex_dump;

// The tokens field holds the complete dump, errors included, and is compared exactly. Its text is
// escaped twice, once by the dump and once for the C++ literal.
struct LexCase {
  const char* input;
  const char* tokens;
};

// Text to tokens (kind, value, raw, span) and errors, for the lexer's edge cases.
TEST(CssLexer, Table) {
  // Raw text and value differ where escapes occur: \41 followed by a space and x is the name Ax,
  // the space only ending the escape. Code points of zero or above 10FFFF become U+FFFD. Of two
  // blanks after url( and before a quote only the last gives a token, hence white space at 5..6
  // after a function ending at 4. Numbers keep their raw text even when the value overflows to inf
  // or underflows to 0.
  const LexCase cases[] = {
      {"u\\72l(a)", "Url(\"a\" name=\"u\\\\72l\" raw=\"a\")@0..8"},
      {"url(  \"x\")",
       "Function(\"url\" raw=\"url\")@0..4 WhiteSpace(\" \")@5..6 String(\"x\" "
       "raw=\"\\\"x\\\"\")@6..9 RParen@9..10"},
      {"url( a b )", "BadUrl(raw=\"url( a b )\")@0..10"},
      {"url(a", "Url(\"a\" name=\"url\" raw=\"a\")@0..5 !Unterminated url@5..5"},
      {"url(a\"b)", "BadUrl(raw=\"url(a\\\"b)\")@0..8 !Unexpected character in url@5..6"},
      {"url(a\\\nb)", "BadUrl(raw=\"url(a\\\\\\x0ab)\")@0..9 !An invalid escape@5..6"},
      {"#1a", "Hash(unrestricted \"1a\" raw=\"1a\")@0..3"},
      {"#a1", "Hash(id \"a1\" raw=\"a1\")@0..3"},
      {"#", "Delim(\"#\")@0..1"},
      {"-->", "CDC@0..3"},
      {"<!--", "CDO@0..4"},
      {"--a", "Ident(\"--a\" raw=\"--a\")@0..3"},
      {"- ", "Delim(\"-\")@0..1 WhiteSpace(\" \")@1..2"},
      {"'a\n", "BadString(raw=\"'a\")@0..2 WhiteSpace(\"\\x0a\")@2..3 !Newline in string@2..3"},
      {"'a", "String(\"a\" raw=\"'a\")@0..2 !Unterminated string@2..2"},
      {"'a\\", "String(\"a\" raw=\"'a\")@0..3 !Unterminated string@3..3"},
      {"'a\\\nb'", "String(\"ab\" raw=\"'a\\\\\\x0ab'\")@0..6"},
      {"\\41 x", "Ident(\"Ax\" raw=\"\\\\41 x\")@0..5"},
      {"\\0 x", "Ident(\"\xEF\xBF\xBDx\" raw=\"\\\\0 x\")@0..4"},
      {"\\110000 x", "Ident(\"\xEF\xBF\xBDx\" raw=\"\\\\110000 x\")@0..9"},
      {"\\", "Delim(\"\\\\\")@0..1 !An invalid escape@0..1"},
      {"-\\", "Ident(\"-\" raw=\"-\")@0..1 Delim(\"\\\\\")@1..2 !An invalid escape@1..2"},
      {"#\\", "Hash(id \"\" raw=\"\")@0..1 Delim(\"\\\\\")@1..2 !An invalid escape@1..2"},
      {"/* a", "!Unterminated block comment@0..4"},
      {"/*a*//*b*/x", "Ident(\"x\" raw=\"x\")@10..11"},
      {"a\r\nb",
       "Ident(\"a\" raw=\"a\")@0..1 WhiteSpace(\"\\x0d\\x0a\")@1..3 Ident(\"b\" raw=\"b\")@3..4"},
      {"@media", "AtKeyword(\"media\" raw=\"media\")@0..6"},
      {"@ a", "Delim(\"@\")@0..1 WhiteSpace(\" \")@1..2 Ident(\"a\" raw=\"a\")@2..3"},
      {"/", "Delim(\"/\")@0..1"},
      {"a(", "Function(\"a\" raw=\"a\")@0..2"},
      {"U+0025-00FF",
       "Ident(\"U\" raw=\"U\")@0..1 Number(int 25 raw=\"+0025\")@1..6 Dimension(int -0 raw=\"-00\" "
       "unit=\"FF\" raw_unit=\"FF\")@6..11"},
      // numeric tokens
      {"10%", "Percentage(10 raw=\"10\")@0..3"},
      {"1.5e3", "Number(num 1500 raw=\"1.5e3\")@0..5"},
      {"1e3", "Number(num 1000 raw=\"1e3\")@0..3"},
      {"+.5", "Number(num 0.5 raw=\"+.5\")@0..3"},
      {"1.", "Number(int 1 raw=\"1\")@0..1 Delim(\".\")@1..2"},
      {"12PX", "Dimension(int 12 raw=\"12\" unit=\"PX\" raw_unit=\"PX\")@0..4"},
      {"1e+x",
       "Dimension(int 1 raw=\"1\" unit=\"e\" raw_unit=\"e\")@0..2 Delim(\"+\")@2..3 Ident(\"x\" "
       "raw=\"x\")@3..4"},
      {"1e-x", "Dimension(int 1 raw=\"1\" unit=\"e-x\" raw_unit=\"e-x\")@0..4"},
      {"1e-3", "Number(num 0.001 raw=\"1e-3\")@0..4"},
      {"-0", "Number(int -0 raw=\"-0\")@0..2"},
      {"1e400", "Number(num inf raw=\"1e400\")@0..5"},
      {"1e-400", "Number(num 0 raw=\"1e-400\")@0..6"},
      {"2\\70 x", "Dimension(int 2 raw=\"2\" unit=\"px\" raw_unit=\"\\\\70 x\")@0..6"},
      {"1234567890123456789012345678901",
       "Number(int 1.2345678901234568e+30 raw=\"1234567890123456789012345678901\")@0..31"},
  };
  for (const auto& c : cases) EXPECT_EQ(lex_dump(c.input), c.tokens) << "input: " << c.input;
}

// With the option on, the comment and the newline that ends it give no token, so the first one is
// a at 5..6. With it off, the same text is two slash delimiters followed by ordinary tokens.
TEST(CssLexer, LineComments) {
  EXPECT_EQ(lex_dump("// c\na", true), "Ident(\"a\" raw=\"a\")@5..6");
  EXPECT_EQ(
      lex_dump("// c\na", false),
      "Delim(\"/\")@0..1 Delim(\"/\")@1..2 WhiteSpace(\" \")@2..3 Ident(\"c\" raw=\"c\")@3..4 "
      "WhiteSpace(\"\\x0a\")@4..5 Ident(\"a\" raw=\"a\")@5..6");
}

TEST(CssLexer, CommentsReachTheStoreAsLeadingComments) {
  SingleThreadedComments comments;
  std::string text = "/*a*/ /*b*/x/*c*/";
  // Passing a store makes the lexer file each comment under the start position of the token that
  // follows it. The first comment therefore belongs to the white space and the second to x.
  Lexer lexer(text, BytePos(1), &comments, ParserConfig{});
  std::vector<Span> spans;
  while (auto t = lexer.next_token()) spans.push_back(t->span);
  // White space and x are the only tokens, as comments give none. The count is asserted first
  // because the lines below index into spans.
  ASSERT_EQ(spans.size(), 2u);
  auto lead_ws = comments.get_leading_comments(spans[0].lo);
  ASSERT_TRUE(lead_ws.has_value());
  ASSERT_EQ(lead_ws->size(), 1u);
  EXPECT_EQ((*lead_ws)[0].text, "/*a*/");
  auto lead_x = comments.get_leading_comments(spans[1].lo);
  ASSERT_TRUE(lead_x.has_value());
  EXPECT_EQ((*lead_x)[0].text, "/*b*/");
}

TEST(CssLexer, NulAndStrayBytesAreNameCodePoints) {
  // The explicit length of 3 carries the NUL into the view; built from a plain char pointer, the
  // view would end after a.
  EXPECT_EQ(lex_dump(std::string_view("a\0b", 3)), "Ident(\"a\\x00b\" raw=\"a\\x00b\")@0..3");
  // The literals are split after FF because a hex escape takes as many hex digits as follow, and b
  // is one.
  EXPECT_EQ(lex_dump("a\xff"
                     "b"),
            "Ident(\"a\xFF"
            "b\" raw=\"a\xFF"
            "b\")@0..3");
}

TEST(CssErrors, Messages) {
  Span s(1, 2);
  // Both kinds share one wording, so the kind cannot be told from the message alone.
  EXPECT_EQ(error_message(new_error(s, ErrorKind::Expected, "x")),
            error_message(new_error(s, ErrorKind::ExpectedButGot, "x")));
  EXPECT_EQ(error_message(new_error(s, ErrorKind::InvalidKeyframesName, "none")),
            "none is not valid name for keyframes");
  EXPECT_EQ(error_message(error_unexpected_char(s, 'a')), "Unexpected character `'a'`");
  // The character is shown as a quoted literal, so a quote needs a backslash and the combining
  // mark U+0301 below appears as a numeric escape.
  EXPECT_EQ(error_message(error_unexpected_char(s, '\'')), "Unexpected character `'\\''`");
  EXPECT_EQ(error_message(error_unexpected_char(s, 0x301)), "Unexpected character `'\\u{301}'`");
  EXPECT_EQ(error_message(error_invalid_custom_ident(s, Atom("inherit"))),
            "The CSS-wide keywords are not valid custom ident, found 'inherit'");
  EXPECT_EQ(error_message(new_error(s, ErrorKind::EofButExpected, "'{'")),
            "Unexpected end of file, but expected '{'");
  EXPECT_EQ(error_message(new_error(s, ErrorKind::ValueAtRule)), "@value at-rule is deprecated");
}

}  // namespace
}  // namespace quarn::css
