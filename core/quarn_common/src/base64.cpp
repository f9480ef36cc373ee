/*
 * Converts bytes to padded base64 and back through 24-bit groups, three bytes against four 6-bit
 * digits. Decoding is strict: a length that is no multiple of 4, a bad digit or stray leftover
 * bits give nullopt.
 */
#include "quarn/common/base64.h"

#include <cstdint>

namespace quarn {

void base64_encode(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                 uint8_t(bytes[i + 2]);
    out += kBase64Digits[v >> 18];
    out += kBase64Digits[(v >> 12) & 63];
    out += kBase64Digits[(v >> 6) & 63];
    out += kBase64Digits[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest == 0) return;
  // One or two bytes remain, the missing ones counting as zero. The single byte 0x4D gives v =
  // 0x4D0000, so digits 19 and 16, then "==".
  uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
  if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
  out += kBase64Digits[v >> 18];
  out += kBase64Digits[(v >> 12) & 63];
  out += rest == 2 ? kBase64Digits[(v >> 6) & 63] : '=';
  out += '=';
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      int d = k >= 4 - pad ? 0 : base64_digit_value(text[i + k]);
      if (d < 0) return std::nullopt;
      v = v << 6 | uint32_t(d);
    }
    // Bits that no output byte takes must be zero: digits 19, 17 and "==" give 0x4D1000, whose low
    // 16 bits are not, so they are refused.
    if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF))) return std::nullopt;
    out += char(v >> 16);
    if (pad < 2) out += char((v >> 8) & 0xFF);
    if (pad < 1) out += char(v & 0xFF);
  }
  return out;
}

}  // namespace quarn
