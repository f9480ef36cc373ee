// The prefixer's frame: construction, the stylesheet and block walks that
// place the added nodes, supports alternatives, and the vendor copies of
// at-rules, media queries and selectors.
#include <cmath>
#include <string_view>

#include "internal.h"
#include "quarn/common/stack_guard.h"
#include "quarn/css/utils/utils.h"
#include "quarn/preset_env_base/lib.h"

namespace quarn::css {

// A failure to turn the targets into browser versions is returned with context added, so no
// prefixer exists without parsed versions. On success only targets is set, and the queues and
// context keep their initial state.
Result<VendorPrefixer, quarn::Error> prefixer(const PrefixerOptions& options) {
  auto versions = preset_env_base::targets_to_versions(options.targets);
  if (versions.is_err()) return Err{std::move(versions).error().context("failed to parse targets")};
  VendorPrefixer p;
  p.targets = *versions;
  return p;
}

// Moves the rules out, walks them one at a time and rebuilds the list. Vendor copies queued during
// a rule's visit go in ahead of that rule, so in a browser that knows both forms the standard one
// comes later and wins the cascade.
void prefix_stylesheet(VendorPrefixer& p, Stylesheet& sheet) {
  PrefixWalk walk(p);
  Vec<Rule> rules = std::move(sheet.rules);
  Vec<Rule> out;
  out.reserve(rules.size());
  for (auto& rule : rules) {
    walk.visit_rule(rule);
    // The queue is moved to a local and cleared first, because visiting a copy below may append to
    // p.pending_rules while this loop runs.
    auto queued = std::move(p.pending_rules);
    p.pending_rules.clear();
    for (auto& [prefix, copy] : queued) {
      bool repeated = false;
      // A copy equal to a rule already emitted is dropped, so a vendor rule that the author placed
      // ahead of the standard one is not doubled. Spans are ignored because a copy carries the
      // span of its source.
      for (const auto& earlier : out)
        if (eq_ignore_span(earlier, copy)) {
          repeated = true;
          break;
        }
      if (repeated) continue;
      // A copy holds its block as written, so it still needs a walk of its own. During that walk
      // p.context_prefix names the vendor the copy is for, and the earlier context is put back
      // afterwards.
      auto saved = p.context_prefix;
      p.context_prefix = prefix;
      walk.visit_rule(copy);
      out.push_back(std::move(copy));
      p.context_prefix = saved;
    }
    out.push_back(std::move(rule));
  }
  sheet.rules = std::move(out);
}

// Qualified rules and at-rules go to the functions that can queue copies. The remaining kind is a
// bare list of values, which are visited in place.
void PrefixWalk::visit_rule(Rule& rule) {
  if (rule.is_qualified_rule())
    prefix_qualified_rule(rule.qualified_rule());
  else if (rule.is_at_rule())
    prefix_at_rule(rule.at_rule());
  else
    for (auto& v : rule.list_of_component_values().children) visit_mut_component_value(v);
}

// The flag is saved and restored, not simply cleared, so the caller's value survives when this
// returns.
void PrefixWalk::visit_mut_keyframe_block(KeyframeBlock& n) {
  bool saved = p.inside_keyframe_block;
  p.inside_keyframe_block = true;
  prefix_simple_block(n.block);
  p.inside_keyframe_block = saved;
}

namespace {

// The copy of a block the declaration rules search: they read only the
// declarations standing directly in it, and copying nested rules as well
// would cost the square of the nesting depth.
SimpleBlock declarations_of(const SimpleBlock& block) {
  SimpleBlock out;
  out.span = block.span;
  out.name = block.name;
  for (const auto& v : block.value)
    if (v.kind == ComponentValue::Kind::Declaration) out.value.push_back(clone(v));
  return out;
}

}  // namespace

// Rebuilds the block so that whatever visiting a value queued stands directly before that value.
// If visiting declaration d queues x and y, the block [d] becomes [x, y, d], which leaves the
// author's declaration last and therefore the winner.
void PrefixWalk::prefix_simple_block(SimpleBlock& block) {
  // enclosing_block does two jobs: it holds the declarations of the current block, and its mere
  // presence tells add_at_rule and add_qualified_rule to queue into the block instead of the
  // sheet. It must be restored at the end, or rules after this block would be taken as nested in
  // it.
  Option<SimpleBlock> saved_block = std::move(p.enclosing_block);
  // Taken before the values are moved out on the next line, since the block is empty from then on
  // until the rebuilt list is stored.
  p.enclosing_block.emplace(declarations_of(block));
  Vec<ComponentValue> values = std::move(block.value);
  Vec<ComponentValue> out;
  out.reserve(values.size());
  // Emits the queued at-rule copies. Their preludes and blocks are walked here directly and not
  // through prefix_at_rule, so a copy is not itself a source of further copies. The block call can
  // recurse into this same function, hence the local queue.
  auto drain_at_rules = [&] {
    auto queued = std::move(p.pending_block_at_rules);
    p.pending_block_at_rules.clear();
    for (auto& [prefix, rule] : queued) {
      auto saved = p.context_prefix;
      p.context_prefix = prefix;
      if (rule.prelude) VisitMut::visit_mut_at_rule_prelude(*rule.prelude);
      if (rule.block) prefix_simple_block(*rule.block);
      out.push_back(ComponentValue(std::move(rule)));
      p.context_prefix = saved;
    }
  };
  for (auto& value : values) {
    visit_mut_component_value(value);
    // Before a nested rule come, in this order, any pending declarations, the copies of qualified
    // rules, and then the copies of at-rules. The rule itself is pushed last.
    if (value.kind == ComponentValue::Kind::AtRule ||
        value.kind == ComponentValue::Kind::QualifiedRule) {
      append_declarations_as_values(out, p.pending_declarations);
      auto queued = std::move(p.pending_block_qualified_rules);
      p.pending_block_qualified_rules.clear();
      for (auto& [prefix, rule] : queued) {
        auto saved = p.context_prefix;
        p.context_prefix = prefix;
        // Walks the copy's prelude and block without prefix_qualified_rule, which would look for
        // selectors to rename and could queue the copy again.
        VisitMut::visit_mut_qualified_rule_prelude(rule.prelude);
        // The copy's block counts as one level of nesting, just as the original's does, so the
        // depth limit on copying applies equally inside both.
        ++style_rule_depth;
        prefix_simple_block(rule.block);
        --style_rule_depth;
        out.push_back(ComponentValue(std::move(rule)));
        p.context_prefix = saved;
      }
      drain_at_rules();
    } else if (value.kind == ComponentValue::Kind::Declaration) {
      // Pending declarations belong to the declaration just visited and must leave the queue now,
      // before a later value could pick them up.
      append_declarations_as_values(out, p.pending_declarations);
      drain_at_rules();
    }
    out.push_back(std::move(value));
  }
  block.value = std::move(out);
  p.enclosing_block = std::move(saved_block);
}

namespace {

// Returns a reference to the operand inside the part, whatever joins it to its neighbours. A
// caller can then replace the operand while the "not", "and" or "or" around it stays.
SupportsInParens& in_parens_of(SupportsConditionType& part) {
  switch (part.kind) {
    case SupportsConditionType::Kind::Not:
      return part.not_().condition;
    case SupportsConditionType::Kind::And:
      return part.and_().condition;
    case SupportsConditionType::Kind::Or:
      return part.or_().condition;
    case SupportsConditionType::Kind::SupportsInParens:
      return part.supports_in_parens();
  }
  QUARN_UNREACHABLE();
}

SupportsConditionType or_part(Declaration decl) {
  SupportsOr alt;
  alt.condition = SupportsInParens(SupportsFeature(std::move(decl)));
  return SupportsConditionType(std::move(alt));
}

// An "or" part the author wrote carries its keyword; ours has none.
bool same_alternative(const SupportsConditionType& a, const SupportsConditionType& b) {
  // Comparing only the operands lets an authored "or (display: -webkit-flex)" match a generated
  // part, which would differ as a whole because of the keyword.
  if (a.kind == SupportsConditionType::Kind::Or && b.kind == SupportsConditionType::Kind::Or)
    return eq_ignore_span(a.or_().condition, b.or_().condition);
  return eq_ignore_span(a, b);
}

// The copy of a condition that the alternatives are checked against: only
// its "or" parts holding a feature can equal one, and copying the nested
// conditions too would cost the square of the nesting depth.
SupportsCondition alternatives_of(const SupportsCondition& condition) {
  SupportsCondition out;
  out.span = condition.span;
  for (const auto& part : condition.conditions)
    if (part.kind == SupportsConditionType::Kind::Or &&
        part.or_().condition.kind == SupportsInParens::Kind::Feature)
      out.conditions.push_back(clone(part));
  return out;
}

}  // namespace

// Calls itself through prefix_supports_in_parens for nested conditions, so each level first makes
// sure there is stack left. Each level also sets its own enclosing_supports and gives the outer
// one back when done.
void PrefixWalk::prefix_supports_condition(SupportsCondition& condition) {
  ensure_sufficient_stack([&] {
    Option<SupportsCondition> saved = std::move(p.enclosing_supports);
    // Captured before the loop, since the loop replaces operands in place and the check for
    // existing alternatives needs the parts as they stood on entry.
    p.enclosing_supports.emplace(alternatives_of(condition));
    for (auto& part : condition.conditions) prefix_supports_in_parens(in_parens_of(part));
    p.enclosing_supports = std::move(saved);
  });
}

// Visits the operand, then turns declarations queued by a feature into alternatives. With
// -webkit-flex queued, (display: flex) becomes ((display: flex) or (display: -webkit-flex)),
// nested in its own parentheses so it stays a single operand for the "and" or "not" around it.
void PrefixWalk::prefix_supports_in_parens(SupportsInParens& node) {
  switch (node.kind) {
    case SupportsInParens::Kind::SupportsCondition:
      prefix_supports_condition(node.supports_condition());
      break;
    case SupportsInParens::Kind::Feature:
      if (node.feature().is_declaration())
        prefix_declaration(node.feature().declaration());
      else
        for (auto& v : node.feature().function().value) visit_mut_component_value(v);
      break;
    case SupportsInParens::Kind::GeneralEnclosed:
      if (node.general_enclosed().is_function())
        for (auto& v : node.general_enclosed().function().value) visit_mut_component_value(v);
      else
        prefix_simple_block(node.general_enclosed().simple_block());
      break;
  }
  // Only a feature directly inside a condition is expanded. In the other cases the node stays as
  // visited and the queue is not touched here.
  if (!p.enclosing_supports || node.kind != SupportsInParens::Kind::Feature ||
      p.pending_declarations.empty())
    return;
  Vec<SupportsConditionType> parts;
  // The node is cloned as the first part because the node itself is overwritten by the nested
  // condition further down.
  parts.push_back(SupportsConditionType(clone(node)));
  for (auto& decl : p.pending_declarations) {
    SupportsConditionType alt = or_part(std::move(decl));
    bool written = false;
    // An alternative that the enclosing condition already lists is skipped, so (display: flex) or
    // (display: -webkit-flex) does not gain a second -webkit-flex.
    for (const auto& existing : p.enclosing_supports->conditions)
      if (same_alternative(existing, alt)) {
        written = true;
        break;
      }
    if (!written) parts.push_back(std::move(alt));
  }
  p.pending_declarations.clear();
  // With a single part, every alternative was already written, and the node keeps its form without
  // a needless extra pair of parentheses.
  if (parts.size() > 1) {
    SupportsCondition nested;
    // The span is read while the node still holds the feature, ahead of the assignment that
    // replaces it.
    nested.span = span_of(node);
    nested.conditions = std::move(parts);
    node = SupportsInParens(std::move(nested));
  }
}

// Visits the supports() arguments and the media queries, then folds queued declarations into the
// supports() function. With -webkit-flex queued, supports(display: flex) becomes
// supports((display: flex) or (display: -webkit-flex)).
void PrefixWalk::prefix_import_conditions(ImportConditions& conditions) {
  if (conditions.supports)
    for (auto& v : (*conditions.supports)->value) visit_mut_component_value(v);
  if (conditions.media) prefix_media_query_list(**conditions.media);
  if (p.pending_declarations.empty() || !conditions.supports) return;
  Function& fn = **conditions.supports;
  Vec<SupportsConditionType> parts;
  // The declaration already in supports() must come first, because the parts built by or_part each
  // bring a leading "or". It is cloned since fn.value is replaced at the end.
  if (!fn.value.empty() && fn.value[0].kind == ComponentValue::Kind::Declaration)
    parts.push_back(
        SupportsConditionType(SupportsInParens(SupportsFeature(clone(fn.value[0].declaration())))));
  for (auto& decl : p.pending_declarations) parts.push_back(or_part(std::move(decl)));
  p.pending_declarations.clear();
  SupportsCondition condition;
  condition.span = fn.span;
  condition.conditions = std::move(parts);
  Vec<ComponentValue> value;
  value.push_back(ComponentValue(std::move(condition)));
  fn.value = std::move(value);
}

// Clones the rule, so the caller keeps its own. Outside a block the copy waits for
// prefix_stylesheet, and inside one for the drain in prefix_simple_block.
void PrefixWalk::add_at_rule(VendorPrefix prefix, const AtRule& rule) {
  if (!p.enclosing_block)
    p.pending_rules.emplace_back(prefix, Rule(clone(rule)));
  else
    p.pending_block_at_rules.emplace_back(prefix, clone(rule));
}

// Takes the rule by value and moves it into the queue, so callers hand over a finished copy. The
// choice between the sheet and block queues is the same as for at-rules.
void PrefixWalk::add_qualified_rule(VendorPrefix prefix, QualifiedRule rule) {
  if (!p.enclosing_block)
    p.pending_rules.emplace_back(prefix, Rule(std::move(rule)));
  else
    p.pending_block_qualified_rules.emplace_back(prefix, std::move(rule));
}

// ---- at-rules ------------------------------------------------------------------

void PrefixWalk::prefix_at_rule(AtRule& rule) {
  // Only keyframes and viewport rules are copied, so only theirs need the
  // block as written.
  bool copied = rule.name.is_ident() && (rule.name.ident().value.str() == "keyframes" ||
                                         rule.name.ident().value.str() == "viewport");
  // Cloned before the walk below, which adds declarations to the block. The copies start from the
  // untouched block and get their own walk, under their own vendor, when the queue is drained.
  Option<SimpleBlock> block_copy;
  if (copied && rule.block) block_copy.emplace(clone(*rule.block));
  if (rule.prelude) VisitMut::visit_mut_at_rule_prelude(*rule.prelude);
  if (rule.block) prefix_simple_block(*rule.block);
  if (!copied) return;
  struct Row {
    std::string_view at_rule, feature, name;
    VendorPrefix prefix;
  };
  // The row order is the order of output. If the -webkit- and -moz- keyframes are both needed,
  // @keyframes a yields @-webkit-keyframes a, then @-moz-keyframes a, then @keyframes a.
  static constexpr Row kRows[] = {
      {"viewport", "@-ms-viewport", "-ms-viewport", VendorPrefix::Ms},
      {"viewport", "@-o-viewport", "-o-viewport", VendorPrefix::O},
      {"keyframes", "@-webkit-keyframes", "-webkit-keyframes", VendorPrefix::Webkit},
      {"keyframes", "@-moz-keyframes", "-moz-keyframes", VendorPrefix::Moz},
      {"keyframes", "@-o-keyframes", "-o-keyframes", VendorPrefix::O},
  };
  std::string_view name = rule.name.ident().value.str();
  for (const auto& row : kRows) {
    if (row.at_rule != name || !needs(row.feature, false)) continue;
    AtRule copy;
    copy.span = rule.span;
    copy.name = AtRuleName(make_ident(row.name, rule.name.ident().span));
    // The prelude is cloned after its visit, unlike the block, which comes from the clone made
    // beforehand.
    if (rule.prelude) copy.prelude = clone(*rule.prelude);
    if (block_copy) copy.block = clone(*block_copy);
    add_at_rule(row.prefix, copy);
  }
}

// ---- media queries -------------------------------------------------------------

namespace {

// Turns a resolution feature of the form "name: value" into a device pixel ratio feature, whose
// value is a plain number without a unit. Features with another name or a value that is not a
// resolution stay as they are.
struct ResolutionRenamer : VisitMut {
  std::string_view from, to;
  void visit_mut_media_feature_plain(MediaFeaturePlain& n) override {
    VisitMut::visit_mut_media_feature_plain(n);
    if (!n.name.is_ident() || n.name.ident().value.str() != from) return;
    if (!n.value.is_dimension() || !n.value.dimension().is_resolution()) return;
    const Resolution& r = n.value.dimension().resolution();
    double v = r.value.value;
    std::string_view unit = r.unit.value.str();
    // Converts to dots per CSS pixel, at 96 pixels to the inch and 2.54 cm to the inch, rounded to
    // two decimals. 144dpi gives 144 / 96 = 1.5, and 76dpcm gives 193.04 / 96 = 2.01. Any other
    // unit keeps its number, so 2dppx becomes 2.
    if (unit == "dpcm")
      v = std::round(v * 2.54 / 96 * 100) / 100;
    else if (unit == "dpi")
      v = std::round(v / 96 * 100) / 100;
    // Copied out because r points into n.value, which is overwritten two lines down.
    Span span = r.span;
    n.name = MediaFeatureName(make_ident(to, n.name.ident().span));
    n.value = MediaFeatureValue(Number{span, v, None});
  }
};

void rename_resolution(MediaQuery& q, std::string_view from, std::string_view to) {
  ResolutionRenamer r;
  r.from = from;
  r.to = to;
  r.visit_mut_media_query(q);
}

}  // namespace

// Adds vendor queries to the list itself rather than copying the rule, since a comma in a media
// query list means "or". When the -webkit- form is needed, (min-resolution: 2dppx) is joined by
// (-webkit-min-device-pixel-ratio: 2).
void PrefixWalk::prefix_media_query_list(MediaQueryList& list) {
  for (auto& q : list.queries) VisitMut::visit_mut_media_query(q);
  struct Row {
    std::string_view feature, min, max;
  };
  static constexpr Row kRows[] = {
      {"-webkit-min-device-pixel-ratio", "-webkit-min-device-pixel-ratio",
       "-webkit-max-device-pixel-ratio"},
      {"min--moz-device-pixel-ratio", "min--moz-device-pixel-ratio", "max--moz-device-pixel-ratio"},
  };
  Vec<MediaQuery> added;
  // Fixes the number of original queries. Additions are gathered apart and appended after the
  // loops, so the list neither grows nor moves while it is being read.
  uint32_t count = list.queries.size();
  for (uint32_t i = 0; i < count; ++i) {
    for (const auto& row : kRows) {
      if (!needs(row.feature, false)) continue;
      MediaQuery copy = clone(list.queries[i]);
      // Both renames work on the same copy, so a query that has a lower and an upper bound gets
      // one vendor version with both changed.
      rename_resolution(copy, "min-resolution", row.min);
      rename_resolution(copy, "max-resolution", row.max);
      bool repeated = false;
      // The search includes query i itself, so a copy in which nothing was renamed equals its
      // source and is dropped. It also drops a vendor query that the author already wrote.
      for (uint32_t k = 0; k < count && !repeated; ++k)
        repeated = eq_ignore_span(list.queries[k], copy);
      if (!repeated) added.push_back(std::move(copy));
    }
  }
  list.queries.append(std::move(added));
}

// ---- selectors -----------------------------------------------------------------

namespace {

// The first two kinds rename in place and can share one copy of the rule. ElementToClassOwnRule
// turns a pseudo-element into a pseudo-class and needs a rule of its own, because the same vendor
// also has a pseudo-element form.
enum class Replace : uint8_t { PseudoClass, PseudoElement, ElementToClassOwnRule };

// The feature, with its colons, is what needs() is asked about. The from and to names carry no
// colons, as the replacers and PseudoFinder compare bare names.
struct SelectorRow {
  VendorPrefix group;
  std::string_view feature;
  Replace replace;
  std::string_view from, to;
};

// Order matters within a group. The own-rule row for placeholder must precede the PseudoElement
// row for it: once that row has renamed placeholder in the shared copy, the own-rule row would
// find nothing to convert.
constexpr SelectorRow kSelectorRows[] = {
    {VendorPrefix::Webkit, ":-webkit-autofill", Replace::PseudoClass, "autofill",
     "-webkit-autofill"},
    {VendorPrefix::Webkit, ":-webkit-any-link", Replace::PseudoClass, "any-link",
     "-webkit-any-link"},
    {VendorPrefix::Webkit, ":-webkit-full-screen", Replace::PseudoClass, "fullscreen",
     "-webkit-full-screen"},
    {VendorPrefix::Webkit, "::-webkit-file-upload-button", Replace::PseudoElement,
     "file-selector-button", "-webkit-file-upload-button"},
    {VendorPrefix::Webkit, "::-webkit-backdrop", Replace::PseudoElement, "backdrop",
     "-webkit-backdrop"},
    {VendorPrefix::Webkit, "::-webkit-input-placeholder", Replace::PseudoElement, "placeholder",
     "-webkit-input-placeholder"},
    {VendorPrefix::Moz, ":-moz-read-only", Replace::PseudoClass, "read-only", "-moz-read-only"},
    {VendorPrefix::Moz, ":-moz-read-write", Replace::PseudoClass, "read-write", "-moz-read-write"},
    {VendorPrefix::Moz, ":-moz-any-link", Replace::PseudoClass, "any-link", "-moz-any-link"},
    {VendorPrefix::Moz, ":-moz-full-screen", Replace::PseudoClass, "fullscreen",
     "-moz-full-screen"},
    {VendorPrefix::Moz, "::-moz-selection", Replace::PseudoElement, "selection", "-moz-selection"},
    {VendorPrefix::Moz, ":-moz-placeholder", Replace::ElementToClassOwnRule, "placeholder",
     "-moz-placeholder"},
    {VendorPrefix::Moz, "::-moz-placeholder", Replace::PseudoElement, "placeholder",
     "-moz-placeholder"},
    {VendorPrefix::Ms, ":-ms-fullscreen", Replace::PseudoClass, "fullscreen", "-ms-fullscreen"},
    {VendorPrefix::Ms, ":-ms-input-placeholder", Replace::PseudoClass, "placeholder-shown",
     "-ms-input-placeholder"},
    {VendorPrefix::Ms, "::-ms-browse", Replace::PseudoElement, "file-selector-button",
     "-ms-browse"},
    {VendorPrefix::Ms, "::-ms-backdrop", Replace::PseudoElement, "backdrop", "-ms-backdrop"},
    {VendorPrefix::Ms, ":-ms-input-placeholder", Replace::ElementToClassOwnRule, "placeholder",
     "-ms-input-placeholder"},
    {VendorPrefix::Ms, "::-ms-input-placeholder", Replace::PseudoElement, "placeholder",
     "-ms-input-placeholder"},
};

// Edits the prelude in place. When nothing in it matches, the prelude comes out unchanged, which
// callers detect by comparing it with what they passed in.
void apply_selector_row(QualifiedRulePrelude& prelude, const SelectorRow& row) {
  switch (row.replace) {
    case Replace::PseudoClass: {
      detail::PseudoClassReplacer v;
      v.from = row.from;
      v.to = row.to;
      v.visit_mut_qualified_rule_prelude(prelude);
      break;
    }
    case Replace::PseudoElement: {
      detail::PseudoElementReplacer v;
      v.from = row.from;
      v.to = row.to;
      v.visit_mut_qualified_rule_prelude(prelude);
      break;
    }
    case Replace::ElementToClassOwnRule: {
      detail::PseudoElementToClass v;
      v.from = row.from;
      v.to = row.to;
      v.visit_mut_qualified_rule_prelude(prelude);
      break;
    }
  }
}

}  // namespace

namespace {

// Whether a selector of the prelude has a pseudo-class or pseudo-element
// that some row renames; visiting the prelude changes no selector name.
struct PseudoFinder : VisitMut {
  bool found = false;
  // Matches on the name alone, whatever the row's vendor or kind, so found means only that a
  // rename is possible. Whether a copy is really queued is settled by the comparisons in
  // prefix_qualified_rule.
  void note(Atom name) {
    for (const auto& row : kSelectorRows)
      if (name.str() == row.from) found = true;
  }
  void visit_mut_pseudo_class_selector(PseudoClassSelector& n) override {
    note(n.name.value);
    VisitMut::visit_mut_pseudo_class_selector(n);
  }
  void visit_mut_pseudo_element_selector(PseudoElementSelector& n) override {
    note(n.name.value);
    VisitMut::visit_mut_pseudo_element_selector(n);
  }
};

}  // namespace

void PrefixWalk::prefix_qualified_rule(QualifiedRule& rule) {
  // The block as written goes into the copies; rules whose selectors have
  // nothing to rename are never copied, and copying each nested rule's block
  // would cost the square of the nesting depth.
  PseudoFinder finder;
  // A copied block may hold rules that are copied in turn, so the output can multiply with each
  // level. From kMaxCopiedRuleDepth on, the search is skipped, found stays false, and the rule is
  // walked but not copied.
  if (style_rule_depth < kMaxCopiedRuleDepth) finder.visit_mut_qualified_rule_prelude(rule.prelude);
  Option<SimpleBlock> block_copy;
  if (finder.found) block_copy.emplace(clone(rule.block));
  VisitMut::visit_mut_qualified_rule_prelude(rule.prelude);
  ++style_rule_depth;
  prefix_simple_block(rule.block);
  --style_rule_depth;
  if (!finder.found) return;
  // Each queued rule gets its own clone of the block, because one source rule can yield several
  // copies, even two for the same vendor.
  auto queue = [&](VendorPrefix prefix, QualifiedRulePrelude prelude) {
    QualifiedRule copy;
    copy.span = rule.span;
    copy.prelude = std::move(prelude);
    copy.block = clone(*block_copy);
    add_qualified_rule(prefix, std::move(copy));
  };
  // Every vendor gets separate rules, since a browser that meets an unknown pseudo in a selector
  // list discards the whole rule, standard selectors included.
  for (VendorPrefix group : {VendorPrefix::Webkit, VendorPrefix::Moz, VendorPrefix::Ms}) {
    if (!context_allows(group)) continue;
    // One copy collects the renames of all in-place rows in the group. With both rows needed for
    // Webkit, a:any-link, input::placeholder becomes a:-webkit-any-link,
    // input::-webkit-input-placeholder in a single rule.
    QualifiedRulePrelude copy = clone(rule.prelude);
    for (const auto& row : kSelectorRows) {
      if (row.group != group || !needs(row.feature, false)) continue;
      if (row.replace == Replace::ElementToClassOwnRule) {
        // Starts from the shared copy as it stands, so earlier renames of the group are kept. For
        // Moz, input::placeholder first queues input:-moz-placeholder, and the next row then gives
        // input::-moz-placeholder.
        QualifiedRulePrelude extra = clone(copy);
        apply_selector_row(extra, row);
        if (!eq_ignore_span(extra, copy)) queue(group, std::move(extra));
      } else {
        apply_selector_row(copy, row);
      }
    }
    // An unchanged prelude means no row of this vendor applied, and queuing it would only repeat
    // the rule.
    if (!eq_ignore_span(copy, rule.prelude)) queue(group, std::move(copy));
  }
}

// ---- value-list operations -----------------------------------------------------

Vec<ComponentValue> clone_non_numeric_values(const Vec<ComponentValue>& values) {
  Vec<ComponentValue> out;
  for (const auto& v : values) {
    // Only plain numbers at the top level are left out. Dimensions stay, as do numbers inside a
    // function, which is cloned whole.
    if (v.kind == ComponentValue::Kind::Integer || v.kind == ComponentValue::Kind::Number ||
        v.kind == ComponentValue::Kind::Percentage)
      continue;
    out.push_back(clone(v));
  }
  return out;
}

// Moves the declarations to the end of target and empties the queue, so none can be emitted twice.
// An empty queue adds nothing.
void append_declarations_as_values(Vec<ComponentValue>& target, std::vector<Declaration>& pending) {
  target.reserve(target.size() + static_cast<uint32_t>(pending.size()));
  for (auto& d : pending) target.push_back(ComponentValue(std::move(d)));
  pending.clear();
}

}  // namespace quarn::css
