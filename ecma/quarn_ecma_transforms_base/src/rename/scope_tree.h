#pragma once
// The scope tree of one renaming unit, built by one read-only walk that also
// answers the unit's other questions: does it call `eval` or hold a `with`,
// which keys does it bind, and which does it use without binding them.
//
// Keys are interned into dense indices. Scopes are numbered in pre-order, so
// a scope's subtree is the interval [id, last]. Instead of widening every
// scope's set of used keys to those of its descendants (memory grows with
// depth times keys), each key keeps the sorted scopes where it occurs
// directly; "is the key declared or used in this scope's subtree" is one
// binary search. The walk only chains each key's occurrences and keeps their
// least and greatest scope, which answer most questions alone; a key's sorted
// run is made when a question first needs it, which few keys ever do.

#include <cstdint>
#include <span>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/common/atom.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/transforms/base/hygiene.h"

namespace quarn::transforms::rename_detail {

inline constexpr uint32_t kNone = UINT32_MAX;

enum class ScopeKind : uint8_t { Fn, Block };

// No lists of its own: children follow from pre-order numbering and the
// pending keys of all scopes share one array, so scopes cost no allocation.
struct RenameScope {
  ScopeKind kind = ScopeKind::Fn;
  uint32_t last = 0;  // the last scope of the subtree, in pre-order
  // Keys declared here that wait for a name, in first-declaration order:
  // `ScopeTree::pending[pending_begin, pending_end)`.
  uint32_t pending_begin = 0, pending_end = 0;
};

struct KeyInfo {
  ast::Id id;
  // Once `built`: the scopes where the key occurs directly,
  // occ[occ_begin, occ_end), sorted.
  uint32_t occ_begin = 0, occ_end = 0;
  uint32_t min_occ = kNone, max_occ = 0;
  uint32_t chain = kNone;         // its latest entry of `ScopeTree::chain`
  uint32_t last_occ = kNone;      // while walking: the scope recorded last
  uint32_t last_pending = kNone;  // while walking: the scope it was queued in last
  bool multi_pending = false;     // queued in more than one scope
  bool declared = false;          // bound somewhere in the unit
  bool marked_use = false;        // reached with a non-empty context
  bool built = false;             // its run in `ScopeTree::occ` is up to date
};

// One occurrence: the key, the scope, and the key's entry before it.
struct OccEntry {
  uint32_t key, scope, prev;
};

struct ScopeTree {
  std::vector<RenameScope> scopes;  // pre-order; 0 is the root
  std::vector<KeyInfo> keys;
  std::vector<uint32_t> occ;
  std::vector<OccEntry> chain;        // every occurrence, in the order recorded
  std::vector<uint32_t> pending;      // grouped by scope, in scope order
  bool has_eval = false;              // a direct `eval` call or a `with` statement
  std::vector<uint32_t> eval_scopes;  // where direct `eval` calls are
  // Unit nodes (functions, classes, members, accessors) with `eval` or
  // `with` inside; filled for the top-level unit only.
  absl::flat_hash_set<const void*> eval_units;
  bool watch_met = false;  // the walk met what `AnalyzeOptions::watch` names
  // The walk met remover work that leaves every name and scope as it is (the
  // remover only takes out parentheses or empty class members there), and
  // went on to the end.
  bool watch_kept_shape = false;
  // Every key's run is made and no occurrence came after.
  bool occurrences_built = false;

  // Whether `key` is declared or used in the subtree of `scope`. May make
  // the key's run: callers on several threads build every run first.
  bool used_in(uint32_t key, uint32_t scope) {
    KeyInfo& k = keys[key];
    uint32_t last = scopes[scope].last;
    if (k.max_occ < scope || k.min_occ > last) return false;
    if (k.min_occ >= scope && k.max_occ <= last) return true;
    if (!k.built) build_run(key);
    return run_meets(k, scope, last);
  }
  // The first scope at or after `scope` (in pre-order) where `key` is
  // declared or used; kNone when there is none. May make the key's run.
  uint32_t next_occurrence(uint32_t key, uint32_t scope) {
    KeyInfo& k = keys[key];
    if (k.max_occ < scope) return kNone;
    if (k.min_occ >= scope) return k.min_occ;
    if (!k.built) build_run(key);
    return first_occurrence_from(k, scope);
  }
  // Records that `key` occurs in `scope` (again, perhaps).
  void add_occurrence(uint32_t key, uint32_t scope) {
    KeyInfo& k = keys[key];
    if (scope < k.min_occ) k.min_occ = scope;
    if (scope > k.max_occ) k.max_occ = scope;
    chain.push_back({key, scope, k.chain});
    k.chain = static_cast<uint32_t>(chain.size() - 1);
    k.built = false;
    occurrences_built = false;
  }
  // Makes every key's run at once.
  void build_occurrences();
  // Pending declarations of the whole tree.
  std::size_t pending_count() const;
  Atom sym(uint32_t key) const { return keys[key].id.sym; }

  std::span<const uint32_t> pending_of(uint32_t scope) const {
    const RenameScope& s = scopes[scope];
    return {pending.data() + s.pending_begin, s.pending_end - s.pending_begin};
  }
  // Children in source order: the first follows its parent, each next one
  // the subtree of the one before. kNone when there is none.
  uint32_t first_child(uint32_t scope) const {
    return scope + 1 <= scopes[scope].last ? scope + 1 : kNone;
  }
  uint32_t next_sibling(uint32_t parent, uint32_t child) const {
    uint32_t next = scopes[child].last + 1;
    return next <= scopes[parent].last ? next : kNone;
  }

 private:
  void build_run(uint32_t key);
  bool run_meets(const KeyInfo& k, uint32_t scope, uint32_t last) const;
  uint32_t first_occurrence_from(const KeyInfo& k, uint32_t scope) const;
};

// What the analysis is run over and how.
struct AnalyzeOptions {
  Mark top_level_mark;
  bool ignore_eval = false;
  bool collect_eval_units = false;  // the top-level unit of a program
  const HygieneWatch* watch = nullptr;
};

enum class UnitKind : uint8_t {
  FnExpr,
  Arrow,
  FnDecl,     // its function only
  ClassDecl,  // its class only
  Constructor,
  ClassMethod,
  PrivateMethod,
  Getter,
  Setter,
  Method,
};

ScopeTree analyze_module(const ast::Module& m, const AnalyzeOptions& opts);
ScopeTree analyze_script(const ast::Script& s, const AnalyzeOptions& opts);
ScopeTree analyze_unit(UnitKind kind, const void* node, const AnalyzeOptions& opts);

// After a top-level analysis that found `eval` or `with`: keys whose
// context's outer mark descends from the top-level mark leave the queues
// (they keep their names) and are returned, so that naming can treat their
// names as taken. Code that a direct `eval` runs may name any of them that is
// declared around the call, so the call counts as an occurrence of those.
std::vector<uint32_t> drop_eval_kept(ScopeTree& tree, Mark top_level_mark);

inline bool occurs(const ScopeTree& tree, uint32_t key) {
  return tree.keys[key].min_occ != kNone;
}

}  // namespace quarn::transforms::rename_detail
