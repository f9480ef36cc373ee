#pragma once
// The rename pass over a whole program: the top-level unit's map is computed
// first; where the program uses `eval` or `with`, every unit without them is
// then renamed with a map of its own; the top-level map is applied last.

#include <optional>

#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/transforms/base/rename.h"

namespace quarn::transforms::rename_detail {

struct ScopeTree;

struct PassOptions {
  RenameConfig config;
  // Mangle mode when set, normal mode otherwise.
  const MangleRenamer* mangler = nullptr;
  // Hygiene: every identifier ends with the empty context.
  bool clear_contexts = false;
  // When set, the analysis looks for what it names; when it meets one,
  // `*watch_met` is set and nothing is renamed.
  const HygieneWatch* watch = nullptr;
  bool* watch_met = nullptr;
  // Set with `*watch_met` when what was met cannot change what the run
  // decides and the run changed nothing: no run has to follow.
  bool* watch_settled = nullptr;
  // The program's analysis when it was made beforehand (mangle mode); the
  // pass takes it over.
  ScopeTree* analyzed = nullptr;
};

// The analysis the pass starts with.
ScopeTree analyze_program(const ast::Program& program, const PassOptions& opts);

// Returns every name given when the mangler holds a cache.
std::optional<RenameMap> rename_program(ast::Program& program, const PassOptions& opts);

}  // namespace quarn::transforms::rename_detail
