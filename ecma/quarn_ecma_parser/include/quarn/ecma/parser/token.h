#pragma once
// The lexer's vocabulary: tokens, words, keywords, contextual words and the
// operator tokens, with their compact kinds and display texts.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/pos.h"
#include "quarn/ecma/parser/bigint.h"
#include "quarn/ecma/parser/syntax_error.h"

namespace quarn::ecma {

enum class TokenType : uint8_t {
  Word,
  Arrow,
  Hash,
  At,
  Dot,
  DotDotDot,
  Bang,
  LParen,
  RParen,
  LBracket,
  RBracket,
  LBrace,
  RBrace,
  Semi,
  Comma,
  BackQuote,
  Template,
  Colon,
  BinOp,
  AssignOp,
  DollarLBrace,
  QuestionMark,
  PlusPlus,
  MinusMinus,
  Tilde,
  Str,
  Regex,
  Num,
  BigInt,
  JSXName,
  JSXText,
  JSXTagStart,
  JSXTagEnd,
  Shebang,
  Error,
};
inline constexpr int kTokenTypeCount = 35;

enum class Keyword : uint8_t {
  Await,
  Break,
  Case,
  Catch,
  Continue,
  Debugger,
  Default,
  Do,
  Else,
  Finally,
  For,
  Function,
  If,
  Return,
  Switch,
  Throw,
  Try,
  Var,
  Let,
  Const,
  While,
  With,
  New,
  This,
  Super,
  Class,
  Extends,
  Export,
  Import,
  Yield,
  In,
  InstanceOf,
  TypeOf,
  Void,
  Delete,
};
inline constexpr int kKeywordCount = 35;

enum class ContextualWord : uint8_t {
  Abstract,
  As,
  Async,
  From,
  Of,
  Type,
  Global,
  Static,
  Using,
  Readonly,
  Unique,
  Keyof,
  Declare,
  Enum,
  Is,
  Infer,
  Symbol,
  Undefined,
  Interface,
  Implements,
  Asserts,
  Require,
  Get,
  Set,
  Any,
  Intrinsic,
  Unknown,
  String,
  Object,
  Number,
  Bigint,
  Boolean,
  Never,
  Assert,
  Namespace,
  Accessor,
  Meta,
  Target,
  Satisfies,
  Package,
  Protected,
  Private,
  Public,
};
inline constexpr int kContextualWordCount = 43;

enum class BinOpToken : uint8_t {
  EqEq,
  NotEq,
  EqEqEq,
  NotEqEq,
  Lt,
  LtEq,
  Gt,
  GtEq,
  LShift,
  RShift,
  ZeroFillRShift,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  BitOr,
  BitXor,
  BitAnd,
  Exp,
  LogicalOr,
  LogicalAnd,
  NullishCoalescing,
};
inline constexpr int kBinOpCount = 23;

enum class AssignOp : uint8_t {
  Assign,
  AddAssign,
  SubAssign,
  MulAssign,
  DivAssign,
  ModAssign,
  LShiftAssign,
  RShiftAssign,
  ZeroFillRShiftAssign,
  BitOrAssign,
  BitXorAssign,
  BitAndAssign,
  ExpAssign,
  AndAssign,
  OrAssign,
  NullishAssign,
};
inline constexpr int kAssignOpCount = 16;

std::string_view keyword_text(Keyword k);
std::string_view known_word_text(ContextualWord w);
std::string_view bin_op_text(BinOpToken op);
std::string_view assign_op_text(AssignOp op);

// A word packed in one byte: keywords first, then null/true/false, then the
// contextual words, then every other identifier (whose text is an atom).
class WordKind {
 public:
  enum Tag : uint8_t { kKeyword, kNull, kTrue, kFalse, kIdent };
  static constexpr uint8_t kNullCode = kKeywordCount;
  static constexpr uint8_t kTrueCode = kKeywordCount + 1;
  static constexpr uint8_t kFalseCode = kKeywordCount + 2;
  static constexpr uint8_t kKnownBase = kKeywordCount + 3;
  static constexpr uint8_t kOtherCode = kKnownBase + kContextualWordCount;

  constexpr WordKind() = default;
  constexpr explicit WordKind(uint8_t code) : code_(code) {}
  static constexpr WordKind keyword(Keyword k) { return WordKind(static_cast<uint8_t>(k)); }
  static constexpr WordKind known(ContextualWord w) {
    return WordKind(static_cast<uint8_t>(kKnownBase + static_cast<uint8_t>(w)));
  }
  static constexpr WordKind null_word() { return WordKind(kNullCode); }
  static constexpr WordKind true_word() { return WordKind(kTrueCode); }
  static constexpr WordKind false_word() { return WordKind(kFalseCode); }
  static constexpr WordKind other() { return WordKind(kOtherCode); }

