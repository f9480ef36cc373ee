#pragma once
// Target-driven lowering and polyfills: which language features the browser
// targets still need lowered (from the embedded support tables), and which
// core-js modules a program needs, found by usage or by expanding entry
// imports, injected as imports (modules) or requires (scripts).
//
//   auto sel = preset_env::select_features(config.env, unresolved_mark);
//   if (sel->enabled[feature]) ...                 // chain members
//   preset_env::inject_polyfills(sel->polyfills, program);   // last of the chain

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/preset_env/config.h"
#include "quarn/preset_env_base/lib.h"

namespace quarn::preset_env {

using preset_env_base::Version;
using preset_env_base::Versions;

// ---- features -----------------------------------------------------------------

inline constexpr size_t kFeatureCount = kFeatureNames.size();

// The feature of a canonical or older name; nullopt for any other text.
std::optional<uint8_t> feature_from_str(std::string_view name);
std::string_view feature_name(uint8_t feature);

// The support row of a feature: without bugfixes the plugin table (absent for
// the bugfix-only features), with them the plugin table with the bugfix rows
// laid over it.
const Versions* support_row(uint8_t feature, bool bugfixes);
size_t support_rows(bool bugfixes);

// Whether the targets still need the feature lowered.
bool is_needed(uint8_t feature, const Versions& targets, bool bugfixes, bool default_value);
// Whether some target lacks the regular-expression flag "d", which has no
// feature name of its own.
bool regexp_indices_needed(const Versions& targets);

// ---- pass selection -----------------------------------------------------------

struct PolyfillInjector {
  Versions targets;
  std::vector<std::string> include_modules;  // in option order, no name twice
  std::vector<std::string> exclude_modules;
  Version core_js_version{3, 0, 0};
  Mark unresolved_mark;
  bool shipped_proposals = false;
  bool regenerator = false;
  std::optional<PolyfillMode> mode;
};

struct RegExpFeatures {
  bool on = false;  // any but unicode_sets
  bool dot_all = false, named_groups = false, sticky = false, property_escapes = false,
       unicode = false, unicode_sets = false, indices = false;
};

struct Selection {
  std::array<bool, kFeatureCount> enabled{};
  // A bit for each chain feature left unlowered.
  uint64_t kept_feature_mask = 0;
  // Whether the targets keep a chain feature unlowered, by its name.
  bool keeps(std::string_view feature) const;
  RegExpFeatures regexp;
  PolyfillInjector polyfills;
};

// The decisions for one file's preset-env record; prints them with `debug`.
// Fails with "failed to parse targets" when the targets do not resolve.
Result<Selection, Error> select_features(const PresetEnvConfig& config, Mark unresolved_mark);

// The mask bit of a chain feature (its catalogue number; the four bugfix
// members use 42 to 45), or -1 for a feature no member lowers.
int mask_bit(uint8_t feature);

// ---- polyfills ----------------------------------------------------------------

// The modules usage detection collects, before the include/exclude rules.
std::vector<std::string_view> corejs3_usage(const PolyfillInjector& p, const ast::Program& program);
std::vector<std::string_view> corejs2_usage(const PolyfillInjector& p, const ast::Program& program);

// Whether a core-js 3 module has to be loaded for the targets and version.
bool corejs3_module_needed(std::string_view name, const Versions& targets, bool any_target,
                           const Version& core_js_version);
// The modules a core-js 3 entry path stands for, or null for no entry.
const std::vector<std::string_view>* corejs3_entry(std::string_view path);
// First core-js version of a module, and its browser support row.
std::optional<Version> corejs3_module_version(std::string_view name);
const Versions* corejs3_compat(std::string_view name);
const Versions* corejs2_compat(std::string_view name);

// Table sizes for the data checks.
struct DataCounts {
  size_t entries, entry_names, distinct_entry_names, longest_entry;
  size_t module_versions, version_keys;
  size_t compat_modules, empty_compat;
  size_t corejs2_modules;
};
DataCounts data_counts();

// Runs the polyfill step at the end of the chain. Fails only for a core-js
// major other than 2 or 3 with a mode set.
Result<Unit, Error> inject_polyfills(const PolyfillInjector& p, ast::Program& program);

}  // namespace quarn::preset_env
