#pragma once
// BLAKE3 of a byte string (the 32-byte default output), for the names of the
// compiled modules kept on disk: the same bytes give the same name in every
// process and on every machine.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace quarn::plugin_runner {

std::array<uint8_t, 32> blake3(std::span<const uint8_t> bytes);
// The 64 lowercase hexadecimal digits of a hash.
std::string hex_of(std::span<const uint8_t> hash);

}  // namespace quarn::plugin_runner
