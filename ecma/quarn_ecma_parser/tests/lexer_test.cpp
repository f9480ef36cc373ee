// Tokens, words, punctuators, comments, regular expressions and the token
// contexts, checked through a dump of the token stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lex_dump.h"
#include "quarn/common/internal_error.h"

namespace quarn::ecma {
namespace {

using testing::describe;
using testing::dump;
using testing::error_kinds;
using testing::lex_all;

struct DumpCase {
  const char* src;
  const char* tokens;
  const char* errors = "";
};

void check_dumps(std::initializer_list<DumpCase> cases, Syntax syntax = testing::es(),
                 ParseContext ctx = {}) {
  for (const auto& c : cases) {
    auto l = lex_all(c.src, syntax, ctx);
    EXPECT_EQ(dump(l), c.tokens) << "source: " << c.src;
    EXPECT_EQ(error_kinds(l.errors), c.errors) << "source: " << c.src;
  }
}

TEST(LexerTest, EveryPunctuator) {
  check_dumps({
      {"=> # @ . ... ! ( ) [ ] { } ; , : ? ++ -- ~",
       "=> | # | @ | . | ... | ! | ( | ) | [ | ] | { | } | ; | , | : | ? | ++ | -- | ~"},
      {"a == b != c === d !== e", "a | == | b | != | c | === | d | !== | e"},
      {"a < b <= c > d >= e << f >> g >>> h",
       "a | < | b | <= | c | > | d | >= | e | << | f | >> | g | >>> | h"},
      {"a + b - c * d / e % f | g ^ h & i ** j || k && l ?? m",
       "a | + | b | - | c | * | d | / | e | % | f | | | g | ^ | h | & | i | ** | j | || | k | && | "
       "l | ?? | m"},
      {"a = b += c -= d *= e /= f %= g <<= h >>= i >>>= j",
       "a | = | b | += | c | -= | d | *= | e | /= | f | %= | g | <<= | h | >>= | i | >>>= | j"},
      {"a |= b ^= c &= d **= e &&= f ||= g ?\?= h",
       "a | |= | b | ^= | c | &= | d | **= | e | &&= | f | ||= | g | ?\?= | h"},
      // Longest form first; two dots are a dot and a dot.
      {"a..b", "a | . | . | b"},
      {"a?.b a?.5:c", "a | ? | . | b | a | ? | numeric literal (0.5, .5) | : | c"},
      {"a--> b", "a | -- | > | b"},
      {"`", "`"},
  });
}

TEST(LexerTest, EveryKeywordAndKnownWord) {
  for (int i = 0; i < kKeywordCount; ++i) {
    auto k = static_cast<Keyword>(i);
    auto l = lex_all(keyword_text(k));
    ASSERT_EQ(l.tokens.size(), 1u);
    EXPECT_EQ(l.tokens[0].token.kind(), TokenKind::keyword(k)) << keyword_text(k);
    EXPECT_EQ(display_token(l.tokens[0].token), keyword_text(k));
    EXPECT_EQ(keyword_atom(k).str(), keyword_text(k));
  }
  for (int i = 0; i < kContextualWordCount; ++i) {
    auto w = static_cast<ContextualWord>(i);
    auto l = lex_all(known_word_text(w));
    ASSERT_EQ(l.tokens.size(), 1u);
    EXPECT_EQ(l.tokens[0].token.kind(), TokenKind::known(w)) << known_word_text(w);
    EXPECT_EQ(contextual_word_atom(w).str(), known_word_text(w));
  }
  struct {
    const char* src;
    WordKind kind;
  } literals[] = {{"null", WordKind::null_word()},
                  {"true", WordKind::true_word()},
                  {"false", WordKind::false_word()}};
  for (const auto& c : literals) EXPECT_EQ(lex_all(c.src).tokens[0].token.word_kind(), c.kind);
  // Words with room after them take the hashed matcher, words near the end the
  // switch: both must agree, near misses included.
  std::vector<std::string> words{"iff", "If", "asyncx", "_as", "ab", "h", "let1", "nul", "truex"};
  for (int i = 0; i < kKeywordCount; ++i) words.emplace_back(keyword_text(static_cast<Keyword>(i)));
  for (int i = 0; i < kContextualWordCount; ++i)
    words.emplace_back(known_word_text(static_cast<ContextualWord>(i)));
  for (const char* c : {"null", "true", "false"}) words.emplace_back(c);
  for (const std::string& w : std::vector<std::string>(words)) {
    words.push_back(w + "s");
    words.push_back(w.substr(0, w.size() - 1));
  }
  // A long text also reads its names through the lexer's table of names:
  // each word twice, so that the second meets what the first left there.
  std::string long_text = ";";
  for (int pass = 0; pass < 2; ++pass)
    for (const std::string& w : words)
      if (!w.empty()) long_text += " " + w + " ;";
  long_text += std::string(2048, ' ');
  auto in_long = lex_all(long_text);
  size_t at = 1;
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& w : words) {
      if (w.empty()) continue;
      // Not the first token: that one takes the general reader.
      auto near_end = lex_all("; " + w);
      auto with_room = lex_all("; " + w + std::string(20, ' '));
      ASSERT_EQ(near_end.tokens.size(), 2u) << w;
      ASSERT_EQ(with_room.tokens.size(), 2u) << w;
      EXPECT_EQ(with_room.tokens[1].token.kind(), near_end.tokens[1].token.kind()) << w;
      EXPECT_EQ(display_token(with_room.tokens[1].token), w);
      ASSERT_LT(at, in_long.tokens.size());
      EXPECT_EQ(in_long.tokens[at].token.kind(), near_end.tokens[1].token.kind()) << w;
      EXPECT_EQ(display_token(in_long.tokens[at].token), w);
      at += 2;
    }
  }
  EXPECT_EQ(at, in_long.tokens.size());
  EXPECT_EQ(keyword_text(Keyword::Let), "let");
  EXPECT_EQ(known_word_text(ContextualWord::Enum), "enum");
  EXPECT_EQ(static_cast<int>(ContextualWord::Enum), 13);
}

