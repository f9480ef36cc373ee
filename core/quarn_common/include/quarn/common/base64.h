#pragma once
// Base64 with the standard alphabet of RFC 4648 and "=" padding.

#include <optional>
#include <string>
#include <string_view>

namespace quarn {

void base64_encode(std::string& out, std::string_view bytes);
// Canonical input only: padded to a multiple of four, unused bits zero.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace quarn
