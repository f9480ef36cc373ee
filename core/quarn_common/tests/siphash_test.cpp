/*
 * Checks the keyed 2-4 hasher against reference outputs in 64 and 128 bits, then that the 1-3
 * variant gives one digest however its input is split. The helpers build the messages and read the
 * expected bytes as integers.
 */
#include "quarn/common/siphash.h"

#include <gtest/gtest.h>

#include <string>

namespace quarn {
namespace {

// Reads the lowest byte first. The cast comes before the shift because shifting a promoted int by
// up to 56 bits would be undefined.
uint64_t le64(const uint8_t* b) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(b[i]) << (8 * i);
  return v;
}

// The reference vectors: key 00..0f, message 00..(n-1).
SipHasher24 keyed24(bool wide) {
  // Key bytes 00..07 read little-endian give 0x0706050403020100.
  return SipHasher24(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, wide);
}
// Built byte by byte since the first one is NUL, which would end a C string.
std::string message(int n) {
  std::string m;
  for (int i = 0; i < n; ++i) m.push_back(static_cast<char>(i));
  return m;
}

TEST(SipHash, ReferenceVectors24) {
  const struct {
    int len;
    uint8_t out[8];
  } v64[] = {
      {0, {0x31, 0x0e, 0x0e, 0xdd, 0x47, 0xdb, 0x6f, 0x72}},
      {1, {0xfd, 0x67, 0xdc, 0x93, 0xc5, 0x39, 0xf8, 0x74}},
      {63, {0x72, 0x45, 0x06, 0xeb, 0x4c, 0x32, 0x8a, 0x95}},
  };
  for (const auto& t : v64) {
    SipHasher24 h = keyed24(false);
    h.write(message(t.len));
    EXPECT_EQ(h.finish64(), le64(t.out)) << t.len;
  }
  const struct {
    int len;
    uint8_t out[16];
  } v128[] = {
      {0,
       {0xa3, 0x81, 0x7f, 0x04, 0xba, 0x25, 0xa8, 0xe6, 0x6d, 0xf6, 0x72, 0x14, 0xc7, 0x55, 0x02,
        0x93}},
      {1,
       {0xda, 0x87, 0xc1, 0xd8, 0x6b, 0x99, 0xaf, 0x44, 0x34, 0x76, 0x59, 0x11, 0x9b, 0x22, 0xfc,
        0x45}},
  };
  for (const auto& t : v128) {
    SipHasher24 h = keyed24(true);
    h.write(message(t.len));
    Hash128 d = h.finish128();
    EXPECT_EQ(d.lo, le64(t.out)) << t.len;
    EXPECT_EQ(d.hi, le64(t.out + 8)) << t.len;
  }
}

TEST(SipHash, StreamingEqualsOneShot) {
  const std::string text = message(37) + "the quick brown fox";
  Hash128 whole = sip13_128(text);
  // Cuts of 7, 8 and 9 fall around SipHash's 8-byte word; 0 makes the first write empty.
  for (std::size_t cut : {0u, 1u, 7u, 8u, 9u, 30u}) {
    SipHasher h = SipHasher::sip13_128();
    h.write(std::string_view(text).substr(0, cut));
    h.write(std::string_view(text).substr(cut));
    EXPECT_EQ(h.finish128(), whole) << cut;
  }
  EXPECT_FALSE(sip13_128("a") == sip13_128("b"));
}

}  // namespace
}  // namespace quarn