TEST(LexerTest, OtherIdentifiersShareOneKind) {
  const char* others[] = {"foo", "If",    "iff", "asyncx", "_as", "$",
                          "x1",  "Await", "ab",  "h",      "let1"};
  for (const char* s : others) {
    auto l = lex_all(s);
    ASSERT_EQ(l.tokens.size(), 1u) << s;
    EXPECT_EQ(l.tokens[0].token.kind(), TokenKind::word(WordKind::other())) << s;
    EXPECT_EQ(l.tokens[0].token.word().other.str(), s);
  }
  EXPECT_NE(lex_all("as").tokens[0].token.kind(), lex_all("async").tokens[0].token.kind());
  // A known word never equals an identifier, whatever its text.
  EXPECT_FALSE(Token::word(Word::known(ContextualWord::Async)) ==
               Token::word(Word::ident(Atom("async"))));
}

// Names that share slots of the lexer's table, names of every length up to
// the 16 bytes it keeps and beyond, and names too near the end of the text for
// it: each token keeps the atom of its own text.
TEST(LexerTest, NamesKeepTheirAtomsInLongTexts) {
  std::vector<std::string> names;
  for (int i = 0; i < 1500; ++i) names.push_back("v" + std::to_string(i));
  for (size_t n = 1; n <= 18; ++n) {
    names.push_back(std::string(n, 'q'));
    names.push_back("Q" + std::string(n - 1, '1'));
    names.push_back("in" + std::string(n, 's'));
  }
  // Names of more than 16 bytes that share their first 16 (and their
  // length, or all but their last byte), and the 16 bytes alone.
  names.push_back("sharedPrefixOf16");
  for (int i = 0; i < 700; ++i) names.push_back("sharedPrefixOf16_" + std::to_string(1000 + i));
  for (size_t n = 1; n <= 20; ++n) names.push_back("sharedPrefixOf16" + std::string(n, 'x'));
  std::string src;
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = pass; i < names.size(); i += 2) src += names[i] + (i % 3 ? " " : "\n  ");
  // Names of 16 bytes, each right after longer ones that start with them.
  std::vector<std::string> pairs;
  for (int k = 0; k < 300; ++k) {
    std::string first16 = "shortAndLong" + std::to_string(1000 + k);
    for (const char* rest : {"a", "bb", "ccc", "dddd"}) {
      pairs.push_back(first16 + rest);
      pairs.push_back(first16);
    }
  }
  for (const std::string& name : pairs) src += name + " ";
  // Words that go on with an escape or a character beyond ASCII, after a
  // short and a long ASCII run.
  src += "caf\\u00e9 na\u00efve abcdefghijklmnopq\u00e9 x\\u{79}z ";
  // The last names stand within 16 bytes of the end.
  src += "qq Q1 v7";
  std::vector<std::string> expected;
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = pass; i < names.size(); i += 2) expected.push_back(names[i]);
  expected.insert(expected.end(), pairs.begin(), pairs.end());
  for (const char* s :
       {"caf\u00e9", "na\u00efve", "abcdefghijklmnopq\u00e9", "xyz", "qq", "Q1", "v7"})
    expected.emplace_back(s);
  auto l = lex_all(src);
  ASSERT_EQ(l.tokens.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Token& t = l.tokens[i].token;
    ASSERT_EQ(t.kind(), TokenKind::word(WordKind::other())) << expected[i];
    EXPECT_EQ(t.word().other, Atom(expected[i])) << expected[i];
    EXPECT_EQ(t.word().other.str(), expected[i]);
  }
  // And as the parser drives it, which reads names a way of its own.
  Lexer driven(testing::es(), EsVersion::EsNext, src, BytePos(1));
  driven.set_parser_driven();
  for (const std::string& name : expected) {
    auto t = driven.next_token();
    ASSERT_TRUE(t.has_value()) << name;
    ASSERT_EQ(t->token.kind(), TokenKind::word(WordKind::other())) << name;
    EXPECT_EQ(t->token.word().other, Atom(name)) << name;
  }
  EXPECT_FALSE(driven.next_token().has_value());
}

// A thread keeps its names table from one lexer to the next: a later lexer,
// in a later atom session, must not see the names of an earlier one, and a
// lexer made while another is in use must leave the other's names right.
TEST(LexerTest, KeptNamesTablesHoldNoStaleNames) {
  auto text = [](const char* prefix) {
    std::string src;
    for (int i = 0; i < 400; ++i) src += prefix + std::to_string(i % 200) + " ";
    return src;
  };
  auto names_of = [](Lexer& lexer, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
      auto t = lexer.next_token();
      if (!t) break;
      EXPECT_EQ(t->token.word().other, Atom(t->token.word().other.str()));
      out += std::string(t->token.word().other.str()) + " ";
    }
    return out;
  };
  const std::string a = text("v"), b = text("w");
  for (int round = 0; round < 2; ++round) {
    AtomSession session;
    AtomSession::Scope scope(session);
    Lexer outer(testing::es(), EsVersion::EsNext, a, BytePos(1));
    std::string seen = names_of(outer, 300);
    {
      Lexer inner(testing::es(), EsVersion::EsNext, b, BytePos(1));
      EXPECT_EQ(names_of(inner, 1000), b);
    }
    seen += names_of(outer, 1000);
    EXPECT_EQ(seen, a);
  }
}

