/*
 * Makes token values, compares them, and turns tokens and words into text or atoms. The static
 * makers on Token put atoms in the slots a_ and b_ by token type, while big integers and parse
 * errors go into a TokenPayloads store and the token keeps a bare pointer to them. Such a token
 * must therefore not outlive its store. The text functions index tables by enum value, so the
 * order of each table has to follow its enum. Comparison and display both branch on the type
 * first, because the type decides which slots mean anything.
 */
#include "quarn/ecma/parser/token.h"

#include <double-conversion/double-to-string.h>

#include <array>

#include "lexer/word_texts.h"
#include "quarn/ecma/parser/bigint.h"

namespace quarn::ecma {

namespace {

using detail::kKeywordTexts;
using detail::kKnownTexts;

// The size comes from the enum's count: one text too many fails to compile, but a missing one
// leaves an empty text at the end and shifts those after the gap.
constexpr std::string_view kBinOpTexts[kBinOpCount] = {
    "==", "!=", "===", "!==", "<", "<=", ">", ">=", "<<", ">>", ">>>", "+",
    "-",  "*",  "/",   "%",   "|", "^",  "&", "**", "||", "&&", "??"};

// The backslash in the last entry changes nothing in the text. It keeps the three characters from
// being read as a trigraph for # where trigraphs are enabled.
constexpr std::string_view kAssignOpTexts[kAssignOpCount] = {
    "=",    "+=", "-=", "*=", "/=",  "%=",  "<<=", ">>=",
    ">>>=", "|=", "^=", "&=", "**=", "&&=", "||=", "?\?="};

// Indexed by token type in the default case of display_token. Types that have a case of their own
// there do not read their entry, but it has to stay so that the later ones keep their index.
constexpr std::string_view kFixedTexts[kTokenTypeCount] = {"",
                                                           "=>",
                                                           "#",
                                                           "@",
                                                           ".",
                                                           "...",
                                                           "!",
                                                           "(",
                                                           ")",
                                                           "[",
                                                           "]",
                                                           "{",
                                                           "}",
                                                           ";",
                                                           ",",
                                                           "`",
                                                           "",
                                                           ":",
                                                           "",
                                                           "",
                                                           "${",
                                                           "?",
                                                           "++",
                                                           "--",
                                                           "~",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "",
                                                           "< (jsx tag start)",
                                                           "> (jsx tag end)",
                                                           "#!",
                                                           ""};

// The atoms of the keyword and known-word texts, made when the program
// loads: atoms made during a compilation die with it.
template <std::size_t N>
std::array<Atom, N> atoms_of(const std::string_view (&texts)[N]) {
  std::array<Atom, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = Atom(texts[i]);
  return out;
}
// These are filled during static initialisation, so the static initialisers of other source files
// must not ask for them: the order between files is not fixed.
const std::array<Atom, kKeywordCount> kKeywordAtoms = atoms_of(kKeywordTexts);
const std::array<Atom, kContextualWordCount> kKnownAtoms = atoms_of(kKnownTexts);
const Atom kNullAtom("null"), kTrueAtom("true"), kFalseAtom("false");

// Appends the fewest digits that read back as the same double. The limits of -1000 and 1000 lie
// beyond the exponents of a double, so no exponent form appears: 1e21 is written as 1 and 21
// zeros.
void append_shortest(std::string& out, double v) {
  using double_conversion::DoubleToStringConverter;
  static const DoubleToStringConverter conv(DoubleToStringConverter::NO_FLAGS, "inf", "NaN", 'e',
                                            -1000, 1000, 0, 0);
  // Without exponents the longest results have a little over 300 digits and leading zeros, as for
  // 5e-324, so they fit well inside this buffer.
  char buf[1200];
  double_conversion::StringBuilder sb(buf, sizeof buf);
  conv.ToShortest(v, &sb);
  // The length comes from the builder's position, so no closing zero byte is needed in the buffer.
  out.append(buf, static_cast<size_t>(sb.position()));
}

}  // namespace

// The index is not checked, so k has to be a real enumerator. The view points at static text and
// does not expire.
std::string_view keyword_text(Keyword k) {
  return kKeywordTexts[static_cast<int>(k)];
}
std::string_view known_word_text(ContextualWord w) {
  return kKnownTexts[static_cast<int>(w)];
}
std::string_view bin_op_text(BinOpToken op) {
  return kBinOpTexts[static_cast<int>(op)];
}
std::string_view assign_op_text(AssignOp op) {
  return kAssignOpTexts[static_cast<int>(op)];
}

// The value lives on the heap behind its own pointer, so the address handed out stays good when
// the list grows.
const BigIntValue* TokenPayloads::add(std::unique_ptr<BigIntValue> value) {
  big_.push_back(std::move(value));
  return big_.back().get();
}

// The error is boxed for the same reason: tokens keep the returned address while more errors are
// added.
const ParseError* TokenPayloads::add(ParseError error) {
  errors_.push_back(std::make_unique<ParseError>(std::move(error)));
  return errors_.back().get();
}

Token Token::regex(Atom pattern, Atom flags) {
  Token t(TokenType::Regex);
  t.a_ = pattern;
  t.b_ = flags;
  return t;
}
// The raw spelling goes into b_ and the number into the store, so copying the token copies a
// pointer and not the digits.
Token Token::big_int(std::unique_ptr<BigIntValue> value, Atom raw, TokenPayloads& store) {
  Token t(TokenType::BigInt);
  t.payload_ = store.add(std::move(value));
  t.b_ = raw;
  return t;
}
// The slots are crossed with respect to the parameters: cooked goes to a_ and raw to b_, where the
// other makers with a raw text put it too.
Token Token::template_piece(Atom raw, Atom cooked) {
  Token t(TokenType::Template);
  t.a_ = cooked;
  t.b_ = raw;
  return t;
}
// For a piece whose escapes could not be cooked. The error takes the place of the cooked text and
// a_ stays at its default; the raw text is still there for display.
Token Token::template_piece(Atom raw, ParseError cooked_error, TokenPayloads& store) {
  Token t(TokenType::Template);
  t.b_ = raw;
  t.payload_ = store.add(std::move(cooked_error));
  return t;
}
Token Token::jsx_name(Atom name) {
  Token t(TokenType::JSXName);
  t.a_ = name;
  return t;
}
Token Token::jsx_text(Atom value, Atom raw) {
  Token t(TokenType::JSXText);
  t.a_ = value;
  t.b_ = raw;
  return t;
}
Token Token::shebang(Atom text) {
  Token t(TokenType::Shebang);
  t.a_ = text;
  return t;
}
Token Token::error(ParseError e, TokenPayloads& store) {
  Token t(TokenType::Error);
  t.payload_ = store.add(std::move(e));
  return t;
}

// The type is tested before the cast because a BigInt token uses payload_ for a BigIntValue.
// Tokens without an error give a shared empty one, so the reference is valid for every token.
const ParseError& Token::error() const {
  static const ParseError none;
  if ((type_ == TokenType::Error || type_ == TokenType::Template) && payload_)
    return *static_cast<const ParseError*>(payload_);
  return none;
}

TokenKind token_kind(const Token& t) {
  return t.kind();
}

// Two tokens are equal when their type and the slots which that type uses are equal. Where the
// token came from plays no part.
bool Token::operator==(const Token& o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case TokenType::Word:
      return word() == o.word();
    case TokenType::BinOp:
    case TokenType::AssignOp:
      return sub_ == o.sub_;
    case TokenType::Str:
    case TokenType::Regex:
    case TokenType::JSXText:
      return a_ == o.a_ && b_ == o.b_;
    case TokenType::Num:
      return num_ == o.num_ && b_ == o.b_;
    case TokenType::BigInt:
      // Values are compared through the payload, not by address. The raw text counts as well, so
      // 16n and 0x10n differ although their value is the same.
      return big_value() == o.big_value() && b_ == o.b_;
    case TokenType::JSXName:
    case TokenType::Shebang:
      return a_ == o.a_;
    case TokenType::Template:
      if (!(b_ == o.b_)) return false;
      // Both sides must agree on whether cooking worked before the cooked text or the error can be
      // compared.
      if (cooked_ok() != o.cooked_ok()) return false;
      return cooked_ok() ? a_ == o.a_ : error() == o.error();
    case TokenType::Error:
      return error() == o.error();
    default:
      return true;
  }
}

