/*
 * Leaf and list helpers for cloning, comparing without spans and dumping; the list templates call
 * the element type's own `clone` or `eq_ignore_span`.
 */
#pragma once
// Helpers of the generated node capabilities.

#include <cmath>
#include <cstdio>
#include <string>

#include "quarn/css/ast/nodes.h"

namespace quarn::css {

inline bool num_eq(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// One reservation in the current arena covers the whole copy; an empty list allocates nothing.
template <class T>
Vec<T> clone_vec(const Vec<T>& v) {
  Vec<T> out;
  out.reserve(v.size());
  for (const auto& x : v) out.push_back(clone(x));
  return out;
}

template <class T>
bool vec_eq(const Vec<T>& a, const Vec<T>& b) {
  // Lengths must match first, since the loop indexes both lists by the size of `a`.
  if (a.size() != b.size()) return false;
  for (uint32_t i = 0; i < a.size(); ++i)
    if (!eq_ignore_span(a[i], b[i])) return false;
  return true;
}

inline Atom clone(Atom a) {
  return a;
}
inline bool eq_ignore_span(Atom a, Atom b) {
  return a == b;
}

void dump_prim(Atom a, std::string& out);
void dump_prim(double v, std::string& out);
void dump_prim(int64_t v, std::string& out);
void dump_prim(int32_t v, std::string& out);
void dump_prim(bool v, std::string& out);
void dump_span(Span s, std::string& out);

}  // namespace quarn::css
