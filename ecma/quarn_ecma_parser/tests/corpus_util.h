#pragma once
// Access to the npm packages the corpus tests read (installed by scripts/setup).

#include "quarn/common/testing/corpus.h"

namespace quarn::ecma::testing {

using quarn::testing::node_modules;
using quarn::testing::read_file;

}  // namespace quarn::ecma::testing
