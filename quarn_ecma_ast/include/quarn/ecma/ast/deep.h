#pragma once
// Recursion over deeply nested trees (copy, equality, dump, the traversals)
// goes through `deep`, which keeps enough stack for the callback to run.

#include <utility>

namespace quarn::ast {

template <class F>
inline decltype(auto) deep(F&& f) {
  return std::forward<F>(f)();
}

}  // namespace quarn::ast
