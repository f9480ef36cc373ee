#pragma once
// The result of one usage analysis: how each variable is declared, read and
// assigned, and the hazards (`with`, direct `eval`, `arguments`) of each scope
// and of the whole program. Only read by the passes that get it.

#include <cstdint>

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::usage_analyzer {

struct ScopeData {
  bool has_with_stmt = false;
  bool has_eval_call = false;
  bool used_arguments = false;
};

struct VarUsage {
  // Reads (an assignment target counts as a read too).
  uint32_t reference_count = 0;
  uint32_t declaration_count = 0;
  // Assignments, and declarations with an initializer.
  uint32_t assignment_count = 0;
  bool declared = false;
  bool is_parameter = false;
  bool is_function_declaration = false;
  bool is_function_expression_name = false;
  bool is_for_head_declaration = false;
  // Receives more than one value.
  bool reassigned = false;
  bool exported = false;
  // The record was made by a read, before any declaration was met.
  bool used_before_declaration = false;
  // Read from inside a function nested in the one that declares it.
  bool used_in_other_function = false;
  bool is_catch_parameter = false;
  bool at_top_level = false;
};

struct ProgramData {
  absl::flat_hash_map<ast::Id, VarUsage> vars;
  // By the scope's syntax context (its value).
  absl::flat_hash_map<uint32_t, ScopeData> scopes;
  ScopeData top;

  const VarUsage* find(const ast::Id& id) const {
    auto it = vars.find(id);
    return it == vars.end() ? nullptr : &it->second;
  }
};

}  // namespace quarn::usage_analyzer
