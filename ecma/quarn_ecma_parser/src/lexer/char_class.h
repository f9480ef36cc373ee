/*
 * Classifies characters for the lexer, by tables built at compile time for ASCII and by Unicode
 * lookups beyond it. The byte versions reject everything from 128 up, so a caller holding a UTF-8
 * lead byte must decode it and ask the char32_t versions. Line terminators and white space are
 * disjoint sets, so a skipping loop can note line breaks separately.
 */
#pragma once
// Character classes of the lexer: identifiers, white space, line terminators.

#include <array>
#include <cstdint>

#include "quarn/common/unicode.h"

namespace quarn::ecma::detail {

constexpr std::array<bool, 128> make_ascii_ident(bool part) {
  std::array<bool, 128> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  t['$'] = t['_'] = true;
  if (part)
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
  return t;
}
inline constexpr std::array<bool, 128> kAsciiIdentStart = make_ascii_ident(false);
inline constexpr std::array<bool, 128> kAsciiIdentPart = make_ascii_ident(true);

inline bool is_ascii_ident_start(unsigned char b) {
  return b < 128 && kAsciiIdentStart[b];
}
inline bool is_ascii_ident_part(unsigned char b) {
  return b < 128 && kAsciiIdentPart[b];
}

inline bool is_ident_start(char32_t c) {
  if (c < 128) return kAsciiIdentStart[c];
  return quarn::is_id_start(c);
}
inline bool is_ident_part(char32_t c) {
  if (c < 128) return kAsciiIdentPart[c];
  // ECMAScript allows these two joiners after the first character, though ID_Continue lacks them.
  if (c == 0x200C || c == 0x200D) return true;
  return quarn::is_id_continue(c);
}

inline bool is_line_terminator(char32_t c) {
  return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

// White space other than line terminators: the White_Space property plus U+FEFF.
inline bool is_js_white_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0B:
    case 0x0C:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

inline bool is_hex_digit(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Valid only where is_hex_digit holds; the order of tests relies on ASCII placing digits, then
// uppercase, then lowercase: 'B' gives 66 - 65 + 10 = 11.
inline int hex_value(int c) {
  if (c <= '9') return c - '0';
  if (c >= 'a') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace quarn::ecma::detail
