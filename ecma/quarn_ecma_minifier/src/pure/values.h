#pragma once
// The values the pure optimizer's folds compute, each exactly as the engine
// prints or reads it; unknown wherever that is not certain.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarn::minifier::pure {

// n.toFixed(digits) for a digit count argument (absent: 0).
std::optional<std::string> number_to_fixed(double n, std::optional<double> digits);
// n.toPrecision(p) (absent: the plain text) and n.toExponential(d)
// (absent: the shortest digits that read back as n).
std::optional<std::string> number_to_precision(double n, std::optional<double> precision);
std::optional<std::string> number_to_exponential(double n, std::optional<double> digits);
// n.toString(radix) (absent radix: 10).
std::optional<std::string> number_to_radix_string(double n, std::optional<double> radix);
// The UTF-16 code unit at `index` of a text without characters above
// U+FFFF; unknown out of range or for other texts.
std::optional<uint32_t> bmp_code_unit_at(std::string_view utf8, double index);
// The text in upper or lower case when it is ASCII only.
std::optional<std::string> ascii_case_map(std::string_view s, bool upper);
// The text as a canonical array index ("0", "1", ... up to 2^32 - 2).
std::optional<uint32_t> canonical_array_index(std::string_view s);
// The text prints as a plain string: printable ASCII without backslashes
// (line breaks too when `newlines`).
bool plain_template_text(std::string_view s, bool newlines);

}  // namespace quarn::minifier::pure
