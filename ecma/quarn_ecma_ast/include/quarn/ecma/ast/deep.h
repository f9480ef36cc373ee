#pragma once
// Recursion over deeply nested trees (copy, equality, dump, the traversals)
// goes through `deep` at every union level: it continues on a fresh stack
// segment when the current one runs low.

#include <utility>

#include "quarn/common/stack_guard.h"

namespace quarn::ast {

template <class F>
inline decltype(auto) deep(F&& f) {
  return ensure_sufficient_stack(std::forward<F>(f));
}

}  // namespace quarn::ast
