#pragma once
// Text replacement over the system's regular expressions.

#include <string>
#include <string_view>

#include "quarn/cached/regex.h"

namespace quarn::emotion {

// Every match replaced by the text of its group "s" (nothing when the pattern
// has no such group or it took no part), or by `with` when `group` is false.
std::string replace_all(const Regex& re, std::string_view text, bool group,
                        std::string_view with = {});

// Every occurrence of `from` replaced by `to`, left to right.
void replace_text(std::string& text, std::string_view from, std::string_view to);

}  // namespace quarn::emotion
