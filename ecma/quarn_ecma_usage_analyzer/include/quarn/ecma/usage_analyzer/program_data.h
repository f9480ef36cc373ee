#pragma once
// The result of one usage analysis: how each variable is declared, read,
// assigned, aliased and accessed, and the hazards (`with`, direct `eval`,
// `arguments`) of each scope and of the whole program. The analyzer writes it
// only through the operations below, which also fold a child scope's result
// into its parent's.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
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

// The counts and flags of a record.
struct VarFacts {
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

  bool operator==(const VarFacts&) const = default;
};

// Reads of each named property: a list, searched in place while short and
// through a table beside it once long. Most records read a few names or
// none; a table per record cost a growth at nearly every first read.
class PropertyReads {
 public:
  using Entry = std::pair<Atom, uint32_t>;

  PropertyReads() = default;
  PropertyReads(PropertyReads&&) noexcept = default;
  PropertyReads& operator=(PropertyReads&&) noexcept = default;

  void add(Atom name, uint32_t n = 1) {
    if (index_ == nullptr) {
      for (Entry& e : list_)
        if (e.first == name) {
          e.second += n;
          return;
        }
      list_.emplace_back(name, n);
      if (list_.size() > kShort) {
        index_ = std::make_unique<absl::flat_hash_map<Atom, uint32_t>>();
        for (uint32_t i = 0; i < list_.size(); ++i) index_->emplace(list_[i].first, i);
      }
      return;
    }
    auto [it, fresh] = index_->try_emplace(name, static_cast<uint32_t>(list_.size()));
    if (fresh)
      list_.emplace_back(name, n);
    else
      list_[it->second].second += n;
  }
  // The count of `name`, 0 when never read.
  uint32_t count(Atom name) const {
    if (index_ != nullptr) {
      auto it = index_->find(name);
      return it == index_->end() ? 0 : list_[it->second].second;
    }
    for (const Entry& e : list_)
      if (e.first == name) return e.second;
    return 0;
  }
  bool contains(Atom name) const { return count(name) != 0; }
  bool empty() const { return list_.empty(); }
  std::size_t size() const { return list_.size(); }
  std::vector<Entry>::const_iterator begin() const { return list_.begin(); }
  std::vector<Entry>::const_iterator end() const { return list_.end(); }
  void clear() {
    list_.clear();
    index_.reset();
  }
  void swap(PropertyReads& o) noexcept {
    list_.swap(o.list_);
    index_.swap(o.index_);
  }
  // The same names with the same counts, in any order.
  bool operator==(const PropertyReads& o) const {
    if (size() != o.size()) return false;
    for (const Entry& e : list_)
      if (o.count(e.first) != e.second) return false;
    return true;
  }

 private:
  static constexpr std::size_t kShort = 8;
  std::vector<Entry> list_;
  // By name: its place in `list_`; made only for a long list, so a record
  // is no larger than with one table.
  std::unique_ptr<absl::flat_hash_map<Atom, uint32_t>> index_;
};

struct VarUsage : VarFacts {
  // Variables this one's value may reference (initializer, plain `=`
  // assignments, function body); duplicates allowed. Complete only with
  // `pending_aliases` (see `ProgramData::aliases_of`): they are collected
  // when first read, as walking each value for them adds up to a square in
  // deep nests.
  std::vector<AliasAccess> aliases;
  std::vector<PendingAliases> pending_aliases;
  PropertyReads property_reads;

  bool initialized_in_any_way() const { return initialized || is_parameter || is_catch_parameter; }
  void add_property_read(Atom name) { property_reads.add(name); }
  // All-false again, keeping the lists' storage.
  void reset() {
    static_cast<VarFacts&>(*this) = VarFacts();
    aliases.clear();
    pending_aliases.clear();
    property_reads.clear();
  }
};

