#pragma once
// Naming a unit's scope tree: normal mode (hygiene keeps names and numbers
// clashes) and mangle mode (short names from a counter, reused across sibling
// scopes). Both hand names out parent first, children in source order, and
// refuse a candidate when another key that already holds it is declared or
// used in the scope's subtree.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "quarn/common/atom.h"
#include "quarn/ecma/transforms/base/rename.h"
#include "rename/scope_tree.h"

namespace quarn::transforms::rename_detail {

// One name per key; an empty Atom means the key received no entry.
using KeyNames = std::vector<Atom>;

struct NamingInput {
  ScopeTree* tree;
  const absl::flat_hash_set<Atom>* avoid;
  // Keys named earlier; pending keys of the root scope found here are skipped.
  const RenameMap* previous = nullptr;
  // Keys that print with a name of their own without entering any queue:
  // keys the unit uses but does not bind, and those kept because of `eval`.
  // The name counts as taken wherever the key occurs.
  const std::vector<std::pair<uint32_t, Atom>>* holders = nullptr;
  // Normal mode: candidates refused one by one in a scope before the rest of
  // the name's numbers are searched in a tree (both give the same names).
  std::size_t linear_tries = 16;
};

// Candidates: the name, then the name followed by 1, 2, 3 ...
KeyNames assign_normal_names(const NamingInput& in);

struct MangleInput {
  std::string_view alphabet;
  const IdSet* preserved;
  bool parallel = false;
};

KeyNames assign_mangled_names(const NamingInput& in, const MangleInput& mangle);

}  // namespace quarn::transforms::rename_detail
