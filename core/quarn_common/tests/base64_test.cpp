// Base64 against the RFC 4648 test vectors, and the refusal of non-canonical text.
#include "quarn/common/base64.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

TEST(Base64, KnownAnswers) {
  std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, encoded] : vectors) {
    std::string out;
    // Seven plain lengths from 0 to 6 bytes cover the three padding forms: none, one and two
    // equals signs.
    base64_encode(out, plain);
    EXPECT_EQ(out, encoded);
    EXPECT_EQ(base64_decode(encoded), plain);
  }
  // 00 FF FE encodes to AP/+ and 3E 3F to Pj8=, which covers both non-alphanumeric symbols and a
  // leading zero byte.
  std::string bytes = {'\0', '\xFF', '\xFE', '>', '?'};
  std::string out;
  base64_encode(out, bytes);
  EXPECT_EQ(out, "AP/+Pj8=");
  EXPECT_EQ(base64_decode(out), bytes);
}

// Spare bits must be zero: g is 100000 and fits Zg==, but h is 100001, so Zh== leaves a stray bit
// and is refused.
TEST(Base64, RefusesNonCanonicalText) {
  for (const char* bad : {"Zg", "Zg=", "Zh==", "Zm9=", "Zm9v=", "Z===", "Zm-v",
                          "Zm9v Zg==", "Zg==Zm9v", "====", "Zm8=\n"})
    EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace quarn