TEST(LexerTest, UnicodeEscapesInIdentifiers) {
  ParseContext strict;
  strict.strict = true;
  check_dumps({
      {"a\\u0062c", "escaped(abc)"},
      {"\\u{61}b", "escaped(ab)"},
      // An escaped word is never a keyword: the parser takes one that spells a
      // reserved word only as a property or export name.
      {"i\\u0066", "escaped(if, reserved)"},
      {"n\\u0075ll", "escaped(null, reserved)"},
      {"\\u0069f", "escaped(if, reserved)"},
      {"\\u{69}\\u{66}", "escaped(if, reserved)"},
      {"\\u0061sync", "escaped(async)"},
      {"l\\u0065t", "escaped(let)"},
      {"yi\\u0065ld", "escaped(yield)"},
      {"\\u0031a", "escaped(1a)", "InvalidIdentChar"},
      {"a\\x", "error(ExpectedUnicodeEscape) | x"},
      {"a\\u00", "error(BadCharacterEscapeSequence)"},
      {"\\uD800", "escaped(\\uD800)", "InvalidIdentChar"},
  });
  check_dumps({{"l\\u0065t", "escaped(let, reserved)"},
               {"publi\\u0063", "escaped(public, reserved)"},
               {"\\u0061wait", "escaped(await)"}},  // strict scripts may name it
              testing::es(), strict);
  ParseContext module;
  module.module_code = module.strict = true;
  check_dumps({{"\\u0061wait", "escaped(await, reserved)"}}, testing::es(), module);
  ParseContext async;
  async.in_async = true;
  check_dumps({{"aw\\u0061it", "escaped(await, reserved)"}, {"yi\\u0065ld", "escaped(yield)"}},
              testing::es(), async);
  ParseContext gen;
  gen.in_generator = true;
  check_dumps({{"yi\\u0065ld", "escaped(yield, reserved)"}}, testing::es(), gen);
}

TEST(LexerTest, ReservedWordsByContext) {
  ParseContext none, strict, module, async, static_block, gen;
  strict.strict = true;
  module.module_code = module.strict = true;
  async.in_async = true;
  static_block.in_static_block = true;
  gen.in_generator = true;
  struct Case {
    WordKind word;
    bool none, strict, module, async, static_block, gen;
  } cases[] = {
      {WordKind::null_word(), true, true, true, true, true, true},
      {WordKind::keyword(Keyword::If), true, true, true, true, true, true},
      // A strict script may still name await; module code may not.
      {WordKind::keyword(Keyword::Await), false, false, true, true, true, false},
      {WordKind::keyword(Keyword::Yield), false, true, true, false, false, true},
      {WordKind::keyword(Keyword::Let), false, true, true, false, false, false},
      {WordKind::known(ContextualWord::Implements), false, true, true, false, false, false},
      {WordKind::known(ContextualWord::Async), false, false, false, false, false, false},
      {WordKind::other(), false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_reserved_word(none, c.word), c.none) << int(c.word.code());
    EXPECT_EQ(is_reserved_word(strict, c.word), c.strict) << int(c.word.code());
    EXPECT_EQ(is_reserved_word(module, c.word), c.module) << int(c.word.code());
    EXPECT_EQ(is_reserved_word(async, c.word), c.async) << int(c.word.code());
    EXPECT_EQ(is_reserved_word(static_block, c.word), c.static_block) << int(c.word.code());
    EXPECT_EQ(is_reserved_word(gen, c.word), c.gen) << int(c.word.code());
  }
}

TEST(LexerTest, WhitespaceAndUnexpectedCharacters) {
  check_dumps({
      {"a\xC2\xA0\xEF\xBB\xBF\xE2\x80\x85"
       "b",
       "a | b"},
      {"a\x01", "a | error(UnexpectedChar)"},
      {"a\x7F"
       "b",
       "a | error(UnexpectedChar) | b"},
      {"a \xE2\x82\xAC b", "a | error(UnexpectedChar) | b"},  // the euro sign
  });
  // A NUL is an unexpected character, not the end of the input.
  EXPECT_EQ(dump(lex_all(std::string_view("a\0b", 3))), "a | error(UnexpectedChar) | b");
  // U+0085 is space without a line break; U+2028 is a line break.
  auto nel = lex_all(
      "a\xC2\x85"
      "b");
  ASSERT_EQ(nel.tokens.size(), 2u);
  EXPECT_FALSE(nel.tokens[1].had_line_break);
  auto ls = lex_all(
      "a\xE2\x80\xA8"
      "b");
  EXPECT_TRUE(ls.tokens[1].had_line_break);
}

TEST(LexerTest, SpansAndLineBreaks) {
  auto l = lex_all("ab\n  cd");
  ASSERT_EQ(l.tokens.size(), 2u);
  EXPECT_EQ(l.tokens[0].span, Span(1, 3));
  EXPECT_TRUE(l.tokens[0].had_line_break);  // the first token of a file
  EXPECT_EQ(l.tokens[1].span, Span(6, 8));
  EXPECT_TRUE(l.tokens[1].had_line_break);
  auto sb = lex_all("#!/usr/bin/env node\nx");
  ASSERT_EQ(sb.tokens.size(), 2u);
  EXPECT_TRUE(sb.tokens[0].token.is(TokenType::Shebang));
  EXPECT_EQ(sb.tokens[0].token.value().str(), "/usr/bin/env node");
  EXPECT_FALSE(sb.tokens[0].had_line_break);
  EXPECT_TRUE(sb.tokens[1].had_line_break);
  EXPECT_EQ(lex_all("#!").tokens[0].token.value().str(), "");
  EXPECT_EQ(dump(lex_all("#a")), "# | a");
  // A regular expression read again starts where the lexer stood: after the "/".
  auto re = lex_all("x = /a/g");
  ASSERT_EQ(re.tokens.size(), 3u);
  EXPECT_EQ(re.tokens[2].span, Span(6, 9));
  // The token after an HTML comment starts at the comment.
  auto html = lex_all("a\n--> x\nb");
  EXPECT_EQ(html.tokens[1].span, Span(3, 10));
}

TEST(LexerTest, ClosingTokensOnAShortStack) {
  for (const char* src : {"}", ")"}) {
    Lexer lexer(testing::es(), EsVersion::EsNext, src, BytePos(1));
    lexer.context().clear();
    lexer.set_expr_allowed(false);
    ASSERT_TRUE(lexer.next_token());
    EXPECT_TRUE(lexer.context().empty());
    EXPECT_TRUE(lexer.state().expr_allowed);
    lexer.pop_context();  // nothing to pop
  }
}

