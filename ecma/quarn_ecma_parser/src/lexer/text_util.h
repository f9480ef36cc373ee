#pragma once
// Small text helpers shared by the lexer and the error catalogue.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <string>
#include <string_view>

#include "quarn/common/utf8.h"

namespace quarn::ecma::detail {

#if defined(__SSE2__)
// A bit for each of 16 bytes that is one of the four.
inline uint32_t special_bytes(const char* p, char a, char b, char c, char d) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i hit = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(a)), _mm_cmpeq_epi8(v, _mm_set1_epi8(b))),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)), _mm_cmpeq_epi8(v, _mm_set1_epi8(d))));
  return static_cast<uint32_t>(_mm_movemask_epi8(hit));
}

#endif

using quarn::append_utf8;

// Decodes one UTF-8 character at p (p < end). Invalid bytes decode as
// U+FFFD with length 1, so that the lexer always moves forward.
inline char32_t decode_utf8(const char* p, const char* end, int* len) {
  auto b0 = static_cast<unsigned char>(p[0]);
  if (b0 < 0x80) {
    *len = 1;
    return b0;
  }
  int n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (n == 0 || b0 > 0xF4 || end - p < n) {
    *len = 1;
    return 0xFFFD;
  }
  char32_t c = b0 & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    auto b = static_cast<unsigned char>(p[i]);
    if ((b & 0xC0) != 0x80) {
      *len = 1;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  *len = n;
  return c;
}

// Control, format, private-use, unassigned and separator characters other
// than the space: debug forms write them as \u{...} escapes, so that an
// invisible character in a message can be seen.
bool is_unprintable(char32_t c);

// The escapes of the usual debug notation; `quote` is the delimiter escaped.
inline void append_debug_char(std::string& out, char32_t c, char quote) {
  switch (c) {
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case 0:
      out += "\\0";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (c == static_cast<char32_t>(quote)) {
    out.push_back('\\');
    out.push_back(quote);
    return;
  }
  if (!is_unprintable(c)) {
    append_utf8(out, c);
    return;
  }
  static const char* hex = "0123456789abcdef";
  out += "\\u{";
  bool started = false;
  for (int shift = 20; shift >= 0; shift -= 4) {
    unsigned d = (c >> shift) & 0xF;
    if (d || started || shift == 0) {
      out.push_back(hex[d]);
      started = true;
    }
  }
  out.push_back('}');
}

inline void append_debug_str(std::string& out, std::string_view s) {
  out.push_back('"');
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    int len;
    char32_t c = decode_utf8(p, end, &len);
    append_debug_char(out, c, '"');
    p += len;
  }
  out.push_back('"');
}

}  // namespace quarn::ecma::detail
