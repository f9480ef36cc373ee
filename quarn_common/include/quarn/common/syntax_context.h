#pragma once
// Hygiene handles: indices into the marks table and the syntax-context table of
// the per-compilation globals. The tables and operations live in hygiene.h.

#include <compare>
#include <cstdint>

namespace quarn {

struct Mark {
  uint32_t value = 0;
  constexpr Mark() = default;
  constexpr explicit Mark(uint32_t v) : value(v) {}
  static constexpr Mark root() { return Mark(0); }
  constexpr auto operator<=>(const Mark&) const = default;
};

struct SyntaxContext {
  uint32_t value = 0;
  constexpr SyntaxContext() = default;
  constexpr explicit SyntaxContext(uint32_t v) : value(v) {}
  static constexpr SyntaxContext empty() { return SyntaxContext(0); }
  constexpr bool is_empty() const { return value == 0; }
  constexpr bool operator==(const SyntaxContext&) const = default;
  constexpr auto operator<=>(const SyntaxContext&) const = default;
};

static_assert(sizeof(SyntaxContext) == 4);

}  // namespace quarn
