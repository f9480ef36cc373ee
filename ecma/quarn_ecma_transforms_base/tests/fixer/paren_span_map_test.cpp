// The fixer's ordered span map: insertion order survives replacement and
// removal, and taking a key gives back the span last stored under it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fixer/fixer_impl.h"

namespace quarn::transforms::fixer_detail {
namespace {

Span sp(uint32_t lo, uint32_t hi) {
  return Span(BytePos(lo), BytePos(hi));
}

std::vector<std::pair<Span, Span>> drained(ParenSpanMap& m) {
  std::vector<std::pair<Span, Span>> out;
  m.drain([&](Span inner, Span paren) { out.emplace_back(inner, paren); });
  return out;
}

TEST(ParenSpanMap, KeepsInsertionOrderThroughReplacementAndRemoval) {
  ParenSpanMap m;
  m.insert(sp(2, 3), sp(1, 4));
  m.insert(sp(6, 7), sp(5, 8));
  m.insert(sp(10, 11), sp(9, 12));
  m.insert(sp(2, 3), sp(0, 5));  // replaced in place
  EXPECT_EQ(m.size(), 3u);
  EXPECT_EQ(m.take(sp(6, 7)), std::optional<Span>(sp(5, 8)));
  EXPECT_EQ(m.take(sp(6, 7)), std::nullopt);
  EXPECT_EQ(m.take(sp(6, 8)), std::nullopt);  // both ends make the key
  m.insert(sp(6, 7), sp(4, 9));               // back, now last
  std::vector<std::pair<Span, Span>> expected = {
      {sp(2, 3), sp(0, 5)}, {sp(10, 11), sp(9, 12)}, {sp(6, 7), sp(4, 9)}};
  EXPECT_EQ(drained(m), expected);
  EXPECT_TRUE(m.empty());
  EXPECT_EQ(m.take(sp(2, 3)), std::nullopt);
}

TEST(ParenSpanMap, ManyKeys) {
  ParenSpanMap m;
  for (uint32_t i = 1; i <= 10000; ++i) m.insert(sp(i, i + 1), sp(i - 1, i + 2));
  for (uint32_t i = 1; i <= 10000; i += 2)
    EXPECT_EQ(m.take(sp(i, i + 1)), std::optional<Span>(sp(i - 1, i + 2)));
  std::vector<std::pair<Span, Span>> rest = drained(m);
  ASSERT_EQ(rest.size(), 5000u);
  for (size_t k = 0; k < rest.size(); ++k) EXPECT_EQ(rest[k].first.lo.value, 2 * k + 2);
}

}  // namespace
}  // namespace quarn::transforms::fixer_detail
