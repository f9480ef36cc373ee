#pragma once
// Moves every comment of the store to a position where a node of the final
// tree starts (or, past the start of the last node, to the end of the last
// node), so that comments of nodes the passes removed or replaced still print.

#include <optional>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/pos.h"

namespace quarn::ast {
class Program;
}

namespace quarn::driver {

class CommentRefiling {
 public:
  CommentRefiling() = default;
  explicit CommentRefiling(std::optional<SingleThreadedComments> comments)
      : comments_(std::move(comments)) {}

  void run(ast::Program& program);

 private:
  void sync_comments_with_positions(BytePos program_start);

  std::optional<SingleThreadedComments> comments_;
  std::vector<Span> known_spans_;
};

}  // namespace quarn::driver
