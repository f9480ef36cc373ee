#pragma once
// Which variables a value may reference (so that a write or read through one
// also counts on the others), the well-known globals whose reads or calls
// are harmless, and the test for statements after which the rest of a list
// runs only conditionally.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include <absl/container/flat_hash_set.h>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/usage_analyzer/marks.h"
#include "quarn/ecma/utils/eval.h"

namespace quarn::usage_analyzer {

enum class AliasKind : uint8_t {
  // Reached as a value.
  Reference = 0,
  // Reached inside a callee.
  Call = 1,
};

struct AliasAccess {
  ast::Id id;
  AliasKind kind = AliasKind::Reference;

  bool operator==(const AliasAccess&) const = default;
  template <class H>
  friend H AbslHashValue(H h, const AliasAccess& a) {
    return H::combine(std::move(h), a.id, static_cast<uint8_t>(a.kind));
  }
};

using AliasSet = absl::flat_hash_set<AliasAccess>;

struct AliasConfig {
  // With marks, unresolved globals whose reads are harmless are no aliases.
  std::optional<Marks> marks;
  // A function or arrow expression given itself has no aliases.
  bool skip_fn_exprs = false;
  // The objects of member expressions count as aliases.
  bool track_member_objects = false;
};

// The aliases of a whole function: its decorators, parameters and body.
AliasSet collect_alias_accesses(const ast::Function& fn, const AliasConfig& config);
AliasSet collect_alias_accesses_of_expr(const ast::Expr& e, const AliasConfig& config);

// Globals whose property reads have no side effects (exact names).
bool is_pure_member_global(std::string_view name);
// An unresolved global function whose calls leave their arguments alone.
bool is_non_mutating_global_fn(const ast::Ident& id, SyntaxContext unresolved);
// Whether a call of `callee` may change the objects it is given.
bool call_may_mutate_args(const ast::Expr& callee, const utils::EvalContext& ctx);

// Whether the statements after `s` run only when `s` does not jump out: a
// nested `return`, `break` or `continue` under an `if`, `switch` or loop.
bool stmt_may_end_early(const ast::Stmt& s);

}  // namespace quarn::usage_analyzer
