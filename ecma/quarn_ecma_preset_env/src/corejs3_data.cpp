// The core-js 3 data: which modules an entry path stands for, the core-js
// version that brought each module, and from which browser versions each
// module's feature works without it.

#include <absl/container/flat_hash_map.h>

#include "internal.h"

namespace quarn::preset_env {

namespace {

// Resolved in two steps: first and count select a slice of kEntryModules, and the values there are
// indexes into kModuleNames.
struct EntryRow {
  std::string_view path;
  uint32_t first, count;
};
struct ModuleVersionRow {
  uint16_t module;
  Version version;
};
struct BrowserCell {
  uint8_t browser;
  Version version;
};
struct CompatRow {
  uint16_t module;
  uint32_t first, count;
};

#include "corejs3_data.inc"

// The three maps serve the lookups below; the counters are gathered while the maps are built and
// are read by data_counts.
struct Tables {
  absl::flat_hash_map<std::string_view, std::vector<std::string_view>> entries;
  absl::flat_hash_map<std::string_view, Version> versions;
  absl::flat_hash_map<std::string_view, Versions> compat;
  size_t entry_names = 0, longest = 0, version_keys = 0, empty_compat = 0;
};

// The maps are not changed after this one build. That matters because flat_hash_map moves its
// values when it grows, which would break the pointers returned by corejs3_entry and
// corejs3_compat.
const Tables& tables() {
  static const Tables* t = [] {
    auto* out = new Tables();
    for (const EntryRow& e : kEntries) {
      std::vector<std::string_view> list;
      for (uint32_t k = 0; k < e.count; ++k)
        list.push_back(kModuleNames[kEntryModules[e.first + k]]);
      // Both counters need the list's size, so they are updated before the list is moved into the
      // map.
      out->entry_names += list.size();
      out->longest = std::max(out->longest, list.size());
      out->entries.emplace(e.path, std::move(list));
    }
    std::optional<Version> last;
    for (const ModuleVersionRow& r : kModuleVersions) {
      out->versions.emplace(kModuleNames[r.module], r.version);
      // Counts runs of equal versions: rows at 3.0, 3.0 and 3.1 give 2. Rows of one version must
      // be adjacent to count once.
      if (!last || *last != r.version) ++out->version_keys;
      last = r.version;
    }
    for (const CompatRow& r : kCompat) {
      Versions v;
      for (uint32_t k = 0; k < r.count; ++k)
        v.versions[kCompatCells[r.first + k].browser] = kCompatCells[r.first + k].version;
      if (r.count == 0) ++out->empty_compat;
      out->compat.emplace(kModuleNames[r.module], v);
    }
    return out;
  }();
  return *t;
}

}  // namespace

const std::vector<std::string_view>* corejs3_entry(std::string_view path) {
  auto it = tables().entries.find(path);
  return it == tables().entries.end() ? nullptr : &it->second;
}

std::optional<Version> corejs3_module_version(std::string_view name) {
  auto it = tables().versions.find(name);
  if (it == tables().versions.end()) return std::nullopt;
  return it->second;
}

const Versions* corejs3_compat(std::string_view name) {
  auto it = tables().compat.find(name);
  return it == tables().compat.end() ? nullptr : &it->second;
}

// Applies two separate tests, and a module missing from a table passes that table's test. Having
// any_target set skips the browser test but not the version test: a module that arrived in 3.8 is
// dropped when 3.6 is configured.
bool corejs3_module_needed(std::string_view name, const Versions& targets, bool any_target,
                           const Version& core_js_version) {
  if (!any_target)
    if (const Versions* c = corejs3_compat(name);
        c && !preset_env_base::should_enable(targets, *c, true))
      return false;
  if (auto v = corejs3_module_version(name); v && *v > core_js_version) return false;
  return true;
}

DataCounts data_counts() {
  const Tables& t = tables();
  // One module can stand under several entry paths; keying by name counts it once.
  absl::flat_hash_map<std::string_view, bool> distinct;
  for (const auto& [k, list] : t.entries)
    for (std::string_view n : list) distinct[n] = true;
  size_t corejs2 = corejs2_size();
  // Filled by position, so the order must match the fields of DataCounts.
  return {t.entries.size(), t.entry_names,   distinct.size(), t.longest, t.versions.size(),
          t.version_keys,   t.compat.size(), t.empty_compat,  corejs2};
}

}  // namespace quarn::preset_env
