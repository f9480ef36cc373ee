#pragma once
// Browser targets: versions, the per-browser records, the test whether a
// feature must be lowered or polyfilled for given targets, and the resolution
// of target queries ("defaults", "> 0.5%, last 2 versions") into one minimum
// version per browser.
//
//   auto versions = targets_to_versions(config.targets);   // Result<Versions, Error>
//   if (should_enable(*versions, feature_support, false)) ...

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/preset_env_base/targets.h"

namespace quarn::preset_env_base {

using Versions = BrowserData;

inline constexpr size_t kAndroid = 17;
inline constexpr size_t kChrome = 0;
inline constexpr size_t kNode = 13;

// True when no browser has a version.
bool is_any_target(const Versions& v);

// Stores `value` under a field name and returns the slot's previous value.
Result<std::optional<Version>, Error> insert(Versions& v, std::string_view field,
                                             std::optional<Version> value);

// Whether targets that lack support in some target browser need the feature.
bool should_enable(const Versions& targets, const Versions& feature, bool default_value);

std::string debug_text(const Version& v);
std::string debug_text(const Versions& v);
std::string debug_text(const Query& q);
std::string debug_text(const Targets& t);

// The resolver's answer, browser name and version text pairs, reduced to the
// smallest version per browser.
Result<Versions, Error> parse_versions(
    const std::vector<std::pair<std::string, std::string>>& answer);

// One query through the process-wide cache.
Result<Versions, Error> query_exec(const Query& q);

// Absent targets give no browser at all.
Result<Versions, Error> targets_to_versions(std::optional<Targets> targets);

// ---- the query resolver ----------------------------------------------------

// The browsers a list of query texts selects, as "name version" pairs, with
// mobile browsers answered from their desktop data and versions missing from
// the release data giving nothing. `now_ms` fixes the clock (milliseconds
// since the epoch; -1 for the current time) for the date-relative queries.
Result<std::vector<std::pair<std::string, std::string>>, Error> resolve(
    const std::vector<std::string>& queries, double now_ms = -1);

}  // namespace quarn::preset_env_base
