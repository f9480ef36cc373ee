#pragma once
// The lowering transform: enums, namespaces, parameter properties, import
// and export assignments; then the inlining of enum member values.

#include <cstdint>
#include <vector>

#include "lowering.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/transforms/typescript/typescript.h"

namespace quarn::transforms::typescript {

// How much of a module the lowering walks besides its import and export
// assignments: everything (an enum or a namespace to lower), nothing, or the
// items up to the last of `ctors` constructors with parameter properties;
// with `items` (ascending indices of the module's items), only those items,
// which hold all of these constructors, enums and namespaces.
struct LoweringWalk {
  bool all = true;
  uint32_t ctors = 0;
  const std::vector<uint32_t>* items = nullptr;
};

void lower_typescript(ast::Program& program, const TsPassConfig& config, Mark unresolved_mark,
                      Mark top_level_mark, LoweringWalk walk = {});

// A.B.C as the member chain A.B.C.
ast::Box<ast::Expr> entity_name_to_expr(const ast::TsEntityName& name);

// Rewrites `import x = require(...)`, `import x = A.B` and `export =` among
// a module's top-level items. Returns whether there were any.
bool lower_import_export_assignments(SyntaxContext unresolved_ctxt, AssignmentLowering lowering,
                                     ast::Vec<ast::ModuleItem>& items);

namespace testing {

// The lowering of every item and the inlining of the enums it found, with the expressions each
// walk entered, in order: through the walks' own handling of the commonest nodes or, without
// `own_walk`, through the generic walk alone.
struct WalksEntered {
  std::vector<Entered> lowering;
  std::vector<Entered> inlining;
};
WalksEntered lower_typescript_entered(ast::Program& program, const TsPassConfig& config,
                                      Mark unresolved_mark, Mark top_level_mark, bool own_walk);

}  // namespace testing

}  // namespace quarn::transforms::typescript
