#pragma once
// The arenas of one compilation for its pool jobs.

#include <memory>
#include <mutex>

#include "quarn/ecma/ast/arena.h"

namespace quarn::ast {

// The arenas of one compilation: the main one plus one per pool job that builds
// nodes. All are released together with the group, so nodes made on a pool
// thread may be moved into the main tree.
class ArenaGroup {
 public:
  Arena& main() { return main_; }
  // A fresh arena owned by the group; safe to call from several threads.
  Arena& acquire();

 private:
  struct Node {
    Arena arena;
    std::unique_ptr<Node> next;
  };
  Arena main_;
  std::mutex mutex_;
  std::unique_ptr<Node> extra_;
};

}  // namespace quarn::ast
