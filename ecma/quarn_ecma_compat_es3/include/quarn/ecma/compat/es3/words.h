/*
 * Two constant word tables, each with an exact, case-sensitive linear search. The member pass asks
 * both and the key pass only the first, so a key such as `let` keeps its form while `obj.let` is
 * quoted.
 */
#pragma once
// The word lists of the ES3 literal passes.

#include <array>
#include <string_view>

namespace quarn::compat::es3 {

// The size must match the number of words: spare elements would be empty views, and an empty name
// would then count as reserved.
inline constexpr std::array<std::string_view, 37> kReservedWords = {
    "break",   "case",     "catch", "class",  "const",  "continue",   "debugger", "default",
    "delete",  "do",       "else",  "enum",   "export", "extends",    "false",    "finally",
    "for",     "function", "if",    "import", "in",     "instanceof", "new",      "null",
    "package", "return",   "super", "switch", "this",   "throw",      "true",     "try",
    "typeof",  "var",      "void",  "while",  "with"};

inline constexpr std::array<std::string_view, 9> kStrictReservedWords = {
    "implements", "interface", "let",    "package", "private",
    "protected",  "public",    "static", "yield"};

inline bool is_reserved_word(std::string_view s) {
  for (std::string_view w : kReservedWords)
    if (w == s) return true;
  return false;
}

inline bool is_strict_reserved_word(std::string_view s) {
  for (std::string_view w : kStrictReservedWords)
    if (w == s) return true;
  return false;
}

}  // namespace quarn::compat::es3
