// Media range rewriting and negation list splitting.
#include <optional>

#include "quarn/css/compat/compat.h"

namespace quarn::css {

namespace {

struct Prefixed {
  const char* name;
  const char* min;
  const char* max;
};
// A name missing from this table has no min or max form, so a feature that compares it with
// anything but `=` stays as written.
constexpr Prefixed kRanges[] = {
    {"width", "min-width", "max-width"},
    {"height", "min-height", "max-height"},
    {"aspect-ratio", "min-aspect-ratio", "max-aspect-ratio"},
    {"resolution", "min-resolution", "max-resolution"},
    {"color", "min-color", "max-color"},
    {"color-index", "min-color-index", "max-color-index"},
    {"monochrome", "min-monochrome", "max-monochrome"},
    {"device-width", "min-device-width", "max-device-width"},
    {"device-height", "min-device-height", "max-device-height"},
    {"device-aspect-ratio", "min-device-aspect-ratio", "max-device-aspect-ratio"},
};

std::optional<MediaFeatureName> bound_name(const Ident& name, bool upper) {
  for (const auto& r : kRanges)
    if (name.value == r.name)
      return MediaFeatureName(Ident{Span(), Atom(upper ? r.max : r.min), None});
  return std::nullopt;
}

// Moves a value by a small step up (dir 1) or down (dir -1).
std::optional<MediaFeatureValue> move_value(const MediaFeatureValue& v, int dir) {
  // The min- and max- forms include their limit, so a strict comparison needs a shifted value.
  // `color > 2` becomes `min-color: 3`.
  if (v.is_number())
    return MediaFeatureValue(Number{v.number().span, v.number().value + dir, None});
  // Lengths move by a thousandth of their own unit: `width < 600px` becomes `max-width:
  // 599.999px`. The raw text is cleared because it would still hold the old number.
  if (v.is_dimension() && v.dimension().is_length()) {
    Length l = clone(v.dimension().length());
    l.value.value += 0.001 * dir;
    l.value.raw.reset();
    return MediaFeatureValue(Dimension(std::move(l)));
  }
  // Only the left side moves, so `16/9` stepped up is `16.001/9`.
  if (v.is_ratio()) {
    Ratio r = clone(v.ratio());
    r.left.value += 0.001 * dir;
    r.left.raw.reset();
    return MediaFeatureValue(std::move(r));
  }
  // Other kinds, such as a resolution, have no step. `resolution > 2dppx` stays a range, while
  // `resolution >= 2dppx` needs no step and becomes `min-resolution: 2dppx`.
  return std::nullopt;
}

using Cmp = MediaFeatureRangeComparison;

// The bound for `value` read as name CMP value (name on the left).
std::optional<std::pair<MediaFeatureName, MediaFeatureValue>> bound(
    const Ident& name, Cmp cmp, const MediaFeatureValue& value) {
  std::optional<MediaFeatureName> n;
  // Equality keeps the name, giving `width: 600px` for `width = 600px`, so it also works for names
  // outside the table.
  if (cmp == Cmp::Equal)
    n = MediaFeatureName(clone(name));
  else
    n = bound_name(name, cmp == Cmp::Less || cmp == Cmp::LessOrEqual);
  if (!n) return std::nullopt;
  std::optional<MediaFeatureValue> v;
  if (cmp == Cmp::Less)
    v = move_value(value, -1);
  else if (cmp == Cmp::Greater)
    v = move_value(value, 1);
  else
    v = clone(value);
  if (!v) return std::nullopt;
  return std::make_pair(std::move(*n), std::move(*v));
}

// Mirrors the comparison, as if both sides were swapped, and doesn't negate it: `600px <= width`
// reads as `width >= 600px`, so `<=` becomes `>=` and not `>`.
Cmp flip(Cmp c) {
  switch (c) {
    case Cmp::Less:
      return Cmp::Greater;
    case Cmp::LessOrEqual:
      return Cmp::GreaterOrEqual;
    case Cmp::Greater:
      return Cmp::Less;
    case Cmp::GreaterOrEqual:
      return Cmp::LessOrEqual;
    case Cmp::Equal:
      return Cmp::Equal;
  }
  return c;
}

MediaFeature plain(Span span, MediaFeatureName name, MediaFeatureValue value) {
  MediaFeaturePlain p;
  p.span = span;
  p.name = std::move(name);
  p.value = std::move(value);
  return MediaFeature(std::move(p));
}

}  // namespace

void rewrite_media_range(MediaInParens& node) {
  if (!node.is_feature()) return;
  MediaFeature& f = node.feature();
  if (auto* r = f.get_range()) {
    std::optional<std::pair<MediaFeatureName, MediaFeatureValue>> b;
    if (r->left.is_ident())
      b = bound(r->left.ident(), r->comparison, r->right);
    else if (r->right.is_ident())
      b = bound(r->right.ident(), flip(r->comparison), r->left);
    if (!b) return;
    Span s = r->span;
    // r points into f and is dead after this assignment; b holds clones, so it doesn't depend on
    // the old feature.
    f = plain(s, std::move(b->first), std::move(b->second));
    return;
  }
  if (auto* iv = f.get_range_interval()) {
    if (!iv->name.is_ident()) return;
    // For `400px <= width < 1000px` the left comparison is flipped to put the name first, giving
    // `min-width: 400px`, and the right one gives `max-width: 999.999px`. In a descending interval
    // the two swap roles, and the joined result means the same.
    auto lower = bound(iv->name.ident(), flip(iv->left_comparison), iv->left);
    auto upper = bound(iv->name.ident(), iv->right_comparison, iv->right);
    // Both bounds or neither: writing just one would let the condition match more than the source
    // does.
    if (!lower || !upper) return;
    Span s = iv->span;
    MediaCondition c;
    c.span = s;
    c.conditions.push_back(MediaConditionAllType(
        MediaInParens(plain(s, std::move(lower->first), std::move(lower->second)))));
    MediaAnd a;
    a.condition = MediaInParens(plain(s, std::move(upper->first), std::move(upper->second)));
    c.conditions.push_back(MediaConditionAllType(std::move(a)));
    node = MediaInParens(std::move(c));
  }
}

// `a:not(.b, .c)` becomes `a:not(.b):not(.c)`, which matches the same elements. A list with one
// selector is left alone.
void split_not_selector_list(CompoundSelector& compound) {
  auto qualifies = [](const SubclassSelector& s) {
    if (!s.is_pseudo_class()) return false;
    const PseudoClassSelector& p = s.pseudo_class();
    return p.name.value == "not" && p.children && !p.children->empty() &&
           (*p.children)[0].is_selector_list() &&
           (*p.children)[0].selector_list().children.size() >= 2;
  };
  // Checked up front so that a compound with nothing to split keeps its list untouched.
  bool any = false;
  for (const auto& s : compound.subclass_selectors) any |= qualifies(s);
  if (!any) return;
  Vec<SubclassSelector> out;
  for (auto& s : compound.subclass_selectors) {
    if (!qualifies(s)) {
      out.push_back(std::move(s));
      continue;
    }
    PseudoClassSelector& p = s.pseudo_class();
    // The new pseudo-classes take the place of the old one, so the order of the other subclass
    // selectors is preserved.
    for (auto& complex : (*p.children)[0].selector_list().children) {
      PseudoClassSelector one;
      one.span = p.span;
      one.name = clone(p.name);
      SelectorList list;
      list.span = complex.span;
      list.children.push_back(std::move(complex));
      Vec<PseudoClassSelectorChildren> children;
      children.push_back(PseudoClassSelectorChildren(std::move(list)));
      one.children = std::move(children);
      out.push_back(SubclassSelector(std::move(one)));
    }
  }
  compound.subclass_selectors = std::move(out);
}

}  // namespace quarn::css
