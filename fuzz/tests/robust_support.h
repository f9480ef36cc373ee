#pragma once
// Test-only helpers: inputs built by repetition and a thread with a small
// stack, the size of a Node.js worker's.

#include <cstddef>
#include <string>
#include <string_view>

#include "quarn/common/testing/small_stack.h"

namespace quarn::robustness::testing {

using quarn::testing::kWorkerStack;
using quarn::testing::repeat;

using quarn::testing::run_on_small_stack;

}  // namespace quarn::robustness::testing
