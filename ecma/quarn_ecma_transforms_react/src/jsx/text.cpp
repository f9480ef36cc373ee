#include "jsx/text.h"

#include <cstdint>
#include <cstring>

namespace quarn::transforms::react {

namespace {

bool is_space_or_tab(char c) {
  return c == ' ' || c == '\t';
}

// Tabs read as spaces in text children.
void append_text(std::string& out, std::string_view s) {
  size_t at = out.size();
  out += s;
  for (size_t i = at; i < out.size(); ++i)
    if (out[i] == '\t') out[i] = ' ';
}

}  // namespace

std::string normalize_jsx_text(std::string_view text) {
  std::string out;
  // One line keeps its spaces.
  if (text.find('\n') == std::string_view::npos) {
    append_text(out, text);
    return out;
  }
  std::string_view rest = text;
  size_t index = 0;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    bool last;
    if (nl == std::string_view::npos) {
      rest = {};
      last = true;
    } else {
      rest.remove_prefix(nl + 1);
      last = rest.empty();
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    bool first = index++ == 0;
    if (line.empty()) continue;
    // Plain loops: the searches for a set of characters call memchr per character.
    if (!first) {
      size_t start = 0;
      while (start < line.size() && is_space_or_tab(line[start])) ++start;
      line.remove_prefix(start);
    }
    if (!last) {
      size_t end = line.size();
      while (end > 0 && is_space_or_tab(line[end - 1])) --end;
      line = line.substr(0, end);
    }
    if (line.empty()) continue;
    if (!first && !out.empty()) out += ' ';
    append_text(out, line);
  }
  return out;
}

std::string normalize_attr_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '\0':
        out += "\\x00";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\v':
        out += "\\v";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\t':
      case '\n':
      case '\r':
        out += ' ';
        while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Whether the text normalizes to nothing, without building it: its lines are spaces and tabs
// (each may end in "\r\n"), and a text of one line (a line feed at most at its end) is empty.
// One pass, most texts being a line feed and the indentation after it: spaces are skipped eight
// at a time, and any other character ends the search.
bool is_blank_jsx_text(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  constexpr uint64_t kSpaces = 0x2020202020202020ull;
  size_t first_nl = n;
  for (size_t i = 0; i < n;) {
    if (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (w == kSpaces) {
        i += 8;
        continue;
      }
    }
    char c = p[i];
    if (c == '\n') {
      if (first_nl == n) first_nl = i;
    } else if (c == '\r') {
      if (i + 1 == n || p[i + 1] != '\n') return false;
    } else if (c != ' ' && c != '\t') {
      return false;
    }
    ++i;
  }
  if (first_nl == n) return n == 0;
  if (first_nl + 1 == n) return first_nl == 0 || (first_nl == 1 && p[0] == '\r');
  return true;
}

size_t count_rendered_children(const ast::Vec<ast::JSXElementChild>& children) {
  size_t n = 0;
  for (const ast::JSXElementChild& child : children) {
    if (const ast::JSXText* text = child.get_jsx_text()) {
      if (!is_blank_jsx_text(text->value.str())) ++n;
    } else if (const ast::JSXExprContainer* c = child.get_jsx_expr_container()) {
      if (c->expr.is_expr()) ++n;
    } else {
      ++n;
    }
  }
  return n;
}

}  // namespace quarn::transforms::react
