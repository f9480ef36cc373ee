#pragma once
// Renaming: identifiers that are spelled alike but carry different syntax
// contexts get distinct printed names. One pass serves two renamers: hygiene
// (normal mode: names are kept and numbered on clashes, hygiene.h) and the
// minifier's mangler (mangle mode: the shortest free names, reused across
// sibling scopes). A program is renamed unit by unit: the whole module or
// script, and, where it uses `eval` or `with`, each function-like node
// without them.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/common/atom.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/forward.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms {

namespace rename_detail {
struct OperatorBox;
struct ScopeTree;
}  // namespace rename_detail

// Identifier key to the name it is printed with. An entry that keeps the
// key's own name is legal: the name still counts as taken.
using RenameMap = absl::flat_hash_map<ast::Id, Atom>;
using IdSet = absl::flat_hash_set<ast::Id>;

struct RenameConfig {
  // The mark the resolver applied to top-level declarations.
  Mark top_level_mark;
  // Classes whose binding is renamed keep their own name (`let C1 = class C {}`).
  bool keep_class_names = false;
  // Never look for `eval` or `with`: every node is renamed as if free of them.
  bool ignore_eval = false;
  // Hygiene: nothing after the pass reads syntax contexts (the printer comes
  // next), so a tree with nothing to rename keeps them instead of being
  // walked to clear them.
  bool contexts_unread = false;
};

// Renames `id` when `map` gives it a different name: the new name with the
// empty context. Returns whether it changed.
bool rename_ident(const RenameMap& map, ast::Ident& id);

// Applies a finished map to a tree (exports, imports and shorthand properties
// keep their meaning). Long lists are visited over the thread pool.
class RenameOperator : public ast::ForwardVisitMut {
 public:
  RenameOperator(const RenameMap& map, const RenameConfig& config);
  RenameOperator(RenameOperator&& o) noexcept;
  RenameOperator& operator=(RenameOperator&&) = delete;
  ~RenameOperator() override;

 private:
  explicit RenameOperator(std::unique_ptr<rename_detail::OperatorBox> box);
  std::unique_ptr<rename_detail::OperatorBox> box_;
};

// An operator over `map` with the default configuration (a fresh top-level
// mark, all flags off). Needs the compilation's GLOBALS.
RenameOperator rename_operator_with_default_config(const RenameMap& map);

// ---- mangle mode, for the minifier's name mangler

// The name for `counter`'s value over a 64-character alphabet (the first
// character from the first 54); reserved words are passed over. Advances the
// counter past every value it used.
Atom encode_base54_name(std::string_view alphabet, std::size_t& counter);

struct MangleRenamer {
  // The 64 identifier characters, most frequent first.
  std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ$_0123456789";
  // Keys that keep their names; their names are never handed out.
  IdSet preserved;
  // Names from an earlier run; its keys are not named again.
  std::optional<RenameMap> cache;
};

// Renames the program in mangle mode. With a cache, returns every name given
// (the map to store for the next run).
std::optional<RenameMap> run_mangle_rename_pass(ast::Program& program, const RenameConfig& config,
                                                const MangleRenamer& renamer);

// The same pass in two steps, so that its analysis, which only reads the
// program, can run beside other readers while the renamer's alphabet is
// still being counted. Between the steps the program may change only where
// the analysis does not look: private names, and labels with the empty
// context.
class MangleAnalysis {
 public:
  explicit MangleAnalysis(const RenameConfig& config);
  MangleAnalysis(MangleAnalysis&&) noexcept;
  MangleAnalysis& operator=(MangleAnalysis&&) noexcept;
  ~MangleAnalysis();
  void analyze(const ast::Program& program);
  // Analyzes first unless `analyze` ran; renames like `run_mangle_rename_pass`.
  std::optional<RenameMap> rename(ast::Program& program, const MangleRenamer& renamer);

 private:
  RenameConfig config_;
  std::unique_ptr<rename_detail::ScopeTree> tree_;
};

// Lists of at least this many items are visited in parallel: 8 times the
// configured processors, unless a test forces another value.
std::size_t rename_parallel_threshold();
// Units with more pending declarations than this are named in parallel in
// mangle mode.
std::size_t mangle_parallel_cost();

// Forces both thresholds for its lifetime (tests compare the parallel paths
// with the sequential ones). Not for use while a pass runs.
class ScopedRenameThresholds {
 public:
  ScopedRenameThresholds(std::size_t list_threshold, std::size_t mangle_cost);
  ~ScopedRenameThresholds();
  ScopedRenameThresholds(const ScopedRenameThresholds&) = delete;
  ScopedRenameThresholds& operator=(const ScopedRenameThresholds&) = delete;

 private:
  std::size_t saved_list_, saved_cost_;
};

}  // namespace quarn::transforms
