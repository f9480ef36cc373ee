// Declarations: shorter values chosen by the property name, and the initial
// values that stand for the keyword `initial`.
#include <algorithm>
#include <string>
#include <vector>

#include "quarn/css/utils/utils.h"
#include "util.h"

namespace quarn::css {

namespace {

// Looks for a length in both shapes an item can have, a plain dimension or a length-percentage.
// Null means the item holds no length, so callers must test the result before they read through
// it.
const Length* length_of(const ComponentValue& v) {
  if (v.is_dimension()) return v.dimension().get_length();
  if (v.is_length_percentage()) return v.length_percentage().get_length();
  return nullptr;
}

// The percentage counterpart of length_of, with the same null result when the item holds none. The
// pointer leads into the item and is of no use once that item is replaced.
const Percentage* percentage_of(const ComponentValue& v) {
  if (v.is_percentage()) return &v.percentage();
  if (v.is_length_percentage()) return v.length_percentage().get_percentage();
  return nullptr;
}

bool is_white_space(const ComponentValue& v) {
  return v.is_preserved_token() && v.preserved_token().token.kind == TokenKind::WhiteSpace;
}

// The keywords that every property takes, alone. (`default` is only
// reserved: `cursor: default` is a plain keyword.)
bool is_wide_keyword(std::string_view t) {
  return eq_ascii_ci(t, "initial") || eq_ascii_ci(t, "inherit") || eq_ascii_ci(t, "unset") ||
         eq_ascii_ci(t, "revert") || eq_ascii_ci(t, "revert-layer");
}

// How strict same() is about two neighbouring items. Box accepts numbers, lengths and percentages
// but no identifiers; Pair accepts identifiers as well; NumberOrLength leaves out percentages and
// identifiers and wants units spelled alike; Ident accepts identifiers alone.
enum class Test { Box, Pair, NumberOrLength, Ident };

// The integer 0 or a zero length: the value rewrites that follow write
// every zero length as 0, so two of them are the same item already.
bool is_zero(const ComponentValue& v) {
  // A Number item is not looked at here, even if its value is 0; same() compares two of those by
  // itself.
  if (v.is_integer()) return v.integer().value == 0;
  const Length* l = length_of(v);
  return l && l->value.value == 0;
}

// Decides whether one of two items can be dropped as a copy of the other. Anything it doesn't
// recognise, such as a function or a white-space token, counts as different, so a doubtful value
// stays as written.
bool same(Test t, const ComponentValue* a, const ComponentValue* b) {
  if (!a || !b) return false;
  // Must come before the tests by type, because the two zeros may be of different types: in
  // `margin: 0 0px` one is an integer and the other a length, and the tests below would call them
  // different.
  if (t != Test::Ident && is_zero(*a) && is_zero(*b)) return true;
  // Two nonzero integers never count as the same, so an integer pair such as `1 1` keeps both
  // items.
  if (a->is_integer() && b->is_integer())
    return t != Test::Ident && a->integer().value == 0 && b->integer().value == 0;
  if (a->is_number() && b->is_number())
    return t != Test::Ident && a->number().value == b->number().value;
  const Percentage* pa = percentage_of(*a);
  const Percentage* pb = percentage_of(*b);
  if (pa && pb) return (t == Test::Box || t == Test::Pair) && pa->value.value == pb->value.value;
  const Length* la = length_of(*a);
  const Length* lb = length_of(*b);
  if (la && lb) {
    if (t == Test::Ident || la->value.value != lb->value.value) return false;
    // Here the unit must match exactly, so `1px 1PX` stays two items; the other tests ignore the
    // letter case of units.
    if (t == Test::NumberOrLength) return la->unit.value == lb->unit.value;
    return eq_ascii_ci(la->unit.value.str(), lb->unit.value.str());
  }
  // Box is missing from this list, so `margin: auto auto` keeps both keywords, while
  // `margin-inline: auto auto`, tested as Pair, becomes `auto`.
  if (a->is_ident() && b->is_ident())
    return (t == Test::Pair || t == Test::Ident) &&
           eq_ascii_ci(a->ident().value.str(), b->ident().value.str());
  return false;
}

// Shortens a top, right, bottom, left list by cutting items off its end, never by reordering. `1px
// 2px 3px 2px` keeps 3 items, `1px 2px 1px 2px` keeps 2 and four times `1px` keeps 1.
void reduce_box(Vec<ComponentValue>& v, Test t) {
  uint32_t n = v.size();
  // Five or more items (border-image-slice: 1 1 1 1 fill) stay as written:
  // the reduction reads four positions and would drop the rest.
  if (n < 2 || n > 4) return;
  const ComponentValue* top = &v[0];
  const ComponentValue* right = &v[1];
  // A position that isn't written takes the value CSS gives it: bottom repeats top, and left
  // repeats right. The pointers then coincide, yet same() can still answer false for them, as it
  // does for an identifier under Test::Box.
  const ComponentValue* bottom = n >= 3 ? &v[2] : top;
  const ComponentValue* left = n == 4 ? &v[3] : right;
  uint32_t keep;
  // The order follows what may be left out: left can go only if it equals right, bottom only if
  // left has gone, and right only if bottom has gone. The first difference fixes the count.
  if (!same(t, left, right))
    return;
  else if (!same(t, bottom, top))
    keep = 3;
  else if (same(t, right, top))
    keep = 1;
  else
    keep = 2;
  // The count can exceed the length. For `auto 10px` under Test::Box, top and bottom are the same
  // `auto`, which same() rejects, so keep is 3 while only 2 items exist.
  v.truncate(std::min(keep, n));
}

// Turns a display value of several keywords into its short form. It first records the position of
// each keyword by kind, then looks up the combination; every early return comes before the first
// change, so an unmatched value stays whole.
void display(Vec<ComponentValue>& v) {
  if (v.size() <= 1) return;
  // Only values of the grammar are rewritten: each keyword of a kind at
  // most once, and a list item's inside only flow or flow-root. Any other
  // list is one the browser drops, and must stay so.
  int outside = -1, inside = -1, list_item = -1;
  for (uint32_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_ident()) return;
    std::string t = ascii_lower(v[i].ident().value.str());
    // Stays null for a word outside the three groups, which ends the rewrite below. A slot already
    // filled ends it too, so `block inline` or `flow flow` is left alone.
    int* slot = nullptr;
    if (t == "block" || t == "inline" || t == "run-in")
      slot = &outside;
    else if (t == "flow" || t == "flow-root" || t == "table" || t == "flex" || t == "grid" ||
             t == "ruby")
      slot = &inside;
    else if (t == "list-item")
      slot = &list_item;
    if (!slot || *slot >= 0) return;
    *slot = static_cast<int>(i);
  }
  if (list_item >= 0 && inside >= 0) {
    std::string in_text = ascii_lower(v[inside].ident().value.str());
    if (in_text != "flow" && in_text != "flow-root") return;
  }
  // Copies the lower-cased keyword, or gives an empty string for a missing one. The copies stay
  // valid when the items are moved out of v later.
  auto text = [&](int i) { return i < 0 ? std::string() : ascii_lower(v[i].ident().value.str()); };
  std::string o = text(outside), in_ = text(inside);
  bool li = list_item >= 0;
  std::vector<int> keep;
  bool inline_block = false;
  // The cases name positions to keep rather than new text. `block flow` keeps `block`, `flow-root
  // block` keeps `flow-root`, and `flow list-item inline` keeps two items in the order `inline
  // list-item`. Only `inline flow-root` needs a keyword that the input doesn't contain.
  if (!li && outside >= 0 && in_ == "flow")
    keep = {outside};
  else if (!li && o == "block" && in_ == "flow-root")
    keep = {inside};
  else if (!li && o == "inline" && in_ == "flow-root")
    inline_block = true;
  else if (!li && o == "block" && (in_ == "table" || in_ == "flex" || in_ == "grid"))
    keep = {inside};
  else if (!li && o == "inline" && in_ == "ruby")
    keep = {inside};
  else if (li && outside < 0 && in_ == "flow")
    keep = {list_item};
  else if (li && o == "block" && inside < 0)
    keep = {list_item};
  else if (li && o == "block" && in_ == "flow")
    keep = {list_item};
  else if (li && o == "inline" && in_ == "flow")
    keep = {outside, list_item};
  else
    return;
  // The result is built apart from v because the kept items may come in another order than in the
  // source.
  Vec<ComponentValue> out;
  if (inline_block) {
    // The new keyword takes the source position of the outer keyword it replaces.
    out.push_back(ComponentValue(make_ident(v[outside].ident().span, "inline-block")));
  } else {
    for (int i : keep) out.push_back(std::move(v[i]));
  }
  v = std::move(out);
}

// An animation name written as a string; the name's letter case is kept,
// because keyframes names are case-sensitive.
void animation_name_item(ComponentValue& item) {
  if (!item.is_str()) return;
  const Str& s = item.str();
  std::string_view text = s.value.str();
  // These words must stay quoted. As a string, `"none"` names keyframes called none, but the bare
  // word means no animation, and a bare `inherit` would be read as the CSS-wide keyword.
  if (is_css_wide_keyword(text) || eq_ascii_ci(text, "none")) return;
  // Span and text are copied first, because s refers into item and the assignments below replace
  // what it refers to.
  Span span = s.span;
  Atom value = s.value;
  if (is_shorter_as_ident(text)) {
    Ident id;
    id.span = span;
    id.value = value;
    item = ComponentValue(std::move(id));
  } else {
    // The string is rebuilt from its span and text alone, so nothing else the old node held is
    // carried over.
    Str fresh;
    fresh.span = span;
    fresh.value = value;
    item = ComponentValue(std::move(fresh));
  }
}

// Tells whether a name, written without quotes in the animation shorthand, would be taken for one
// of its other parts. `none` isn't listed because animation_name_item keeps that string itself.
bool is_animation_keyword(std::string_view t) {
  static constexpr std::string_view kWords[] = {
      "ease",     "ease-in",   "ease-out", "ease-in-out", "linear",    "step-start",
      "step-end", "infinite",  "normal",   "reverse",     "alternate", "alternate-reverse",
      "forwards", "backwards", "both",     "running",     "paused",    "auto"};
  for (auto w : kWords)
    if (eq_ascii_ci(t, w)) return true;
  return false;
}

// Selects the node that replace_initial_value builds. Ident reads the row's keyword; Number,
// Alpha, Integer and Percentage read its number; the remaining kinds build a fixed value and read
// neither.
enum class K {
  Ident,
  Length0,
  LengthPercentage0,
  Time0,
  Number,
  Number8,
  Alpha,
  Integer,
  Percentage,
  TwoPercentages0,
  Resolution1
};

// One row of the table of initial values, found by a property name in lower case. The kind decides
// which of keyword and number has a meaning.
struct InitialValue {
  std::string_view name;
  K kind;
  const char* keyword;
  double number;
};

// The rows must be sorted by name in byte order, since the lookup is a binary search; a row out of
// place could make its own or other names impossible to find.
constexpr InitialValue kInitialValues[] = {
#include "initial_values.inc"
};

Percentage make_percentage(Span span, double v) {
  Percentage p;
  p.span = span;
  p.value = make_number(Span(), v);
  return p;
}

Length zero_px(Span span) {
  Length l;
  l.span = span;
  l.value = make_number(span, 0);
  l.unit = make_ident(span, "px");
  return l;
}

// Names the value rewrite that compress_declaration runs for a property. Several entries share a
// helper and differ only in the Test they pass: Box and BoxIdent both go to reduce_box.
enum class Rewrite : uint8_t {
  None,
  Display,
  Box,
  BoxIdent,
  Pair,
  NumberOrLengthPair,
  IdentPair,
  Repeat,
  FontWeight,
  AnimationName,
  Animation
};

// What the table knows about one property: how its own value is rewritten, and facts handed back
// to the caller of compress_declaration.
struct Property {
  Rewrite rewrite;
  PropertyFacts facts;
};

// The properties whose names the rewrites know, by their lower-case names:
// the rewrite of the value; whether identifiers that name colours are
// colours; whether alpha percentages stay (not in opacities); whether zero
// lengths stay (`flex: 0` means a grow factor, `flex: 0px` a basis).
const Property* find_property(Atom name) {
  // Built once, on the first call. The three flags follow the order given above, so the row of
  // `flex` says: no colour names, alpha percentages stay, zero lengths stay. A new row needs its
  // name in lower case, as compress_declaration lower-cases the name before it looks.
  static const NameTable<Property> kProperties{
      {"display", {Rewrite::Display, {false, true, false}}},
      {"margin", {Rewrite::Box, {false, true, false}}},
      {"padding", {Rewrite::Box, {false, true, false}}},
      {"inset", {Rewrite::Box, {false, true, false}}},
      {"border-width", {Rewrite::Box, {false, true, false}}},
      {"scroll-margin", {Rewrite::Box, {false, true, false}}},
      {"scroll-padding", {Rewrite::Box, {false, true, false}}},
      {"border-image-width", {Rewrite::Box, {false, true, false}}},
      {"border-image-slice", {Rewrite::Box, {false, true, false}}},
      {"border-image-outset", {Rewrite::Box, {false, true, false}}},
      {"mask-border-outset", {Rewrite::Box, {false, true, false}}},
      {"border-style", {Rewrite::BoxIdent, {false, true, false}}},
      {"inset-block", {Rewrite::Pair, {false, true, false}}},
      {"inset-inline", {Rewrite::Pair, {false, true, false}}},
      {"margin-block", {Rewrite::Pair, {false, true, false}}},
      {"margin-inline", {Rewrite::Pair, {false, true, false}}},
      {"padding-block", {Rewrite::Pair, {false, true, false}}},
      {"padding-inline", {Rewrite::Pair, {false, true, false}}},
      {"border-block-width", {Rewrite::Pair, {false, true, false}}},
      {"border-inline-width", {Rewrite::Pair, {false, true, false}}},
      {"scroll-margin-block", {Rewrite::Pair, {false, true, false}}},
      {"scroll-margin-inline", {Rewrite::Pair, {false, true, false}}},
      {"scroll-padding-block", {Rewrite::Pair, {false, true, false}}},
      {"scroll-padding-inline", {Rewrite::Pair, {false, true, false}}},
      {"border-top-left-radius", {Rewrite::Pair, {false, true, false}}},
      {"border-top-right-radius", {Rewrite::Pair, {false, true, false}}},
      {"border-bottom-left-radius", {Rewrite::Pair, {false, true, false}}},
      {"border-bottom-right-radius", {Rewrite::Pair, {false, true, false}}},
      {"border-start-start-radius", {Rewrite::Pair, {false, true, false}}},
      {"border-start-end-radius", {Rewrite::Pair, {false, true, false}}},
      {"border-end-start-radius", {Rewrite::Pair, {false, true, false}}},
      {"border-end-end-radius", {Rewrite::Pair, {false, true, false}}},
      {"border-spacing", {Rewrite::NumberOrLengthPair, {false, true, false}}},
      {"overflow", {Rewrite::IdentPair, {false, true, false}}},
      {"place-self", {Rewrite::IdentPair, {false, true, false}}},
      {"place-items", {Rewrite::IdentPair, {false, true, false}}},
      {"place-content", {Rewrite::IdentPair, {false, true, false}}},
      {"scroll-snap-align", {Rewrite::IdentPair, {false, true, false}}},
      {"overscroll-behavior", {Rewrite::IdentPair, {false, true, false}}},
      {"mask-border-repeat", {Rewrite::IdentPair, {false, true, false}}},
      {"border-image-repeat", {Rewrite::IdentPair, {false, true, false}}},
      {"-webkit-mask-box-image-repeat", {Rewrite::IdentPair, {false, true, false}}},
      {"background-repeat", {Rewrite::Repeat, {false, true, false}}},
      {"mask-repeat", {Rewrite::Repeat, {false, true, false}}},
      {"-webkit-mask-repeat", {Rewrite::Repeat, {false, true, false}}},
      {"font-weight", {Rewrite::FontWeight, {false, true, false}}},
      {"animation-name", {Rewrite::AnimationName, {false, true, false}}},
      {"animation", {Rewrite::Animation, {false, true, false}}},
      {"color", {Rewrite::None, {true, true, false}}},
      {"background", {Rewrite::None, {true, true, false}}},
      {"background-color", {Rewrite::None, {true, true, false}}},
      {"background-image", {Rewrite::None, {true, true, false}}},
      {"border", {Rewrite::None, {true, true, false}}},
      {"border-color", {Rewrite::None, {true, true, false}}},
      {"border-top", {Rewrite::None, {true, true, false}}},
      {"border-right", {Rewrite::None, {true, true, false}}},
      {"border-bottom", {Rewrite::None, {true, true, false}}},
      {"border-left", {Rewrite::None, {true, true, false}}},
      {"border-top-color", {Rewrite::None, {true, true, false}}},
      {"border-right-color", {Rewrite::None, {true, true, false}}},
      {"border-bottom-color", {Rewrite::None, {true, true, false}}},
      {"border-left-color", {Rewrite::None, {true, true, false}}},
      {"border-block", {Rewrite::None, {true, true, false}}},
      {"border-inline", {Rewrite::None, {true, true, false}}},
      {"border-block-color", {Rewrite::None, {true, true, false}}},
      {"border-inline-color", {Rewrite::None, {true, true, false}}},
      {"border-block-start-color", {Rewrite::None, {true, true, false}}},
      {"border-block-end-color", {Rewrite::None, {true, true, false}}},
      {"border-inline-start-color", {Rewrite::None, {true, true, false}}},
      {"border-inline-end-color", {Rewrite::None, {true, true, false}}},
      {"outline", {Rewrite::None, {true, true, false}}},
      {"outline-color", {Rewrite::None, {true, true, false}}},
      {"box-shadow", {Rewrite::None, {true, true, false}}},
      {"text-shadow", {Rewrite::None, {true, true, false}}},
      {"fill", {Rewrite::None, {true, true, false}}},
      {"stroke", {Rewrite::None, {true, true, false}}},
      {"caret-color", {Rewrite::None, {true, true, false}}},
      {"column-rule", {Rewrite::None, {true, true, false}}},
      {"column-rule-color", {Rewrite::None, {true, true, false}}},
      {"text-decoration", {Rewrite::None, {true, true, false}}},
      {"text-decoration-color", {Rewrite::None, {true, true, false}}},
      {"text-emphasis-color", {Rewrite::None, {true, true, false}}},
      {"accent-color", {Rewrite::None, {true, true, false}}},
      {"stop-color", {Rewrite::None, {true, true, false}}},
      {"flood-color", {Rewrite::None, {true, true, false}}},
      {"lighting-color", {Rewrite::None, {true, true, false}}},
      {"-webkit-text-fill-color", {Rewrite::None, {true, true, false}}},
      {"-webkit-text-stroke-color", {Rewrite::None, {true, true, false}}},
      {"-webkit-tap-highlight-color", {Rewrite::None, {true, true, false}}},
      {"opacity", {Rewrite::None, {false, false, false}}},
      {"fill-opacity", {Rewrite::None, {false, false, false}}},
      {"stroke-opacity", {Rewrite::None, {false, false, false}}},
      {"shape-image-threshold", {Rewrite::None, {false, false, false}}},
      {"flex", {Rewrite::None, {false, true, true}}},
      {"-webkit-flex", {Rewrite::None, {false, true, true}}},
      {"-ms-flex", {Rewrite::None, {false, true, true}}},
  };
  return kProperties.find(name);
}

}  // namespace

