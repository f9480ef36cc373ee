#pragma once
// The React group's config from the compiler's React record: unset fields
// keep the group's defaults.

#include "quarn/compiler_base/records.h"
#include "quarn/ecma/transforms/react/react.h"

namespace quarn::driver {

transforms::react::ReactConfig react_config(const options::ReactOptions& options);

}  // namespace quarn::driver
