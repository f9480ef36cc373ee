// Malformed and extreme texts: each gives errors or a result in every
// syntax, never a crash, a hang or a token outside the input.
#include <gtest/gtest.h>

#include <string>

#include "quarn/robustness/drive.h"
#include "robust_support.h"

namespace quarn::robustness {
namespace {

using testing::repeat;

enum class Expect { Clean, Errors, Either, Refused };

struct BadInput {
  const char* name;
  std::string text;
  Expect expect;
};

const std::size_t kLong = 1u << 20;

std::vector<BadInput> bad_inputs() {
  return {
      {"empty", "", Expect::Clean},
      {"lone byte-order mark", "\xEF\xBB\xBF", Expect::Clean},
      {"byte-order mark then code",
       "\xEF\xBB\xBF"
       "a",
       Expect::Clean},
      {"second byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBF", Expect::Either},
      {"NUL alone", std::string("\0", 1), Expect::Errors},
      {"NULs between tokens", std::string("a\0b\0\0c", 6), Expect::Errors},
      {"NUL in a string", std::string("'a\0b'", 5), Expect::Either},
      {"NUL in a comment", std::string("/* \0 */ a", 9), Expect::Either},
      {"NUL in a template", std::string("`\0`", 3), Expect::Either},
      {"NUL in a regexp", std::string("x = /\0/", 7), Expect::Either},
      {"lone high surrogate in a string", "'\\uD800'", Expect::Either},
      {"lone low surrogate in a string", "'\\uDC00'", Expect::Either},
      {"lone surrogate braced", "'\\u{D800}'", Expect::Either},
      {"lone surrogate in an identifier", "a\\uD800b", Expect::Errors},
      {"lone surrogate in a template", "`\\uD800`", Expect::Either},
      {"lone surrogate in a regexp", "x = /\\uD800/u", Expect::Either},
      {"code point past the last", "'\\u{110000}'", Expect::Errors},
      {"huge braced escape", "'\\u{" + repeat("F", 100) + "}'", Expect::Errors},
      {"unterminated string", "'abc", Expect::Errors},
      {"unterminated string at a backslash", "'abc\\", Expect::Errors},
      {"unterminated double-quoted string", "\"", Expect::Errors},
      {"string broken by a line", "'a\nb'", Expect::Errors},
      {"unterminated block comment", "a /* b", Expect::Errors},
      {"unterminated block comment opener", "/*", Expect::Errors},
      {"unterminated template", "`abc", Expect::Errors},
      {"unterminated template at a dollar", "`abc$", Expect::Errors},
      {"unterminated substitution", "`a${b", Expect::Either},
      {"unterminated template at a backslash", "`\\", Expect::Errors},
      {"unterminated regexp", "x = /abc", Expect::Errors},
      {"unterminated regexp class", "x = /[/", Expect::Errors},
      {"regexp at a backslash", "x = /\\", Expect::Errors},
      {"unterminated escape", "'\\u12", Expect::Errors},
      {"number at end of input", "0x", Expect::Errors},
      {"exponent at end of input", "1e", Expect::Errors},
      {"bigint suffix alone", "0b", Expect::Errors},
      {"separator at end", "1_", Expect::Errors},
      {"JSX text at end of input", "<a>text", Expect::Either},
      {"JSX attribute string at end", "<a b='x", Expect::Either},
      {"JSX entity at end", "<a>&am", Expect::Either},
      {"HTML comment at end", "a <!--", Expect::Either},
      {"conflict marker at end", "a\n<<<<<<< ", Expect::Errors},
      {"shebang alone", "#!", Expect::Clean},
      {"backslash alone", "\\", Expect::Errors},
      {"invalid UTF-8",
       "a\xFF"
       "b",
       Expect::Refused},
      {"encoded surrogate", "'\xED\xA0\x80'", Expect::Refused},
      {"overlong slash", "\xC0\xAF", Expect::Refused},
      {"truncated sequence", "a\xE2\x82", Expect::Refused},
      {"long identifier", repeat("a", kLong), Expect::Clean},
      {"long string", "'" + repeat("x", kLong) + "'", Expect::Clean},
      {"long escaped string", "'" + repeat("\\x41", kLong / 4) + "'", Expect::Clean},
      {"long line comment", "//" + repeat("c", kLong), Expect::Clean},
      {"long block comment", "/*" + repeat("*", kLong) + "*/", Expect::Clean},
      {"long number", repeat("9", kLong), Expect::Clean},
      {"long decimal fraction", "0." + repeat("1", kLong), Expect::Clean},
      {"long bigint", repeat("9", kLong) + "n", Expect::Clean},
      {"long template", "`" + repeat("t", kLong) + "`", Expect::Clean},
      {"long regexp", "x = /" + repeat("r", kLong) + "/", Expect::Clean},
      {"long run of spaces", repeat(" ", kLong) + "a", Expect::Clean},
      {"long line of tokens", repeat("a+", kLong / 2) + "a", Expect::Clean},
      {"long line of non-ASCII", repeat("\xE2\x80\x8A", kLong / 3) + "a", Expect::Clean},
      {"many line breaks", repeat("\n", kLong), Expect::Clean},
      {"many unterminated strings", repeat("'\n", kLong / 2), Expect::Errors},
  };
}

TEST(BadInput, LexerGivesErrorsOrTokensNeverACrash) {
  for (const auto& c : bad_inputs()) {
    for (Dialect d : kDialects) {
      SCOPED_TRACE(std::string(c.name) + " as " + dialect_name(d));
      Outcome o = lex_text(c.text, d);
      EXPECT_EQ(o.broken, "");
      EXPECT_EQ(o.refused, c.expect == Expect::Refused);
      if (c.expect == Expect::Clean) {
        EXPECT_EQ(o.errors, 0u);
      }
      // A JSX reading of a stray "<" may be an error where the plain reading
      // is not; only the plain syntaxes promise errors.
      if (c.expect == Expect::Errors && (d == Dialect::Es || d == Dialect::Ts)) {
        EXPECT_GT(o.errors, 0u);
      }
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
