/*
 * Answers length, ordering and indexing questions about JavaScript strings that are held as UTF-8,
 * counting in UTF-16 code units. Text that carries an escaped lone surrogate gets no answer: each
 * query calls plain first and returns nullopt. The rest goes through each_unit, which decodes the
 * bytes and hands over one unit at a time.
 */
#include "quarn/ecma/utils/js_string.h"

#include <cmath>

#include "quarn/common/utf8.h"

namespace quarn::utils {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Calls `f` with each code unit of UTF-8 text in order; stops when it
// returns false.
template <class F>
void each_unit(std::string_view s, F&& f) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (!f(static_cast<char16_t>(c))) return;
      ++i;
      continue;
    }
    std::size_t len = 0;
    char32_t cp = decode_utf8(s, i, len);
    // A decoder length of zero still moves on one byte, so the loop ends.
    i += len ? len : 1;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
      cp -= 0x10000;
      if (!f(static_cast<char16_t>(0xD800 + (cp >> 10)))) return;
      if (!f(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)))) return;
    } else if (!f(static_cast<char16_t>(cp))) {
      return;
    }
  }
}

std::u16string units_of(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  each_unit(s, [&](char16_t u) {
    out.push_back(u);
    return true;
  });
  return out;
}

bool plain(std::string_view s) {
  return s.find('\\') == std::string_view::npos || !has_lone_surrogate_escape(s);
}

}  // namespace

std::size_t lone_surrogate_escape_at(std::string_view s, std::size_t i) {
  if (i + 1 >= s.size() || s[i] != '\\' || s[i + 1] != 'u') return 0;
  std::size_t d = i + 2;
  const bool braced = d < s.size() && s[d] == '{';
  if (braced) ++d;
  uint32_t v = 0;
  std::size_t n = 0;
  while (d + n < s.size() && (braced || n < 4)) {
    int h = hex_digit(s[d + n]);
    if (h < 0) break;
    v = v * 16 + static_cast<uint32_t>(h);
    // Testing inside the loop keeps a long braced escape from overflowing v.
    if (v > 0x10FFFF) return 0;
    ++n;
  }
  if (braced ? (n == 0 || d + n >= s.size() || s[d + n] != '}') : n != 4) return 0;
  if (v < 0xD800 || v > 0xDFFF) return 0;
  return d + n + (braced ? 1 : 0) - i;
}

bool has_lone_surrogate_escape(std::string_view s) {
  for (std::size_t i = s.find('\\'); i != std::string_view::npos; i = s.find('\\', i + 1))
    if (lone_surrogate_escape_at(s, i)) return true;
  return false;
}

Evaluated<std::size_t> js_string_length(std::string_view value) {
  if (!plain(value)) return std::nullopt;
  return utf16_length(value);
}

Evaluated<bool> js_string_less_than(std::string_view a, std::string_view b) {
  if (!plain(a) || !plain(b)) return std::nullopt;
  // In ASCII the bytes order like the units.
  if (ascii_prefix_length(a) == a.size() && ascii_prefix_length(b) == b.size()) return a < b;
  // Byte order differs from unit order above the BMP: U+FF5E sorts before U+1F600 as bytes, but
  // after its first unit 0xD83D.
  return units_of(a) < units_of(b);
}

Evaluated<char16_t> js_string_unit_at(std::string_view value, double index) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(index >= 0) || std::trunc(index) != index || !plain(value)) return std::nullopt;
  Evaluated<char16_t> found;
  double at = 0;
  each_unit(value, [&](char16_t u) {
    if (at == index) {
      found = u;
      return false;
    }
    at += 1;
    return true;
  });
  return found;
}

}  // namespace quarn::utils
