// Strings, escapes, templates, numbers and JSX: tables of source text against
// value, raw text and errors.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lex_dump.h"
#include "lexer/jsx_entities.h"
#include "lexer/text_util.h"

namespace quarn::ecma {
namespace {

using testing::dump;
using testing::error_kinds;
using testing::lex_all;

// With strict set, a LegacyOctal error lands in the lexer result's errors list. With a default
// context the same source puts it in module_errors, so a table whose expected errors include
// LegacyOctal has to pass this context.
ParseContext strict_ctx() {
  ParseContext c;
  c.strict = true;
  return c;
}

// Encodes one code point at a time through the lexer's own append_utf8, so an expected value can
// be written as code points instead of UTF-8 bytes.
std::string utf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) detail::append_utf8(out, c);
  return out;
}

// One row of the string table. The source and value are std::string because a value may hold a NUL
// byte, which needs an explicit length to survive. When `fails` is set, neither `value` nor
// `recorded` is compared.
struct StrCase {
  std::string src;
  std::string value;     // empty with `fails` set: the read fails
  const char* recorded;  // errors recorded in strict code
  const char* fails = nullptr;
};

// Looks at just the first token of each source, so text after an unterminated string, such as the
// x in the row with a bare line feed, plays no part here. Strict context is used so that legacy
// octal escapes show up in errors.
TEST(StringLiteralTest, ValuesRawTextsAndErrors) {
  const StrCase cases[] = {
      {"'abc'", "abc", ""},
      {"\"a'b\"", "a'b", ""},
      {R"('\b\f\n\r\t\v')", "\b\f\n\r\t\v", ""},
      {R"('\'\"\\\a\8\9')", "'\"\\a89", ""},
      {"'a\\\nb'", "ab", ""},
      {"'a\\\r\nb'", "ab", ""},
      {"'a\\\rb'", "ab", ""},
      {"'a\\\xE2\x80\xA8"
       "b'",
       "ab", ""},
      {"'a\xE2\x80\xA8"
       "b'",
       "a\xE2\x80\xA8"
       "b",
       ""},
      {R"('\x41\x7a')", "Az", ""},
      {R"('\u0041\u{1F600}\u{0000000041}')",
       "A\xF0\x9F\x98\x80"
       "A",
       ""},
      {R"('\uD800')", "\\uD800", ""},
      {R"('\uD83D\uDE00')", "\\uD83D\\uDE00", ""},
      {R"('\u{D800}')", "\\u{D800}", ""},
      {std::string("'\\0") + "8'",
       std::string("\0"
                   "8",
                   2),
       ""},
      {R"('\0')", std::string("\0", 1), ""},
      {R"('\012')", "\n", "LegacyOctal"},
      {R"('\400')", " 0", "LegacyOctal"},
      {R"('\377')", "\xC3\xBF", "LegacyOctal"},
      {R"('\7')", "\x07", "LegacyOctal"},
      // Unterminated: recorded, the text so far is the value.
      {"\"abc\nx", "abc", "UnterminatedStrLit"},
      {"'abc", "abc", "UnterminatedStrLit"},
      // Failing escapes fail the whole literal.
      {R"('\x4')", "", "", "BadCharacterEscapeSequence"},
      {R"('\x4_1')", "", "", "BadCharacterEscapeSequence"},
      {R"('\u12')", "", "", "BadCharacterEscapeSequence"},
      {R"('\u{}')", "", "", "BadCharacterEscapeSequence"},
      {R"('\u{110000}')", "", "", "BadCharacterEscapeSequence"},
      {R"('\u{41')", "", "", "InvalidUnicodeEscape"},
      {R"('\u{123456789}')", "", "", "BadCharacterEscapeSequence"},
      {"'\\", "", "", "InvalidStrEscape"},
  };
  for (const auto& c : cases) {
    auto l = lex_all(c.src, testing::es(), strict_ctx());
    // ASSERT leaves the whole test on failure, which protects the tokens[0] access below; the
    // EXPECT checks let later rows run.
    ASSERT_FALSE(l.tokens.empty()) << c.src;
    const Token& t = l.tokens[0].token;
    // A failing literal yields an Error token in place of a Str token, so the row ends here before
    // value() is read.
    if (c.fails) {
      ASSERT_TRUE(t.is(TokenType::Error)) << c.src;
      EXPECT_EQ(syntax_error_kind_name(t.error().kind().kind), c.fails) << c.src;
      continue;
    }
    ASSERT_TRUE(t.is(TokenType::Str)) << c.src << " -> " << dump(l);
    EXPECT_EQ(t.value().str(), c.value) << c.src;
    EXPECT_EQ(error_kinds(l.errors), c.recorded) << c.src;
  }
}

