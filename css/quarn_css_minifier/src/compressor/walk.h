#pragma once
// The compressor's walk: one mutating visitor over the stylesheet. Each
// override runs the rewrites of its node after (or, for declarations, before)
// the default walk of the node's children.

#include <cstdint>
#include <string>
#include <vector>

#include "quarn/css/ast/visit.h"
#include "quarn/css/minifier/minifier.h"

namespace quarn::css {

// The fingerprints of a qualified rule's block and prelude, taken right
// after the rule was visited (its nodes are still in the cache then) for the
// merge tests of the list that holds it.
struct RulePrint {
  const QualifiedRule* rule;
  uint64_t block;
  uint64_t prelude;
  bool blocked;  // blocks_selector_join of the prelude
};

class CompressorWalk : public VisitMut {
 public:
  Compressor c;
  // The prints of the rules visited so far whose list is not compressed yet,
  // in visiting order; each list takes its own from the end.
  std::vector<RulePrint> rule_prints;
  // The namespace prefixes the sheet declares: a selector with any other
  // prefix is invalid and voids its whole list, so it joins no other.
  std::vector<Atom> declared_prefixes;

 private:
  // A sum inside a sum (in parentheses, or as a nested calc()) is simplified
  // as part of the outermost one, which inlines it: simplifying each level
  // again would take quadratic time on deep nesting.
  bool nested_sum_ = false;
  // The unit rewrites of the dimensions of a rebuilt sum, nested sums
  // included (not inside other functions).
  void rewrite_calc_units(CalcSum& n);

 public:
  void visit_mut_stylesheet(Stylesheet& n) override;
  void visit_mut_qualified_rule(QualifiedRule& n) override;
  void visit_mut_at_rule(AtRule& n) override;
  void visit_mut_simple_block(SimpleBlock& n) override;
  void visit_mut_keyframe_block(KeyframeBlock& n) override;
  void visit_mut_declaration(Declaration& n) override;
  void visit_mut_component_value(ComponentValue& n) override;
  void visit_mut_function(Function& n) override;
  void visit_mut_calc_sum(CalcSum& n) override;
  void visit_mut_calc_value(CalcValue& n) override;
  void visit_mut_length(Length& n) override;
  void visit_mut_angle(Angle& n) override;
  void visit_mut_time(Time& n) override;
  void visit_mut_frequency(Frequency& n) override;
  void visit_mut_resolution(Resolution& n) override;
  void visit_mut_flex(Flex& n) override;
  void visit_mut_unknown_dimension(UnknownDimension& n) override;
  void visit_mut_url(Url& n) override;
  void visit_mut_unicode_range(UnicodeRange& n) override;
  void visit_mut_color(Color& n) override;
  void visit_mut_alpha_value(AlphaValue& n) override;
  void visit_mut_import_prelude(ImportPrelude& n) override;
  // text test
  void visit_mut_ident(Ident& n) override;
  void visit_mut_custom_ident(CustomIdent& n) override;
  void visit_mut_dashed_ident(DashedIdent& n) override;
  void visit_mut_custom_property_name(CustomPropertyName& n) override;
  void visit_mut_str(Str& n) override;
  void visit_mut_token_and_span(TokenAndSpan& n) override;
  // media, container, supports
  void visit_mut_media_query_list(MediaQueryList& n) override;
  void visit_mut_media_condition(MediaCondition& n) override;
  void visit_mut_media_condition_without_or(MediaConditionWithoutOr& n) override;
  void visit_mut_media_in_parens(MediaInParens& n) override;
  void visit_mut_media_feature(MediaFeature& n) override;
  void visit_mut_media_feature_value(MediaFeatureValue& n) override;
  void visit_mut_size_feature_value(SizeFeatureValue& n) override;
  void visit_mut_supports_condition(SupportsCondition& n) override;
  void visit_mut_supports_in_parens(SupportsInParens& n) override;
  // selectors
  void visit_mut_selector_list(SelectorList& n) override;
  void visit_mut_forgiving_selector_list(ForgivingSelectorList& n) override;
  void visit_mut_relative_selector_list(RelativeSelectorList& n) override;
  void visit_mut_forgiving_relative_selector_list(ForgivingRelativeSelectorList& n) override;
  void visit_mut_compound_selector(CompoundSelector& n) override;
  void visit_mut_subclass_selector(SubclassSelector& n) override;
  void visit_mut_attribute_selector(AttributeSelector& n) override;
  void visit_mut_pseudo_class_selector(PseudoClassSelector& n) override;
  void visit_mut_pseudo_element_selector(PseudoElementSelector& n) override;
  void visit_mut_an_plus_b(AnPlusB& n) override;
};

// What a calc sum prints as, enough to tell two rounds of its
// simplification apart.
std::string calc_print(const CalcSum& n);

// Whether a prelude's selectors (pseudo-classes and -elements, attribute
// modifiers, namespace prefixes not among `declared`) keep it from joining
// another rule's selectors.
bool blocks_selector_join(const QualifiedRulePrelude& p, const std::vector<Atom>& declared);

// The rule-list passes (rules.cpp); merged rules go back through `walk`.
// `prints_from` is where the list's own rules start in walk.rule_prints.
void compress_rule_list(CompressorWalk& walk, Vec<Rule>& rules, size_t prints_from);
void compress_component_value_list(CompressorWalk& walk, Vec<ComponentValue>& values,
                                   size_t prints_from);

}  // namespace quarn::css
