/*
 * Checks that Span puts its ends in order, how spans and positions print, and which spans count as
 * dummies.
 */
#include "quarn/common/pos.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

TEST(Span, OrderedEndsAndDummies) {
  Span s(BytePos(7), BytePos(3));
  EXPECT_EQ(s.lo, BytePos(3));
  EXPECT_EQ(s.hi, BytePos(7));
  EXPECT_EQ(s.to_debug_string(), "3..7");
  EXPECT_EQ(BytePos(12).to_debug_string(), "BytePos(12)");
  // Both ends must match a dummy value: 0..0 is one, 0..5 is not.
  const struct {
    uint32_t lo, hi;
    bool dummy;
  } cases[] = {
      {0, 0, true},  {0xFFFEFFFF, 0xFFFEFFFF, true},  {0xFFFFFFFF, 0xFFFFFFFF, true}, {0, 5, false},
      {1, 1, false}, {0xFFFEFFFE, 0xFFFEFFFE, false},
  };
  for (const auto& t : cases) {
    Span span(t.lo, t.hi);
    EXPECT_EQ(is_dummy(span), t.dummy) << span.to_debug_string();
  }
}

}  // namespace
}  // namespace quarn
