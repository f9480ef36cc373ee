// Prints the CSS tokens of a file with their spans, then the lexer's errors:
//   css-tokens [--json] FILE
// or, with --rules, parses the stylesheet and prints one JSON line per rule:
// the byte spans of a style rule's selectors, or an at-rule's name and the span
// of its prelude (the input of the cross-parser check).
// Exit 0 when nothing recorded an error, 1 otherwise, 2 for unreadable or
// non-UTF-8 input.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "quarn/common/json.h"
#include "quarn/common/source_file.h"
#include "quarn/css/parser/lexer.h"
#include "quarn/css/parser/parser.h"
#include "tool_main.h"

namespace {

using namespace quarn;
using namespace quarn::css;

// Declared ahead because the recursion is mutual: a rule's block is handed back to this function,
// which calls the rule printers again for nested rules.
void rules_json(const Vec<ComponentValue>& items, std::string& out);

// Writes the rule's own line before descending into its block, so parents precede their nested
// rules. For `a,b{}` the line is {"rule":[[0,1],[2,3]]}. A prelude that is not a selector list
// leaves the array empty, but the line is still written.
void rule_json(const QualifiedRule& q, std::string& out) {
  out += "{\"rule\":[";
  if (q.prelude.is_selector_list()) {
    bool first = true;
    for (const auto& c : q.prelude.selector_list().children) {
      if (!first) out += ",";
      first = false;
      out += "[" + std::to_string(c.span.lo.value) + "," + std::to_string(c.span.hi.value) + "]";
    }
  }
  out += "]}\n";
  rules_json(q.block.value, out);
}

// Without a prelude the bounds of a default Span are printed, so the `prelude` key is present on
// every at-rule line. Nested rules follow only if the at-rule has a block.
void at_rule_json(const AtRule& a, std::string& out) {
  out += "{\"at\":";
  quarn::json::write_string(
      out, a.name.is_ident() ? a.name.ident().value.str() : a.name.dashed_ident().value.str());
  Span s = a.prelude ? span_of(*a.prelude) : Span();
  out += ",\"prelude\":[" + std::to_string(s.lo.value) + "," + std::to_string(s.hi.value) + "]}\n";
  if (a.block) rules_json(a.block->value, out);
}

// Prints the rules among a block's items and skips the rest, such as declarations. A keyframe
// block has the same shape as a style rule, with the spans of its keyframe selectors in the array.
void rules_json(const Vec<ComponentValue>& items, std::string& out) {
  for (const auto& v : items) {
    if (v.is_qualified_rule()) rule_json(v.qualified_rule(), out);
    if (v.is_at_rule()) at_rule_json(v.at_rule(), out);
    if (v.is_keyframe_block()) {
      out += "{\"rule\":[";
      bool first = true;
      for (const auto& k : v.keyframe_block().prelude) {
        Span s = span_of(k);
        if (!first) out += ",";
        first = false;
        out += "[" + std::to_string(s.lo.value) + "," + std::to_string(s.hi.value) + "]";
      }
      out += "]}\n";
      rules_json(v.keyframe_block().block.value, out);
    }
  }
}

int run(int argc, char** argv) {
  bool json = false, rules = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0)
      json = true;
    else if (std::strcmp(argv[i], "--rules") == 0)
      rules = true;
    else if (!file)
      file = argv[i];
    else {
      std::fprintf(stderr, "usage: css-tokens [--json] FILE\n");
      return 2;
    }
  }
  if (!file) {
    std::fprintf(stderr, "usage: css-tokens [--json] FILE\n");
    return 2;
  }
  std::string text;
  if (!tools::read_input("css-tokens", file, text)) return 2;
  // This mode returns on its own, so `--json` changes nothing when `--rules` is given.
  if (rules) {
    Arena arena;
    ArenaScope scope(arena);
    std::vector<css::Error> errors;
    // Starting at position 0 makes the printed spans plain byte offsets into the text.
    auto sheet =
        parse_stylesheet_text(text, BytePos(0), ParserConfig{true, false, true, false}, errors);
    std::string out;
    if (sheet) {
      for (const auto& r : sheet->rules) {
        if (r.is_qualified_rule()) rule_json(r.qualified_rule(), out);
        if (r.is_at_rule()) at_rule_json(r.at_rule(), out);
      }
    }
    // Rules go to stdout even when errors were recorded, and the errors go to stderr, so stdout
    // holds nothing but JSON lines.
    std::fwrite(out.data(), 1, out.size(), stdout);
    for (const auto& e : errors) std::fprintf(stderr, "error %s\n", error_debug(e).c_str());
    // Both conditions count: a parse that yields no sheet exits with 1 even if the error list is
    // empty.
    return errors.empty() && sheet ? 0 : 1;
  }
  ParserConfig config;
  config.allow_line_comments = false;
  Lexer lexer(text, BytePos(0), nullptr, config);
  std::string out = json ? "{\"tokens\":[" : "";
  bool first = true;
  // The lexer returns an empty optional at the end of the input, which ends the loop.
  while (auto t = lexer.next_token()) {
    uint32_t lo = t->span.lo.value, hi = t->span.hi.value;
    if (json) {
      if (!first) out += ",";
      first = false;
      const Token& k = t->token;
      out += "{\"kind\":\"";
      out += token_kind_name(k.kind);
      out += "\",\"lo\":" + std::to_string(lo) + ",\"hi\":" + std::to_string(hi) + ",\"value\":";
      // A delimiter keeps its character as a code point in `delim`, so it is encoded as UTF-8
      // here; other kinds take their text from `value`.
      if (k.kind == TokenKind::Delim) {
        std::string d;
        append_utf8(d, k.delim);
        quarn::json::write_string(out, d);
      } else {
        quarn::json::write_string(out, k.value.str());
      }
      out += ",\"raw\":";
      quarn::json::write_string(out, k.raw.str());
      // Seventeen significant digits are enough to restore a double exactly: 0.1 becomes
      // 0.10000000000000001. The result is written as a JSON string, so a reader's own number
      // parsing cannot round it.
      char num[40];
      std::snprintf(num, sizeof num, "%.17g", k.number);
      out += ",\"number\":\"";
      out += num;
      out += "\",\"integer\":";
      out += k.type_flag == NumberType::Integer ? "true" : "false";
      out += ",\"is_id\":";
      out += k.is_id ? "true" : "false";
      out += "}";
    } else {
      out += std::to_string(lo) + ".." + std::to_string(hi) + " " + token_debug(t->token) + "\n";
    }
  }
  // Taken after the loop, because the lexer records errors while it produces tokens.
  auto errors = lexer.take_errors();
  if (json) {
    out += "],\"errors\":[";
    for (std::size_t i = 0; i < errors.size(); ++i) {
      if (i) out += ",";
      quarn::json::write_string(out, error_debug(errors[i]));
    }
    out += "]}\n";
  } else {
    for (const auto& e : errors) out += "error " + error_debug(e) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return quarn::tools::tool_main("css-tokens", [&] { return run(argc, argv); });
}
