// Malformed and extreme texts: each gives the errors or the clean result the
// lexer and the parser promise for it, never a crash, a hang or a token
// outside the input.
#include <gtest/gtest.h>

#include <string>

#include "quarn/robustness/drive.h"
#include "robust_support.h"

namespace quarn::robustness {
namespace {

using testing::repeat;

enum class Expect { Clean, Errors, Refused };

// What the lexer and the parser each give. Rows marked jsx hold in the JSX
// syntaxes only (a stray "<" reads differently elsewhere); the others in
// every syntax.
struct BadInput {
  const char* name;
  std::string text;
  Expect lexed;
  Expect parsed;
  bool jsx = false;
};

const std::size_t kLong = 1u << 20;

constexpr Expect C = Expect::Clean, E = Expect::Errors, R = Expect::Refused;

std::vector<BadInput> bad_inputs() {
  return {
      {"empty", "", C, C},
      {"lone byte-order mark", "\xEF\xBB\xBF", C, C},
      {"byte-order mark then code",
       "\xEF\xBB\xBF"
       "a",
       C, C},
      // The first mark is dropped; U+FEFF after it is whitespace.
      {"second byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBF", C, C},
      {"NUL alone", std::string("\0", 1), E, E},
      {"NULs between tokens", std::string("a\0b\0\0c", 6), E, E},
      // Inside literals and comments a NUL is a character like any other.
      {"NUL in a string", std::string("'a\0b'", 5), C, C},
      {"NUL in a comment", std::string("/* \0 */ a", 9), C, C},
      {"NUL in a template", std::string("`\0`", 3), C, C},
      {"NUL in a regexp", std::string("x = /\0/", 7), C, C},
      // A lone surrogate escape stands for its own text.
      {"lone high surrogate in a string", "'\\uD800'", C, C},
      {"lone low surrogate in a string", "'\\uDC00'", C, C},
      {"lone surrogate braced", "'\\u{D800}'", C, C},
      {"lone surrogate in an identifier", "a\\uD800b", E, E},
      {"lone surrogate in a template", "`\\uD800`", C, C},
      {"lone surrogate in a regexp", "x = /\\uD800/u", C, C},
      {"code point past the last", "'\\u{110000}'", E, E},
      {"huge braced escape", "'\\u{" + repeat("F", 100) + "}'", E, E},
      {"unterminated string", "'abc", E, E},
      {"unterminated string at a backslash", "'abc\\", E, E},
      {"unterminated double-quoted string", "\"", E, E},
      {"string broken by a line", "'a\nb'", E, E},
      {"unterminated block comment", "a /* b", E, E},
      {"unterminated block comment opener", "/*", E, E},
      {"unterminated template", "`abc", E, E},
      {"unterminated template at a dollar", "`abc$", E, E},
      // The tokens are complete; the parser misses the closing brace.
      {"unterminated substitution", "`a${b", C, E},
      {"unterminated template at a backslash", "`\\", E, E},
      {"unterminated regexp", "x = /abc", E, E},
      {"unterminated regexp class", "x = /[/", E, E},
      {"regexp at a backslash", "x = /\\", E, E},
      {"unterminated escape", "'\\u12", E, E},
      {"number at end of input", "0x", E, E},
      {"exponent at end of input", "1e", E, E},
      {"bigint suffix alone", "0b", E, E},
      {"separator at end", "1_", E, E},
      {"JSX text at end of input", "<a>text", E, E, true},
      {"JSX attribute string at end", "<a b='x", E, E, true},
      {"JSX entity at end", "<a>&am", E, E, true},
      // An HTML-like comment is an error in modules only, and this is a script.
      {"HTML comment at end", "a <!--", C, C},
      {"conflict marker at end", "a\n<<<<<<< ", E, E},
      {"shebang alone", "#!", C, C},
      {"backslash alone", "\\", E, E},
      {"invalid UTF-8",
       "a\xFF"
       "b",
       R, R},
      {"encoded surrogate", "'\xED\xA0\x80'", R, R},
      {"overlong slash", "\xC0\xAF", R, R},
      {"truncated sequence", "a\xE2\x82", R, R},
      {"long identifier", repeat("a", kLong), C, C},
      {"long string", "'" + repeat("x", kLong) + "'", C, C},
      {"long escaped string", "'" + repeat("\\x41", kLong / 4) + "'", C, C},
      {"long line comment", "//" + repeat("c", kLong), C, C},
      {"long block comment", "/*" + repeat("*", kLong) + "*/", C, C},
      {"long number", repeat("9", kLong), C, C},
      {"long decimal fraction", "0." + repeat("1", kLong), C, C},
      {"long bigint", repeat("9", kLong) + "n", C, C},
      {"long template", "`" + repeat("t", kLong) + "`", C, C},
      {"long regexp", "x = /" + repeat("r", kLong) + "/", C, C},
      {"long run of spaces", repeat(" ", kLong) + "a", C, C},
      {"long line of tokens", repeat("a+", kLong / 2) + "a", C, C},
      {"long line of non-ASCII", repeat("\xE2\x80\x8A", kLong / 3) + "a", C, C},
      {"many line breaks", repeat("\n", kLong), C, C},
      {"many unterminated strings", repeat("'\n", kLong / 2), E, E},
  };
}

bool applies(const BadInput& c, Dialect d) {
  return !c.jsx || d == Dialect::Jsx || d == Dialect::Tsx;
}

// Errors are recorded errors, error tokens or, for the parser, no tree.
void expect_outcome(const Outcome& o, Expect expect, bool parse) {
  EXPECT_EQ(o.broken, "");
  EXPECT_EQ(o.refused, expect == Expect::Refused);
  bool errors = o.errors > 0 || (parse && !o.parsed);
  if (expect == Expect::Clean) {
    EXPECT_FALSE(errors) << o.errors << " errors";
  } else if (expect == Expect::Errors) {
    EXPECT_TRUE(errors) << "no error";
  }
}

TEST(BadInput, LexerGivesErrorsOrTokensNeverACrash) {
  for (const auto& c : bad_inputs()) {
    for (Dialect d : kDialects) {
      SCOPED_TRACE(std::string(c.name) + " as " + dialect_name(d));
      Outcome o = lex_text(c.text, d);
      if (applies(c, d))
        expect_outcome(o, c.lexed, false);
      else
        EXPECT_EQ(o.broken, "");
    }
  }
}

TEST(BadInput, ParserGivesATreeOrErrorsAsExpected) {
  for (const auto& c : bad_inputs()) {
    for (Dialect d : kDialects) {
      SCOPED_TRACE(std::string(c.name) + " as " + dialect_name(d));
      Outcome o = parse_text(c.text, d);
      if (applies(c, d))
        expect_outcome(o, c.parsed, true);
      else
        EXPECT_EQ(o.broken, "");
    }
  }
}

// A NUL outside a literal is an error: the text after it is still read and
// nothing of the file is dropped.
TEST(BadInput, TextAfterANulIsNotDroppedSilently) {
  const std::string text("a;\0b();", 7);
  for (Dialect d : kDialects) {
    SCOPED_TRACE(dialect_name(d));
    Outcome l = lex_text(text, d);
    EXPECT_EQ(l.broken, "");
    EXPECT_EQ(l.tokens, 7u);  // a ; error b ( ) ;
    EXPECT_GT(l.errors, 0u);
    Outcome p = parse_text(text, d);
    EXPECT_EQ(p.broken, "");
    EXPECT_GT(p.errors, 0u);
  }
}

}  // namespace
}  // namespace quarn::robustness
