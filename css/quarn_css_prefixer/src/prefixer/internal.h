#pragma once
// What the prefixer's files share: the walk over the tree and the helpers of
// the declaration rules.

#include <functional>
#include <string_view>

#include "quarn/css/ast/visit.h"
#include "quarn/css/prefixer/prefixer.h"

namespace quarn::css {

// The prefixer's traversal: its overrides are the visiting steps, every
// other node is walked by the default steps.
class PrefixWalk : public VisitMut {
 public:
  explicit PrefixWalk(VendorPrefixer& p) : p(p) {}
  VendorPrefixer& p;
  // How many style rules enclose the node being visited. A style rule nested
  // deeper than kMaxCopiedRuleDepth gets no selector copies: each copy
  // carries the rules nested in it, which are copied again, so copies of
  // deeply nested rules grow exponentially with the depth.
  static constexpr uint32_t kMaxCopiedRuleDepth = 4;
  uint32_t style_rule_depth = 0;

  bool needs(std::string_view feature, bool fallback) const {
    return needs_prefix(feature, p.targets, fallback);
  }
  bool context_allows(VendorPrefix v) const { return !p.context_prefix || *p.context_prefix == v; }

  void visit_mut_declaration(Declaration& n) override { prefix_declaration(n); }
  void visit_mut_at_rule(AtRule& n) override { prefix_at_rule(n); }
  void visit_mut_qualified_rule(QualifiedRule& n) override { prefix_qualified_rule(n); }
  void visit_mut_simple_block(SimpleBlock& n) override { prefix_simple_block(n); }
  void visit_mut_supports_condition(SupportsCondition& n) override { prefix_supports_condition(n); }
  void visit_mut_supports_in_parens(SupportsInParens& n) override { prefix_supports_in_parens(n); }
  void visit_mut_import_conditions(ImportConditions& n) override { prefix_import_conditions(n); }
  void visit_mut_media_query_list(MediaQueryList& n) override { prefix_media_query_list(n); }
  void visit_mut_keyframe_block(KeyframeBlock& n) override;

  void visit_rule(Rule& rule);
  void prefix_simple_block(SimpleBlock& block);
  void prefix_supports_condition(SupportsCondition& condition);
  void prefix_supports_in_parens(SupportsInParens& node);
  void prefix_import_conditions(ImportConditions& conditions);
  void prefix_at_rule(AtRule& rule);
  void prefix_qualified_rule(QualifiedRule& rule);
  void prefix_media_query_list(MediaQueryList& list);
  void prefix_declaration(Declaration& decl);

  void add_at_rule(VendorPrefix prefix, const AtRule& rule);
  void add_qualified_rule(VendorPrefix prefix, QualifiedRule rule);

  // Declaration rules (declaration.cpp).
  using Producer = std::function<Vec<ComponentValue>()>;
  struct Copies;
  void add_vendor_declaration(const Declaration& given, VendorPrefix prefix, std::string_view name,
                              const Producer& value);
  void add_alternative_declaration(const Declaration& given, std::string_view name,
                                   const Producer* value);
  void append_same_name(const Declaration& given, Vec<ComponentValue> value);
  void run_property_rule(Declaration& given, Copies& c);
};

// ---- value helpers (rewriters.cpp) -----------------------------------------

Vec<ComponentValue> clone_values(const Vec<ComponentValue>& values);
bool values_equal_ignoring_spans(const Vec<ComponentValue>& a, const Vec<ComponentValue>& b);
bool ascii_ieq(std::string_view a, std::string_view b);
std::string_view function_name_text(const Function& f);
void set_function_name(Function& f, std::string_view name);
Ident make_ident(std::string_view text, Span span = Span());
ComponentValue ident_value(std::string_view text);

void replace_ident_in(Vec<ComponentValue>& values, std::string_view from, std::string_view to);
void rename_function_in(Vec<ComponentValue>& values, std::string_view from, std::string_view to);
void rewrite_gradients(Vec<ComponentValue>& values, std::string_view from, std::string_view to);
void rewrite_cross_fade(Vec<ComponentValue>& values, std::string_view from, std::string_view to);
void rewrite_image_set(Vec<ComponentValue>& values, std::string_view from, std::string_view to);
void rewrite_calc(Vec<ComponentValue>& values, std::optional<std::string_view> to);
void rewrite_clamp(Vec<ComponentValue>& values);
// True when a format() keyword was turned into a string.
bool rewrite_font_formats(Vec<ComponentValue>& values);

// Legacy value maps.
std::optional<std::pair<std::string_view, std::string_view>> flex_direction_to_box_orient(
    const Vec<ComponentValue>& values, uint32_t index);
Vec<ComponentValue> box_pack_values(const Vec<ComponentValue>& values);
Vec<ComponentValue> flex_pack_values(const Vec<ComponentValue>& values);
Vec<ComponentValue> box_align_values(const Vec<ComponentValue>& values);
Vec<ComponentValue> flex_line_pack_values(const Vec<ComponentValue>& values);
Vec<ComponentValue> ms_touch_action_values(const Vec<ComponentValue>& values,
                                           const BrowserVersions& targets);
Vec<ComponentValue> zero_basis_to_px(const Vec<ComponentValue>& values);
Vec<ComponentValue> single_ident_value(std::string_view text);
Vec<ComponentValue> single_integer_value(int64_t n);
Vec<ComponentValue> single_component_value(const ComponentValue& value);

}  // namespace quarn::css
