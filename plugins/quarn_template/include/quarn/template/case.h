#pragma once
// Case conversions of the import-path templates and default member paths.

#include <string>
#include <string_view>
#include <vector>

namespace quarn::templates {

// Words of an identifier: split at every character that is not an ASCII
// letter or digit (dropped), then at lower-to-upper changes and before the
// last capital of a run of capitals followed by a lower-case letter.
std::vector<std::string_view> identifier_words(std::string_view text);

// "DatePicker" -> "date-picker", "ABCInput" -> "abc-input".
std::string kebab_case(std::string_view text);
// "date_picker" -> "datePicker".
std::string lower_camel_case(std::string_view text);

// Unicode case mapping of UTF-8 text (a character may become several; a
// capital sigma that ends a word lowers to the final sigma). Invalid UTF-8 is
// replaced by U+FFFD.
std::string unicode_lower(std::string_view text);
std::string unicode_upper(std::string_view text);

}  // namespace quarn::templates
