#pragma once
// SipHash with a configurable number of rounds and a 64- or 128-bit output.
// Source-file digests use SipHash-1-3 with 128-bit output and zero keys.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarn {

struct Hash128 {
  uint64_t lo = 0;  // the first output word
  uint64_t hi = 0;  // the second output word
  bool operator==(const Hash128&) const = default;

  template <class H>
  friend H AbslHashValue(H h, const Hash128& d) {
    return H::combine(std::move(h), d.lo, d.hi);
  }
};

// C compression and D finalisation rounds; instantiated for 1-3 and 2-4.
template <int C, int D>
class BasicSipHasher {
 public:
  // wide: the 128-bit variant (its initialisation differs).
  BasicSipHasher(uint64_t k0, uint64_t k1, bool wide);

  void write(const void* data, std::size_t len);
  void write(std::string_view s) { write(s.data(), s.size()); }
  void write_u8(uint8_t v) { write(&v, 1); }
  // Little-endian, so digests are the same on every machine.
  void write_u64(uint64_t v);

  uint64_t finish64() const;
  Hash128 finish128() const;

 private:
  uint64_t v_[4];
  uint64_t tail_ = 0;
  std::size_t length_ = 0;
};

extern template class BasicSipHasher<1, 3>;
extern template class BasicSipHasher<2, 4>;

using SipHasher24 = BasicSipHasher<2, 4>;
// The digest hasher of source files: SipHash-1-3.
class SipHasher : public BasicSipHasher<1, 3> {
 public:
  using BasicSipHasher::BasicSipHasher;
  // 128-bit output, zero keys.
  static SipHasher sip13_128() { return SipHasher(0, 0, true); }
};

// SipHash-1-3 with 128-bit output and zero keys over the bytes of s.
Hash128 sip13_128(std::string_view s);

}  // namespace quarn
