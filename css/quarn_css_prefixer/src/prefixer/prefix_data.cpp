// The prefixer's feature table: read once per process from the built-in text
// (prefix_data.inc, written by scripts/gen_prefix_data.mjs).
#include <cmath>
#include <string>
#include <string_view>

#include "absl/container/flat_hash_map.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/json.h"
#include "quarn/css/prefixer/prefixer.h"
#include "quarn/preset_env_base/lib.h"

namespace quarn::css {

// Answers whether a CSS feature needs a vendor prefix for a set of target browsers. The built-in
// JSON text is parsed into rows of lower and upper version bounds, and a map from feature name to
// row is laid over them. The first lookup triggers the parse, and later lookups share the same
// constant table. The map's keys and pointers refer into the rows, so the rows must stay unchanged
// for as long as the map is used.
struct PrefixData {
  std::vector<std::pair<std::string, PrefixBounds>> rows;
  absl::flat_hash_map<std::string_view, const PrefixBounds*> map;
};

namespace {

constexpr std::string_view kPrefixDataText =
#include "prefix_data.inc"
    ;

std::string accepted_keys() {
  std::string out;
  for (auto name : preset_env_base::kBrowserNames) {
    if (!out.empty()) out += ", ";
    out += "`";
    out += name;
    out += "`";
  }
  return out;
}

Result<std::optional<preset_env_base::Version>, std::string> read_bound(const json::Value& v) {
  if (v.is_null()) return std::optional<preset_env_base::Version>();
  if (v.is_number()) {
    double d = v.as_number();
    // Written as a negated comparison so that NaN is rejected too; the upper limit is the largest
    // uint32_t, which keeps the cast below in range.
    if (!(d >= 0) || d > 4294967295.0)
      return Err{std::string("invalid value: expected a browser version")};
    // A number gives only the major version: 10.9 becomes 10.0.0. A bound with a minor part has to
    // be written as a string.
    return std::optional<preset_env_base::Version>(
        preset_env_base::Version{static_cast<uint32_t>(std::floor(d)), 0, 0});
  }
  if (v.is_string()) {
    auto parsed = preset_env_base::version_from_str(v.as_string());
    if (!parsed)
      return Err{"invalid value: string \"" + v.as_string() + "\", expected a browser version"};
    return std::optional<preset_env_base::Version>(*parsed);
  }
  return Err{std::string("invalid type: expected a browser version")};
}

// Accepts two forms: an array, matched to browsers by position, or an object keyed by browser
// name. Browsers left out keep an empty bound, and the first bad entry fails the whole read.
Result<BrowserVersions, std::string> read_bounds(const json::Value& v) {
  BrowserVersions out;
  if (v.is_array()) {
    const auto& items = v.as_array();
    if (items.size() > out.versions.size())
      return Err{std::string("invalid length: expected struct BrowserData with 26 elements")};
    for (std::size_t i = 0; i < items.size(); ++i) {
      auto b = read_bound(items[i]);
      if (b.is_err()) return Err{std::move(b).error()};
      out.versions[i] = *b;
    }
    return out;
  }
  if (!v.is_object()) return Err{std::string("invalid type: expected struct BrowserData")};
  std::array<bool, 26> seen{};
  for (const auto& [key, value] : v.as_object()) {
    // The size of the name list stands for "not found". A found index is used directly on the
    // versions, so both lists must share one order.
    std::size_t index = preset_env_base::kBrowserNames.size();
    for (std::size_t i = 0; i < preset_env_base::kBrowserNames.size(); ++i)
      if (preset_env_base::kBrowserNames[i] == key) index = i;
    if (index == preset_env_base::kBrowserNames.size())
      return Err{"unknown field `" + key + "`, expected one of " + accepted_keys()};
    if (seen[index]) return Err{"duplicate field `" + key + "`"};
    seen[index] = true;
    auto b = read_bound(value);
    if (b.is_err()) return Err{std::move(b).error()};
    out.versions[index] = *b;
  }
  return out;
}

PrefixData load_prefix_data() {
  auto rows = read_prefix_data(kPrefixDataText);
  if (rows.is_err()) internal_error("failed to parse json: " + rows.error());
  PrefixData data;
  data.rows = std::move(*rows);
  // The map is filled only after the rows are in their final place, since growing the vector would
  // leave its views and pointers dangling.
  data.map.reserve(data.rows.size());
  // A repeated key replaces the earlier row.
  for (const auto& [key, bounds] : data.rows)
    data.map.insert_or_assign(std::string_view(key), &bounds);
  return data;
}

}  // namespace

// Keeps rows in the order the parsed object yields them and does not merge repeated keys.
Result<std::vector<std::pair<std::string, PrefixBounds>>, std::string> read_prefix_data(
    std::string_view text) {
  auto doc = json::parse(text);
  if (doc.is_err()) return Err{doc.error().to_string()};
  if (!doc->is_object()) return Err{std::string("invalid type: expected a map")};
  std::vector<std::pair<std::string, PrefixBounds>> rows;
  for (const auto& [key, value] : doc->as_object()) {
    if (!value.is_array()) return Err{std::string("invalid type: expected an array of length 2")};
    const auto& pair = value.as_array();
    if (pair.size() != 2)
      return Err{"invalid length " + std::to_string(pair.size()) +
                 ", expected an array of length 2"};
    auto lower = read_bounds(pair[0]);
    if (lower.is_err()) return Err{std::move(lower).error()};
    auto upper = read_bounds(pair[1]);
    if (upper.is_err()) return Err{std::move(upper).error()};
    rows.emplace_back(key, PrefixBounds{*lower, *upper});
  }
  return rows;
}

const PrefixData& prefix_data() {
  // The rows must not move once the map points into them.
  static const PrefixData data = load_prefix_data();
  return data;
}

// Returns null for a feature the table lacks; otherwise the pointer refers into the shared static
// table, so callers must not free it.
const PrefixBounds* find_prefix_bounds(std::string_view feature) {
  const auto& map = prefix_data().map;
  auto it = map.find(feature);
  return it == map.end() ? nullptr : it->second;
}

std::size_t prefix_data_size() {
  return prefix_data().map.size();
}

// True as soon as one target lies within its browser's bounds, both ends included. With bounds 4
// to 25, target 25 needs the prefix and 26 does not. The fallback is returned only for a feature
// without a row, not when no target matches.
bool needs_prefix(std::string_view feature, const BrowserVersions& targets, bool fallback) {
  if (preset_env_base::is_any_target(targets)) return true;
  const PrefixBounds* bounds = find_prefix_bounds(feature);
  if (bounds == nullptr) return fallback;
  constexpr std::size_t kAndroid = preset_env_base::kAndroid, kChrome = preset_env_base::kChrome;
  for (std::size_t b = 0; b < targets.versions.size(); ++b) {
    const auto& target = targets.versions[b];
    if (!target) continue;
    auto lower = bounds->lower.versions[b];
    // Android borrows Chrome's bound where its own is empty, separately for each end, so its own
    // lower bound can be paired with Chrome's upper one.
    if (!lower && b == kAndroid) lower = bounds->lower.versions[kChrome];
    // Without a lower bound the browser never asks for the prefix, even if an upper bound is set.
    if (!lower || *target < *lower) continue;
    auto upper = bounds->upper.versions[b];
    if (!upper && b == kAndroid) upper = bounds->upper.versions[kChrome];
    // A missing upper bound means the range is open: every version from the lower bound on needs
    // the prefix.
    if (!upper || *target <= *upper) return true;
  }
  return false;
}

}  // namespace quarn::css
