// Writes to a binding declared with `const` or introduced by an import (the
// walk is in const_assign.h).

#include "const_assign.h"

namespace quarn::lints {

std::unique_ptr<LintRule> const_assign_rule() {
  return std::make_unique<VisitorRule<ConstAssign>>(ConstAssign{});
}

}  // namespace quarn::lints
