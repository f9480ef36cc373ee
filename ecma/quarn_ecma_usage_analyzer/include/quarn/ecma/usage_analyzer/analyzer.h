#pragma once
// The usage analyzer: one read-only walk over a resolved program in source
// order, filling a `ProgramData`.

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/usage_analyzer/marks.h"
#include "quarn/ecma/usage_analyzer/program_data.h"

namespace quarn::usage_analyzer {

// With the minifier's marks: recursion through initializers is tracked and
// reads under a `noinline` call are blocked from inlining.
ProgramData analyze_usage(const ast::Program& program, const Marks& marks);
// Without marks; `unresolved` is the context the resolver gave references to
// globals.
ProgramData analyze_usage(const ast::Program& program, SyntaxContext unresolved);
// The same into `out`, whose slots and storage a new analysis reuses.
void analyze_usage(const ast::Program& program, const Marks& marks, ProgramData& out);
void analyze_usage(const ast::Program& program, SyntaxContext unresolved, ProgramData& out);

}  // namespace quarn::usage_analyzer
