// Prints the CSS tokens of a file with their spans, then the lexer's errors:
//   css-tokens [--json] FILE
// Exit 0 when tokenising recorded no error, 1 otherwise, 2 for unreadable or
// non-UTF-8 input.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "quarn/common/source_file.h"
#include "quarn/css/parser/lexer.h"

namespace {

using namespace quarn;
using namespace quarn::css;

void json_string(std::string& out, std::string_view s) {
  out.push_back('"');
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0)
      json = true;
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
  if (std::strcmp(file, "-") == 0) {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "css-tokens: cannot read %s\n", file);
      return 2;
    }
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  if (!is_valid_utf8(text)) {
    std::fprintf(stderr, "css-tokens: %s is not valid UTF-8\n", file);
    return 2;
  }
  ParserConfig config;
  config.allow_line_comments = false;
  Lexer lexer(text, BytePos(0), nullptr, config);
  std::string out = json ? "{\"tokens\":[" : "";
  bool first = true;
  while (auto t = lexer.next_token()) {
    uint32_t lo = t->span.lo.value, hi = t->span.hi.value;
    if (json) {
      if (!first) out += ",";
      first = false;
      const Token& k = t->token;
      out += "{\"kind\":\"";
      out += token_kind_name(k.kind);
      out += "\",\"lo\":" + std::to_string(lo) + ",\"hi\":" + std::to_string(hi) + ",\"value\":";
      if (k.kind == TokenKind::Delim) {
        std::string d;
        append_utf8(d, k.delim);
        json_string(out, d);
      } else {
        json_string(out, k.value.str());
      }
      out += ",\"raw\":";
      json_string(out, k.raw.str());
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
  auto errors = lexer.take_errors();
  if (json) {
    out += "],\"errors\":[";
    for (std::size_t i = 0; i < errors.size(); ++i) {
      if (i) out += ",";
      json_string(out, error_debug(errors[i]));
    }
    out += "]}\n";
  } else {
    for (const auto& e : errors) out += "error " + error_debug(e) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return errors.empty() ? 0 : 1;
}
