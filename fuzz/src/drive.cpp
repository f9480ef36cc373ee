#include "quarn/robustness/drive.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/parser/lexer.h"

namespace quarn::robustness {

const char* dialect_name(Dialect d) {
  switch (d) {
    case Dialect::Es:
      return "es";
    case Dialect::Jsx:
      return "jsx";
    case Dialect::Ts:
      return "ts";
    case Dialect::Tsx:
      return "tsx";
    case Dialect::Dts:
      return "d.ts";
  }
  return "?";
}

Syntax syntax_of(Dialect d) {
  switch (d) {
    case Dialect::Es:
      return Syntax::make_es({});
    case Dialect::Jsx: {
      EsSyntax s;
      s.jsx = true;
      return Syntax::make_es(s);
    }
    case Dialect::Ts:
      return Syntax::make_ts({});
    case Dialect::Tsx: {
      TsSyntax s;
      s.tsx = true;
      return Syntax::make_ts(s);
    }
    case Dialect::Dts: {
      TsSyntax s;
      s.dts = true;
      return Syntax::make_ts(s);
    }
  }
  return Syntax::make_es({});
}

namespace {

// Files start at position 1 of a source map.
constexpr uint32_t kBase = 1;

// The text a source file would hold, or none when the bytes are refused.
std::optional<std::string_view> source_text(std::string_view bytes) {
  if (!is_valid_utf8(bytes)) return std::nullopt;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

bool is_slash(const ecma::Token& t) {
  using ecma::TokenType;
  return (t.is(TokenType::BinOp) && t.bin_op() == ecma::BinOpToken::Div) ||
         (t.is(TokenType::AssignOp) && t.assign_op() == ecma::AssignOp::DivAssign);
}

// One token the way the parser asks for it.
std::optional<ecma::SpannedToken> next(ecma::Lexer& lexer) {
  bool expr_allowed = lexer.state().expr_allowed;
  auto t = lexer.next_token();
  if (t && expr_allowed && is_slash(t->token)) {
    // From the slash itself: a token after an HTML-like comment or a
    // conflict marker has a span that starts at the comment.
    uint32_t width = t->token.is(ecma::TokenType::AssignOp) ? 2 : 1;
    lexer.set_next_regexp(BytePos(t->span.hi.value - width));
    t = lexer.next_token();
    lexer.set_next_regexp(std::nullopt);
  }
  return t;
}

std::string span_text(Span s) {
  return "[" + std::to_string(s.lo.value) + ", " + std::to_string(s.hi.value) + ")";
}

void lex_checked(std::string_view text, Dialect dialect, Outcome& out) {
  SingleThreadedComments comments;
  ecma::Lexer lexer(syntax_of(dialect), EsVersion::EsNext, text, BytePos(kBase), &comments);
  const uint32_t end = kBase + static_cast<uint32_t>(text.size());
  // Every token but a few empty template pieces consumes input; anything
  // beyond this many tokens is a lexer that stopped moving.
  const std::size_t limit = 2 * text.size() + 16;
  uint32_t prev_hi = kBase;
  for (;;) {
    // Now and then put the lexer back after a look-ahead, as speculative
    // parsing does, and check that it reads the same tokens again. A
    // checkpoint copies the context stack, so only the start of a long input
    // is checked that way.
    if (out.tokens % 7 == 3 && out.tokens < 20000) {
      auto cp = lexer.checkpoint();
      std::vector<Span> ahead;
      for (int i = 0; i < 3; ++i) {
        auto t = next(lexer);
        if (!t) break;
        ahead.push_back(t->span);
      }
      lexer.restore(cp);
      ecma::Lexer replay = lexer;
      for (Span s : ahead) {
        auto t = next(replay);
        if (!t || t->span != s) {
          out.broken = "a restored checkpoint reads " + (t ? span_text(t->span) : "the end") +
                       " where it read " + span_text(s);
          return;
        }
      }
    }
    auto t = next(lexer);
    if (!t) {
      if (lexer.cur_pos().value == end) break;
      out.broken = "the token stream ends at " + std::to_string(lexer.cur_pos().value) +
                   " before the end of input at " + std::to_string(end);
      return;
    }
    if (++out.tokens > limit) {
      out.broken = "the lexer makes no progress at " + std::to_string(lexer.cur_pos().value);
      return;
    }
    Span s = t->span;
    if (s.lo.value < prev_hi || s.hi.value < s.lo.value || s.hi.value > end) {
      out.broken = "token " + span_text(s) + " after " + std::to_string(prev_hi) +
                   " in an input ending at " + std::to_string(end);
      return;
    }
    prev_hi = s.hi.value;
    if (t->token.is(ecma::TokenType::Error)) {
      ++out.errors;
      Span e = t->token.error().span();
      if (e.lo.value < kBase || e.hi.value > end || e.hi.value < e.lo.value) {
        out.broken = "error span " + span_text(e) + " outside the input";
        return;
      }
    }
  }
  if (lexer.next_token()) {
    out.broken = "a token after the end of input";
    return;
  }
  out.errors += lexer.errors().size();
  for (const auto& e : lexer.errors()) {
    Span s = e.span();
    if (s.lo.value < kBase || s.hi.value > end || s.hi.value < s.lo.value) {
      out.broken = "error span " + span_text(s) + " outside the input";
      return;
    }
  }
}

}  // namespace

Outcome lex_text(std::string_view bytes, Dialect dialect) {
  Outcome out;
  auto text = source_text(bytes);
  if (!text) {
    out.refused = true;
    return out;
  }
  try {
    lex_checked(*text, dialect, out);
  } catch (const InternalError& e) {
    out.broken = std::string("internal error: ") + e.what();
  }
  return out;
}

void require_sound(const Outcome& outcome, Dialect dialect) {
  if (outcome.broken.empty()) return;
  std::fprintf(stderr, "%s: %s\n", dialect_name(dialect), outcome.broken.c_str());
  std::abort();
}

}  // namespace quarn::robustness
