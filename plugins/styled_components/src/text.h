#pragma once
// Text helpers of the plugin: Unicode white space at the ends of a text, and
// matching a fixed pattern over a whole text.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/cached/regex.h"
#include "quarn/common/atom.h"
#include "quarn/ecma/ast/containers.h"

namespace quarn::styled_components::text {

std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
inline std::string_view trim(std::string_view s) {
  return trim_end(trim_start(s));
}

// The non-overlapping matches of `re` in `s`, left to right, as byte ranges.
std::vector<std::pair<size_t, size_t>> find_all(const Regex& re, std::string_view s);
std::string replace_all(const Regex& re, std::string_view s, std::string_view with);

}  // namespace quarn::styled_components::text

namespace quarn::styled_components {

// The cooked text of a quasi made from raw text (escapes decoded, line
// continuations dropped), or none when an escape has no cooked value or
// stands for a lone surrogate. Later passes that lower templates read it.
ast::Option<Atom> cooked_of_plain(std::string_view raw);

}  // namespace quarn::styled_components
