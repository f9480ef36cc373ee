#pragma once
// Escaping routines of the printer: pure text-to-text functions.

#include <string>
#include <string_view>

#include "quarn/common/syntax.h"

namespace quarn::codegen {

// The string literal for `value`, quotes included.
std::string quote_str_value(std::string_view value, bool ascii_only, EsVersion target);
// The same into `out` (replacing what it held), so that a printer reuses one buffer.
void quote_str_value_into(std::string_view value, bool ascii_only, EsVersion target,
                          std::string& out);
// Whether `value` holds the text of a lone-surrogate escape ("\\udc00"), which
// the value cannot tell apart from an escaped backslash followed by "udc00".
bool has_surrogate_escape_text(std::string_view value);
// Puts a backslash into every closing script tag: "</script>" -> "<\/script>".
// Returns false (leaving `out` alone) when there is none.
bool escape_script_close_tags(std::string_view text, std::string& out);
// An equivalent raw text for a template quasi whose CRs were already turned
// into LFs.
std::string escape_template_raw(std::string_view raw, bool ascii_only);
// ASCII-only form of an identifier or property name; with `may_need_quote`
// the result is quoted when it can only be written as a string. Returns false
// when the text is ASCII already.
bool escape_ident_ascii_only(std::string_view text, bool may_need_quote, EsVersion target,
                             std::string& out);
// ASCII-only form of a regular expression's body; `unicode` for the u and v
// flags. Returns false when the body is ASCII already.
bool escape_regex_ascii_only(std::string_view body, bool unicode, std::string& out);
// Replaces every backslash followed by U+0000 with one backslash. Returns
// false when there is no such pair.
bool collapse_backslash_nul(std::string_view text, std::string& out);
// The shortest of the plain decimal, hexadecimal and exponent texts of `v`.
std::string shortest_number_text(double v);

}  // namespace quarn::codegen
