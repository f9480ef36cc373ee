#pragma once
// The CSS syntax tree's arena (quarn/common/arena.h). One parse (or one pass
// over a tree) owns an `Arena`; every node, list buffer and boxed child is
// bump-allocated there and released as a whole. Nodes are trivially
// destructible.
//
// Code that builds nodes finds its arena in a thread-local slot set by
// `ArenaScope`, apart from the ECMAScript tree's slot.

#include "quarn/common/arena.h"
#include "quarn/common/internal_error.h"

namespace quarn::css {
using Arena = quarn::Arena;
// Tags the CSS tree's current-arena slot.
struct CssTree;
}  // namespace quarn::css

template <>
QUARN_HOT_TLS constinit thread_local quarn::Arena* quarn::CurrentArena<quarn::css::CssTree>::slot;

namespace quarn::css {

inline Arena& current_arena() {
  Arena* a = CurrentArena<CssTree>::slot;
  QUARN_ASSERT_MSG(a != nullptr, "no CSS syntax-tree arena is set on this thread");
  return *a;
}

// Makes `arena` current until the scope ends; restores the previous one on
// every way out.
using ArenaScope = CurrentArena<CssTree>::Scope;

}  // namespace quarn::css
