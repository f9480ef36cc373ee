/*
 * Implements SipHash as a stream: the constructor mixes the keys into four state words, write
 * feeds whole 8-byte blocks to compress and keeps the rest in tail_, and a finish call folds in
 * the tail and the length. How the input is split across writes does not change the digest.
 */
#include "quarn/common/siphash.h"

namespace quarn {
namespace {

inline uint64_t rotl(uint64_t x, int b) {
  return (x << b) | (x >> (64 - b));
}

}  // namespace

SipHasher::SipHasher(int c_rounds, int d_rounds, uint64_t k0, uint64_t k1, bool wide)
    : c_rounds_(c_rounds), d_rounds_(d_rounds) {
  v_[0] = k0 ^ 0x736f6d6570736575ULL;
  v_[1] = k1 ^ 0x646f72616e646f6dULL;
  v_[2] = k0 ^ 0x6c7967656e657261ULL;
  v_[3] = k1 ^ 0x7465646279746573ULL;
  // The width is not stored, so a hasher built wide has to end with finish128 and a narrow one
  // with finish64.
  if (wide) v_[1] ^= 0xee;
}

void SipHasher::rounds(uint64_t (&v)[4], int n) const {
  for (int i = 0; i < n; ++i) {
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

void SipHasher::compress(uint64_t m) {
  v_[3] ^= m;
  rounds(v_, c_rounds_);
  v_[0] ^= m;
}

void SipHasher::write(const void* data, std::size_t len) {
  const auto* p = static_cast<const unsigned char*>(data);
  // Number of bytes already waiting in tail_, taken before length_ grows.
  std::size_t fill = length_ & 7;
  length_ += len;
  std::size_t i = 0;
  if (fill != 0) {
    while (fill < 8 && i < len) tail_ |= uint64_t(p[i++]) << (8 * fill++);
    if (fill < 8) return;
    compress(tail_);
    tail_ = 0;
  }
  for (; i + 8 <= len; i += 8) {
    uint64_t m = 0;
    for (int b = 0; b < 8; ++b) m |= uint64_t(p[i + b]) << (8 * b);
    compress(m);
  }
  // tail_ is zero here, so the last 0 to 7 bytes can simply be OR-ed in.
  for (int b = 0; i < len; ++i, ++b) tail_ |= uint64_t(p[i]) << (8 * b);
}

void SipHasher::write_u64(uint64_t v) {
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
  write(b, 8);
}

uint64_t SipHasher::finish64() const {
  // Works on a copy of the state, so more data may be written after a finish.
  uint64_t v[4] = {v_[0], v_[1], v_[2], v_[3]};
  // The tail fills at most seven bytes, leaving the top one for the length modulo 256: after 16
  // bytes of input, m is 16 << 56.
  uint64_t m = tail_ | (uint64_t(length_ & 0xff) << 56);
  v[3] ^= m;
  rounds(v, c_rounds_);
  v[0] ^= m;
  v[2] ^= 0xff;
  rounds(v, d_rounds_);
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

Hash128 SipHasher::finish128() const {
  uint64_t v[4] = {v_[0], v_[1], v_[2], v_[3]};
  uint64_t m = tail_ | (uint64_t(length_ & 0xff) << 56);
  v[3] ^= m;
  rounds(v, c_rounds_);
  v[0] ^= m;
  v[2] ^= 0xee;
  rounds(v, d_rounds_);
  Hash128 out;
  out.lo = v[0] ^ v[1] ^ v[2] ^ v[3];
  v[1] ^= 0xdd;
  rounds(v, d_rounds_);
  out.hi = v[0] ^ v[1] ^ v[2] ^ v[3];
  return out;
}

Hash128 sip13_128(std::string_view s) {
  SipHasher h = SipHasher::sip13_128();
  h.write(s);
  return h.finish128();
}

}  // namespace quarn