// Appends to out and leaves what is there. For a known identifier the text comes from the table by
// its kind; w.other is read for the remaining identifiers.
void display_word(std::string& out, const Word& w) {
  switch (w.kind.tag()) {
    case WordKind::kKeyword:
      out += keyword_text(w.kind.as_keyword());
      return;
    case WordKind::kNull:
      out += "null";
      return;
    case WordKind::kTrue:
      out += "true";
      return;
    case WordKind::kFalse:
      out += "false";
      return;
    case WordKind::kIdent:
      if (w.kind.is_known())
        out += known_word_text(w.kind.as_known());
      else
        out += w.other.str();
      return;
  }
}

void display_token(std::string& out, const Token& t) {
  switch (t.type()) {
    case TokenType::Word:
      display_word(out, t.word());
      return;
    case TokenType::BinOp:
      out += bin_op_text(t.bin_op());
      return;
    case TokenType::AssignOp:
      out += assign_op_text(t.assign_op());
      return;
    case TokenType::Template:
      out += "template token (";
      out += t.raw().str();
      out += ")";
      return;
    case TokenType::Str:
      out += "string literal (";
      out += t.value().str();
      out += ", ";
      out += t.raw().str();
      out += ")";
      return;
    case TokenType::Regex:
      out += "regexp literal (";
      out += t.pattern().str();
      out += ", ";
      out += t.flags().str();
      out += ")";
      return;
    case TokenType::Num:
      out += "numeric literal (";
      append_shortest(out, t.num_value());
      out += ", ";
      out += t.raw().str();
      out += ")";
      return;
    case TokenType::BigInt:
      out += "bigint literal (";
      out += t.big_value().to_string();
      out += ", ";
      out += t.raw().str();
      out += ")";
      return;
    case TokenType::JSXName:
      out += "jsx name (";
      out += t.value().str();
      out += ")";
      return;
    case TokenType::JSXText:
      out += "jsx text (";
      out += t.raw().str();
      out += ")";
      return;
    case TokenType::Error:
      out += "<lexing error: ";
      // An empty error still prints the frame, as "<lexing error: >".
      out += t.error() ? t.error().debug() : std::string();
      out += ">";
      return;
    default:
      out += kFixedTexts[static_cast<int>(t.type())];
      return;
  }
}

