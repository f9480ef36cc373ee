#pragma once
// The pure optimizer: local rewrites that look at one node and its close
// neighbours and need no usage data.

#include "quarn/ecma/minifier/compressor.h"

namespace quarn::minifier::pure {

// One run over the unit; whether any rewrite reported a change.
bool optimize(ast::Program& unit, const CompressOptions& options, Mark unresolved_mark,
              bool enable_join_vars, bool tpl_to_str_with_newlines, Mark pure_mark);

}  // namespace quarn::minifier::pure
