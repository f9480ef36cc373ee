/*
 * Applies the enabled rewrites during a mutating walk of the tree. Apart from the @supports hook,
 * each override visits the children first and then acts on its own node. The hooks share state
 * through the CompatCompiler: at-rules add custom media definitions, media conditions look them
 * up, and a media type found there waits until the enclosing query takes it. Inside @supports
 * conditions the colour and selector rewrites are off.
 */
#pragma once
// The compiler's hooks on the mutating traversal.

#include "quarn/css/ast/visit.h"
#include "quarn/css/compat/compat.h"

namespace quarn::css {

void substitute_custom_media(CompatCompiler& c, MediaCondition& cond);
void substitute_custom_media_without_or(CompatCompiler& c, MediaConditionWithoutOr& cond);

class CompatWalk : public VisitMut {
 public:
  explicit CompatWalk(CompatCompiler& c) : c_(c) {}

  void visit_mut_at_rule(AtRule& n) override {
    VisitMut::visit_mut_at_rule(n);
    if (c_.features().has(CompatFeatures::custom_media) && n.name.is_ident() && n.prelude &&
        n.prelude->is_custom_media_prelude()) {
      // A copy: a definition inside a block stays printable where it is.
      c_.custom_media_definitions.push_back(clone(n.prelude->custom_media_prelude()));
    }
  }
  void visit_mut_media_query(MediaQuery& n) override {
    VisitMut::visit_mut_media_query(n);
    if (!c_.features().has(CompatFeatures::custom_media)) return;
    if (n.condition) {
      if (n.condition->is_all())
        substitute_custom_media(c_, n.condition->all());
      else
        substitute_custom_media_without_or(c_, n.condition->without_or());
    }
    // Read after the base visit and the substitution above, since either can set these parts. The
    // reset keeps them out of the next query.
    if (c_.pending_media_query_parts.set) {
      n.modifier = std::move(c_.pending_media_query_parts.modifier);
      n.media_type = std::move(c_.pending_media_query_parts.media_type);
      bool empty = n.condition &&
                   ((n.condition->is_all() && n.condition->all().conditions.empty()) ||
                    (n.condition->is_without_or() && n.condition->without_or().conditions.empty()));
      // A definition with a type alone leaves no condition, so `@media (--p)` can become `@media
      // print`.
      if (empty) n.condition.reset();
      c_.pending_media_query_parts = CompatCompiler::PendingMediaQueryParts{};
    }
  }
  void visit_mut_media_in_parens(MediaInParens& n) override {
    VisitMut::visit_mut_media_in_parens(n);
    if (n.is_media_condition() && c_.features().has(CompatFeatures::custom_media))
      substitute_custom_media(c_, n.media_condition());
    if (c_.features().has(CompatFeatures::media_ranges)) rewrite_media_range(n);
  }
  void visit_mut_supports_condition(SupportsCondition& n) override {
    bool saved = c_.in_supports;
    c_.in_supports = true;
    VisitMut::visit_mut_supports_condition(n);
    // Restored, not cleared, because supports conditions can nest.
    c_.in_supports = saved;
  }
  void visit_mut_component_value(ComponentValue& n) override {
    VisitMut::visit_mut_component_value(n);
    if (!c_.in_supports && c_.features().has(CompatFeatures::hex_alpha)) hex_alpha_to_rgba(n);
  }
  void visit_mut_absolute_color_base(AbsoluteColorBase& n) override {
    VisitMut::visit_mut_absolute_color_base(n);
    if (c_.in_supports) return;
    auto f = c_.features();
    // Runs before the renaming, which then counts the comma that replaced a solidus.
    if (f.has(CompatFeatures::comma_color_arguments)) comma_separate_color_arguments(n);
    if (f.has(CompatFeatures::alpha_function_names)) fix_alpha_function_name(n);
    if (f.has(CompatFeatures::legacy_rgb_and_hsl)) convert_legacy_rgb_and_hsl(n);
    if (f.has(CompatFeatures::hwb)) hwb_to_rgb_function(n);
  }
  void visit_mut_compound_selector(CompoundSelector& n) override {
    VisitMut::visit_mut_compound_selector(n);
    if (!c_.in_supports && c_.features().has(CompatFeatures::not_selector_list))
      split_not_selector_list(n);
  }

 private:
  // Not owned: the compiler has to outlive the walk.
  CompatCompiler& c_;
};

}  // namespace quarn::css
