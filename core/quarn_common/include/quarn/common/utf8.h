#pragma once
// UTF-8 encoding, and decoding for code that walks text that may be malformed.

#include <cstddef>
#include <string>
#include <string_view>

namespace quarn {

// Decodes the scalar value at s[i] and sets `len` to its byte length. A
// malformed sequence (bad lead or continuation, overlong form, surrogate,
// truncated) decodes as U+FFFD with `len` 0; callers step one byte then.
char32_t decode_utf8(std::string_view s, std::size_t i, std::size_t& len);

// Appends the UTF-8 form of a scalar value.
inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The number of UTF-16 code units of UTF-8 text: each byte that starts a
// character counts one, a four-byte lead two.
inline std::size_t utf16_length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  return n;
}

// Replaces every malformed byte by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The length of the longest prefix of ASCII bytes (all of `s` when it is
// ASCII), found 32 bytes at a time.
std::size_t ascii_prefix_length(std::string_view s);
// Every byte below 0x80.
inline bool is_ascii(std::string_view s) {
  return ascii_prefix_length(s) == s.size();
}

}  // namespace quarn
