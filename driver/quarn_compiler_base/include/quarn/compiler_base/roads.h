#pragma once
// Entry points of the three roads. Every record type T has an overload
// `St read_value(Reader&, const Node&, T&)` found by argument-dependent lookup.

#include <string>
#include <string_view>

#include "quarn/compiler_base/read.h"

namespace quarn::options {

// The final text of an error: the message, and on the text road
// " at line L column C".
std::string render(std::string_view text, const OptionError& e);

// Reads a whole JSON text as one T; only blanks may follow the value.
template <class T>
Result<T, std::string> from_text(std::string_view text) {
  json::Document doc = json::parse(text);
  Reader r(&doc, Road::Text);
  T out{};
  St s = read_value(r, doc.root, out);
  if (s && doc.trailing_at) s = r.fail_offset(*doc.trailing_at, "trailing characters");
  if (!s) return Err{render(doc.text, s.error())};
  return out;
}

// Reads T from a complete value held by an enclosing reader, or from a value
// tree (json::to_tree). Messages carry no position.
template <class T>
Result<T, std::string> from_value(const Node& n, Road road) {
  Reader r(nullptr, road);
  T out{};
  St s = read_value(r, n, out);
  if (!s) return Err{std::move(s.error().message)};
  return out;
}

}  // namespace quarn::options