TEST(StringLiteralTest, RawTextsAndSpans) {
  auto l = lex_all("x = 'a\\\nb'");
  // Index 2 is the string, after x and the equals sign. The raw text keeps the quotes and the line
  // continuation that the value drops.
  EXPECT_EQ(l.tokens[2].token.raw().str(), "'a\\\nb'");
  auto u = lex_all("\"abc\nx");
  EXPECT_EQ(u.tokens[0].token.raw().str(), "\"abc");
  // Positions start at 1 and the end is exclusive: the opening quote and abc take 1 to 4, so the
  // span ends at 5, before the line feed.
  EXPECT_EQ(u.errors[0].span(), Span(1, 5));
  // An unterminated string is recorded as an error but still gives a token, and lexing resumes
  // with x on the next line.
  EXPECT_EQ(dump(u), "string literal (abc, \"abc) | x");
  // The spans of escape errors run from the backslash.
  auto bad = lex_all(R"('a\x4')");
  // The quote is at 1, a at 2 and the backslash at 3; x and 4 follow, so the span stops at 6, the
  // closing quote.
  EXPECT_EQ(bad.tokens[0].token.error().span(), Span(3, 6));
  auto lo = lex_all(R"('\012')");
  // Covers the backslash and the first octal digit, not the whole \012.
  EXPECT_EQ(lo.module_errors[0].span(), Span(2, 4));  // deferred outside strict code
  EXPECT_EQ(bad.tokens[0].token.error().kind().static_text, std::string_view("2 hex characters"));
  auto range = lex_all(R"('\u{110000}')");
  EXPECT_EQ(range.tokens[0].token.error().kind().msg(),
            "Bad character escape sequence, expected 1-6 hex characters in the range 0 to 10FFFF.");
}