TEST(LexerTest, RegularExpressionsAgainstDivision) {
  check_dumps({
      {"a / b / c", "a | / | b | / | c"},
      {"x = /a/g", "x | = | regexp literal (a, g)"},
      {"(a) / 2", "( | a | ) | / | numeric literal (2, 2)"},
      {"if (a) /b/.test(c)", "if | ( | a | ) | regexp literal (b, ) | . | test | ( | c | )"},
      {"x = a\n/b/g", "x | = | a | / | b | / | g"},
      {"return /a/", "return | regexp literal (a, )"},
      {"x = {} / 1", "x | = | { | } | / | numeric literal (1, 1)"},
      {"{} /a/", "{ | } | regexp literal (a, )"},
      {"x /= 2", "x | /= | numeric literal (2, 2)"},
      {"x = /=/", "x | = | regexp literal (=, )"},
      {"x = /[/]\\//", "x | = | regexp literal ([/]\\/, )"},
      {"x = /a\n/", "x | = | error(UnterminatedRegExp) | /"},
      {"x = /a", "x | = | error(UnterminatedRegExp)"},
      {"x = /a/\\u0067",
       "x | = | regexp literal (a, ) | escaped(g)"},  // flags start only at an identifier start
      {"x = /a/zz", "x | = | regexp literal (a, zz)"},
      {"typeof /a/", "typeof | regexp literal (a, )"},
      {"a.return / 2", "a | . | return | / | numeric literal (2, 2)"},
      {"a++ / 2", "a | ++ | / | numeric literal (2, 2)"},
  });
}

TEST(LexerTest, BraceAndTemplateContexts) {
  struct Case {
    const char* src;
    std::vector<LexContext> stack;  // after the whole input
    bool expr_allowed;
  } cases[] = {
      {"x = function () {}", {LexContext::BraceStmt}, false},
      {"x = { a: {", {LexContext::BraceStmt, LexContext::BraceExpr, LexContext::BraceExpr}, true},
      {"{ a: {", {LexContext::BraceStmt, LexContext::BraceStmt, LexContext::BraceStmt}, true},
      {"return\n{", {LexContext::BraceStmt, LexContext::BraceStmt}, true},
      {"return {", {LexContext::BraceStmt, LexContext::BraceExpr}, true},
      {"`a${", {LexContext::BraceStmt, LexContext::Tpl, LexContext::TplSubst}, true},
      {"`a${b}", {LexContext::BraceStmt, LexContext::Tpl}, false},
      {"for (a of", {LexContext::BraceStmt, LexContext::ParenStmtFor}, true},
      {"while (", {LexContext::BraceStmt, LexContext::ParenStmt}, true},
      {"x = class {", {LexContext::BraceStmt, LexContext::ClassExpr, LexContext::BraceStmt}, true},
      {")", {LexContext::BraceStmt}, true},
  };
  for (const auto& c : cases) {
    Lexer lexer(testing::es(), EsVersion::EsNext, c.src, BytePos(1));
    while (lexer.next_token()) {
    }
    std::vector<LexContext> stack(lexer.context().begin(), lexer.context().end());
    EXPECT_EQ(stack, c.stack) << c.src;
    EXPECT_EQ(lexer.state().expr_allowed, c.expr_allowed) << c.src;
  }
  check_dumps({
      {"`a${b}c`", "` | template(a, a) | ${ | b | } | template(c, c) | `"},
      {"``", "` | template(, ) | `"},
      {"`a${ {x: `b`} }c`",
       "` | template(a, a) | ${ | { | x | : | ` | template(b, b) | ` | } | } | template(c, c) | `"},
  });
}

// Driven by a parser the lexer keeps no contexts: it moves between modes where
// a token says so, and the parser sets the mode after a "}" that closes a
// template substitution or a JSX expression and after an element's end.
TEST(LexerTest, ParserDrivenModes) {
  auto run = [](std::string_view src, Syntax syntax, auto&& steer) {
    Lexer lexer(syntax, EsVersion::EsNext, src, BytePos(1));
    lexer.set_parser_driven();
    std::string out;
    SpannedToken t;
    while (lexer.next_token_into(t)) {
      steer(lexer, t);
      if (!out.empty()) out += " | ";
      out += describe(t.token);
    }
    return out;
  };
  auto none = [](Lexer&, SpannedToken&) {};
  EXPECT_EQ(run("`a${b}c`", testing::es(),
                [](Lexer& l, SpannedToken& t) {
                  if (t.token.is(TokenType::RBrace)) l.set_mode(LexMode::Template);
                }),
            "` | template(a, a) | ${ | b | } | template(c, c) | `");
  // Without the parser's word after "}" the rest is read as code.
  EXPECT_EQ(run("`${b}c`", testing::es(), none), "` | template(, ) | ${ | b | } | c | `");
  // JSX: the parser rescans the first "<" and sets the mode after each "}".
  EXPECT_EQ(
      run("<a b='x'>t{1}</a>", testing::es_jsx(),
          [](Lexer& l, SpannedToken& t) {
            if (t.token.is(TokenType::BinOp) && t.span.lo == BytePos(1)) {
              l.rescan_jsx_tag_start(BytePos(1));
              t.token = Token(TokenType::JSXTagStart);
            }
            if (t.token.is(TokenType::RBrace)) l.set_mode(LexMode::JsxChild);
          }),
      "< (jsx tag start) | jsx name (a) | jsx name (b) | = | string literal (x, 'x') | > "
      "(jsx tag end) | jsx text(t, t) | { | numeric literal (1, 1) | } | < (jsx tag start) | / "
      "| jsx name (a) | > (jsx tag end)");
  // Inside a tag: comments, line breaks (marked "^") and spans as in plain
  // code, and the tag's own tokens; a "`" opens no template there, a quote in
  // a closing tag starts no attribute string.
  auto tag = [&](std::string_view src) {
    Lexer lexer(testing::es_jsx(), EsVersion::EsNext, src, BytePos(1));
    lexer.set_parser_driven();
    std::string out;
    SpannedToken t;
    while (lexer.next_token_into(t)) {
      if (t.token.is(TokenType::BinOp) && t.span.lo == BytePos(1)) {
        lexer.rescan_jsx_tag_start(BytePos(1));
        t.token = Token(TokenType::JSXTagStart);
      }
      if (t.token.is(TokenType::RBrace)) lexer.set_mode(LexMode::JsxOpeningTag);
      if (!out.empty()) out += " | ";
      out += (t.had_line_break ? "^" : "") + describe(t.token) + "@" +
             std::to_string(t.span.lo.value) + "-" + std::to_string(t.span.hi.value);
    }
    return out + " !" + error_kinds(lexer.take_errors());
  };
  EXPECT_EQ(
      tag("<a\n b=\"x\" /* c */ {...d}// e\n\u00e9-f='y\nz' `g`></a 'h'>"),
      "^< (jsx tag start)@1-2 | jsx name (a)@2-3 | ^jsx name (b)@5-6 | =@6-7 | "
      "string literal (x, \"x\")@7-10 | {@19-20 | ...@20-23 | d@23-24 | }@24-25 | "
      "^jsx name (\u00e9-f)@30-34 | =@34-35 | string literal (y\nz, 'y\nz')@35-40 | `@41-42 | "
      "jsx name (g)@42-43 | `@43-44 | > (jsx tag end)@44-45 | < (jsx tag start)@45-46 | "
      "/@46-47 | jsx name (a)@47-48 | string literal (h, 'h')@49-52 | > (jsx tag end)@52-53 !");
  // A name goes on beyond ASCII after its ASCII run.
  EXPECT_EQ(
      tag("<a\u00e9-b c\u00e9/>"),
      "^< (jsx tag start)@1-2 | jsx name (a\u00e9-b)@2-7 | jsx name (c\u00e9)@8-11 | /@11-12 | "
      "> (jsx tag end)@12-13 !");
  EXPECT_EQ(tag("<a b=\"x"),
            "^< (jsx tag start)@1-2 | jsx name (a)@2-3 | jsx name (b)@4-5 | =@5-6 | "
            "string literal (x, \"x)@6-8 !UnterminatedStrLit");
  // Unless rescanned, "<" is an operator, in JSX files too.
  EXPECT_EQ(run("yield < !c", testing::es_jsx(), none), "yield | < | ! | c");
  // A template opens after a word, after a comment, after an HTML-like
  // comment (another reader then takes the "`") and as the first token.
  for (const char* src : {"x `a`", "x /* c */ `a`", "x\n<!-- c\n`a`", "`a`"})
    EXPECT_EQ(run(src, testing::es(), none).substr(src[0] == 'x' ? 4 : 0), "` | template(a, a) | `")
        << src;
}