std::string display_token(const Token& t) {
  std::string s;
  display_token(s, t);
  return s;
}

Atom keyword_atom(Keyword k) {
  return kKeywordAtoms[static_cast<size_t>(k)];
}

Atom contextual_word_atom(ContextualWord w) {
  return kKnownAtoms[static_cast<size_t>(w)];
}

Atom cached_let_atom() {
  return keyword_atom(Keyword::Let);
}
Atom cached_yield_atom() {
  return keyword_atom(Keyword::Yield);
}
Atom cached_await_atom() {
  return keyword_atom(Keyword::Await);
}
Atom cached_empty_atom() {
  return Atom();
}

// Gives the same text as word_as_atom, but makes a new atom for keywords and the three literals
// instead of using those made at load.
Atom word_to_atom(const Word& w) {
  switch (w.kind.tag()) {
    case WordKind::kKeyword:
      return Atom(keyword_text(w.kind.as_keyword()));
    case WordKind::kNull:
      return Atom("null");
    case WordKind::kTrue:
      return Atom("true");
    case WordKind::kFalse:
      return Atom("false");
    case WordKind::kIdent:
      return w.kind.is_known() ? contextual_word_atom(w.kind.as_known()) : w.other;
  }
  // Reached just for a tag outside the five cases, since each of them returns.
  return w.other;
}

Atom word_as_atom(const Word& w) {
  // References, so choosing one of the three copies no more than the atom returned.
  const Atom &null_atom = kNullAtom, &true_atom = kTrueAtom, &false_atom = kFalseAtom;
  switch (w.kind.tag()) {
    case WordKind::kKeyword:
      return keyword_atom(w.kind.as_keyword());
    case WordKind::kNull:
      return null_atom;
    case WordKind::kTrue:
      return true_atom;
    case WordKind::kFalse:
      return false_atom;
    case WordKind::kIdent:
      return w.kind.is_known() ? contextual_word_atom(w.kind.as_known()) : w.other;
  }
  return w.other;
}

// Compares whole text, case included. These are the two names that strict code may not bind though
// they are not reserved words.
bool is_eval_or_arguments(Atom a) {
  std::string_view s = a.str();
  return s == "eval" || s == "arguments";
}

}  // namespace quarn::ecma
