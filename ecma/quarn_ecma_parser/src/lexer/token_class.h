#pragma once
// The class of a token that the comment placement, the template reader and
// the standalone context rules look back at.

#include "quarn/ecma/parser/lexer.h"

namespace quarn::ecma {

inline TokenClass other_class(bool expr_may_follow, bool trailing_comment_allowed) {
  return TokenClass{
      TokenClass::OtherToken,
      static_cast<uint8_t>((expr_may_follow ? TokenClass::kExprMayFollow : 0) |
                           (trailing_comment_allowed ? TokenClass::kTrailingCommentAllowed : 0))};
}

inline TokenClass class_of(const Token& t) {
  switch (t.type()) {
    case TokenType::Word: {
      WordKind w = t.word_kind();
      if (w.is_keyword()) return TokenClass{TokenClass::Keyword, w.code()};
      if (w.is_ident()) return other_class(false, true);
      return other_class(false, false);
    }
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
      return {TokenClass::BinOp, static_cast<uint8_t>(t.bin_op())};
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

}  // namespace quarn::ecma