// Template pieces are dumped as raw text first and cooked value second, the reverse of string
// literals. Raw text keeps CR and CRLF as written, while the cooked value turns both into LF. An
// empty piece is still emitted after a closing brace, so ${b}${c} has an empty template token
// between the two substitutions and another before the final backtick.
TEST(TemplateTest, PiecesCookedAndRaw) {
  struct Case {
    const char* src;
    const char* tokens;
  } cases[] = {
      {"`abc`", "` | template(abc, abc) | `"},
      {"`a\\nb`", "` | template(a\\nb, a\nb) | `"},
      {"`a\r\nb\rc`", "` | template(a\r\nb\rc, a\nb\nc) | `"},
      {"`a\\\nb`", "` | template(a\\\nb, ab) | `"},
      {"`\\u{41}\\x42`", "` | template(\\u{41}\\x42, AB) | `"},
      // Invalid escapes do not stop the piece: the cooked value becomes the error.
      {"tag`\\unicode`", "tag | ` | template(\\unicode, error BadCharacterEscapeSequence) | `"},
      {"`\\1`", "` | template(\\1, error LegacyOctal) | `"},
      {"`\\01`", "` | template(\\01, error LegacyOctal) | `"},
      {"`\\xZ${a}\\u{`",
       "` | template(\\xZ, error BadCharacterEscapeSequence) | ${ | a | } | template(\\u{, error "
       "BadCharacterEscapeSequence) | `"},
      {"`\\8\\9`", "` | template(\\8\\9, 89) | `"},
      {"`a${b}${c}`",
       "` | template(a, a) | ${ | b | } | template(, ) | ${ | c | } | template(, ) | `"},
      {"`abc", "` | error(UnterminatedTpl)"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(lex_all(c.src)), c.tokens) << c.src;
  auto nul = lex_all("`\\0`");
  // The length is given because a plain C string would end at the NUL and compare as empty.
  EXPECT_EQ(nul.tokens[1].token.value().str(), std::string_view("\0", 1));
  // The last bad escape of a piece is the one carried.
  auto two = lex_all("`\\1\\x`");
  // \1 alone would give LegacyOctal; the later \x replaces it.
  EXPECT_EQ(two.tokens[1].token.error().kind().kind, SyntaxErrorKind::BadCharacterEscapeSequence);
  // Nothing is recorded for a bad escape in a template.
  EXPECT_TRUE(two.errors.empty());
  // LegacyOctal is not deferred here either, unlike in a string literal; the error lives in the
  // token alone.
  EXPECT_TRUE(two.module_errors.empty());
  auto nl = lex_all("`a\nb`");
  // The flag is set on the piece that contains the line feed, although no break comes before it.
  EXPECT_TRUE(nl.tokens[1].had_line_break);
  auto open = lex_all("x `abc");
  // The error starts at the opening backtick, position 3, not at the piece's first character, and
  // runs to the end of input at 7.
  EXPECT_EQ(open.tokens[2].token.error().span(), Span(3, 7));
}

// One row of the number table. In rows with `fails` set the value is a filler 0 and is not
// compared.
struct NumCase {
  const char* src;
  double value;
  const char* recorded;  // in strict code
  const char* fails = nullptr;
};

// A misplaced separator is recorded but the digits still count, so 1__0 gives 10, whereas a
// missing digit or a trailing identifier character turns the token into an error. A leading zero
// picks octal unless an 8 or 9 appears: 017 is 15, but 019 is decimal 19 and, being decimal, may
// carry a fraction as in 09.5.
TEST(NumberTest, ValuesAndErrors) {
  const double inf = std::numeric_limits<double>::infinity();
  // Rounding rows sit where doubles are sparse. Just above 2^53 neighbours are 2 apart, so 2^53 +
  // 1 ties down to 2^53 and 2^53 + 3 ties up to 2^53 + 4. Just below 2^57 they are 16 apart:
  // 0x1fffffffffffff1 is 2^57 - 15 and goes to 2^57 - 16, while the form ending in 8 lies halfway
  // and goes to 2^57.
  const NumCase cases[] = {
      {"0", 0, ""},
      {"0.1", 0.1, ""},
      {"123", 123, ""},
      {"1_000", 1000, ""},
      {"1_000_000.5_5", 1000000.55, ""},
      {"1e1_0", 1e10, ""},
      {"1__0", 10, "NumericSeparatorIsAllowedOnlyBetweenTwoDigits"},
      {"1_", 1, "NumericSeparatorIsAllowedOnlyBetweenTwoDigits"},
      {"1_.5", 1.5, "NumericSeparatorIsAllowedOnlyBetweenTwoDigits"},
      {"1._5", 1.5, "NumericSeparatorIsAllowedOnlyBetweenTwoDigits"},
      {"1e_5", 1e5, "NumericSeparatorIsAllowedOnlyBetweenTwoDigits"},
      {"0x_1", 1, "NumericSeparatorIsAllowedOnlyBetweenTwoDigits"},
      {"0x1_f", 31, ""},
      {".5", 0.5, ""},
      {"1.", 1, ""},
      {"5.e1", 50, ""},
      {"0.5", 0.5, ""},
      {"1e400", inf, ""},
      {"1e-400", 0, ""},
      {"2.5e+3", 2500, ""},
      {"1E3", 1000, ""},
      {"9007199254740993", 9007199254740992.0, ""},
      {"9007199254740995", 9007199254740996.0, ""},
      {"0x1fffffffffffff1", 144115188075855856.0, ""},
      {"0x1fffffffffffff8", 144115188075855872.0, ""},  // a tie: to the even neighbour
      {"0x1F", 31, ""},
      {"0b101", 5, ""},
      {"0B1", 1, ""},
      {"0o17", 15, ""},
      {"0O17", 15, ""},
      {"00", 0, "LegacyOctal"},
      {"017", 15, "LegacyOctal"},
      {"0_17", 15, "LegacyOctal"},
      // A leading zero makes no big integer.
      {"07n", 0, "", "IdentAfterNum"},
      {"08n", 0, "", "IdentAfterNum"},
      {"00n", 0, "", "IdentAfterNum"},
      {"019", 19, "LegacyDecimal"},
      {"09.5", 9.5, "LegacyDecimal"},
      {"0x", 0, "", "ExpectedDigit"},
      {"0xg", 0, "", "ExpectedDigit"},
      {"0b", 0, "", "ExpectedDigit"},
      {"1e", 0, "", "NumLitTerminatedWithExp"},
      {"1e+a", 0, "", "ExpectedDigit"},
      {"3in", 0, "", "IdentAfterNum"},
      {"1.5n", 0, "", "IdentAfterNum"},
      {"1e5n", 0, "", "IdentAfterNum"},
      {"1nfoo", 0, "", "IdentAfterNum"},
      {"017e1", 0, "", "IdentAfterNum"},
      {"0x1$", 0, "", "IdentAfterNum"},
  };
  for (const auto& c : cases) {
    auto l = lex_all(c.src, testing::es(), strict_ctx());
    ASSERT_FALSE(l.tokens.empty()) << c.src;
    const Token& t = l.tokens[0].token;
    if (c.fails) {
      ASSERT_TRUE(t.is(TokenType::Error)) << c.src << " -> " << dump(l);
      EXPECT_EQ(syntax_error_kind_name(t.error().kind().kind), c.fails) << c.src;
      continue;
    }
    ASSERT_TRUE(t.is(TokenType::Num)) << c.src << " -> " << dump(l);
    // Exact comparison with no tolerance: a result one unit off in the last place fails.
    EXPECT_EQ(t.num_value(), c.value) << c.src;
    // Raw text equal to the full source also shows that the literal consumed all of it, separators
    // included.
    EXPECT_EQ(t.raw().str(), c.src);
    EXPECT_EQ(error_kinds(l.errors), c.recorded) << c.src;
  }
}

// Shows where a literal stops without an error. A digit outside the base starts a new number, so
// 0b12 splits into 0b1 and 2. A legacy octal takes no fraction, so 017.5 splits before the dot. In
// 1..toString the first dot belongs to the number and the second is member access.
TEST(NumberTest, TokenBoundariesAndLongLiterals) {
  struct Case {
    const char* src;
    const char* tokens;
  } cases[] = {
      {"0b12", "numeric literal (1, 0b1) | numeric literal (2, 2)"},
      {"017.5", "numeric literal (15, 017) | numeric literal (0.5, .5)"},
      {"3\\u0061", "numeric literal (3, 3) | escaped(a)"},
      {"1..toString", "numeric literal (1, 1.) | . | toString"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(lex_all(c.src)), c.tokens) << c.src;
  // An exponent too long for the accumulation.
  std::string huge_exp = "1e" + std::string(400, '9');
  // 400 nines overflow any built-in integer type, so the exponent has to saturate instead of
  // wrapping to a small or negative number.
  EXPECT_EQ(lex_all(huge_exp).tokens[0].token.num_value(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(lex_all("1e-" + std::string(400, '9')).tokens[0].token.num_value(), 0.0);
  // A zero mantissa must win over the huge exponent; multiplying 0 by infinity would give NaN.
  EXPECT_EQ(lex_all("0e" + std::string(400, '9')).tokens[0].token.num_value(), 0.0);
  // Every digit of a long integer counts before the final rounding.
  std::string ties = "9007199254740993" + std::string(290, '0');
  // The literal has 306 digits and stays finite. Its leading 16 digits are 2^53 + 1, which a
  // double cannot hold, so rounding part way would already lose the final 3.
  EXPECT_EQ(lex_all(ties).tokens[0].token.num_value(), 9007199254740993e290);
  // 1e309 is above the largest finite double, about 1.8e308.
  EXPECT_EQ(lex_all("1" + std::string(309, '0')).tokens[0].token.num_value(),
            std::numeric_limits<double>::infinity());
  // 256 hex digits f make 2^1024 - 1, which rounds up to 2^1024 and so overflows to infinity.
  EXPECT_EQ(lex_all("0x" + std::string(256, 'f')).tokens[0].token.num_value(),
            std::numeric_limits<double>::infinity());
}

// Compares the same source under three settings, none of them strict, so LegacyOctal is expected
// in module_errors and not in errors. TS1085 depends on both TypeScript syntax and a target above
// ES3.
TEST(NumberTest, LegacyOctalRules) {
  // TS1085 is recorded at once in TypeScript beyond ES3; LegacyOctal waits for strict code.
  auto ts = lex_all("017", testing::ts(), {}, nullptr, EsVersion::Es5);
  EXPECT_EQ(error_kinds(ts.errors), "TS1085");
  EXPECT_EQ(error_kinds(ts.module_errors), "LegacyOctal");
  auto es3 = lex_all("017", testing::ts(), {}, nullptr, EsVersion::Es3);
  EXPECT_EQ(error_kinds(es3.errors), "");
  auto script = lex_all("017");
  EXPECT_EQ(error_kinds(script.errors), "");
  EXPECT_EQ(error_kinds(script.module_errors), "LegacyOctal");
  EXPECT_EQ(script.module_errors[0].span(), Span(1, 4));
}

// Values are compared as decimal text because they can exceed every built-in integer type: the
// twenty f digits make 80 bits, 2^80 - 1.
TEST(NumberTest, BigIntInEveryBase) {
  struct Case {
    std::string src;
    const char* value;
  } cases[] = {
      {"10n", "10"},
      {"0n", "0"},
      {"0x1Fn", "31"},
      {"0b101n", "5"},
      {"0o777n", "511"},
      {"1_000n", "1000"},
      {"0xffff_ffff_ffff_ffff_ffffn", "1208925819614629174706175"},
      {"123456789012345678901234567890n", "123456789012345678901234567890"},
  };
  for (const auto& c : cases) {
    auto l = lex_all(c.src);
    // A single token proves that the n suffix and the separators were taken into the literal.
    ASSERT_EQ(l.tokens.size(), 1u) << c.src;
    const Token& t = l.tokens[0].token;
    ASSERT_TRUE(t.is(TokenType::BigInt)) << c.src;
    // The value prints in decimal whatever the source base, while the raw text keeps prefix,
    // separators and suffix.
    EXPECT_EQ(t.big_value().to_string(), c.value) << c.src;
    EXPECT_EQ(t.raw().str(), c.src);
  }
}

// Exercises the conversion directly, without the lexer. Digits are bare, with no 0x or n, since
// the radix is passed separately. In the third row the value is 2^57 + 17; neighbours there are 32
// apart, so 17 is nearer to 32 than to 0 and the result is 2^57 + 32.
TEST(BigIntValueTest, ConvertsToDoubleHalfToEven) {
  struct Case {
    const char* digits;
    int radix;
    double value;
  } cases[] = {
      {"20000000000001", 16, 9007199254740992.0},     // 2^53 + 1: tie, to even
      {"20000000000003", 16, 9007199254740996.0},     // 2^53 + 3: tie, to even (up)
      {"200000000000011", 16, 144115188075855904.0},  // nearer the upper neighbour
      {"0", 10, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BigIntValue::from_digits(c.digits, c.radix)->to_double(), c.value) << c.digits;
}

// Text and attribute strings are dumped as value, then raw. A reference that does not decode stays
// as written: a wrong-case name, an uppercase X, a missing semicolon, a surrogate, or 1114112,
// which is one past 10FFFF. In text CRLF becomes LF but a lone CR stays, unlike in templates. In
// attribute strings a backslash is an ordinary character and line breaks are kept unchanged. A
// stray > or } is recorded as an error yet remains part of the text.
TEST(JsxTest, TextEntitiesAndErrors) {
  struct Case {
    const char* src;
    const char* tokens;
    const char* errors;
  } cases[] = {
      {"<a>x &amp; &#65;&#x41;</a>",
       "< (jsx tag start) | jsx name (a) | > (jsx tag end) | jsx text(x & AA, x &amp; &#65;&#x41;) "
       "| < (jsx tag start) | / | jsx name (a) | > (jsx tag end)",
       ""},
      {"<a>&thetasym;&AMP;&#X41;&nbsp</a>",
       "< (jsx tag start) | jsx name (a) | > (jsx tag end) | jsx text(\xCF\x91&AMP;&#X41;&nbsp, "
       "&thetasym;&AMP;&#X41;&nbsp) | < (jsx tag start) | / | jsx name (a) | > (jsx tag end)",
       ""},
      {"<a>&abcdefghij;&#;&#x;</a>",
       "< (jsx tag start) | jsx name (a) | > (jsx tag end) | jsx text(&abcdefghij;&#;&#x;, "
       "&abcdefghij;&#;&#x;) | < (jsx tag start) | / | jsx name (a) | > (jsx tag end)",
       ""},
      {"<a>&#xD800;&#1114112;</a>",
       "< (jsx tag start) | jsx name (a) | > (jsx tag end) | jsx text(&#xD800;&#1114112;, "
       "&#xD800;&#1114112;) | < (jsx tag start) | / | jsx name (a) | > (jsx tag end)",
       ""},
      {"<a>a > b</a>",
       "< (jsx tag start) | jsx name (a) | > (jsx tag end) | jsx text(a > b, a > b) | < (jsx tag "
       "start) | / | jsx name (a) | > (jsx tag end)",
       "UnexpectedTokenWithSuggestions"},
      {"<a>}</a>",
       "< (jsx tag start) | jsx name (a) | > (jsx tag end) | jsx text(}, }) | < (jsx tag start) | "
       "/ | jsx name (a) | > (jsx tag end)",
       "UnexpectedTokenWithSuggestions"},
      {"<a>t{x}</a>",
       "< (jsx tag start) | jsx name (a) | > (jsx tag end) | jsx text(t, t) | { | x | } | < (jsx "
       "tag start) | / | jsx name (a) | > (jsx tag end)",
       ""},
      {"<a>{x}<b/></a>",
       "< (jsx tag start) | jsx name (a) | > (jsx tag end) | { | x | } | < (jsx tag start) | jsx "
       "name (b) | / | > (jsx tag end) | < (jsx tag start) | / | jsx name (a) | > (jsx tag end)",
       ""},
      {"<a>\r\nb\rc</a>",
       "< (jsx tag start) | jsx name (a) | > (jsx tag end) | jsx text(\nb\rc, \r\nb\rc) | < (jsx "
       "tag start) | / | jsx name (a) | > (jsx tag end)",
       ""},
      {"<a>\n  b\n\r\n c &amp;\n</a>",
       "< (jsx tag start) | jsx name (a) | > (jsx tag end) | jsx text(\n  b\n\n c &\n, \n  b\n\r\n "
       "c "
       "&amp;\n) | < (jsx tag start) | / | jsx name (a) | > (jsx tag end)",
       ""},
      {"<div data-id=\"a\\n&quot;\" b='x'>",
       "< (jsx tag start) | jsx name (div) | jsx name (data-id) | = | string literal (a\\n\", "
       "\"a\\n&quot;\") | jsx name (b) | = | string literal (x, 'x') | > (jsx tag end)",
       ""},
      {"<a b=\"x\r\ny\">",
       "< (jsx tag start) | jsx name (a) | jsx name (b) | = | string literal (x\r\ny, \"x\r\ny\") "
       "| > (jsx tag end)",
       ""},
      {"<a b=\"x", "< (jsx tag start) | jsx name (a) | jsx name (b) | = | string literal (x, \"x)",
       "UnterminatedStrLit"},
      {"<a>abc",
       "< (jsx tag start) | jsx name (a) | > (jsx tag end) | error(UnterminatedJSXContents)", ""},
      {"<a b={1}></a>",
       "< (jsx tag start) | jsx name (a) | jsx name (b) | = | { | numeric literal (1, 1) | } | > "
       "(jsx tag end) | < (jsx tag start) | / | jsx name (a) | > (jsx tag end)",
       ""},
      {"<></>", "< (jsx tag start) | > (jsx tag end) | < (jsx tag start) | / | > (jsx tag end)",
       ""},
      {"a < b", "a | < | b", ""},
      // Names, texts and strings whose plain runs end in bytes beyond ASCII, the other quote,
      // references and line breaks.
      {"<ab-c\xC3\xA9"
       "1 x=\"it's a long &amp; \xE2\x80\xA8line\">",
       "< (jsx tag start) | jsx name (ab-c\xC3\xA9"
       "1) | jsx name (x) | = | string literal (it's "
       "a long & \xE2\x80\xA8line, \"it's a long &amp; \xE2\x80\xA8line\") | > (jsx tag end)",
       ""},
      {"<\xC3\xA9-a>a long plain text run &lt; a\xE2\x80\x94"
       "b\xE2\x80\xA9"
       "c</\xC3\xA9-a>",
       "< (jsx tag start) | jsx name (\xC3\xA9-a) | > (jsx tag end) | jsx text(a long plain text "
       "run < a\xE2\x80\x94"
       "b\xE2\x80\xA9"
       "c, a long plain text run &lt; a\xE2\x80\x94"
       "b"
       "\xE2\x80\xA9"
       "c) | < (jsx tag start) | / | jsx name (\xC3\xA9-a) | > (jsx tag end)",
       ""},
  };
  for (const auto& c : cases) {
    auto l = lex_all(c.src, testing::es_jsx());
    EXPECT_EQ(dump(l), c.tokens) << c.src;
    // Unterminated element contents do not appear in this list; they surface as an error token in
    // the dump.
    EXPECT_EQ(error_kinds(l.errors), c.errors) << c.src;
  }
  auto gt = lex_all("<a>a > b</a>", testing::es_jsx());
  EXPECT_EQ(gt.errors[0].kind().msg(), "Unexpected token. Did you mean `{'>'}` or `&gt;`?");
  // The stray > is the sixth character, and the span is empty: it marks a point and covers no
  // text.
  EXPECT_EQ(gt.errors[0].span(), Span(6, 6));
  auto rb = lex_all("<a>}</a>", testing::es_jsx());
  EXPECT_EQ(rb.errors[0].kind().msg(), "Unexpected token. Did you mean `{'}'}` or `&rbrace;`?");
}

// Takes a copy of the context stack after each of the ten tokens, because the lexer changes the
// stack in place as it goes.
TEST(JsxTest, ContextStackAroundAnElement) {
  Lexer lexer(testing::es_jsx(), EsVersion::EsNext, "x = <div>a</div>", BytePos(1));
  std::vector<std::vector<LexContext>> stacks;
  while (lexer.next_token()) stacks.emplace_back(lexer.context().begin(), lexer.context().end());
  using C = LexContext;
  // An opening < pushes JSXExpr and JSXOpeningTag, and the > pops the tag but leaves JSXExpr while
  // children are read. The < of the closing tag pushes the same pair, since it could still open a
  // child; the slash then replaces that pair with JSXClosingTag. The last > removes the closing
  // tag and the outer JSXExpr, returning to BraceStmt.
  std::vector<std::vector<LexContext>> expected = {
      {C::BraceStmt},
      {C::BraceStmt},
      {C::BraceStmt, C::JSXExpr, C::JSXOpeningTag},
      {C::BraceStmt, C::JSXExpr, C::JSXOpeningTag},
      {C::BraceStmt, C::JSXExpr},
      {C::BraceStmt, C::JSXExpr},
      {C::BraceStmt, C::JSXExpr, C::JSXExpr, C::JSXOpeningTag},
      {C::BraceStmt, C::JSXExpr, C::JSXClosingTag},
      {C::BraceStmt, C::JSXExpr, C::JSXClosingTag},
      {C::BraceStmt},
  };
  EXPECT_EQ(stacks, expected);
  EXPECT_FALSE(lexer.state().expr_allowed);
  EXPECT_EQ(lexer.state().line_count, 1u);
  Lexer lines(testing::es_jsx(), EsVersion::EsNext, "<a>\nb\r\n</a>", BytePos(1));
  // Drains the lexer, as the line count covers just the input read so far.
  while (lines.next_token()) {
  }
  // The count starts at 1, and CRLF adds one line, not two: 1 + 1 + 1.
  EXPECT_EQ(lines.state().line_count, 3u);
}

// The expected text comes from the same table the lexer looks up, so the loop proves that names
// are found and decoded, not that the code points are right. The hand-written spot list below
// covers that for a sample.
TEST(JsxTest, EveryEntityNameDecodes) {
  auto entities = detail::jsx_entities();
  // Pins the table size, so an entry lost or added by accident is noticed and the loop cannot pass
  // on an empty table.
  ASSERT_EQ(entities.size(), 253u);
  for (const auto& e : entities) {
    std::string src = "<a>&" + std::string(e.name) + ";</a>";
    auto l = lex_all(src, testing::es_jsx());
    ASSERT_GE(l.tokens.size(), 4u) << e.name;
    // Tokens 0 to 2 are the opening tag's <, name and >, which puts the text at index 3.
    EXPECT_EQ(l.tokens[3].token.value().str(), utf8(std::u32string(1, e.code_point))) << e.name;
  }
  struct {
    const char* name;
    char32_t cp;
  } spot[] = {{"apos", 0x27},   {"nbsp", 0xA0},     {"yuml", 0xFF},   {"Yuml", 0x178},
              {"euro", 0x20AC}, {"diams", 0x2666},  {"lang", 0x2329}, {"sigmaf", 0x3C2},
              {"rArr", 0x21D2}, {"there4", 0x2234}, {"zwj", 0x200D},  {"alefsym", 0x2135}};
  for (const auto& s : spot) EXPECT_EQ(detail::lookup_jsx_entity(s.name), s.cp) << s.name;
  EXPECT_FALSE(detail::lookup_jsx_entity("rbrace"));
  // Names are case-sensitive: yuml and Yuml above are two different entities, and AMP is not an
  // alias of amp.
  EXPECT_FALSE(detail::lookup_jsx_entity("AMP"));
}

// Identifiers may start with or continue in characters beyond ASCII. One written with an escape
// holds the decoded character, here U+10480 as four UTF-8 bytes, and is dumped as escaped(...) so
// that it can be told apart from a plainly written name.
TEST(IdentifierTest, UnicodeIdentifiers) {
  struct Case {
    const char* src;
    const char* tokens;
  } cases[] = {
      {"\xC4\x89u = 1", "\xC4\x89u | = | numeric literal (1, 1)"},
      {"a\xE2\x80\x8C"
       "b",
       "a\xE2\x80\x8C"
       "b"},  // ZWNJ continues an identifier
      {"\\u{10480}x", "escaped(\xF0\x90\x92\x80x)"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(lex_all(c.src)), c.tokens) << c.src;
}

}  // namespace
}  // namespace quarn::ecma
