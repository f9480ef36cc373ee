#pragma once
// Text comparison for atom lookups, apart so that it is tested on its own:
// a lookup reaches it only when the hashes agree, so a wrong "same" would
// hardly ever show through atoms.

#include <cstddef>
#include <cstring>

#include "quarn/common/atom.h"

namespace quarn::detail {

// Whether the `n` bytes at `a` and at `b` are the same: names a word at a
// time, without a call. Reads stay within the `n` bytes of each.
inline bool same_bytes(const char* a, const char* b, std::size_t n) {
  if (n > 64) return std::memcmp(a, b, n) == 0;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (atom_load64(a + i) != atom_load64(b + i)) return false;
    return atom_load64(a + n - 8) == atom_load64(b + n - 8);
  }
  if (n >= 4)
    return atom_load32(a) == atom_load32(b) && atom_load32(a + n - 4) == atom_load32(b + n - 4);
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// Copies the `n` bytes at `src` to `dst` and tells whether they hold a
// backslash: names a word at a time, without a call. Reads and writes stay
// within the `n` bytes of each.
inline bool copy_bytes_seeing_backslash(char* dst, const char* src, std::size_t n) {
  if (n > 16) {
    std::memcpy(dst, src, n);
    return std::memchr(src, '\\', n) != nullptr;
  }
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  // Exact as to whether any byte is a backslash (not as to which).
  auto any_backslash = [](uint64_t v) {
    uint64_t x = v ^ (kOnes * '\\');
    return ((x - kOnes) & ~x & (kOnes << 7)) != 0;
  };
  if (n >= 8) {
    uint64_t a = atom_load64(src), b = atom_load64(src + n - 8);
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + n - 8, &b, 8);
    return any_backslash(a) || any_backslash(b);
  }
  if (n >= 4) {
    auto a = static_cast<uint32_t>(atom_load32(src));
    auto b = static_cast<uint32_t>(atom_load32(src + n - 4));
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
    return any_backslash(a | (uint64_t{b} << 32));
  }
  if (n == 0) return false;
  char a = src[0], m = src[n / 2], z = src[n - 1];
  dst[0] = a;
  dst[n / 2] = m;
  dst[n - 1] = z;
  return a == '\\' || m == '\\' || z == '\\';
}

}  // namespace quarn::detail
