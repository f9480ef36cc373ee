#pragma once
// Import and export elision: from the way this file's values use each name,
// removes the import specifiers, imports, export specifiers, export lists,
// default exports and `import x = ...` aliases that only carry types.

#include <cstdint>

#include <memory>
#include <span>
#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "usage_collector.h"

namespace quarn::transforms::typescript {

struct DeclarationCollector;

// Elision in two halves around the type stripping, whose walk collects the
// uses into `usage()`: what the unstripped items declare and ask about, then
// the removal. `used` holds the keys that count as used before anything is
// collected (the roots of the JSX pragmas).
class ModuleElision {
 public:
  ModuleElision(const ast::Vec<ast::ModuleItem>& items, std::span<const ast::Id> used);
  ~ModuleElision();
  ModuleElision(const ModuleElision&) = delete;
  ModuleElision& operator=(const ModuleElision&) = delete;

  UsageCollector& usage() { return usage_; }
  // Mode 0 removes an import left without specifiers. `positions` (ascending
  // indices of `items`) are renumbered for the items that stay; an item that
  // goes is dropped from them.
  void finish(ast::Vec<ast::ModuleItem>& items, uint8_t elision_mode,
              std::vector<uint32_t>* positions = nullptr);

 private:
  IdSet queried_;  // read by `usage_`
  UsageCollector usage_;
  std::unique_ptr<DeclarationCollector> decls_;
  std::vector<bool> default_exprs_kept_;
};

// Removes the unused aliases of a namespace's innermost block, and of the
// namespaces declared (not exported) in it.
void prune_namespace_aliases(ast::TsModuleDecl& decl);

}  // namespace quarn::transforms::typescript