// Unlike is_wide_keyword, this also accepts `default`. Being a reserved word, it can't serve as a
// bare animation name, though it is no sign of an invalid declaration.
bool is_css_wide_keyword(std::string_view t) {
  return eq_ascii_ci(t, "initial") || eq_ascii_ci(t, "inherit") || eq_ascii_ci(t, "unset") ||
         eq_ascii_ci(t, "default") || eq_ascii_ci(t, "revert") || eq_ascii_ci(t, "revert-layer");
}

// Compares the escaped identifier with the quoted string, whose quotes cost two characters. `a.b`
// becomes `a\.b`, 4 against 5, and wins; `a.b.c` becomes `a\.b\.c`, 7 against 7, and a tie keeps
// the string.
bool is_shorter_as_ident(std::string_view text) {
  std::string storage;
  return serialize_ident(text, storage).size() < text.size() + 2;
}

// Swaps the whole value for the property's initial value, if the table has one, and leaves it
// alone otherwise. It doesn't check that the value was `initial`; the caller has to. The name is
// compared exactly, so it must be in lower case already.
void replace_initial_value(Declaration& decl, Span span) {
  if (!decl.name.is_ident()) return;
  std::string_view name = decl.name.ident().value.str();
  auto it = std::lower_bound(std::begin(kInitialValues), std::end(kInitialValues), name,
                             [](const InitialValue& e, std::string_view n) { return e.name < n; });
  // The search gives the first row not below the name, which may belong to another property, so
  // the name has to be checked as well.
  if (it == std::end(kInitialValues) || it->name != name) return;
  Vec<ComponentValue> out;
  switch (it->kind) {
    case K::Ident:
      out.push_back(ComponentValue(make_ident(span, it->keyword)));
      break;
    case K::Length0:
      out.push_back(ComponentValue(Dimension(zero_px(span))));
      break;
    // The same 0px as above in the other wrapper; length_of reads both, so the box and pair
    // rewrites treat them alike.
    case K::LengthPercentage0:
      out.push_back(ComponentValue(LengthPercentage(zero_px(span))));
      break;
    case K::Time0: {
      Time t;
      t.span = span;
      t.value = make_number(span, 0);
      t.unit = make_ident(span, "s");
      out.push_back(ComponentValue(Dimension(std::move(t))));
      break;
    }
    case K::Number:
      out.push_back(number_item(span, it->number));
      break;
    case K::Number8:
      out.push_back(number_item(Span(), 8));
      break;
    case K::Alpha:
      out.push_back(ComponentValue(AlphaValue(make_number(span, it->number))));
      break;
    case K::Integer: {
      Integer i;
      i.span = span;
      // The cast drops any fraction, so rows of this kind need whole numbers.
      i.value = static_cast<int64_t>(it->number);
      out.push_back(ComponentValue(std::move(i)));
      break;
    }
    case K::Percentage:
      out.push_back(ComponentValue(make_percentage(span, it->number)));
      break;
    // The one kind that yields two items; the others push a single one.
    case K::TwoPercentages0:
      out.push_back(ComponentValue(make_percentage(span, 0)));
      out.push_back(ComponentValue(make_percentage(span, 0)));
      break;
    case K::Resolution1: {
      Resolution r;
      r.span = span;
      r.value = make_number(span, 1);
      r.unit = make_ident(span, "dppx");
      out.push_back(ComponentValue(Dimension(std::move(r))));
      break;
    }
  }
  // Replaces the contents of decl.value, not the object: a reference to the vector stays good, but
  // pointers to its old items don't.
  decl.value = std::move(out);
}

