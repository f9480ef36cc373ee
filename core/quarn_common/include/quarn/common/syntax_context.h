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

  // These read the current compilation's globals (hygiene.h).
  static Mark fresh(Mark parent);
  static Mark make() { return fresh(root()); }  // a fresh child of the root
  Mark parent() const;
  bool is_descendant_of(Mark ancestor) const;
  // The nearest mark on both parent chains; the root when they share no other.
  static Mark least_ancestor(Mark a, Mark b);
};

struct SyntaxContext {
  uint32_t value = 0;
  constexpr SyntaxContext() = default;
  constexpr explicit SyntaxContext(uint32_t v) : value(v) {}
  static constexpr SyntaxContext empty() { return SyntaxContext(0); }
  constexpr bool is_empty() const { return value == 0; }
  constexpr bool operator==(const SyntaxContext&) const = default;
  constexpr auto operator<=>(const SyntaxContext&) const = default;

  // These read the current compilation's globals (hygiene.h).
  SyntaxContext apply_mark(Mark mark) const;
  // Steps back to the context the outer mark was applied to; returns that mark.
  Mark remove_mark();
  Mark outer() const;
  bool has_mark(Mark mark) const;
  // Equal, or any two contexts while IGNORE_CTXT_EQ_FLAG is set on this thread.
  bool eq_ignore_span(SyntaxContext other) const;
};

static_assert(sizeof(SyntaxContext) == 4);

}  // namespace quarn