// The parser hands the lexer an unfilled slot: every reader must write the
// whole token, span and line break. One slot reused across every kind of token
// keeps whatever a reader leaves unwritten, and then differs from a fresh one.
TEST(LexerTest, EveryReaderFillsTheWholeSlot) {
  const char* src =
      "#!/usr/bin/env node\n"
      "a longIdentifierNameOverSixteen caf\u00e9 \\u0061b 1 1.5e3 0x1f 12n 07 'str' \"s\\n\"\n"
      "x = /re/g; x / y; `t${z}u` => ++ >>>= ?. @ # ... // c\n"
      "/* c */ if (a) { b } <!-- h\n"
      "'open";
  for (bool driven : {false, true}) {
    Lexer reused(testing::es(), EsVersion::EsNext, src, BytePos(1));
    Lexer fresh = reused;
    if (driven) {
      reused.set_parser_driven();
      fresh.set_parser_driven();
    }
    std::optional<SpannedToken> slot;
    int count = 0;
    bool in_substitution = false;
    for (;; ++count) {
      SpannedToken want;
      bool more = fresh.next_token_into(want);
      reused.next_token_into(slot);
      ASSERT_EQ(slot.has_value(), more) << "token " << count;
      if (!more) break;
      // Where a parser would ask for a regular expression.
      if (std::string_view(src).substr(want.span.lo.value - 1, 4) == "/re/") {
        fresh.set_next_regexp(want.span.lo);
        reused.set_next_regexp(want.span.lo);
        ASSERT_TRUE(fresh.next_token_into(want));
        reused.next_token_into(slot);
        ASSERT_TRUE(slot);
        fresh.set_next_regexp(std::nullopt);
        reused.set_next_regexp(std::nullopt);
      }
      // A parser would go back to the template after its substitution.
      if (driven && want.token.is(TokenType::DollarLBrace)) in_substitution = true;
      if (in_substitution && want.token.is(TokenType::RBrace)) {
        in_substitution = false;
        fresh.set_mode(LexMode::Template);
        reused.set_mode(LexMode::Template);
      }
      EXPECT_EQ(slot->token, want.token) << "token " << count << ": " << describe(want.token);
      EXPECT_EQ(slot->span, want.span) << "token " << count;
      EXPECT_EQ(slot->had_line_break, want.had_line_break) << "token " << count;
    }
    EXPECT_GT(count, 40) << driven;
  }
}

// A parser-driven lexer reads plain code by a shorter way than one on its own
// (which the driven one also falls back on): both read the same tokens, spans,
// line breaks and errors, with the input cut after each token (its last 16
// bytes go the long way). The text holds each way out of the short one:
// comments and white space beyond ASCII among the spaces, names new and
// repeated, long, escaped and beyond ASCII, literals and operators the
// in-place readers leave, HTML-like comments.
TEST(LexerTest, DrivenAndStandaloneLexersAgree) {
  const std::string src =
      "let a = b;\n    if (a) { return longIdentifierNameOverSixteen + caf\u00e9 + a }\n"
      "\tx\u00a0y \\u0061b ab\\u0063 // c\n/* d */ z.w?.v ?? 'str' + \"s\\n\" - 1.5e3 * 0x1f\n"
      "  q &&= r || s === t !== u <= v >>> 2 % 12n ... @ ~ !w ++ -- => ; .5 x\u2028y\n"
      "x\n<!-- h\ny\n--> z\n        deeply.indented.names.longIdentifierNameOverSixteen";
  for (size_t cut = 1; cut <= src.size(); ++cut) {
    if (cut < src.size() && src[cut] != ' ' && src[cut] != '\n') continue;
    std::string_view text(src.data(), cut);
    Lexer alone(testing::es(), EsVersion::EsNext, text, BytePos(1));
    Lexer driven(testing::es(), EsVersion::EsNext, text, BytePos(1));
    driven.set_parser_driven();
    for (int i = 0;; ++i) {
      std::optional<SpannedToken> want = alone.next_token(), got = driven.next_token();
      ASSERT_EQ(got.has_value(), want.has_value()) << text << "\ntoken " << i;
      if (!want) break;
      EXPECT_EQ(got->token, want->token)
          << text << "\ntoken " << i << ": " << describe(want->token);
      EXPECT_EQ(got->span, want->span) << text << "\ntoken " << i;
      EXPECT_EQ(got->had_line_break, want->had_line_break) << text << "\ntoken " << i;
    }
    EXPECT_EQ(error_kinds(driven.take_errors()), error_kinds(alone.take_errors())) << text;
  }
}