namespace {

// Joins the stored flags with whether the property has a rewrite of its own. A property missing
// from the table gets default facts.
PropertyFacts facts_of(const Property* property) {
  if (!property) return PropertyFacts{};
  PropertyFacts f = property->facts;
  f.rewrites_value = property->rewrite != Rewrite::None;
  return f;
}

}  // namespace

// Shortens one declaration in place and reports facts about its property. The order matters: the
// name is lower-cased for the two tables, invalid mixtures of keywords leave early, `initial` is
// expanded, and only then does the property's rewrite run.
PropertyFacts compress_declaration(Compressor&, Declaration& decl) {
  // A dashed name belongs to a custom property, whose name is case-sensitive, so it must not be
  // lower-cased.
  if (!decl.name.is_ident()) return PropertyFacts{};
  Ident& name_id = decl.name.ident();
  name_id.value = lower_atom(name_id.value);
  const Property* property = find_property(name_id.value);
  auto& v = decl.value;
  // A CSS-wide keyword beside anything else makes the declaration invalid,
  // and a browser drops it: none of the rewrites below may turn it into a
  // valid one (`overflow: inherit inherit`, `width: initial white`).
  uint32_t items = 0;
  bool wide = false;
  for (const auto& item : v) {
    // White space doesn't count as an item, so ` inherit ` is still a keyword on its own.
    if (is_white_space(item)) continue;
    ++items;
    if (item.is_ident() && is_wide_keyword(item.ident().value.str())) wide = true;
  }
  // The facts are returned even though the value stays as it was; rewrites_value speaks of the
  // property, not of what happened to this value.
  if (wide && items > 1) return facts_of(property);
  // Only a lone `initial` stands for the initial value; the property's own
  // rewrite then applies to that value too (font-weight: initial is 400).
  const ComponentValue* only = nullptr;
  for (const auto& item : v)
    if (!is_white_space(item)) {
      // A second real item means that nothing stands alone, so the pointer is cleared and the
      // search ends.
      if (only) {
        only = nullptr;
        break;
      }
      only = &item;
    }
  // After this call `only` may point to an item that no longer exists, so nothing below may use
  // it. The reference v stays usable and now shows the new value.
  if (only && only->is_ident() && eq_ascii_ci(only->ident().value.str(), "initial"))
    replace_initial_value(decl, only->ident().span);
  switch (property ? property->rewrite : Rewrite::None) {
    case Rewrite::None:
      break;
    case Rewrite::Display:
      display(v);
      break;
    case Rewrite::Box:
      reduce_box(v, Test::Box);
      break;
    case Rewrite::BoxIdent:
      reduce_box(v, Test::Ident);
      break;
    case Rewrite::Pair:
      // Works on exactly two items: `5px 5px` becomes `5px`. A longer value, such as one with a
      // slash between radii, is not touched.
      if (v.size() == 2 && same(Test::Pair, &v[0], &v[1])) v.truncate(1);
      break;
    case Rewrite::NumberOrLengthPair:
      if (v.size() == 2 && same(Test::NumberOrLength, &v[0], &v[1])) v.truncate(1);
      break;
    case Rewrite::IdentPair:
      if (v.size() == 2 && same(Test::Ident, &v[0], &v[1])) v.truncate(1);
      break;
    case Rewrite::Repeat:
      // Applies to a single layer of two keywords. A comma-separated list of layers has more items
      // and stays as written.
      if (v.size() == 2 && v[0].is_ident() && v[1].is_ident()) {
        std::string a = ascii_lower(v[0].ident().value.str());
        std::string b = ascii_lower(v[1].ident().value.str());
        // Copied before truncate(0) removes the item it comes from.
        Span span = v[0].ident().span;
        if (a == "repeat" && b == "no-repeat") {
          v.truncate(0);
          v.push_back(ComponentValue(make_ident(span, "repeat-x")));
        } else if (a == "no-repeat" && b == "repeat") {
          v.truncate(0);
          v.push_back(ComponentValue(make_ident(span, "repeat-y")));
        } else if (a == b && (a == "repeat" || a == "space" || a == "round" || a == "no-repeat")) {
          v.truncate(1);
        }
      }
      break;
    case Rewrite::FontWeight:
      // Replaces `normal` by 400 and `bold` by 700. `bolder` and `lighter` stay, as they depend on
      // the inherited weight and have no fixed number.
      for (auto& item : v) {
        if (!item.is_ident()) continue;
        std::string t = ascii_lower(item.ident().value.str());
        if (t != "normal" && t != "bold") continue;
        Integer i;
        i.span = item.ident().span;
        i.value = t == "normal" ? 400 : 700;
        item = ComponentValue(std::move(i));
      }
      break;
    case Rewrite::AnimationName:
      // Goes through all items, so each string in a comma-separated list of names is handled;
      // items that aren't strings pass through unchanged.
      for (auto& item : v) animation_name_item(item);
      break;
    // Only the first item is considered; a name that is a string further along stays quoted.
    case Rewrite::Animation:
      // In the shorthand a name spelled like one of its keywords must stay a string.
      if (!v.empty() && v[0].is_str() && !is_animation_keyword(v[0].str().value.str()))
        animation_name_item(v[0]);
      break;
  }
  return facts_of(property);
}

}  // namespace quarn::css
