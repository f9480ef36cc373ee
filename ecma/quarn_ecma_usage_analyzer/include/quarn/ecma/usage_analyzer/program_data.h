#pragma once
// The result of one usage analysis: how each variable is declared, read,
// assigned, aliased and accessed, and the hazards (`with`, direct `eval`,
// `arguments`) of each scope and of the whole program. The analyzer writes it
// only through the operations below, which also fold a child scope's result
// into its parent's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/common/atom.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/usage_analyzer/alias.h"

namespace quarn::usage_analyzer {

struct ScopeData {
  bool has_with_stmt = false;
  bool has_eval_call = false;
  bool used_arguments = false;

  void merge(const ScopeData& o) {
    has_with_stmt |= o.has_with_stmt;
    has_eval_call |= o.has_eval_call;
    used_arguments |= o.used_arguments;
  }
};

// How a child scope folds into its parent.
enum class ScopeKind : uint8_t {
  // Functions, arrows, class bodies and members, object accessors and methods.
  Function,
  // Blocks, for-in and for-of heads, catch and finally bodies.
  Block,
};

// The kind of a variable's first declaration; `None` for functions, classes,
// parameters, catch parameters and imports.
enum class DeclKind : uint8_t { None, Var, Let, Const };

// Where the analyzer stands; saved and restored around every visit that
// changes a field.
struct UsageContext {
  // The initializer being declared is a value whose properties read freely.
  bool safe_member_access_decl = false;
  bool in_var_pattern = false;
  bool var_has_initializer = false;
  bool in_param_pattern = false;
  bool in_catch_param = false;
  // A read here lets the value escape.
  bool as_reference = false;
  bool in_await_argument = false;
  bool in_for_head = false;
  // Code that may run several times.
  bool in_loop = false;
  // Code that runs only under a condition.
  bool in_condition = false;
  bool inline_blocked = false;
  bool at_top_level = false;
  DeclKind declaration_kind = DeclKind::None;
};

// Aliases not collected yet: those of `fn` or else `expr`, which belong
// before `aliases[at]`.
struct PendingAliases {
  uint32_t at = 0;
  const ast::Function* fn = nullptr;
  const ast::Expr* expr = nullptr;
};

struct VarUsage {
  // Variables this one's value may reference (initializer, plain `=`
  // assignments, function body); duplicates allowed. Complete only with
  // `pending_aliases` (see `ProgramData::aliases_of`): they are collected
  // when first read, as walking each value for them adds up to a square in
  // deep nests.
  std::vector<AliasAccess> aliases;
  std::vector<PendingAliases> pending_aliases;
  // Reads of each named property.
  absl::flat_hash_map<Atom, uint32_t> property_reads;
  // Reads (an assignment target counts as a read too).
  uint32_t reference_count = 0;
  uint32_t declaration_count = 0;
  // Assignments, and declarations with an initializer.
  uint32_t assignment_count = 0;
  // Reads, less one per plain assignment, plus one per compound assignment of
  // a variable that aliases this one.
  uint32_t use_count = 0;
  // Property writes, deletions, passing to calls that may mutate.
  uint32_t property_write_count = 0;
  // Times reached inside a callee.
  uint32_t callee_count = 0;
  bool inline_blocked = false;
  bool declared = false;
  bool is_parameter = false;
  bool is_function_declaration = false;
  bool is_function_expression_name = false;
  bool is_for_head_declaration = false;
  // Receives more than one value.
  bool reassigned = false;
  bool has_property_access = false;
  bool exported = false;
  // The record was made by a read and no later assignment cleared that.
  bool used_before_declaration = false;
  // Only used inside the function that declares it.
  bool function_local = true;
  // Used inside a function nested in the one that declares it.
  bool used_in_other_function = false;
  // Never assigned from inside a nested function.
  bool assigned_locally = true;
  bool used_in_loop = false;
  bool used_in_condition = false;
  // Holds the value of its only initialization so far.
  bool initialized = false;
  bool is_catch_parameter = false;
  // Reading properties of its value has no side effects.
  bool safe_property_access = false;
  // Used where its value may escape.
  bool used_as_reference = false;
  bool used_as_argument = false;
  // Indexed with a key that is not a known property name, or spread.
  bool dynamic_key_access = false;
  bool empty_function = false;
  bool at_top_level = false;
  // Read inside its own initializer, function or class.
  bool recursive_use = false;
  std::optional<DeclKind> declaration_kind;

  bool initialized_in_any_way() const { return initialized || is_parameter || is_catch_parameter; }
  void add_property_read(Atom name) { ++property_reads[name]; }
};

struct ProgramData {
  // Identifiers that received a value on the path walked so far, in
  // insertion order; conditional code truncates back to the length before it.
  std::vector<ast::Id> initialized_ids;
  absl::flat_hash_set<ast::Id> initialized_set;
  absl::flat_hash_map<ast::Id, VarUsage> vars;
  // By the scope's syntax context (its value).
  absl::flat_hash_map<uint32_t, ScopeData> scopes;
  ScopeData top;
  // Every flag set in some entry of `scopes`: a parent folds it into `top`
  // without walking the child's entries.
  ScopeData scopes_any;
  // Records a function's fold may still mark as used in another function:
  // every one that is not so marked, declared or recursive is listed
  // (duplicates and stale entries allowed). A deep nest of functions folds
  // by these instead of walking every record at every level.
  std::vector<ast::Id> unmarked;

  const VarUsage* find(const ast::Id& id) const {
    auto it = vars.find(id);
    return it == vars.end() ? nullptr : &it->second;
  }

  // Created all-false when missing, then `flags` added.
  void merge_scope(uint32_t ctxt, const ScopeData& flags) {
    scopes[ctxt].merge(flags);
    scopes_any.merge(flags);
  }
  VarUsage& var(const ast::Id& id) {
    auto [it, inserted] = vars.try_emplace(id);
    if (inserted) unmarked.push_back(id);
    return it->second;
  }

  void report_usage(const UsageContext& ctx, const ast::Id& id);
  // `compound`: every operator but plain `=`, updates, for-in/of heads.
  void report_assign(const UsageContext& ctx, const ast::Id& id, bool compound);
  VarUsage& declare(const UsageContext& ctx, const ast::Id& id, bool has_init, DeclKind kind);
  void mark_property_write(const ast::Id& id);
  // All aliases of `v` in their order; the analysed code must be unchanged.
  std::vector<AliasAccess> aliases_of(const VarUsage& v) const;
  // Collects the pending aliases of `v` in place.
  void settle_aliases(VarUsage& v) const;
  // How pending aliases are collected.
  AliasConfig alias_config;

  std::size_t initialized_len() const { return initialized_ids.size(); }
  void truncate_initialized(std::size_t len);
  bool is_initialized_id(const ast::Id& id) const { return initialized_set.contains(id); }

  // Folds a child scope's data into this one.
  void merge(ScopeKind kind, ProgramData&& child);

  // Whether `e` may read a global or a variable without a declaration.
  bool expr_may_reference_undeclared(const ast::Expr& e) const;

 private:
  void insert_initialized(const ast::Id& id);
};

}  // namespace quarn::usage_analyzer
