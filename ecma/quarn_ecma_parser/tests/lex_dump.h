#pragma once
// Test-only helpers: run the lexer over a snippet the way the parser would
// (re-reading "/" as a regular expression where an operand is expected) and
// print the tokens.

#include <string>
#include <vector>

#include "quarn/ecma/parser/bigint.h"
#include "quarn/ecma/parser/lexer.h"

namespace quarn::ecma::testing {

inline Syntax es() {
  return Syntax::make_es({});
}
inline Syntax es_jsx() {
  EsSyntax s;
  s.jsx = true;
  return Syntax::make_es(s);
}
inline Syntax ts() {
  return Syntax::make_ts({});
}

struct Lexed {
  std::shared_ptr<TokenPayloads> payloads;  // what the tokens' values live in
  std::vector<SpannedToken> tokens;
  std::vector<ParseError> errors;         // recorded, in order
  std::vector<ParseError> module_errors;  // still deferred at the end
};

// Base position 1, as in a source map whose first file starts at 1.
inline constexpr uint32_t kBase = 1;

inline Lexed lex_all(std::string_view src, Syntax syntax = es(), ParseContext ctx = {},
                     Comments* comments = nullptr, EsVersion target = EsVersion::EsNext) {
  Lexer lexer(syntax, target, src, BytePos(kBase), comments);
  lexer.set_ctx(ctx);
  Lexed out;
  out.payloads = lexer.payloads();
  for (;;) {
    bool expr_allowed = lexer.state().expr_allowed;
    auto t = lexer.next_token();
    if (!t) break;
    if (expr_allowed &&
        ((t->token.is(TokenType::BinOp) && t->token.bin_op() == BinOpToken::Div) ||
         (t->token.is(TokenType::AssignOp) && t->token.assign_op() == AssignOp::DivAssign))) {
      lexer.set_next_regexp(t->span.lo);
      t = lexer.next_token();
      lexer.set_next_regexp(std::nullopt);
    }
    out.tokens.push_back(std::move(*t));
  }
  out.errors = lexer.take_errors();
  out.module_errors = lexer.module_errors();
  return out;
}

inline std::string describe(const Token& t) {
  std::string s;
  if (t.is(TokenType::Error))
    return "error(" + std::string(syntax_error_kind_name(t.error().kind().kind)) + ")";
  if (t.is(TokenType::Template) && !t.cooked_ok())
    return "template(" + t.raw().to_string() + ", error " +
           std::string(syntax_error_kind_name(t.error().kind().kind)) + ")";
  if (t.is(TokenType::Template))
    return "template(" + t.raw().to_string() + ", " + t.value().to_string() + ")";
  if (t.is(TokenType::Word) && t.escaped())
    return "escaped(" + t.word().other.to_string() + (t.escaped_reserved() ? ", reserved)" : ")");
  if (t.is(TokenType::JSXText))
    return "jsx text(" + t.value().to_string() + ", " + t.raw().to_string() + ")";
  display_token(s, t);
  return s;
}

// Tokens separated by " | ".
inline std::string dump(const Lexed& l) {
  std::string s;
  for (const auto& t : l.tokens) {
    if (!s.empty()) s += " | ";
    s += describe(t.token);
  }
  return s;
}

inline std::string error_kinds(const std::vector<ParseError>& errors) {
  std::string s;
  for (const auto& e : errors) {
    if (!s.empty()) s += ", ";
    s += syntax_error_kind_name(e.kind().kind);
  }
  return s;
}

}  // namespace quarn::ecma::testing
