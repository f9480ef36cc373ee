#pragma once
// Debug forms of texts: quoted, with quotes, backslashes and control characters escaped.

#include <string>
#include <string_view>

namespace quarn {

// Appends `"text"`; \n, \r and \t as themselves, other control bytes (DEL
// among them) as \u{h}.
void append_debug_quoted(std::string& out, std::string_view text);
std::string debug_quoted(std::string_view text);

}  // namespace quarn