// Strings of every length up to past the in-place reader's 14 bytes, with
// either quote, with the input's end near and far, with an escape or a line
// break at each place: one value and raw whichever reader took them.
TEST(LexerTest, StringsOfEveryLengthAndEnd) {
  for (char q : {'\'', '"'}) {
    for (size_t n = 0; n <= 18; ++n) {
      for (const char* tail : {"", ";", "; x = 1 + 2 + 3 + 4 + 5;"}) {
        std::string body;
        for (size_t i = 0; i < n; ++i)
          body += static_cast<char>(i % 2 ? 'a' + i : (q == '"' ? '\'' : '"'));
        // Not the first token, which takes the long way.
        std::string src = "x = " + std::string(1, q) + body + q + tail;
        auto l = lex_all(src);
        ASSERT_GE(l.tokens.size(), 3u) << src;
        const Token& t = l.tokens[2].token;
        ASSERT_TRUE(t.is(TokenType::Str)) << src;
        EXPECT_EQ(t.value().str(), body) << src;
        EXPECT_EQ(t.raw().str(), std::string(1, q) + body + q) << src;
        EXPECT_EQ(t.value(), Atom(body)) << src;
        EXPECT_EQ(l.tokens[2].span, Span(testing::kBase + 4, testing::kBase + 4 + n + 2)) << src;
        EXPECT_TRUE(l.errors.empty()) << src;
      }
      for (size_t at = 0; at < n; ++at) {
        for (const char* cut : {"\\x41", "\n"}) {
          std::string body(n, 'b');
          body.insert(at, cut);
          std::string src = "x = " + std::string(1, q) + body + q + " + ok + more + tokens;";
          auto l = lex_all(src);
          ASSERT_GE(l.tokens.size(), 3u) << src;
          const Token& t = l.tokens[2].token;
          if (cut[0] == '\\') {
            std::string value(n, 'b');
            value.insert(at, "A");
            EXPECT_EQ(t.value().str(), value) << src;
            EXPECT_EQ(t.raw().str(), std::string(1, q) + body + q) << src;
            EXPECT_TRUE(l.errors.empty()) << src;
          } else {
            EXPECT_EQ(error_kinds(l.errors).substr(0, 18), "UnterminatedStrLit") << src;
            EXPECT_EQ(t.value().str(), std::string(at, 'b')) << src;
          }
        }
      }
    }
  }
}

TEST(LexerTest, OfWithoutPreviousTokenIsAnInternalError) {
  Lexer lexer(testing::es(), EsVersion::EsNext, "of", BytePos(1));
  lexer.context().push_back(LexContext::ParenStmtFor);
  EXPECT_THROW(lexer.next_token(), InternalError);
}

TEST(LexerTest, HtmlCommentsAndConflictMarkers) {
  check_dumps({
      {"a <!-- b\nc", "a | c"},
      {"a\n--> b\nc", "a | c"},
      {"a --> b", "a | -- | > | b"},
      {"a\n<<<<<<< HEAD\nb", "a | b", "TS1185"},
      {"a\n=======\nb", "a | b", "TS1185"},
      {"a\n>>>>>>> x\nb", "a | b", "TS1185"},
      {"a\n||||||| x\nb", "a | error(TS1185) | b", "TS1185"},
      {"a ======= b", "a | === | === | = | b"},  // a marker only at a line start
      // Near misses, at a line start and elsewhere.
      {"a\n<< b >>> c\n>> d\n>>>= e\n<<= f", "a | << | b | >>> | c | >> | d | >>>= | e | <<= | f"},
      {"a <!b <!- c", "a | < | ! | b | < | ! | - | c"},
  });
}

TEST(LexerTest, LongRunsOfHtmlCommentsAndMarkersDoNotRecurse) {
  for (const char* unit : {"<!--\n", "\n-->", "\n=======", "\n<<<<<<< x", "\n>>>>>>> x"}) {
    std::string src = "a";
    for (int i = 0; i < 50000; ++i) src += unit;
    src += "\nb";
    auto l = lex_all(src);
    EXPECT_EQ(dump(l), "a | b") << unit;
  }
}

TEST(LexerTest, TypeScriptAngleRule) {
  ParseContext in_type;
  in_type.in_type = true;
  check_dumps({{"a>>b", "a | > | > | b"}, {"a<<=b", "a | < | < | = | b"}}, testing::ts(), in_type);
  ParseContext keep = in_type;
  keep.no_split_angle_brackets = true;
  check_dumps({{"a>>b", "a | >> | b"}}, testing::ts(), keep);
  check_dumps({{"a>>b", "a | >> | b"}}, testing::es(), in_type);
}

