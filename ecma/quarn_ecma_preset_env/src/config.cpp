/*
 * Turns a feature name into its index in kFeatureNames, trying the exact name first and then the
 * listed proposal- spellings.
 */
#include "quarn/ecma/preset_env/config.h"

namespace quarn::preset_env {

std::optional<uint8_t> feature_from_name(std::string_view name) {
  for (size_t k = 0; k < kFeatureNames.size(); ++k)
    if (kFeatureNames[k] == name) return static_cast<uint8_t>(k);
  static constexpr std::string_view kProposals[] = {
      "object-rest-spread",          "async-generator-functions",
      "unicode-property-regex",      "json-strings",
      "optional-catch-binding",      "export-namespace-from",
      "nullish-coalescing-operator", "logical-assignment-operators",
      "optional-chaining",           "class-properties",
      "numeric-separator",           "private-methods",
      "class-static-block",          "private-property-in-object",
  };
  constexpr std::string_view kPrefix = "proposal-";
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  std::string_view suffix = name.substr(kPrefix.size());
  // "proposal-json-strings" is looked up again as "transform-json-strings". That name lacks the
  // prefix, so the recursion stops after one level and gives nullopt if the table has no such
  // name.
  for (std::string_view p : kProposals)
    if (p == suffix) return feature_from_name("transform-" + std::string(p));
  return std::nullopt;
}

}  // namespace quarn::preset_env
