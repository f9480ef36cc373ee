/*
 * Holds the catalogue of feature names and the plain option record that `select_features` takes as
 * its input. A name's position in the catalogue is the feature's index, which include and exclude
 * entries store and `Selection::enabled` is sized by. Moving a name therefore changes the meaning
 * of stored indices, and the catalogue must stay small enough for `uint8_t`.
 */
#pragma once
// Preset-env's configuration: the features it can enable, what to include or
// exclude, the polyfill mode and the browser targets. The driver reads it from
// `env`.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/preset_env_base/targets.h"

namespace quarn::preset_env {

using preset_env_base::Targets;
using preset_env_base::Version;

// The features the preset can enable, in value order.
inline constexpr std::array<std::string_view, 55> kFeatureNames = {
    "transform-template-literals",
    "transform-literals",
    "transform-function-name",
    "transform-arrow-functions",
    "transform-block-scoped-functions",
    "transform-classes",
    "transform-object-super",
    "transform-shorthand-properties",
    "transform-duplicate-keys",
    "transform-computed-properties",
    "transform-for-of",
    "transform-sticky-regex",
    "transform-dotall-regex",
    "transform-unicode-regex",
    "transform-spread",
    "transform-parameters",
    "transform-destructuring",
    "transform-block-scoping",
    "transform-typeof-symbol",
    "transform-new-target",
    "transform-regenerator",
    "transform-exponentiation-operator",
    "transform-async-to-generator",
    "transform-async-generator-functions",
    "transform-object-rest-spread",
    "transform-unicode-property-regex",
    "transform-json-strings",
    "transform-optional-catch-binding",
    "transform-named-capturing-groups-regex",
    "transform-member-expression-literals",
    "transform-property-literals",
    "transform-reserved-words",
    "transform-export-namespace-from",
    "transform-nullish-coalescing-operator",
    "transform-logical-assignment-operators",
    "transform-optional-chaining",
    "transform-class-properties",
    "transform-numeric-separator",
    "transform-private-methods",
    "transform-class-static-block",
    "transform-private-property-in-object",
    "transform-unicode-escapes",
    "transform-unicode-sets-regex",
    "transform-duplicate-named-capturing-groups-regex",
    "bugfix/transform-async-arrows-in-class",
    "bugfix/transform-edge-default-parameters",
    "bugfix/transform-tagged-template-caching",
    "bugfix/transform-safari-id-destructuring-collision-in-function-expression",
    "bugfix/transform-edge-function-name",
    "bugfix/transform-safari-block-shadowing",
    "bugfix/transform-safari-for-shadowing",
    "bugfix/transform-v8-spread-parameters-in-optional-chaining",
    "bugfix/transform-v8-static-class-fields-redefine-readonly",
    "bugfix/transform-firefox-class-in-computed-class-key",
    "bugfix/transform-safari-class-field-initializer-scope",
};

// The feature index of a name (the "proposal-" names included), or nullopt.
std::optional<uint8_t> feature_from_name(std::string_view name);

// One include or exclude entry, either a feature or a module name. `is_feature` must be consulted
// first: index 0 is a real feature, "transform-template-literals", so a zero in `feature` says
// nothing by itself.
struct FeatureOrModule {
  bool is_feature = false;
  uint8_t feature = 0;  // index into kFeatureNames
  std::string module;
  // Compares all three members, the one not in use included, so leave that one at its default or
  // equal entries will differ.
  bool operator==(const FeatureOrModule&) const = default;
};

// Has no value for "off"; that state is the empty optional in `PresetEnvConfig::mode`.
enum class PolyfillMode : uint8_t { Usage, Entry };

struct PresetEnvConfig {
  std::optional<PolyfillMode> mode;
  bool debug = false;
  bool dynamic_import = false;
  bool loose = false;
  std::vector<std::string> skip;
  std::vector<FeatureOrModule> include;
  std::vector<FeatureOrModule> exclude;
  std::optional<Version> core_js;
  // Optional, so that targets nobody gave stay distinct from a `Targets` value that was set.
  std::optional<Targets> targets;
  std::string path;  // the working directory when absent
  bool shipped_proposals = false;
  bool force_all_transforms = false;
  bool bugfixes = false;
  // Lists compare element by element, so the same names in another order make two configurations
  // unequal.
  bool operator==(const PresetEnvConfig&) const = default;
};

}  // namespace quarn::preset_env