// Records the comments filed, in order.
class RecordingComments final : public Comments {
 public:
  std::vector<std::string> calls;
  void add(const char* side, BytePos pos, const Comment& c) {
    calls.push_back(std::string(side) + "@" + std::to_string(pos.value) + ":" +
                    (c.kind == CommentKind::Line ? "line(" : "block(") + c.text.to_string() + ")");
  }
  void add_leading_comment(BytePos pos, Comment c) override { add("L", pos, c); }
  void add_trailing_comment(BytePos pos, Comment c) override { add("T", pos, c); }
  void add_leading_comments(BytePos pos, CommentList cs) override {
    for (const Comment& c : cs) add("L", pos, c);
  }
  bool has_leading_comments(BytePos) const override { return false; }
  void move_leading_comments(BytePos, BytePos) override {}
  std::optional<CommentList> take_leading_comments(BytePos) override { return {}; }
  std::optional<CommentList> get_leading_comments(BytePos) const override { return {}; }
  void add_trailing_comments(BytePos pos, CommentList cs) override {
    for (const Comment& c : cs) add("T", pos, c);
  }
  bool has_trailing_comments(BytePos) const override { return false; }
  void move_trailing_comments(BytePos, BytePos) override {}
  std::optional<CommentList> take_trailing_comments(BytePos) override { return {}; }
  std::optional<CommentList> get_trailing_comments(BytePos) const override { return {}; }
  void add_pure_comment(BytePos) override {}
  bool has_flag(BytePos, std::string_view) const override { return false; }
};

// Comments reach the store only when the lexer has read to the end.
TEST(LexerTest, CommentsAreFiledAtTheEnd) {
  struct Case {
    const char* src;
    const char* filed;  // side@pos:text, in filing order
  } cases[] = {
      {"a // t\nb", "T@2:line( t)"},
      {"a + // t\nb", "L@10:line( t)"},
      {"// t\na", "L@6:line( t)"},
      {"f() /* c */;", "T@4:block( c )"},
      {"f() /* c */ x", "L@13:block( c )"},
      {"/**/a", "L@5:block()"},
      {"/* only */ // comments", "L@1:block( only ), L@1:line( comments)"},
      {"a /* t */ b", "T@2:block( t )"},
      {"a /* t */ /* u */ b // v\nc", "T@2:block( t ), T@2:block( u ), T@20:line( v)"},
      {"{ /* t */ }", "T@2:block( t )"},
      {"a\n/* x */ /* y */ b", "L@19:block( x ), L@19:block( y )"},
      {"a; // end", "T@3:line( end)"},
      {"a <!-- x\nb", "T@2:line( x)"},
      // The token after an HTML comment or a marker starts at the comment.
      {"a\n--> x\nb", "L@3:line( x)"},
      {"a\n<<<<<<< HEAD\nb", "L@3:line( HEAD)"},
  };
  for (const auto& c : cases) {
    RecordingComments store;
    Lexer lexer(testing::es(), EsVersion::EsNext, c.src, BytePos(1), &store);
    while (lexer.next_token()) EXPECT_TRUE(store.calls.empty()) << c.src;
    std::string got;
    for (const auto& s : store.calls) got += (got.empty() ? "" : ", ") + s;
    EXPECT_EQ(got, c.filed) << c.src;
  }
  // Without a store comments are read and nothing is filed; a NUL does not
  // end the input, so the comments are filed at its end.
  EXPECT_EQ(dump(lex_all("a /* x */ b")), "a | b");
  RecordingComments store;
  Lexer nul(testing::es(), EsVersion::EsNext, std::string_view("a // x\n\0b", 9), BytePos(1),
            &store);
  while (nul.next_token()) {
  }
  EXPECT_FALSE(store.calls.empty());
  auto l = lex_all("/* open");
  EXPECT_EQ(error_kinds(l.errors), "UnterminatedBlockComment");
  EXPECT_EQ(l.errors[0].span(), Span(8, 8));
}

// Block comments over several lines, their end at every offset from the line
// break, near the end of the input too: the comment's text, its span and the
// token after it; and the line break before that token either way.
TEST(LexerTest, LongBlockCommentsEndAnywhere) {
  for (const char* lead : {"a\n", "a "}) {
    for (const char* body : {"\n * x *", "\n ** /*", " * \n", "\xE2\x80\xA8 *", "*\n*"}) {
      for (size_t pad = 0; pad < 40; ++pad) {
        for (const char* tail : {"/b", "/ b\nc = 1;", "/"}) {
          std::string text = std::string(body) + std::string(pad, pad % 3 ? ' ' : '*');
          std::string src = std::string(lead) + "/*" + text + "*" + tail;
          RecordingComments store;
          Lexer lexer(testing::es(), EsVersion::EsNext, src, BytePos(1), &store);
          std::vector<SpannedToken> tokens;
          while (auto t = lexer.next_token()) tokens.push_back(*t);
          ASSERT_GE(tokens.size(), 1u) << src;
          ASSERT_EQ(store.calls.size(), 1u) << src;
          // The text runs to the first "*/".
          size_t open = std::strlen(lead);
          size_t close = src.find("*/", open + 2);
          EXPECT_EQ(store.calls[0].substr(store.calls[0].find(":block(") + 7),
                    src.substr(open + 2, close - open - 2) + ")")
              << src;
          if (tokens.size() > 1) {
            EXPECT_EQ(tokens[1].span.lo.value, testing::kBase + src.find('b', close)) << src;
            EXPECT_TRUE(tokens[1].had_line_break) << src;
          }
        }
      }
    }
  }
  // A "*/" across the end of a 16-byte block, and an unterminated comment
  // after a line break.
  EXPECT_EQ(dump(lex_all("a\n/*\n" + std::string(14, ' ') + "*/b")), "a | b");
  auto l = lex_all("a\n/*\n" + std::string(40, '*'));
  EXPECT_EQ(error_kinds(l.errors), "UnterminatedBlockComment");
}

