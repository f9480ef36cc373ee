/*
 * Replaces matches from left to right: the regular-expression version copies the stretches between
 * matches into a new string, while the plain version edits its string in place.
 */
#include "text.h"

namespace quarn::emotion {

std::string replace_all(const Regex& re, std::string_view text, bool group, std::string_view with) {
  std::string out;
  size_t last = 0;
  size_t start = 0;
  while (start <= text.size()) {
    std::optional<Captures> caps = re.captures(text, start);
    if (!caps) break;
    auto [begin, end] = *caps->range(0);
    out.append(text.substr(last, begin - last));
    if (group) {
      if (std::optional<std::string_view> s = caps->name("s")) out.append(*s);
    } else {
      out.append(with);
    }
    last = end;
    // An empty match moves on by one byte, which is copied as it is.
    start = end == begin ? end + 1 : end;
  }
  if (last < text.size()) out.append(text.substr(last));
  return out;
}

void replace_text(std::string& text, std::string_view from, std::string_view to) {
  // An empty `from` is found at every position, so the loop would not end.
  if (from.empty()) return;
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Stepping past the inserted text lets "a" become "aa" without matching it again.
    at += to.size();
  }
}

}  // namespace quarn::emotion
