// Names declared twice in one scope (the walk is in duplicate_bindings.h).

#include "duplicate_bindings.h"

namespace quarn::lints {

std::unique_ptr<LintRule> duplicate_bindings_rule() {
  return std::make_unique<VisitorRule<DuplicateBindings>>(DuplicateBindings{});
}

}  // namespace quarn::lints