TEST(LexerTest, CheckpointRollsBackEverything) {
  RecordingComments store;
  Lexer lexer(testing::es(), EsVersion::EsNext, "a /* c */ 'x\n `t${ b", BytePos(1), &store);
  auto first = lexer.next_token();
  ASSERT_TRUE(first);
  LexerCheckpoint cp = lexer.checkpoint();
  // A speculative run over three tokens, short of the end.
  std::string before;
  for (int i = 0; i < 3; ++i) before += describe(lexer.next_token()->token) + " ";
  EXPECT_FALSE(lexer.errors().empty());
  EXPECT_FALSE(lexer.comment_buffer()->placed.empty());
  lexer.restore(cp);
  EXPECT_TRUE(lexer.errors().empty());
  ASSERT_TRUE(lexer.comment_buffer());
  EXPECT_TRUE(lexer.comment_buffer()->placed.empty());
  EXPECT_EQ(lexer.context().size(), 1u);
  std::string after;
  for (int i = 0; i < 3; ++i) after += describe(lexer.next_token()->token) + " ";
  EXPECT_EQ(before, after);
  while (lexer.next_token()) {
  }
  EXPECT_EQ(error_kinds(lexer.errors()), "UnterminatedStrLit");  // once, not twice
  EXPECT_EQ(store.calls, std::vector<std::string>{"T@2:block( c )"});
}

// A standalone lexer's checkpoints keep the token-context stack aside: each
// one, taken at its own depth, brings back its own stack, in any order and
// more than once.
TEST(LexerTest, CheckpointsBringBackTheirContextStacks) {
  Lexer lexer(testing::es(), EsVersion::EsNext, "`a${ { b: `c${ (d) }` } }` e", BytePos(1));
  std::vector<LexerCheckpoint> cps;
  std::vector<std::vector<LexContext>> stacks;
  do {
    cps.push_back(lexer.checkpoint());
    stacks.emplace_back(lexer.context().begin(), lexer.context().end());
  } while (lexer.next_token());
  ASSERT_GT(std::max_element(stacks.begin(), stacks.end(),
                             [](const auto& a, const auto& b) { return a.size() < b.size(); })
                ->size(),
            4u);
  for (int round = 0; round < 2; ++round) {
    for (size_t i = cps.size(); i-- > 0;) {
      lexer.restore(cps[i]);
      EXPECT_EQ(std::vector<LexContext>(lexer.context().begin(), lexer.context().end()), stacks[i])
          << "checkpoint " << i;
    }
  }
  // Read on from the first one: the same tokens again.
  lexer.restore(cps[1]);
  size_t n = 1;
  while (lexer.next_token()) ++n;
  EXPECT_EQ(n + 1, cps.size());
}

TEST(LexerTest, CopiesKeepTheirCommentsToThemselves) {
  RecordingComments store;
  Lexer lexer(testing::es(), EsVersion::EsNext, "a /* one */ b /* two */ c", BytePos(1), &store);
  ASSERT_TRUE(lexer.next_token());
  {
    Lexer copy = lexer;  // a speculative attempt that is dropped
    while (copy.next_token()) {
    }
  }
  std::vector<std::string> after_copy = store.calls;
  store.calls.clear();
  while (lexer.next_token()) {
  }
  EXPECT_EQ(after_copy, (std::vector<std::string>{"T@2:block( one )", "T@14:block( two )"}));
  EXPECT_EQ(store.calls, after_copy);  // filed once by each, nothing left behind by the copy
}

TEST(LexerTest, ManyBufferedCommentsAreDroppedWithoutRecursion) {
  std::string src;
  for (int i = 0; i < 300000; ++i) src += "/**/a ";
  RecordingComments store;
  {
    Lexer lexer(testing::es(), EsVersion::EsNext, src, BytePos(1), &store);
    for (int i = 0; i < 299990; ++i) ASSERT_TRUE(lexer.next_token());
  }
  EXPECT_TRUE(store.calls.empty());
}

TEST(LexerTest, CopiesShareErrorLists) {
  Lexer lexer(testing::es(), EsVersion::EsNext, "'a", BytePos(1));
  Lexer copy = lexer;
  EXPECT_TRUE(copy.next_token());
  EXPECT_EQ(lexer.errors().size(), 1u);
  EXPECT_EQ(lexer.cur_pos(), BytePos(1));  // the cursor is the copy's own
}

TEST(TokenTest, EqualityAndDisplay) {
  EXPECT_FALSE(Token::num(1, Atom("1")) == Token::num(1, Atom("1.0")));
  double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(Token::num(nan, Atom("x")) == Token::num(nan, Atom("x")));
  EXPECT_TRUE(Token::num(0.0, Atom("0")) == Token::num(-0.0, Atom("0")));
  TokenPayloads store;
  struct {
    Token token;
    const char* text;
  } cases[] = {
      {Token::jsx_text(Atom("&"), Atom("&amp;")), "jsx text (&amp;)"},
      {Token::shebang(Atom("node")), "#!"},
      {Token::bin_op(BinOpToken::NullishCoalescing), "??"},
      {Token::num(1e21, Atom("1e21")), "numeric literal (1000000000000000000000, 1e21)"},
      {Token::num(0.1, Atom("0.1")), "numeric literal (0.1, 0.1)"},
      {Token::str(Atom("a"), Atom("'a'")), "string literal (a, 'a')"},
      {Token(TokenType::JSXTagStart), "< (jsx tag start)"},
      {Token::big_int(BigIntValue::from_digits("12", 10), Atom("12n"), store),
       "bigint literal (12, 12n)"},
  };
  for (const auto& c : cases) EXPECT_EQ(display_token(c.token), c.text);
  Token big = Token::big_int(BigIntValue::from_digits("ff", 16), Atom("0xffn"), store);
  EXPECT_TRUE(big.clone() == big);
  // Equal values from two stores are equal tokens.
  TokenPayloads other;
  EXPECT_TRUE(Token::big_int(BigIntValue::from_digits("255", 10), Atom("0xffn"), other) == big);
  EXPECT_TRUE(is_eval_or_arguments(Atom("eval")));
  EXPECT_TRUE(is_eval_or_arguments(Atom("arguments")));
  EXPECT_FALSE(is_eval_or_arguments(Atom("Eval")));
  EXPECT_FALSE(is_eval_or_arguments(Atom("argument")));
  EXPECT_EQ(word_to_atom(Word::keyword(Keyword::InstanceOf)).str(), "instanceof");
  EXPECT_EQ(word_as_atom(Word{WordKind::null_word(), Atom()}).str(), "null");
}

}  // namespace
}  // namespace quarn::ecma
