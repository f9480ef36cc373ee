#pragma once
// SHA-1 (FIPS 180-4). Not for security: it names things whose digests other
// tools compute the same way (fast-refresh hook signatures).

#include <array>
#include <cstdint>
#include <string_view>

namespace quarn {

std::array<uint8_t, 20> sha1(std::string_view bytes);

}  // namespace quarn
