#pragma once
// What the package's files share beyond the public header.

#include <absl/container/flat_hash_set.h>

#include <string>
#include <string_view>
#include <vector>

#include "quarn/ecma/preset_env/preset_env.h"

namespace quarn::preset_env {

size_t corejs2_size();
// Every core-js 2 module the targets lack, in the data's order.
std::vector<std::string_view> corejs2_needed(const Versions& targets, bool any_target);

// An insertion-ordered set of module names.
class ModuleList {
 public:
  void add(std::string_view name) {
    if (seen_.insert(name).second) names_.push_back(name);
  }
  bool contains(std::string_view name) const { return seen_.contains(name); }
  const std::vector<std::string_view>& names() const { return names_; }

 private:
  std::vector<std::string_view> names_;
  absl::flat_hash_set<std::string_view> seen_;
};

}  // namespace quarn::preset_env
