#pragma once
// The compress option `global_defs`: reads of global (or top-level) names and
// member chains that equal a key are replaced by a copy of its value.

#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/minifier/options.h"

namespace quarn::minifier {

// Whether `e` is the key, or its member chain with `?.` at some links.
bool global_def_matches(const ast::Expr& key, const ast::Expr& e);

void replace_global_defs(ast::Program& program, const CompressOptions& options,
                         SyntaxContext unresolved, SyntaxContext top_level);

}  // namespace quarn::minifier
