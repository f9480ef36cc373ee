#pragma once
// CSS tokens. A token is a flat, trivially copyable record: the kind, its
// number and flags, and up to three atoms whose meaning depends on the kind
// (see the accessors). Copying a token never allocates.

#include <cstdint>
#include <string>
#include <string_view>

#include "quarn/common/atom.h"
#include "quarn/common/pos.h"

namespace quarn::css {

// The order is the kind number; 24 stands for no token.
enum class TokenKind : uint8_t {
  Ident,
  Function,
  AtKeyword,
  Hash,
  String,
  BadString,
  Url,
  BadUrl,
  Delim,
  Number,
  Percentage,
  Dimension,
  WhiteSpace,
  CDO,
  CDC,
  Colon,
  Semi,
  Comma,
  LBracket,
  RBracket,
  LParen,
  RParen,
  LBrace,
  RBrace,
};
inline constexpr int kNoTokenKind = 24;

enum class NumberType : uint8_t { Integer, Number };

const char* token_kind_name(TokenKind k);

struct Token {
  TokenKind kind = TokenKind::WhiteSpace;
  bool is_id = false;                          // Hash
  NumberType type_flag = NumberType::Integer;  // Number, Dimension
  uint32_t delim = 0;                          // Delim: the code point
  double number = 0;                           // Number, Percentage, Dimension
  Atom value;  // Ident, Function, AtKeyword, Hash, String, Url: decoded; WhiteSpace: as written;
               // Dimension: unit
  Atom raw;    // raw text; Url: the text between the parentheses; Dimension: the number as written
  Atom extra;  // Url: the function name as written; Dimension: the unit as written

  static Token simple(TokenKind k) {
    Token t;
    t.kind = k;
    return t;
  }
  static Token text(TokenKind k, Atom value, Atom raw) {
    Token t;
    t.kind = k;
    t.value = value;
    t.raw = raw;
    return t;
  }
  static Token delim_of(uint32_t cp) {
    Token t;
    t.kind = TokenKind::Delim;
    t.delim = cp;
    return t;
  }

  // Dimension
  Atom unit() const { return value; }
  Atom raw_value() const { return raw; }
  Atom raw_unit() const { return extra; }
  // Url
  Atom url_raw_name() const { return extra; }
  Atom url_raw_value() const { return raw; }

  bool is(TokenKind k) const { return kind == k; }
  bool is_delim(uint32_t cp) const { return kind == TokenKind::Delim && delim == cp; }
};

struct TokenAndSpan {
  Span span;
  Token token;
};

// Span-ignoring equality: raw texts are not compared, numbers by value.
bool token_eq(const Token& a, const Token& b);
// Debug form, e.g. Ident(value="a", raw="a").
std::string token_debug(const Token& t);
// The token as written in the source (from its raw parts).
std::string token_source_text(const Token& t);

void append_utf8(std::string& out, uint32_t cp);

}  // namespace quarn::css
