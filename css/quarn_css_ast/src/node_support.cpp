/*
 * Appends leaf values to a caller's string for tree dumps, and gives `TokenAndSpan` the clone,
 * compare and dump functions that nodes use.
 */
#include "node_support.h"

namespace quarn::css {

void dump_prim(Atom a, std::string& out) {
  out.push_back('"');
  for (char c : a.str()) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20 || u == 0x7F) {
      // A newline becomes `\x0a`: four characters and the terminator fit the buffer. Bytes from
      // 0x80 up are not escaped, so UTF-8 text passes through whole.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void dump_prim(double v, std::string& out) {
  char buf[40];
  // Seventeen significant digits tell any two finite doubles apart; 0.1 prints as
  // 0.10000000000000001.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  out += buf;
}
void dump_prim(int64_t v, std::string& out) {
  out += std::to_string(v);
}
void dump_prim(int32_t v, std::string& out) {
  out += std::to_string(v);
}
void dump_prim(bool v, std::string& out) {
  out += v ? "true" : "false";
}
void dump_span(Span s, std::string& out) {
  out += "@" + std::to_string(s.lo.value) + ".." + std::to_string(s.hi.value);
}

TokenAndSpan clone(const TokenAndSpan& n) {
  return n;
}
bool eq_ignore_span(const TokenAndSpan& a, const TokenAndSpan& b) {
  return token_eq(a.token, b.token);
}
void dump(const TokenAndSpan& n, std::string& out, bool spans) {
  out += "(Token ";
  out += token_debug(n.token);
  // With spans off, equal tokens from different places dump alike.
  if (spans) dump_span(n.span, out);
  out += ")";
}

}  // namespace quarn::css
