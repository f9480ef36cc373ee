#pragma once
// The CSS compatibility compiler: rewrites a stylesheet's rules in place into
// syntax older browsers understand, one switchable feature per bit.

#include <cstdint>
#include <vector>

#include "quarn/css/ast/ast.h"

namespace quarn::css {

struct CompatFeatures {
  static constexpr uint64_t nesting = 1u << 0;
  static constexpr uint64_t custom_media = 1u << 1;
  static constexpr uint64_t media_ranges = 1u << 2;
  static constexpr uint64_t hex_alpha = 1u << 3;
  static constexpr uint64_t alpha_function_names = 1u << 4;
  static constexpr uint64_t comma_color_arguments = 1u << 5;
  static constexpr uint64_t legacy_rgb_and_hsl = 1u << 6;
  static constexpr uint64_t hwb = 1u << 7;
  static constexpr uint64_t not_selector_list = 1u << 8;

  uint64_t bits = 0;
  bool has(uint64_t f) const { return (bits & f) != 0; }
};

class CompatCompiler {
 public:
  explicit CompatCompiler(CompatFeatures features) : features_(features) {}

  struct PendingMediaQueryParts {
    bool set = false;
    Option<Ident> modifier;
    Option<MediaType> media_type;
  };

  PendingMediaQueryParts pending_media_query_parts;
  std::vector<CustomMediaQuery> custom_media_definitions;
  CompatFeatures features() const { return features_; }
  bool in_supports = false;

 private:
  CompatFeatures features_;
};

// Runs the compiler over a rule list (a stylesheet's rules), in place. Nodes
// are made in the current CSS arena.
void compile_compat(CompatCompiler& compiler, Vec<Rule>& rules);

// The steps, for tests and for the passes that share them.
Vec<Rule> extract_nested_rules(CompatCompiler& compiler, QualifiedRule& parent);
void nest_selectors(const QualifiedRulePrelude& parent, QualifiedRule& nested);
void hex_alpha_to_rgba(ComponentValue& value);
void comma_separate_color_arguments(AbsoluteColorBase& color);
void fix_alpha_function_name(AbsoluteColorBase& color);
void convert_legacy_rgb_and_hsl(AbsoluteColorBase& color);
void hwb_to_rgb_function(AbsoluteColorBase& color);
void rewrite_media_range(MediaInParens& node);
void split_not_selector_list(CompoundSelector& compound);

}  // namespace quarn::css
