#pragma once
// What each binding of a module was declared with, and whether the module
// assigns to it; keyed by identifier key, so shadowing bindings stay apart.
// The records hold copies, so the module may be rewritten afterwards.

#include <absl/container/flat_hash_map.h>

#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/ecma/ast/ast.h"

namespace quarn::plugins {

struct DeclRecord {
  enum class Kind : uint8_t { VarInit, Fn, Class, VarNoInit };
  Kind kind = Kind::VarNoInit;
  ast::Expr init;                    // VarInit
  ast::Box<ast::Function> function;  // Fn
  ast::Box<ast::Class> class_;       // Class
  bool reassigned = false;
};

using DeclIndex = absl::flat_hash_map<ast::Id, DeclRecord>;

// Fails with "not yet implemented" on a declarator named by a default-value
// pattern (a form no parser produces).
Result<DeclIndex, Error> collect_decl_index(const ast::Vec<ast::ModuleItem>& items);

inline const DeclRecord* find_decl(const DeclIndex* index, const ast::Ident& id) {
  if (!index) return nullptr;
  auto it = index->find(ast::to_id(id));
  return it == index->end() ? nullptr : &it->second;
}

}  // namespace quarn::plugins
