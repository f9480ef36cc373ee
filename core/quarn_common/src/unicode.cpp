/*
 * Classifies code points for identifiers and white space, and gives their display width. Low code
 * points are settled by direct comparisons; the others go through a binary search in range tables,
 * which must be sorted by lo and must not overlap.
 */
#include "quarn/common/unicode.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace quarn {
namespace {

struct CodeRange {
  uint32_t lo;
  uint32_t hi;
};
struct WidthRange {
  uint32_t lo;
  uint32_t hi;
  uint8_t width;
};

#include "unicode_tables.inc"

// Binary search for the range that could hold c: the last one with lo <= c.
template <class R>
const R* find_range(std::span<const R> ranges, uint32_t c) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                             [](uint32_t v, const R& r) { return v < r.lo; });
  if (it == ranges.begin()) return nullptr;
  const R& r = *(it - 1);
  return c <= r.hi ? &r : nullptr;
}

bool in_ranges(std::span<const CodeRange> ranges, char32_t c) {
  return find_range(ranges, static_cast<uint32_t>(c)) != nullptr;
}

}  // namespace

bool is_id_start(char32_t c) {
  // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 'a' (0x61), while '_' becomes
  // 0x7F and is turned down.
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return in_ranges(kIdStart, c);
}

bool is_id_continue(char32_t c) {
  if (c < 0x80)
    return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '_';
  return in_ranges(kIdContinue, c);
}

bool is_unicode_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return in_ranges(kWhiteSpace, c);
}

int display_width(char32_t c) {
  // Control characters, 0x7F to 0x9F included, take no column.
  if (c < 0xA0) return (c < 0x20 || c >= 0x7F) ? 0 : 1;
  const WidthRange* r = find_range(std::span<const WidthRange>(kWidths), static_cast<uint32_t>(c));
  return r ? r->width : 1;
}

}  // namespace quarn
