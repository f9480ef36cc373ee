#pragma once
// Writing a "mappings" text a segment at a time, for loops that make their
// segments as they go and need not keep them (the printer's map), as well as
// for a document's whole token list.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "quarn/common/base64.h"
#include "quarn/sourcemap/sourcemap.h"

namespace quarn::sourcemap {

namespace mappings_detail {

// The one or two VLQ digits of every delta from -511 to 511, and their
// number, by the delta: most deltas of a mapping take one table read, with
// no branch on their sign. The length read with the digits takes fewer
// steps than one worked out from the value, and the place of the next value
// waits for it no longer: the read depends on the value alone.
struct VlqDigits {
  char digits[2];
  uint8_t length;
  uint8_t unused;
};
inline constexpr int64_t kVlqTableReach = 511;
inline constexpr auto kVlqTable = [] {
  std::array<VlqDigits, 2 * kVlqTableReach + 1> t{};
  for (int64_t d = -kVlqTableReach; d <= kVlqTableReach; ++d) {
    // The sign goes into the lowest bit.
    uint64_t v = d < 0 ? (static_cast<uint64_t>(-d) << 1) | 1 : static_cast<uint64_t>(d) << 1;
    VlqDigits& entry = t[static_cast<size_t>(d + kVlqTableReach)];
    if (v < 32)
      entry = {{kBase64Digits[v], 0}, 1, 0};
    else
      entry = {{kBase64Digits[(v & 31) | 32], kBase64Digits[v >> 5]}, 2, 0};
  }
  return t;
}();

// A value beyond the table, mostly the three digits of a name's index in a
// file of thousands of names: out of line, so that the usual value's code
// keeps its registers.
[[gnu::noinline, gnu::cold]] inline char* put_long_vlq(char* p, int64_t value) {
  uint64_t v = value < 0 ? ((static_cast<uint64_t>(-(value + 1)) + 1) << 1) | 1
                         : static_cast<uint64_t>(value) << 1;
  if (v < (uint64_t{1} << 15)) {
    p[0] = kBase64Digits[(v & 31) | 32];
    p[1] = kBase64Digits[((v >> 5) & 31) | 32];
    p[2] = kBase64Digits[v >> 10];
    return p + 3;
  }
  do {
    uint64_t digit = v & 31;
    v >>= 5;
    if (v != 0) digit |= 32;
    *p++ = kBase64Digits[digit];
  } while (v != 0);
  return p;
}

// Writes VLQ digits through a raw pointer: the caller keeps room for a whole
// segment (five values of at most seven digits, and a separator).
inline char* put_vlq(char* p, int64_t value) {
  uint64_t k = static_cast<uint64_t>(value) + kVlqTableReach;
  if (k <= 2 * kVlqTableReach) [[likely]] {
    const VlqDigits& entry = kVlqTable[k];
    std::memcpy(p, entry.digits, 2);
    return p + entry.length;
  }
  return put_long_vlq(p, value);
}

// put_vlq() for a value that often takes three digits (a name's index in a
// file of thousands of names): those too are written without a call.
inline char* put_wide_vlq(char* p, int64_t value) {
  uint64_t k = static_cast<uint64_t>(value) + kVlqTableReach;
  if (k <= 2 * kVlqTableReach) [[likely]] {
    const VlqDigits& entry = kVlqTable[k];
    std::memcpy(p, entry.digits, 2);
    return p + entry.length;
  }
  uint64_t v = value < 0 ? ((static_cast<uint64_t>(-(value + 1)) + 1) << 1) | 1
                         : static_cast<uint64_t>(value) << 1;
  if (v < (uint64_t{1} << 15)) {
    p[0] = kBase64Digits[(v & 31) | 32];
    p[1] = kBase64Digits[((v >> 5) & 31) | 32];
    p[2] = kBase64Digits[v >> 10];
    return p + 3;
  }
  return put_long_vlq(p, value);
}

}  // namespace mappings_detail

// The values a segment is written relative to. Kept by the caller as a local
// beside its write pointer: written through a `char*`, fields of an object
// whose address has escaped would be read again after every byte.
struct MappingsState {
  // The most one segment takes: five values of at most seven digits, and a
  // separator.
  static constexpr size_t kSegmentRoom = 5 * 7 + 1;
  // Up to this many line breaks are stored as one block of ";" whatever
  // their number, so that the usual segment takes no branch on it.
  static constexpr size_t kBreakBlock = 16;

  uint32_t line = 0, col = 0, src_id = 0, src_line = 0, src_col = 0, name_id = 0;
  bool first_in_line = true;

  // The room put_segment needs for a segment on generated line `dst_line`.
  size_t room_for(uint32_t dst_line) const {
    uint32_t breaks = dst_line > line ? dst_line - line : 0;
    return std::max<size_t>(breaks, kBreakBlock) + kSegmentRoom;
  }
};

// Writes the segment of `t` at `p`, after the line breaks that lead to its
// line, where room_for(t.dst_line) bytes may be stored; returns the end.
// Segments come in generated order. Whether a token has a name, and how many
// lines it moves on, vary from token to token without a pattern: both are
// taken without a branch (the digits of an absent name are written and then
// written over).
inline char* put_segment(char* p, MappingsState& s, const Token& t) {
  using mappings_detail::put_vlq;
  using mappings_detail::put_wide_vlq;
  uint32_t breaks = t.dst_line > s.line ? t.dst_line - s.line : 0;
  if (breaks > MappingsState::kBreakBlock) [[unlikely]]
    std::memset(p, ';', breaks);
  else
    std::memset(p, ';', MappingsState::kBreakBlock);
  p += breaks;
  bool new_line = breaks != 0;
  s.line += breaks;
  s.col = new_line ? 0 : s.col;
  bool first = s.first_in_line || new_line;
  *p = ',';
  p += first ? 0 : 1;
  s.first_in_line = false;
  p = put_vlq(p, int64_t{t.dst_col} - s.col);
  s.col = t.dst_col;
  if (t.has_source()) [[likely]] {
    // Nearly every token stays in the source of the one before.
    if (t.src_id == s.src_id) [[likely]]
      *p++ = kBase64Digits[0];
    else
      p = put_vlq(p, int64_t{t.src_id} - s.src_id);
    p = put_vlq(p, int64_t{t.src_line} - s.src_line);
    p = put_vlq(p, int64_t{t.src_col} - s.src_col);
    s.src_id = t.src_id;
    s.src_line = t.src_line;
    s.src_col = t.src_col;
    bool named = t.has_name();
    uint32_t id = named ? t.name_id : s.name_id;
    char* q = put_wide_vlq(p, int64_t{id} - s.name_id);
    p = named ? q : p;
    s.name_id = id;
  }
  return p;
}

// Lengthens `out` so that `n` bytes may be stored from `used` on, a step of
// at most `step` beyond that at a time (what is lengthened is cleared, so
// little more than what is written should be); returns the new end of the
// room. The write pointer is out.data() + used after it.
char* grow_mappings_room(std::string& out, size_t used, size_t n, size_t step);

}  // namespace quarn::sourcemap