  constexpr Tag tag() const {
    if (code_ < kKeywordCount) return kKeyword;
    if (code_ == kNullCode) return kNull;
    if (code_ == kTrueCode) return kTrue;
    if (code_ == kFalseCode) return kFalse;
    return kIdent;
  }
  constexpr bool is_keyword() const { return code_ < kKeywordCount; }
  constexpr bool is_keyword(Keyword k) const { return code_ == static_cast<uint8_t>(k); }
  constexpr bool is_known() const { return code_ >= kKnownBase && code_ < kOtherCode; }
  constexpr bool is_known(ContextualWord w) const { return *this == known(w); }
  constexpr bool is_ident() const { return code_ >= kKnownBase; }
  constexpr bool is_other() const { return code_ == kOtherCode; }
  constexpr Keyword as_keyword() const { return static_cast<Keyword>(code_); }
  constexpr ContextualWord as_known() const {
    return static_cast<ContextualWord>(code_ - kKnownBase);
  }
  constexpr uint8_t code() const { return code_; }
  constexpr bool operator==(const WordKind&) const = default;

 private:
  uint8_t code_ = kOtherCode;
};

// A word token's data: its kind, and for an `Other` identifier its text.
struct Word {
  WordKind kind;
  Atom other;  // only for WordKind::other()

  static Word keyword(Keyword k) { return Word{WordKind::keyword(k), Atom()}; }
  static Word known(ContextualWord w) { return Word{WordKind::known(w), Atom()}; }
  static Word ident(Atom text) { return Word{WordKind::other(), text}; }
  bool operator==(const Word& o) const {
    return kind == o.kind && (!kind.is_other() || other == o.other);
  }
};

// The kind of a token without its texts and numbers: two bytes.
struct TokenKind {
  TokenType type = TokenType::Error;
  uint8_t sub = 0;  // word kind code, BinOpToken or AssignOp

  static constexpr TokenKind of(TokenType t) { return TokenKind{t, 0}; }
  static constexpr TokenKind word(WordKind w) { return TokenKind{TokenType::Word, w.code()}; }
  static constexpr TokenKind keyword(Keyword k) { return word(WordKind::keyword(k)); }
  static constexpr TokenKind known(ContextualWord w) { return word(WordKind::known(w)); }
  static constexpr TokenKind bin_op(BinOpToken op) {
    return TokenKind{TokenType::BinOp, static_cast<uint8_t>(op)};
  }
  static constexpr TokenKind assign_op(AssignOp op) {
    return TokenKind{TokenType::AssignOp, static_cast<uint8_t>(op)};
  }
  constexpr bool operator==(const TokenKind&) const = default;
};
static_assert(sizeof(TokenKind) == 2);

// The values of the few tokens that own heap data (BigInt values, errors),
// kept apart so that a token is plain data. A token points into the store
// that made it; the lexer's store lives as long as the lexer and its copies.
class TokenPayloads {
 public:
  const BigIntValue* add(std::unique_ptr<BigIntValue> value);
  const ParseError* add(ParseError error);

 private:
  std::vector<std::unique_ptr<BigIntValue>> big_;
  std::vector<std::unique_ptr<ParseError>> errors_;
};

// One token: plain data, copied freely. Fields in use by type:
//   Word: sub = word kind, a = an `Other` identifier's text; Str/JSXText:
//   a = value, b = raw; Regex: a = pattern, b = flags; Template: b = raw,
//   a = cooked, or `payload` the error when the cooked value is invalid;
//   Num: num, b = raw; BigInt: payload, b = raw; JSXName/Shebang: a;
//   BinOp/AssignOp: sub; Error: payload.
class Token {
 public:
  // Tag for a token left unset, for a slot the lexer fills whole before
  // anything reads it: the parser takes a token per call and the defaults
  // would only be overwritten.
  struct Unfilled {};

  Token() : Token(TokenType::Error) {}
  explicit Token(TokenType t) : type_(t), sub_(0), flags_(0), a_(), b_(), num_(0) {}
  explicit Token(Unfilled) {}

