#pragma once
// The CSS vendor prefixer: next to each standard form in a stylesheet it
// inserts the vendor-prefixed forms ("-webkit-", "-moz-", "-o-", "-ms-") of
// declarations, values, at-rules, media features and selectors that one of
// its browser targets needs. Without targets every vendor form is produced.
//
//   auto p = css::prefixer(css::PrefixerOptions{});       // or with targets
//   if (p) css::prefix_stylesheet(*p, sheet);              // in the sheet's arena

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/css/ast/ast.h"
#include "quarn/preset_env_base/targets.h"

namespace quarn::css {

// Wherever forms for several vendors are added, they come in this order.
enum class VendorPrefix : uint8_t { Webkit, Moz, O, Ms };

// A version per browser, in the order of preset_env_base::kBrowserNames.
using BrowserVersions = preset_env_base::BrowserData;

// ---- the feature table -------------------------------------------------------

// Lower and upper version bounds of one feature, both inclusive.
struct PrefixBounds {
  BrowserVersions lower, upper;
};

struct PrefixData;  // a hash map from feature key to PrefixBounds
// The process-wide table, read from the built-in text on first use (threads
// that come first together wait for the one build).
const PrefixData& prefix_data();
// The bounds of one feature key, exact text; null when the table lacks it.
const PrefixBounds* find_prefix_bounds(std::string_view feature);
std::size_t prefix_data_size();
// Reads a table text; the message of a failure names what was wrong.
Result<std::vector<std::pair<std::string, PrefixBounds>>, std::string> read_prefix_data(
    std::string_view text);

// Whether the prefixed form of `feature` is needed for `targets`: always
// without any target version; `fallback` for a key the table lacks.
bool needs_prefix(std::string_view feature, const BrowserVersions& targets, bool fallback);

// ---- the prefixer ------------------------------------------------------------

struct PrefixerOptions {
  std::optional<preset_env_base::Targets> targets;  // absent: every vendor form
};

// One run's state; built by `prefixer`, used for one stylesheet.
struct VendorPrefixer {
  BrowserVersions targets;
  std::vector<std::pair<VendorPrefix, Rule>> pending_rules;
  std::vector<std::pair<VendorPrefix, AtRule>> pending_block_at_rules;
  std::vector<std::pair<VendorPrefix, QualifiedRule>> pending_block_qualified_rules;
  std::vector<Declaration> pending_declarations;
  Option<SupportsCondition> enclosing_supports;
  Option<SimpleBlock> enclosing_block;
  bool inside_keyframe_block = false;
  std::optional<VendorPrefix> context_prefix;
};

// Fails with "failed to parse targets: ..." when the targets cannot be
// turned into browser versions.
Result<VendorPrefixer, quarn::Error> prefixer(const PrefixerOptions& options);

// Rewrites the sheet's rules in place; nodes are made in the current CSS arena.
void prefix_stylesheet(VendorPrefixer& prefixer, Stylesheet& sheet);

// ---- value-list operations ---------------------------------------------------

// A deep copy of `values` without its Integer, Number and Percentage items.
Vec<ComponentValue> clone_non_numeric_values(const Vec<ComponentValue>& values);
// Moves every pending declaration, in order, to the end of `target`.
void append_declarations_as_values(Vec<ComponentValue>& target, std::vector<Declaration>& pending);

}  // namespace quarn::css
