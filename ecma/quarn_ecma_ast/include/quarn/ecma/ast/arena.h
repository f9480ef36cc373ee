#pragma once
// The syntax tree's arena (quarn/common/arena.h). A compilation owns one `Arena`
// (and one per pool thread through `ArenaGroup`, arena_group.h); every node,
// list buffer and boxed child of its tree is bump-allocated there and released
// as a whole.
//
// Code that builds nodes finds its arena in a scoped thread-local slot set by
// `ArenaScope` (the CSS tree has a slot of its own); `clone` takes the target
// arena explicitly.

#include "quarn/common/arena.h"
#include "quarn/common/internal_error.h"

namespace quarn::ast {
using Arena = quarn::Arena;
// Tags the ECMAScript tree's current-arena slot.
struct EcmaTree;
}  // namespace quarn::ast

template <>
QUARN_HOT_TLS constinit thread_local quarn::Arena* quarn::CurrentArena<quarn::ast::EcmaTree>::slot;

namespace quarn::ast {

// The arena that nodes built on this thread go into. Stops the compilation when
// no `ArenaScope` is active (building a node outside a compilation is a bug).
inline Arena& current_arena() {
  Arena* a = CurrentArena<EcmaTree>::slot;
  QUARN_ASSERT_MSG(a != nullptr, "no syntax-tree arena is set on this thread");
  return *a;
}
inline bool has_current_arena() {
  return CurrentArena<EcmaTree>::slot != nullptr;
}

// Makes `arena` the current arena until the scope ends; restores the previous one
// on every way out, exceptions included.
using ArenaScope = CurrentArena<EcmaTree>::Scope;

}  // namespace quarn::ast
