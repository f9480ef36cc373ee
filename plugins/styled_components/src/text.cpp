#include "text.h"

#include "quarn/common/unicode.h"

namespace quarn::styled_components::text {

namespace {

// The code point starting at s[i] and its length; a broken sequence counts as
// one byte that is not white space.
std::pair<char32_t, size_t> decode(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return {0xFFFD, 1};
  if (n == 1) return {c, 1};
  char32_t cp = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d >> 6) != 2) return {0xFFFD, 1};
    cp = (cp << 6) | (d & 0x3F);
  }
  return {cp, n};
}

}  // namespace

std::string_view trim_start(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto [cp, n] = decode(s, i);
    if (!is_unicode_white_space(cp)) break;
    i += n;
  }
  return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
  size_t end = s.size();
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) >> 6) == 2 && end - start < 4)
      --start;
    auto [cp, n] = decode(s, start);
    if (start + n != end || !is_unicode_white_space(cp)) break;
    end = start;
  }
  return s.substr(0, end);
}

std::vector<std::pair<size_t, size_t>> find_all(const Regex& re, std::string_view s) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t start = 0;
  while (start <= s.size()) {
    auto m = re.find(s, start);
    if (!m) break;
    out.push_back(*m);
    start = m->second > m->first ? m->second : m->second + 1;
  }
  return out;
}

std::string replace_all(const Regex& re, std::string_view s, std::string_view with) {
  std::string out;
  size_t last = 0;
  for (auto [a, b] : find_all(re, s)) {
    out.append(s.substr(last, a - last));
    out.append(with);
    last = b;
  }
  out.append(s.substr(last));
  return out;
}

}  // namespace quarn::styled_components::text
