/*
 * Tells whether a code point is unprintable, by binary search in a sorted table of ranges.
 */
#include <algorithm>
#include <iterator>

#include "lexer/text_util.h"

namespace quarn::ecma::detail {

namespace {
struct UnprintableRange {
  char32_t lo, hi;
};
#include "lexer/unprintable_ranges.inc"
}  // namespace

bool is_unprintable(char32_t c) {
  if (c > 0x10FFFF) return true;
  // Ranges must not overlap: just the last one starting at or below c is tested.
  auto it = std::upper_bound(std::begin(kUnprintable), std::end(kUnprintable), c,
                             [](char32_t v, const UnprintableRange& r) { return v < r.lo; });
  return it != std::begin(kUnprintable) && c <= std::prev(it)->hi;
}

}  // namespace quarn::ecma::detail
