#pragma once
// Base64 with the standard alphabet of RFC 4648 and "=" padding.

#include <optional>
#include <string>
#include <string_view>

namespace quarn {

// The digits, in value order (source-map mappings use them for their VLQs).
inline constexpr char kBase64Digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of one digit, or -1 for any other character.
constexpr int base64_digit_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

void base64_encode(std::string& out, std::string_view bytes);
// Canonical input only: padded to a multiple of four, unused bits zero.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace quarn
