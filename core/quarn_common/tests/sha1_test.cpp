// SHA-1 against the FIPS 180 examples and messages around the block borders.
#include "quarn/common/sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace quarn {
namespace {

// Writes the high half of each byte first and keeps leading zeros, so 20 bytes make 40 digits and
// compare directly with the published strings.
std::string hex(const std::array<uint8_t, 20>& d) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : d) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// SHA-1 appends one marker byte and an 8-byte length: 55 + 9 = 64 fills a block exactly, while 56
// + 9 = 65 spills into another. 64 bytes fill a block before any padding.
TEST(Sha1, KnownAnswers) {
  std::pair<std::string, const char*> vectors[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
       "mnopqrsmnopqrstnopqrstu",
       "a49b2446a02c645bf419f995b67091253a04a259"},
      {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      // Lengths where the padding needs a second block.
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
  };
  // A failure prints the length, not the text, as one message is a million bytes long.
  for (const auto& [text, digest] : vectors) EXPECT_EQ(hex(sha1(text)), digest) << text.size();
}

}  // namespace
}  // namespace quarn