  static Token word(Word w) {
    Token t(TokenType::Word);
    t.sub_ = w.kind.code();
    t.a_ = w.other;
    return t;
  }
  static Token bin_op(BinOpToken op) {
    Token t(TokenType::BinOp);
    t.sub_ = static_cast<uint8_t>(op);
    return t;
  }
  static Token assign_op(AssignOp op) {
    Token t(TokenType::AssignOp);
    t.sub_ = static_cast<uint8_t>(op);
    return t;
  }
  static Token str(Atom value, Atom raw) {
    Token t(TokenType::Str);
    t.a_ = value;
    t.b_ = raw;
    return t;
  }
  static Token regex(Atom pattern, Atom flags);
  static Token num(double value, Atom raw) {
    Token t(TokenType::Num);
    t.num_ = value;
    t.b_ = raw;
    return t;
  }
  static Token big_int(std::unique_ptr<BigIntValue> value, Atom raw, TokenPayloads& store);
  static Token template_piece(Atom raw, Atom cooked);
  static Token template_piece(Atom raw, ParseError cooked_error, TokenPayloads& store);
  static Token jsx_name(Atom name);
  static Token jsx_text(Atom value, Atom raw);
  static Token shebang(Atom text);
  static Token error(ParseError e, TokenPayloads& store);

  TokenType type() const { return type_; }
  TokenKind kind() const {
    switch (type_) {
      case TokenType::Word:
      case TokenType::BinOp:
      case TokenType::AssignOp:
        return TokenKind{type_, sub_};
      default:
        return TokenKind::of(type_);
    }
  }
  bool is(TokenType t) const { return type_ == t; }

  // Word
  WordKind word_kind() const { return WordKind(sub_); }
  // A word spelled with a \u escape is always an `Other` identifier, never a
  // keyword; `escaped_reserved` marks one whose text is reserved where it
  // stood, usable only as a property or export name.
  bool escaped() const { return flags_ & kEscaped; }
  bool escaped_reserved() const { return flags_ & kEscapedReserved; }
  void mark_escaped(bool reserved) { flags_ = kEscaped | (reserved ? kEscapedReserved : 0); }
  Word word() const { return Word{WordKind(sub_), a_}; }
  BinOpToken bin_op() const { return static_cast<BinOpToken>(sub_); }
  AssignOp assign_op() const { return static_cast<AssignOp>(sub_); }
  // Str, JSXText: value; Regex: pattern; JSXName: name; Shebang: text; Template: cooked.
  Atom value() const { return a_; }
  Atom pattern() const { return a_; }
  Atom flags() const { return b_; }
  Atom raw() const { return b_; }
  double num_value() const { return num_; }
  const BigIntValue& big_value() const { return *static_cast<const BigIntValue*>(payload_); }
  bool cooked_ok() const { return payload_ == nullptr; }
  // The error of an Error token, or of a template piece whose cooked value
  // is invalid; empty for any other token.
  const ParseError& error() const;
  // A copy of that error, for the parser to report: the token itself may be
  // read again after a rollback.
  ParseError take_error() const { return error(); }

  bool operator==(const Token& o) const;
  Token clone() const { return *this; }

 private:
  static constexpr uint8_t kEscaped = 1;
  static constexpr uint8_t kEscapedReserved = 2;
  // No default member initializers: an unfilled token writes nothing.
  TokenType type_;
  uint8_t sub_;
  uint8_t flags_;
  union {
    Atom a_;
  };
  union {
    Atom b_;
  };
  union {
    double num_;
    const void* payload_;
  };
};
static_assert(std::is_trivially_copyable_v<Token>);

TokenKind token_kind(const Token& t);
inline Token clone_token(const Token& t) {
  return t;
}

// Display text of a token (also its debug form).
void display_token(std::string& out, const Token& t);
std::string display_token(const Token& t);
void display_word(std::string& out, const Word& w);

// A word as an identifier name: keywords and null/true/false freshly interned,
// known words from the per-thread cache, other identifiers their own atom.
Atom word_to_atom(const Word& w);
Atom word_as_atom(const Word& w);
// The interned text of a word (the cached atoms for keywords and known words).
inline Atom word_text(const Word& w) {
  return word_as_atom(w);
}
Atom keyword_atom(Keyword k);
Atom contextual_word_atom(ContextualWord w);
Atom cached_let_atom();
Atom cached_yield_atom();
Atom cached_await_atom();
Atom cached_empty_atom();
bool is_eval_or_arguments(Atom a);

struct SpannedToken {
  SpannedToken() : span(), had_line_break(false) {}
  // Every field unset, for `Lexer::next_token_into` to fill.
  explicit SpannedToken(Token::Unfilled u) : token(u) {}
  SpannedToken(const Token& t, Span s, bool line_break)
      : token(t), span(s), had_line_break(line_break) {}

  Token token;
  union {
    Span span;
  };
  bool had_line_break;

  SpannedToken clone() const { return *this; }
};
static_assert(std::is_trivially_copyable_v<SpannedToken>);

}  // namespace quarn::ecma
