#pragma once
// The harness the tools' tables run in, and the unresolved context of a row.

#include "quarn/common/hygiene.h"
#include "quarn/ecma/testing/harness.h"

namespace quarn::utils::testing {

inline ast::testing::Harness tool_harness() {
  return ast::testing::Harness{};
}

inline SyntaxContext row_unresolved_ctxt() {
  return SyntaxContext::empty().apply_mark(ast::testing::row_context().unresolved_mark);
}

}  // namespace quarn::utils::testing
