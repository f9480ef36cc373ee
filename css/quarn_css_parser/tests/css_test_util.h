#pragma once
// Helpers of the CSS parser tests: tokens as text, value parses over
// component values, error lists as text.

#include <string>
#include <vector>

#include "quarn/css/ast/ast.h"
#include "quarn/css/parser/parser.h"

namespace quarn::css::testing {

inline std::string lex_dump(std::string_view text, bool line_comments = false) {
  ParserConfig c;
  c.allow_line_comments = line_comments;
  Lexer lexer(text, BytePos(1), nullptr, c);
  std::string out;
  while (auto t = lexer.next_token()) {
    if (!out.empty()) out += " ";
    out += token_debug(t->token) + "@" + std::to_string(t->span.lo.value - 1) + ".." +
           std::to_string(t->span.hi.value - 1);
  }
  for (const auto& e : lexer.take_errors())
    out += std::string(out.empty() ? "" : " ") + "!" + error_message(e) + "@" +
           std::to_string(e.span.lo.value - 1) + ".." + std::to_string(e.span.hi.value - 1);
  return out;
}

inline std::string errors_text(const std::vector<Error>& errors) {
  std::string out;
  for (const auto& e : errors) {
    if (!out.empty()) out += "; ";
    out += error_message(e);
  }
  return out;
}

// Reads `text` as raw component values, then runs `op` over them on a nested
// parser. Returns the dump of the result (or "error: message") followed by
// " | " and the recorded errors.
template <class F>
std::string parse_value(std::string_view text, F&& op, ParserConfig config = {}) {
  Arena arena;
  ArenaScope scope(arena);
  Parser outer(text, BytePos(1), config);
  Vec<ComponentValue> values;
  while (outer.cur()) {
    auto v = outer.consume_component_value();
    if (!v) return "raw error: " + error_message(v.error());
    values.push_back(std::move(v).value());
  }
  std::string out;
  auto r = outer.parse_according_to_grammar(values, BytePos(1), [&](Parser& p) { return op(p); });
  if (r)
    out = dump_to_string(r.value());
  else
    out = "error: " + error_message(r.error());
  std::string errs = errors_text(outer.errors);
  if (!errs.empty()) out += " | " + errs;
  return out;
}

}  // namespace quarn::css::testing
