#pragma once
// The usage analyzer: one walk over a resolved program in source order.

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/usage_analyzer/program_data.h"

namespace quarn::usage_analyzer {

// `unresolved` is the context the resolver gave references to globals.
ProgramData analyze_usage(const ast::Program& program, SyntaxContext unresolved);

}  // namespace quarn::usage_analyzer
