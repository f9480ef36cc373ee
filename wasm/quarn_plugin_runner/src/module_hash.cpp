#include "module_hash.h"

#include <blake3.h>

namespace quarn::plugin_runner {

std::array<uint8_t, 32> blake3(std::span<const uint8_t> bytes) {
  blake3_hasher hasher;
  blake3_hasher_init(&hasher);
  blake3_hasher_update(&hasher, bytes.data(), bytes.size());
  std::array<uint8_t, 32> hash;
  blake3_hasher_finalize(&hasher, hash.data(), hash.size());
  return hash;
}

std::string hex_of(std::span<const uint8_t> hash) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(hash.size() * 2);
  for (uint8_t b : hash) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace quarn::plugin_runner
