#pragma once
// Import and export elision: from the way this file's values use each name,
// removes the import specifiers, imports, export specifiers, export lists,
// default exports and `import x = ...` aliases that only carry types.

#include <cstdint>

#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::typescript {

// `used` holds the keys that count as used before anything is collected (the
// roots of the JSX pragmas). Mode 0 removes an import left without specifiers.
void elide_module_items(ast::Vec<ast::ModuleItem>& items, absl::flat_hash_set<ast::Id> used,
                        uint8_t elision_mode);

// Removes the unused aliases of a namespace's innermost block, and of the
// namespaces declared (not exported) in it.
void prune_namespace_aliases(ast::TsModuleDecl& decl);

}  // namespace quarn::transforms::typescript
