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

class SipHasher {
 public:
  SipHasher(int c_rounds, int d_rounds, uint64_t k0, uint64_t k1, bool wide);
  // SipHash-1-3, 128-bit output, zero keys.
  static SipHasher sip13_128() { return SipHasher(1, 3, 0, 0, true); }

  void write(const void* data, std::size_t len);
  void write(std::string_view s) { write(s.data(), s.size()); }
  void write_u8(uint8_t v) { write(&v, 1); }
  // Little-endian, so digests are the same on every machine.
  void write_u64(uint64_t v);

  uint64_t finish64() const;
  Hash128 finish128() const;

 private:
  void compress(uint64_t m);
  void rounds(uint64_t (&v)[4], int n) const;

  uint64_t v_[4];
  uint64_t tail_ = 0;
  std::size_t length_ = 0;
  int c_rounds_;
  int d_rounds_;
};

// SipHash-1-3 with 128-bit output and zero keys over the bytes of s.
Hash128 sip13_128(std::string_view s);

}  // namespace quarn
