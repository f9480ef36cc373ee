/*
 * Calls the escaping helpers and number formatters directly, without a syntax tree, and compares
 * exact text. Most tests are tables whose columns hold the input, the settings and the wanted
 * text. Some helpers return the text; others return whether anything changed and write to an out
 * string, and in their tables an empty want means no change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quarn/common/number_format.h"
#include "quarn/ecma/codegen/escape.h"

namespace quarn::codegen {
namespace {

// The quote that occurs less often is chosen, with double quotes on a tie. `a"b` therefore goes in
// single quotes, while `a"b'` has one of each and gets double quotes with the inner one escaped.
TEST(Escape, QuoteStrValue) {
  using V = EsVersion;
  struct Case {
    std::string_view value;
    bool ascii;
    V target;
    std::string_view want;
  } cases[] = {
      {"", false, V::EsNext, R"("")"},
      {"a\"b", false, V::EsNext, R"('a"b')"},
      {"a\"b'", false, V::EsNext, R"("a\"b'")"},
      {"it's", false, V::EsNext, R"("it's")"},
      {std::string_view("\0"
                        "1",
                        2),
       false, V::EsNext, R"("\x001")"},
      {std::string_view("\0a", 2), false, V::EsNext, R"("\0a")"},
      {std::string_view("\0a", 2), false, V::Es3, R"("\x00a")"},
      {"\b\n\v\f\r\t\x01\x1f", false, V::EsNext, "\"\\b\\n\\v\\f\\r\t\\x01\\x1f\""},
      {"\xC3\xA9", false, V::Es2015, "\"\xC3\xA9\""},
      {"\xC3\xA9", false, V::Es5, R"("\xe9")"},
      {"\xC3\xA9", true, V::EsNext, R"("\xe9")"},
      {"\xE4\xB8\xAD", true, V::EsNext, R"("\u4E2D")"},
      {"\xF0\x9F\x98\x80", false, V::Es5, R"("\uD83D\uDE00")"},
      {"\xF0\x9F\x98\x80", true, V::Es2015, R"("\u{1F600}")"},
      {"\xE2\x80\xA8\xEF\xBB\xBF", false, V::EsNext, R"("\u2028\uFEFF")"},
      {R"(\uD800)", false, V::EsNext, R"("\uD800")"},
      {R"(\u{DFFF})", false, V::EsNext, R"("\u{DFFF}")"},
      {R"(\uD7FF)", false, V::EsNext, R"("\\uD7FF")"},
      {R"(\uD80)", false, V::EsNext, R"("\\uD80")"},
      {R"(a\b)", false, V::EsNext, R"("a\\b")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quote_str_value(c.value, c.ascii, c.target), c.want) << c.value;
}

// Strings of sixteen bytes and more are read sixteen at a time, the last
// sixteen once more: one byte of every kind at every place of every length
// up to three steps, and a pair of quotes, each counted once.
TEST(Escape, QuoteStrValueLongStrings) {
  struct Kind {
    std::string_view byte;
    bool ascii;
    std::string_view printed;  // in double quotes
  } kinds[] = {
      {"\\", false, "\\\\"},    {"\x7f", false, "\x7f"},         {"\n", false, "\\n"},
      {"\x1f", false, "\\x1f"}, {"\xC3\xA9", false, "\xC3\xA9"}, {"\xC3\xA9", true, "\\xe9"}};
  // At length 20 the last sixteen bytes begin at 4, so bytes 4 to 15 are read twice. A quote
  // counted twice there would tip the choice of quotes.
  for (size_t length = 16; length <= 48; ++length)
    for (size_t at = 0; at < length; ++at) {
      std::string head(at, 'a'), tail(length - at - 1, 'b');
      std::string dq = head + "\"" + tail, sq = head + "'" + tail;
      EXPECT_EQ(quote_str_value(dq, false, EsVersion::EsNext), "'" + dq + "'");
      EXPECT_EQ(quote_str_value(sq, false, EsVersion::EsNext), "\"" + sq + "\"");
      for (const Kind& k : kinds) {
        std::string value = head + std::string(k.byte) + tail;
        EXPECT_EQ(quote_str_value(value, k.ascii, EsVersion::EsNext),
                  "\"" + head + std::string(k.printed) + tail + "\"")
            << length << " " << at;
      }
      // One of each quote: the double one is escaped.
      std::string both = head + "\"" + tail;
      // Sits right after the double quote and wraps to the front when that one is last. With at
      // least sixteen places the two can't collide.
      both[(at + 1) % length] = '\'';
      std::string want = both;
      want.replace(at, 1, "\\\"");
      EXPECT_EQ(quote_str_value(both, false, EsVersion::EsNext), "\"" + want + "\"") << both;
    }
}

// The name matches in any case and needs a `>` or a space after it, so `</scripts>` stays. In a
// string `\/` means `/`, which leaves the value alone.
TEST(Escape, ScriptCloseTags) {
  struct Case {
    std::string_view in, want;
  } cases[] = {{R"("</script>")", R"("<\/script>")"},
               {R"("</SCRIPT >x")", R"("<\/SCRIPT >x")"},
               {R"("</script")", ""},
               {R"("</scripts>")", ""}};
  for (const Case& c : cases) {
    std::string out;
    bool changed = escape_script_close_tags(c.in, out);
    EXPECT_EQ(changed, !c.want.empty()) << c.in;
    if (changed) {
      EXPECT_EQ(out, c.want);
    }
  }
}

// An escape is replaced by its character where that can stand bare, so `\x41` becomes `A`. Those
// for a backtick, backslash or `$` stay, as the bare character could end the template, start an
// escape or open a substitution; `\{` loses its backslash, but `$\{` does not.
TEST(Escape, TemplateRaw) {
  struct Case {
    std::string_view raw;
    bool ascii;
    std::string_view want;
  } cases[] = {
      {R"(a\nb\tc)", false, "a\nb\tc"},
      {R"(\x41\a)", false, "Aa"},
      {R"(\x60\x5c\x24{)", false, R"(\x60\x5c\x24{)"},
      {R"(\x0\x1f\x7f)", false, R"(\0\x1f\x7f)"},
      {"\\\xE2\x80\xA8x", false, "x"},
      {R"(\${a} \` \\ \u0041)", false, R"(\${a} \` \\ \u0041)"},
      {R"($\{)", false, R"($\{)"},
      {R"(\{)", false, "{"},
      {"\xC3\xA9", false, R"(\xe9)"},
      {"\xE4\xB8\xAD", true, R"(\u{4E2D})"},
      {"\xE4\xB8\xAD", false, "\xE4\xB8\xAD"},
      {"\\", false, "\\"},
      // A digit after \0 would make a legacy octal escape.
      {R"(\0\x30)", false, R"(\x000)"},
      {std::string_view("a\0\\x31", 6), false, R"(a\x001)"},
      {R"(\\0\x30)", false, R"(\\00)"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_template_raw(c.raw, c.ascii), c.want) << c.raw;
}

// With may_quote the name may turn into a string literal, where `\xe9` and surrogate pairs are
// allowed; an identifier takes neither.
TEST(Escape, IdentAsciiOnly) {
  using V = EsVersion;
  struct Case {
    std::string_view text;
    bool may_quote;
    V target;
    std::string_view want;  // empty: unchanged
  } cases[] = {
      {"abc", false, V::EsNext, ""},
      {"caf\xC3\xA9", false, V::EsNext, R"(caf\u00e9)"},
      {"caf\xC3\xA9", true, V::EsNext, R"("caf\xe9")"},
      {"\xE4\xB8\xAD", false, V::EsNext, R"(\u4E2D)"},
      {"a\xF0\x9F\x98\x80", false, V::Es2015, R"(a\u{1F600})"},
      // ES5 has no escape for an astral identifier character; the output must
      // still be valid code naming the same thing.
      {"a\xF0\x9F\x98\x80", false, V::Es5, R"(a\u{1F600})"},
      {"a\xF0\x9F\x98\x80", true, V::Es5, R"("a\uD83D\uDE00")"},
  };
  for (const Case& c : cases) {
    std::string out;
    bool changed = escape_ident_ascii_only(c.text, c.may_quote, c.target, out);
    EXPECT_EQ(changed, !c.want.empty()) << c.text;
    if (changed) {
      EXPECT_EQ(out, c.want) << c.text;
    }
  }
  std::string out;
  EXPECT_FALSE(collapse_backslash_nul("a\\b", out));
  // Length 4 counts the NUL after the backslash; that NUL is dropped and the backslash stays.
  EXPECT_TRUE(collapse_backslash_nul(std::string_view("a\\\0b", 4), out));
  EXPECT_EQ(out, "a\\b");
}

// Shortest means fewest characters: 123e-6 has six against seven for .000123. On a tie the decimal
// form stays, as with 16777215, which is as long as 0xffffff, while 1099511627775 is one longer
// than its hex form.
TEST(NumberText, PlainAndShortest) {
  // The last row is 2 to the power 63. Its decimal text has just the digits that identify the
  // double, filled up with zeros, while the hex text is exact.
  struct Case {
    double v;
    std::string_view plain, shortest;
  } cases[] = {
      {1, "1", "1"},
      {1e21, "1000000000000000000000", "1e21"},
      {1e-7, "0.0000001", "1e-7"},
      {0.5, "0.5", ".5"},
      {-0.5, "-0.5", "-.5"},
      {0.000001, "0.000001", "1e-6"},
      {0.00123, "0.00123", ".00123"},
      {0.000123, "0.000123", "123e-6"},
      {1000000, "1000000", "1e6"},
      {1200000, "1200000", "12e5"},
      {-1000, "-1000", "-1e3"},
      {123456789, "123456789", "123456789"},
      {1099511627775, "1099511627775", "0xffffffffff"},
      {16777215, "16777215", "16777215"},
      {255, "255", "255"},
      {-0.0, "-0", "-0"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN", "NaN"},
      {9223372036854775808.0, "9223372036854776000", "0x8000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plain_decimal(c.v), c.plain);
    EXPECT_EQ(shortest_number_text(c.v), c.shortest) << c.plain;
  }
}

}  // namespace
}  // namespace quarn::codegen
