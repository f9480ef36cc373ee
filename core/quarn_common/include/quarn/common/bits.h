#pragma once
// Bit counts written out: the build targets CPUs without a population-count
// instruction, where std::popcount is a library call that costs more.

#include <cstdint>

namespace quarn {

inline uint32_t bit_count(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<uint32_t>((x * 0x0101010101010101ull) >> 56);
}

}  // namespace quarn
