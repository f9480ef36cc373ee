#pragma once
// Byte positions and spans in the one position space of a source map.

#include <compare>
#include <cstdint>
#include <string>

namespace quarn {

struct BytePos {
  uint32_t value = 0;

  // Positions from here up are handed to generated nodes that carry comments.
  static constexpr uint32_t kReservedStart = 0xFFFEFFFFu;

  constexpr BytePos() = default;
  constexpr explicit BytePos(uint32_t v) : value(v) {}

  constexpr bool is_reserved() const { return value >= kReservedStart; }
  constexpr BytePos operator+(uint32_t n) const { return BytePos(value + n); }
  constexpr BytePos operator-(uint32_t n) const { return BytePos(value - n); }
  constexpr uint32_t operator-(BytePos other) const { return value - other.value; }
  constexpr auto operator<=>(const BytePos&) const = default;

  // "BytePos(12)"
  std::string to_debug_string() const;
};

struct Span {
  BytePos lo;
  BytePos hi;

  constexpr Span() = default;
  // The smaller position always becomes `lo`.
  constexpr Span(BytePos a, BytePos b) : lo(a < b ? a : b), hi(a < b ? b : a) {}
  constexpr Span(uint32_t a, uint32_t b) : Span(BytePos(a), BytePos(b)) {}

  static constexpr Span dummy() { return Span(); }
  constexpr bool is_dummy() const { return (lo.value == 0 && hi.value == 0) || lo.is_reserved(); }

  constexpr Span with_lo(BytePos p) const { return Span(p, hi); }
  constexpr Span with_hi(BytePos p) const { return Span(lo, p); }
  constexpr bool contains(Span other) const { return lo <= other.lo && other.hi <= hi; }

  constexpr bool operator==(const Span&) const = default;

  // "3..7"
  std::string to_debug_string() const;
};

static_assert(sizeof(BytePos) == 4);
static_assert(sizeof(Span) == 8);

constexpr bool is_dummy(Span s) {
  return s.is_dummy();
}

// Count of UTF-16 code units.
using Utf16Offset = std::size_t;

}  // namespace quarn