// A dense number for every identifier key one compilation's analyses meet;
// kept across passes, so a key keeps its slot. Found through the key's
// context: the names of one scope share it, and are few but for the top
// level and the globals.
class BindingIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Made when new. The lookup is inline: every identifier the analysis meets
  // asks it, most of them for a key it has seen.
  uint32_t slot(const ast::Id& id) {
    uint32_t s = find(id);
    return s != kNone ? s : add(id);
  }
  uint32_t find(const ast::Id& id) const {
    if (id.ctxt.value >= by_ctxt_.size()) return kNone;
    uint32_t at = by_ctxt_[id.ctxt.value];
    if (at == kNone) return kNone;
    const Names& names = names_[at];
    if (names.count <= kFew) {
      for (uint32_t i = 0; i < names.count; ++i)
        if (names.syms[i] == id.sym) return names.slots[i];
      return kNone;
    }
    std::size_t mask = names.many.size() - 1;
    for (std::size_t b = bucket(id.sym, mask);; b = (b + 1) & mask) {
      const Entry& e = names.many[b];
      if (e.slot == kNone) return kNone;
      if (e.sym == id.sym) return e.slot;
    }
  }
  const ast::Id& id(uint32_t slot) const { return ids_[slot]; }
  uint32_t size() const { return static_cast<uint32_t>(ids_.size()); }

 private:
  static constexpr uint32_t kFew = 6;
  struct Entry {
    Atom sym;
    uint32_t slot = kNone;
  };
  // The names of one context: a list while short (`count` at most `kFew`),
  // then an open table by the atom's identity (`count` is one more than the
  // names it holds), a power of two long.
  struct Names {
    uint32_t count = 0;
    uint32_t slots[kFew];
    Atom syms[kFew];
    std::vector<Entry> many;
  };
  static std::size_t bucket(Atom sym, std::size_t mask) {
    // Equal atoms are one entry: its address is the key.
    auto bits = std::bit_cast<uintptr_t>(sym);
    return static_cast<std::size_t>(((bits >> 3) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
  // The slot of a key `find` does not know.
  uint32_t add(const ast::Id& id);
  static void place(std::vector<Entry>& table, Atom sym, uint32_t slot) {
    std::size_t mask = table.size() - 1;
    std::size_t at = bucket(sym, mask);
    while (table[at].slot != kNone) at = (at + 1) & mask;
    table[at] = Entry{sym, slot};
  }
  // By context value: its entry in `names_`.
  std::vector<uint32_t> by_ctxt_;
  std::vector<Names> names_;
  std::vector<ast::Id> ids_;
};

// One scope of a running analysis: the records it holds so far. A child's
// records fold into its parent's when the child ends (`ProgramData::merge`).
struct UsageLevel {
  // The tag its records carry; a parent takes over a larger child's list
  // and its tag rather than retagging it.
  uint32_t owner = 0;
  // Which level the definite initializations belong to.
  uint32_t serial = 0;
  std::vector<uint32_t> records;
  // Slots of records a function's fold may still mark as used in another
  // function: every one that is not so marked, declared or recursive is
  // listed (duplicates allowed). A deep nest of functions folds by these
  // instead of walking every record at every level.
  std::vector<uint32_t> unmarked;
  // Every flag set in some scope folded into this one.
  ScopeData scopes_any;
};

// Why a name is in the recursion table.
enum class RecursionKind : uint8_t { None, VarInit, VarInitIgnorable, FunctionOrClass };

struct ProgramData {
  static constexpr uint32_t kNone = BindingIndex::kNone;

  ProgramData() = default;
  ProgramData(ProgramData&&) noexcept = default;
  ProgramData& operator=(ProgramData&&) noexcept = default;

  ScopeData top;
  // How pending aliases are collected.
  AliasConfig alias_config;

  // ---- reading a finished analysis

  const VarUsage* find(const ast::Id& id) const {
    uint32_t s = index_.find(id);
    return s == kNone ? nullptr : find_slot(s);
  }
  const VarUsage* find_slot(uint32_t slot) const {
    if (slot >= top_record_.size() || top_record_[slot] == kNone) return nullptr;
    return &record(top_record_[slot]);
  }
  // The hazards of the scope of syntax context `ctxt`; null for one the
  // analysis did not meet.
  const ScopeData* scope(uint32_t ctxt) const {
    return ctxt < scopes_.size() && scopes_[ctxt].present ? &scopes_[ctxt].flags : nullptr;
  }
  // Every record with its key, in the order of the keys' slots.
  template <class F>
  void for_each_var(F&& f) const {
    for (uint32_t s = 0; s < top_record_.size(); ++s)
      if (top_record_[s] != kNone) f(index_.id(s), record(top_record_[s]));
  }
  template <class F>
  void for_each_scope(F&& f) const {
    for (uint32_t c : scopes_touched_) f(c, scopes_[c].flags);
  }

  // All aliases of `v` in their order; the analysed code must be unchanged.
  std::vector<AliasAccess> aliases_of(const VarUsage& v) const;
  // Collects the pending aliases of `v` in place.
  void settle_aliases(VarUsage& v) const;

  // Whether `e` may read a global or a variable without a declaration.
  bool expr_may_reference_undeclared(const ast::Expr& e) const;

  // ---- the analyzer's operations, on the level being walked

  // Forgets the last analysis but keeps the slots and the storage.
  void begin();
  void enter_level(UsageLevel& level);
  // Keeps the level's lists for the next one.
  void leave_level(UsageLevel& level);
  uint32_t slot(const ast::Id& id) {
    uint32_t s = index_.slot(id);
    if (s >= top_record_.size()) grow(s + 1);
    return s;
  }
  // Created all-false when missing, then `flags` added.
  void merge_scope(UsageLevel& level, uint32_t ctxt, const ScopeData& flags);
  VarUsage& var(UsageLevel& level, uint32_t slot);
  VarUsage& var(UsageLevel& level, const ast::Id& id) { return var(level, this->slot(id)); }
  // The level's own record, or null.
  VarUsage* own(const UsageLevel& level, uint32_t slot) {
    uint32_t r = top_record_[slot];
    return r != kNone && owner_[r] == level.owner ? &record(r) : nullptr;
  }

  void report_usage(UsageLevel& level, const UsageContext& ctx, uint32_t slot);
  // `compound`: every operator but plain `=`, updates, for-in/of heads.
  void report_assign(UsageLevel& level, const UsageContext& ctx, uint32_t slot, bool compound);
  VarUsage& declare(UsageLevel& level, const UsageContext& ctx, uint32_t slot, bool has_init,
                    DeclKind kind);
  void mark_property_write(UsageLevel& level, uint32_t slot);

  // Identifiers that received a value on the path walked so far, in
  // insertion order; conditional code truncates back to the length before it.
  std::size_t initialized_len() const { return initialized_.size(); }
  void truncate_initialized(std::size_t len);
  bool is_initialized(const UsageLevel& level, uint32_t slot) const {
    return initialized_in_[slot] == level.serial;
  }

  RecursionKind recursion(uint32_t slot) const { return recursion_[slot]; }
  bool any_recursion() const { return recursion_count_ != 0; }
  // Returns the kind it replaces.
  RecursionKind enter_recursion(uint32_t slot, RecursionKind kind);
  void leave_recursion(uint32_t slot, RecursionKind previous);

  // Folds an ended child level into its parent; `child_init_len`: the length
  // of the initializations when the child began.
  void merge(ScopeKind kind, UsageLevel& parent, UsageLevel& child, std::size_t child_init_len);

 private:
  struct ScopeEntry {
    ScopeData flags;
    bool present = false;
  };
  static constexpr uint32_t kChunkBits = 8;

  VarUsage& record(uint32_t r) { return chunks_[r >> kChunkBits][r & ((1u << kChunkBits) - 1)]; }
  const VarUsage& record(uint32_t r) const {
    return chunks_[r >> kChunkBits][r & ((1u << kChunkBits) - 1)];
  }
  uint32_t new_record(UsageLevel& level, uint32_t slot);
  void free_record(uint32_t r);
  void grow(uint32_t slots);
  void insert_initialized(const UsageLevel& level, uint32_t slot);

  BindingIndex index_;
  // Records in chunks that never move: a reference stays good while others
  // are made. Per record: its slot, the record of the same slot in an outer
  // level (or none), the tag of the level holding it.
  std::vector<std::unique_ptr<VarUsage[]>> chunks_;
  std::vector<uint32_t> slot_of_;
  std::vector<uint32_t> outer_;
  std::vector<uint32_t> owner_;
  uint32_t used_ = 0;
  std::vector<uint32_t> free_;
  // By slot: the record of the innermost level holding one; once the
  // analysis ends, the program's.
  std::vector<uint32_t> top_record_;
  // By slot: the serial of the innermost level that initialized it.
  std::vector<uint32_t> initialized_in_;
  // Slot and the previous `initialized_in_` of every initialization.
  std::vector<std::pair<uint32_t, uint32_t>> initialized_;
  std::vector<RecursionKind> recursion_;
  uint32_t recursion_count_ = 0;
  // By slot: the round of an alias walk that reached it.
  std::vector<uint32_t> seen_;
  uint32_t seen_round_ = 0;
  std::vector<uint32_t> work_;
  // By the scope's syntax context (its value).
  std::vector<ScopeEntry> scopes_;
  std::vector<uint32_t> scopes_touched_;
  std::vector<std::vector<uint32_t>> spare_lists_;
  uint32_t next_owner_ = 0;
  uint32_t next_serial_ = 0;
};

}  // namespace quarn::usage_analyzer
