#pragma once
// The lowering transform: enums, namespaces, parameter properties, import
// and export assignments; then the inlining of enum member values.

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/transforms/typescript/typescript.h"

namespace quarn::transforms::typescript {

// `walk_module`: whether a module's items hold anything but import and export
// assignments to lower (without, they are the only ones visited).
void lower_typescript(ast::Program& program, const TsPassConfig& config, Mark unresolved_mark,
                      Mark top_level_mark, bool walk_module = true);

// A.B.C as the member chain A.B.C.
ast::Box<ast::Expr> entity_name_to_expr(const ast::TsEntityName& name);

// Rewrites `import x = require(...)`, `import x = A.B` and `export =` among
// a module's top-level items.
void lower_import_export_assignments(SyntaxContext unresolved_ctxt, AssignmentLowering lowering,
                                     ast::Vec<ast::ModuleItem>& items);

}  // namespace quarn::transforms::typescript
