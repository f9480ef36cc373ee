#pragma once
// The class of a token that the comment placement, the template reader and
// the standalone context rules look back at.

#include <array>

#include "quarn/ecma/parser/lexer.h"

namespace quarn::ecma {

constexpr TokenClass other_class(bool expr_may_follow, bool trailing_comment_allowed) {
  return TokenClass{
      TokenClass::OtherToken,
      static_cast<uint8_t>((expr_may_follow ? TokenClass::kExprMayFollow : 0) |
                           (trailing_comment_allowed ? TokenClass::kTrailingCommentAllowed : 0))};
}

// The class of a word by its kind code.
constexpr TokenClass word_class(WordKind w) {
  if (w.is_keyword()) return TokenClass{TokenClass::Keyword, w.code()};
  if (w.is_ident()) return other_class(false, true);
  return other_class(false, false);
}

// The class of a token of each type but Word; a BinOp's sub is its operator.
constexpr TokenClass type_class(TokenType t) {
  switch (t) {
    case TokenType::Arrow:
      return {TokenClass::Arrow, 0};
    case TokenType::Dot:
      return {TokenClass::Dot, 0};
    case TokenType::Colon:
      return {TokenClass::Colon, 0};
    case TokenType::LBrace:
      return {TokenClass::LBrace, 0};
    case TokenType::RParen:
      return {TokenClass::RParen, 0};
    case TokenType::Semi:
      return {TokenClass::Semi, 0};
    case TokenType::Template:
      return {TokenClass::Template, 0};
    case TokenType::BinOp:
      return {TokenClass::BinOp, 0};
    case TokenType::JSXName:
      return {TokenClass::JSXName, 0};
    case TokenType::JSXText:
      return {TokenClass::JSXText, 0};
    case TokenType::JSXTagStart:
      return {TokenClass::JSXTagStart, 0};
    case TokenType::JSXTagEnd:
      return {TokenClass::JSXTagEnd, 0};
    case TokenType::DotDotDot:
    case TokenType::Bang:
    case TokenType::LParen:
    case TokenType::LBracket:
    case TokenType::Comma:
    case TokenType::AssignOp:
    case TokenType::QuestionMark:
    case TokenType::PlusPlus:
    case TokenType::MinusMinus:
    case TokenType::Tilde:
      return other_class(true, false);
    case TokenType::DollarLBrace:
      return other_class(true, true);
    case TokenType::RBrace:
    case TokenType::Str:
    case TokenType::Regex:
    case TokenType::Num:
    case TokenType::BigInt:
      return other_class(false, true);
    default:
      return other_class(false, false);
  }
}

namespace detail {
// Tables rather than a switch: the token type is as good as random here, and
// an indirect jump on it mispredicts.
constexpr std::array<TokenClass, kTokenTypeCount> make_type_classes() {
  std::array<TokenClass, kTokenTypeCount> t{};
  for (int i = 0; i < kTokenTypeCount; ++i) t[i] = type_class(static_cast<TokenType>(i));
  return t;
}
inline constexpr std::array<TokenClass, kTokenTypeCount> kTypeClasses = make_type_classes();
constexpr std::array<TokenClass, 256> make_word_classes() {
  std::array<TokenClass, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = word_class(WordKind(static_cast<uint8_t>(i)));
  return t;
}
inline constexpr std::array<TokenClass, 256> kWordClasses = make_word_classes();
}  // namespace detail

inline TokenClass class_of(const Token& t) {
  TokenType type = t.type();
  if (type == TokenType::Word) return detail::kWordClasses[t.word_kind().code()];
  TokenClass c = detail::kTypeClasses[static_cast<uint8_t>(type)];
  if (type == TokenType::BinOp) c.sub = static_cast<uint8_t>(t.bin_op());
  return c;
}

}  // namespace quarn::ecma
