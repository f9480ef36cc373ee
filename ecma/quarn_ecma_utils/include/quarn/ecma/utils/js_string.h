#pragma once
// JavaScript string values as the tree holds them: UTF-8 text in which a
// lone surrogate keeps its escape form (`\uD800` or `\u{D800}`), the lexer's
// way of writing a code unit UTF-8 cannot hold. A backslash written as such
// before the same letters reads the same, so a value holding that form is
// unknown here. Lengths, code units and order are the engine's: UTF-16 code
// units.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quarn/ecma/utils/js_number.h"

namespace quarn::utils {

// The byte length of the escape form of a lone surrogate at s[i] (a
// backslash), 0 when there is none.
std::size_t lone_surrogate_escape_at(std::string_view s, std::size_t i);
bool has_lone_surrogate_escape(std::string_view s);

// The number of UTF-16 code units of a value (its `length`).
Evaluated<std::size_t> js_string_length(std::string_view value);
// IsLessThan of two strings: the code units compared in order, a proper
// prefix before the longer string.
Evaluated<bool> js_string_less_than(std::string_view a, std::string_view b);
// The code unit at `index`; unknown out of range or for an index that is
// not a whole number.
Evaluated<char16_t> js_string_unit_at(std::string_view value, double index);

}  // namespace quarn::utils
