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

}  // namespace quarn::detail
