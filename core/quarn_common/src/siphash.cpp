/*
 * Streaming SipHash with 64-bit and 128-bit results. Input of any split is gathered into
 * little-endian 64-bit words, each mixed into a four-word state, with up to seven left-over bytes
 * waiting in tail_. Finishing works on a copy of the state, so a hasher can be finished and then
 * written to further.
 */
#include "quarn/common/siphash.h"

#include <cstring>

namespace quarn {
namespace {

inline uint64_t rotl(uint64_t x, int b) {
  return (x << b) | (x >> (64 - b));
}

// The memcpy allows unaligned input, and the swap gives big-endian hosts the same hash.
inline uint64_t load_le64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

template <int N>
inline void rounds(uint64_t (&v)[4]) {
  for (int i = 0; i < N; ++i) {
    v[0] += v[1];
    v[1] = rotl(v[1], 13);
    v[1] ^= v[0];
    v[0] = rotl(v[0], 32);
    v[2] += v[3];
    v[3] = rotl(v[3], 16);
    v[3] ^= v[2];
    v[0] += v[3];
    v[3] = rotl(v[3], 21);
    v[3] ^= v[0];
    v[2] += v[1];
    v[1] = rotl(v[1], 17);
    v[1] ^= v[2];
    v[2] = rotl(v[2], 32);
  }
}

template <int C>
inline void compress(uint64_t (&v)[4], uint64_t m) {
  v[3] ^= m;
  rounds<C>(v);
  v[0] ^= m;
}

}  // namespace

template <int C, int D>
BasicSipHasher<C, D>::BasicSipHasher(uint64_t k0, uint64_t k1, bool wide) {
  v_[0] = k0 ^ 0x736f6d6570736575ULL;
  v_[1] = k1 ^ 0x646f72616e646f6dULL;
  v_[2] = k0 ^ 0x6c7967656e657261ULL;
  v_[3] = k1 ^ 0x7465646279746573ULL;
  // The 128-bit variant starts from a different state, so finish128 belongs with wide set and
  // finish64 with it clear.
  if (wide) v_[1] ^= 0xee;
}

template <int C, int D>
void BasicSipHasher<C, D>::write(const void* data, std::size_t len) {
  const auto* p = static_cast<const unsigned char*>(data);
  // The low three bits of the total length tell how many bytes already wait in tail_. With length_
  // 13, fill is 5 and three more bytes complete the word.
  std::size_t fill = length_ & 7;
  length_ += len;
  std::size_t i = 0;
  if (fill != 0) {
    while (fill < 8 && i < len) tail_ |= uint64_t(p[i++]) << (8 * fill++);
    // The input ran out before the word was full, so the bytes stay in tail_ for the next write.
    if (fill < 8) return;
    compress<C>(v_, tail_);
    tail_ = 0;
  }
  for (; i + 8 <= len; i += 8) compress<C>(v_, load_le64(p + i));
  for (int b = 0; i < len; ++i, ++b) tail_ |= uint64_t(p[i]) << (8 * b);
}

template <int C, int D>
void BasicSipHasher<C, D>::write_u64(uint64_t v) {
  unsigned char b[8];
  // Little-endian bytes passed through write, so the value may start in the middle of a word and
  // hashes alike on every host.
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
  write(b, 8);
}

// The state after the last block (the tail and the length byte) and the
// first finalisation step, which marks the output width with `mark`.
template <int C, int D>
void final_rounds(const uint64_t (&state)[4], uint64_t tail, std::size_t length, uint64_t mark,
                  uint64_t (&v)[4]) {
  for (int i = 0; i < 4; ++i) v[i] = state[i];
  // The tail holds at most seven bytes, which leaves the top byte free for the length modulo 256.
  compress<C>(v, tail | (uint64_t(length & 0xff) << 56));
  v[2] ^= mark;
  rounds<D>(v);
}

template <int C, int D>
uint64_t BasicSipHasher<C, D>::finish64() const {
  uint64_t v[4];
  final_rounds<C, D>(v_, tail_, length_, 0xff, v);
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

template <int C, int D>
Hash128 BasicSipHasher<C, D>::finish128() const {
  uint64_t v[4];
  final_rounds<C, D>(v_, tail_, length_, 0xee, v);
  Hash128 out;
  out.lo = v[0] ^ v[1] ^ v[2] ^ v[3];
  // The second half comes from further rounds on the same state, after a second marker.
  v[1] ^= 0xdd;
  rounds<D>(v);
  out.hi = v[0] ^ v[1] ^ v[2] ^ v[3];
  return out;
}

// The member templates are defined in this file, so only the round counts instantiated here can be
// linked from elsewhere.
template class BasicSipHasher<1, 3>;
template class BasicSipHasher<2, 4>;

Hash128 sip13_128(std::string_view s) {
  SipHasher h = SipHasher::sip13_128();
  h.write(s);
  return h.finish128();
}

}  // namespace quarn
