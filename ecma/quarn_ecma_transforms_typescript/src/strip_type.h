#pragma once
// Type stripping: removes the declarations that exist only for the type
// checker, annotations, type parameters and arguments, type assertions and
// TypeScript modifiers. Enums, value namespaces, parameter properties,
// `import x = ...` and `export =` stay for the lowering.

#include <cstdint>
#include <vector>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::typescript {

bool stmt_carries_value(const ast::Stmt& stmt);
bool module_decl_carries_value(const ast::ModuleDecl& decl);
// Follows a dotted namespace to its innermost block first.
bool namespace_body_carries_value(const ast::TsNamespaceBody& body);

class UsageCollector;

// What the stripped items still hold for the lowering to rewrite.
struct LoweredContent {
  bool enum_or_namespace = false;
  bool assignments = false;       // `import x = ...` or `export = ...`
  uint32_t param_prop_ctors = 0;  // constructors with parameter properties
  // The items (of the stripped list, ascending) that hold those constructors,
  // an enum or a namespace: the others hold nothing to lower.
  std::vector<uint32_t> lowered_items;
};

// A module's items, or a namespace block's. With `usage` (a module's items,
// elision to follow) the walk also collects the uses and prunes the
// namespaces' aliases; the import specifiers are left to the elision.
[[nodiscard]] LoweredContent strip_module_items(ast::Vec<ast::ModuleItem>& items,
                                                UsageCollector* usage = nullptr);
// One statement that carries a value.
void strip_stmt(ast::Stmt& stmt);
// Removes the empty statements whose span is generated.
void drop_generated_empty_stmts(ast::Vec<ast::Stmt>& stmts);

}  // namespace quarn::transforms::typescript
