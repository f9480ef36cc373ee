/*
 * Provides the white space trimming and regex helpers that work on UTF-8 bytes, and the cooked
 * value of raw template text. The trims step by whole code points through decode, and replace_all
 * copies the text between the spans find_all reports. Offsets are byte offsets into the given
 * text, and trimmed results are views into it, so the text has to outlive them.
 */
#include "text.h"

#include "quarn/common/unicode.h"
#include "quarn/common/utf8.h"

namespace quarn::styled_components::text {

namespace {

// The code point starting at s[i] and its length; a broken sequence counts as
// one byte that is not white space.
std::pair<char32_t, size_t> decode(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return {0xFFFD, 1};
  if (n == 1) return {c, 1};
  // Masks off the length bits of the lead byte. For E2 80 A8, n is 3 and the mask 0x0F leaves 2;
  // the next bytes make it 0x80 and then 0x2028.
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
    // Steps back over continuation bytes to the likely lead byte, at most four bytes in all.
    while (start > 0 && (static_cast<unsigned char>(s[start]) >> 6) == 2 && end - start < 4)
      --start;
    auto [cp, n] = decode(s, start);
    // The decoded length has to reach exactly to `end`; a broken sequence decodes as one byte,
    // fails this and stops the trimming.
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
    // After an empty match the search moves on by one byte, as it would otherwise find the same
    // match forever.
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

namespace quarn::styled_components {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Returns None when an escape has no cooked value, such as `\1`, a malformed `\x` or a lone
// surrogate.
ast::Option<Atom> cooked_of_plain(std::string_view raw) {
  if (raw.find_first_of("\\\r") == std::string_view::npos) return Atom(raw);
  std::string out;
  auto hex = [&](size_t from, size_t count) -> int64_t {
    int64_t v = 0;
    for (size_t k = 0; k < count; ++k) {
      int d = from + k < raw.size() ? hex_digit(raw[from + k]) : -1;
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r') {  // raw text normally has these as \n already
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      out += '\n';
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == raw.size()) return ast::None;
    char n = raw[i];
    int64_t cp = -1;
    switch (n) {
      case 'b':
        out += '\b';
        continue;
      case 'f':
        out += '\f';
        continue;
      case 'n':
        out += '\n';
        continue;
      case 'r':
        out += '\r';
        continue;
      case 't':
        out += '\t';
        continue;
      case 'v':
        out += '\v';
        continue;
      case '\r':
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        continue;
      case '\n':
        continue;
      case '0':
        if (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '9') return ast::None;
        out += '\0';
        continue;
      case 'x':
        cp = hex(i + 1, 2);
        i += 2;
        break;
      case 'u':
        if (i + 1 < raw.size() && raw[i + 1] == '{') {
          size_t j = i + 2;
          cp = 0;
          // The limit in the condition stops the loop before a long run of digits could overflow.
          for (; j < raw.size() && hex_digit(raw[j]) >= 0 && cp <= 0x10FFFF; ++j)
            cp = cp * 16 + hex_digit(raw[j]);
          if (j == i + 2 || j >= raw.size() || raw[j] != '}' || cp > 0x10FFFF) return ast::None;
          i = j;
        } else {
          cp = hex(i + 1, 4);
          i += 4;
          // A surrogate pair written as two escapes.
          if (cp >= 0xD800 && cp <= 0xDBFF && i + 2 < raw.size() && raw[i + 1] == '\\' &&
              raw[i + 2] == 'u') {
            int64_t lo = hex(i + 3, 4);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
              i += 6;
            }
          }
        }
        break;
      default:
        if (n >= '1' && n <= '9') return ast::None;
        // Any other character stands for itself; U+2028 and U+2029 are
        // continuations, as \n is.
        if (raw.substr(i).starts_with("\u2028") || raw.substr(i).starts_with("\u2029")) {
          // Both characters take three bytes; the loop increment skips the third.
          i += 2;
          continue;
        }
        // For a multi-byte character this is the lead byte, and the following rounds copy the
        // rest.
        out += n;
        continue;
    }
    if (cp < 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return ast::None;
    append_utf8(out, static_cast<char32_t>(cp));
  }
  return Atom(out);
}

}  // namespace quarn::styled_components
