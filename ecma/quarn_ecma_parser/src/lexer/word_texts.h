#pragma once
// The texts of the keywords and the known words, in the order of their enums:
// the words' texts and atoms and the lexer's hashed word matcher read the same lists.

#include <cstdint>
#include <string_view>

#include "quarn/ecma/parser/token.h"

namespace quarn::ecma::detail {

inline constexpr std::string_view kKeywordTexts[kKeywordCount] = {
    "await",  "break", "case",    "catch",      "continue", "debugger", "default",
    "do",     "else",  "finally", "for",        "function", "if",       "return",
    "switch", "throw", "try",     "var",        "let",      "const",    "while",
    "with",   "new",   "this",    "super",      "class",    "extends",  "export",
    "import", "yield", "in",      "instanceof", "typeof",   "void",     "delete"};

inline constexpr std::string_view kKnownTexts[kContextualWordCount] = {
    "abstract", "as",     "async",    "from",      "of",        "type",       "global",
    "static",   "using",  "readonly", "unique",    "keyof",     "declare",    "enum",
    "is",       "infer",  "symbol",   "undefined", "interface", "implements", "asserts",
    "require",  "get",    "set",      "any",       "intrinsic", "unknown",    "string",
    "object",   "number", "bigint",   "boolean",   "never",     "assert",     "namespace",
    "accessor", "meta",   "target",   "satisfies", "package",   "protected",  "private",
    "public"};

// The text of every word with a kind of its own, by its code.
constexpr std::string_view word_text(uint8_t code) {
  if (code < kKeywordCount) return kKeywordTexts[code];
  if (code == WordKind::kNullCode) return "null";
  if (code == WordKind::kTrueCode) return "true";
  if (code == WordKind::kFalseCode) return "false";
  return kKnownTexts[code - WordKind::kKnownBase];
}

}  // namespace quarn::ecma::detail
