// The decisions of the target-driven chain: which features the targets still
// need lowered, the mask of those left alone, and the polyfill options.

#include <cstdio>

#include "quarn/ecma/preset_env/preset_env.h"

#include "quarn/common/internal_error.h"

namespace quarn::preset_env {

namespace {

// The bit is a position in Selection::kept_feature_mask, which is built with 64-bit shifts, so it
// must be below 64 and not shared with another feature.
struct ChainFeature {
  std::string_view name;
  int bit;
};

// The features of the chain's members after the regular-expression lowering,
// in run order, with the mask bit each sets when it is left off.
constexpr ChainFeature kChain[] = {
    {"transform-class-static-block", 39},
    {"transform-class-properties", 36},
    {"transform-private-property-in-object", 40},
    {"transform-logical-assignment-operators", 34},
    {"transform-export-namespace-from", 32},
    {"transform-nullish-coalescing-operator", 33},
    {"transform-optional-chaining", 35},
    {"transform-optional-catch-binding", 27},
    {"transform-object-rest-spread", 24},
    {"transform-async-generator-functions", 23},
    {"transform-async-to-generator", 22},
    {"transform-exponentiation-operator", 21},
    {"transform-block-scoped-functions", 4},
    {"transform-template-literals", 0},
    {"transform-classes", 5},
    {"transform-spread", 14},
    {"transform-object-super", 6},
    {"transform-function-name", 2},
    {"transform-shorthand-properties", 7},
    {"transform-parameters", 15},
    {"transform-arrow-functions", 3},
    {"transform-duplicate-keys", 8},
    {"transform-sticky-regex", 11},
    {"transform-typeof-symbol", 18},
    {"transform-for-of", 10},
    {"transform-computed-properties", 9},
    {"transform-destructuring", 16},
    {"transform-block-scoping", 17},
    {"transform-regenerator", 20},
    {"transform-new-target", 19},
    {"transform-property-literals", 30},
    {"transform-member-expression-literals", 29},
    {"transform-reserved-words", 31},
    {"bugfix/transform-edge-default-parameters", 43},
    {"bugfix/transform-async-arrows-in-class", 42},
    {"bugfix/transform-tagged-template-caching", 44},
    {"bugfix/transform-safari-id-destructuring-collision-in-function-expression", 45},
};

// The value passed to is_needed as its last argument. It matters just for features that were not
// already settled by the exclude list, force_all_transforms, any_target or the include list.
bool default_on(std::string_view name) {
  return name == "transform-template-literals" || name == "transform-spread" ||
         name == "transform-for-of" || name == "transform-computed-properties" ||
         name == "transform-destructuring" || name == "transform-block-scoping" ||
         name == "transform-regenerator" || name == "transform-new-target";
}

// Keeps the order in which names were first given and ignores repeats.
void add_unique(std::vector<std::string>& list, const std::string& name) {
  for (const std::string& s : list)
    if (s == name) return;
  list.push_back(name);
}

}  // namespace

// True when the feature was left off, meaning its syntax is kept. For "transform-classes" that is
// bit 5, so a mask of 32 gives true. The feature must be in kChain: an unknown name, or one
// without a bit such as "transform-private-methods", ends at -1 and fails the assertion.
bool Selection::keeps(std::string_view feature) const {
  std::optional<uint8_t> f = feature_from_str(feature);
  int bit = f ? mask_bit(*f) : -1;
  QUARN_ASSERT(bit >= 0);
  return (kept_feature_mask >> bit) & 1;
}

// Returns -1 for a feature outside kChain, so callers must check before shifting by the result.
int mask_bit(uint8_t feature) {
  for (const ChainFeature& c : kChain)
    if (c.name == feature_name(feature)) return c.bit;
  return -1;
}

// Resolves the targets, settles every feature through decide, and then fills the options that
// inject_polyfills reads. Fails if the targets cannot be parsed or if polyfills are requested for
// an unsupported core-js major version.
Result<Selection, Error> select_features(const PresetEnvConfig& config, Mark unresolved_mark) {
  auto resolved = preset_env_base::targets_to_versions(config.targets);
  if (!resolved.is_ok()) return Err{std::move(resolved).error().context("failed to parse targets")};
  Selection s;
  const Versions& versions = resolved.value();
  bool any_target = preset_env_base::is_any_target(versions);

  std::array<bool, kFeatureCount> included{}, excluded{};
  std::vector<std::string> include_modules, exclude_modules;
  // The include and exclude lists mix features and polyfill modules. Features become flags for
  // decide; module names are passed on to the injector.
  for (const FeatureOrModule& e : config.include) {
    if (e.is_feature)
      included[e.feature] = true;
    else
      add_unique(include_modules, e.module);
  }
  for (const FeatureOrModule& e : config.exclude) {
    if (e.is_feature)
      excluded[e.feature] = true;
    else
      add_unique(exclude_modules, e.module);
  }
  // The order of these tests sets the precedence. Exclusion wins over everything, so a feature in
  // both lists is off, even with force_all_transforms. Inclusion then overrides the targets, which
  // are consulted last. The name must be a known feature, since the lookup result is dereferenced
  // unchecked.
  auto decide = [&](std::string_view name) {
    uint8_t f = *feature_from_str(name);
    if (excluded[f]) return false;
    if (config.force_all_transforms || any_target) return true;
    if (included[f]) return true;
    return is_needed(f, versions, config.bugfixes, default_on(name));
  };

  RegExpFeatures& re = s.regexp;
  re.dot_all = decide("transform-dotall-regex");
  re.named_groups = decide("transform-named-capturing-groups-regex");
  // Also part of kChain below. Both places call decide with the same inputs, so they agree.
  re.sticky = decide("transform-sticky-regex");
  re.property_escapes = decide("transform-unicode-property-regex");
  re.unicode = decide("transform-unicode-regex");
  re.unicode_sets = decide("transform-unicode-sets-regex");
  // A target without the flag refuses a whole file that holds `/a/d`.
  re.indices = config.force_all_transforms || any_target || regexp_indices_needed(versions);
  re.on =
      re.dot_all || re.named_groups || re.sticky || re.property_escapes || re.unicode || re.indices;

  std::string debug;
  for (const ChainFeature& c : kChain) {
    bool on = decide(c.name);
    s.enabled[*feature_from_str(c.name)] = on;
    // The mask records what is off, the reverse of enabled. The 64-bit one is needed because bits
    // go up to 45, beyond a 32-bit shift. Leaving off "transform-classes" and
    // "transform-arrow-functions" sets bits 5 and 3, giving 40.
    if (!on) s.kept_feature_mask |= uint64_t{1} << c.bit;
    if (config.debug) debug += std::string(c.name) + ": " + (on ? "true" : "false") + "\n";
  }
  // Switches no member of its own; the class-properties member runs for it.
  s.enabled[*feature_from_str("transform-private-methods")] = decide("transform-private-methods");
  if (config.debug) {
    debug += "Targets: " + preset_env_base::debug_text(versions) + "\n";
    // Written in one call with an explicit length, then flushed so that the text appears before
    // any later failure.
    std::fwrite(debug.data(), 1, debug.size(), stdout);
    std::fflush(stdout);
  }

  PolyfillInjector& p = s.polyfills;
  p.targets = versions;
  p.include_modules = std::move(include_modules);
  p.exclude_modules = std::move(exclude_modules);
  // Without a configured version this is 3.0.0, and corejs3_module_needed then drops modules that
  // arrived in 3.1 or later.
  p.core_js_version = config.core_js.value_or(Version{3, 0, 0});
  p.unresolved_mark = unresolved_mark;
  p.shipped_proposals = config.shipped_proposals;
  // The same decision the chain uses, so the regenerator runtime is loaded or removed in step with
  // the transform.
  p.regenerator = decide("transform-regenerator");
  p.mode = config.mode;
  // The same condition that inject_polyfills tests, reported here before any program is processed.
  // With no mode set the version is not used, so it is not checked.
  if (p.mode && p.core_js_version.major != 2 && p.core_js_version.major != 3)
    return Err{Error("not implemented: corejs version other than 2 / 3")};
  return s;
}

}  // namespace quarn::preset_env
