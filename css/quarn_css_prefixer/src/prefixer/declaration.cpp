// Declaration prefixing: the per-vendor value copies and their value-function
// rewrites, the property rules, the same-name declarations of changed copies
// and the nested-calc fallback.
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "internal.h"
#include "quarn/css/utils/utils.h"

namespace quarn::css {

// One working copy of a declaration's value per vendor. `prefix_declaration` fills all four, also
// those of vendors the context rules out, since the property rules may read any of them. Value
// rewrites change a copy in place, never the declaration itself, so a copy that differs from the
// declaration's value at the end is known to hold vendor syntax and becomes a declaration of its
// own.
struct PrefixWalk::Copies {
  Vec<ComponentValue> webkit, moz, o, ms;
  Vec<ComponentValue>& of(VendorPrefix v) {
    switch (v) {
      case VendorPrefix::Webkit:
        return webkit;
      case VendorPrefix::Moz:
        return moz;
      case VendorPrefix::O:
        return o;
      case VendorPrefix::Ms:
        return ms;
    }
    // The switch covers all four vendors and has no default, so a compiler with enum warnings on
    // can point here when a vendor is added to the enum.
    QUARN_UNREACHABLE();
  }
};

namespace {

constexpr VendorPrefix W = VendorPrefix::Webkit, M = VendorPrefix::Moz, O = VendorPrefix::O,
                       Ms = VendorPrefix::Ms;

// A name is either a plain identifier or a dashed one ("--x"), held as different alternatives. The
// view points into the declaration's name, so it must not be kept beyond the declaration.
std::string_view decl_name(const Declaration& d) {
  return d.name.is_ident() ? d.name.ident().value.str() : d.name.dashed_ident().value.str();
}

Option<ImportantFlag> clone_important(const Option<ImportantFlag>& f) {
  if (!f) return None;
  return clone(*f);
}

// True when the block the declaration stands in declares `name` already.
bool block_declares(const VendorPrefixer& p, std::string_view name) {
  // The whole block is searched, so a vendor form written by hand suppresses the generated one
  // whether it stands before or after the standard declaration. The comparison is exact in case.
  // Outside a block the answer is false and nothing is suppressed.
  if (p.enclosing_block)
    for (const auto& v : p.enclosing_block->value)
      if (v.kind == ComponentValue::Kind::Declaration && decl_name(v.declaration()) == name)
        return true;
  return false;
}

// A declaration of `name` in place of `given`, with its span and importance.
Declaration declaration_named(const Declaration& given, std::string_view name,
                              Vec<ComponentValue> value) {
  Declaration d;
  d.span = given.span;
  // The name becomes a plain identifier whatever kind `given` has; a declaration that must keep
  // its name goes through `append_same_name`, which clones the name instead.
  d.name = DeclarationName(make_ident(name));
  d.value = std::move(value);
  d.important = clone_important(given.important);
  return d;
}

// Folds ASCII letters only, without the locale, which matches how CSS keywords compare; the bytes
// of non-ASCII characters pass through unchanged.
std::string lowered(std::string_view s) {
  std::string out(s);
  for (auto& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

// The first value's identifier text in lower case; empty when it is none.
std::string first_ident_lowered(const Declaration& d) {
  // The empty result lets callers compare against keywords without a check of their own: a number
  // or function as first value equals no keyword and falls into their last branch.
  if (d.value.empty() || d.value[0].kind != ComponentValue::Kind::Ident) return {};
  return lowered(d.value[0].ident().value.str());
}

// Indexed by VendorPrefix.
constexpr std::string_view kVendorTexts[] = {"-webkit-", "-moz-", "-o-", "-ms-"};

bool first_is_ident(const Declaration& d) {
  return !d.value.empty() && d.value[0].kind == ComponentValue::Kind::Ident;
}

// One vendor declaration to add for a property. `prefix` picks the value copy and the context
// check, and the name need not carry that prefix: "print-color-adjust" adds plain "color-adjust"
// on behalf of Moz. Names are added in table order, so the older spelling of a vendor comes before
// its newer one, as with "-webkit-box-align" before "-webkit-align-items", and a browser that
// knows both takes the later.
struct Addition {
  std::string_view name;
  VendorPrefix prefix;
  // The legacy value the name takes, from the vendor's copy; none: the copy.
  Vec<ComponentValue> (*map)(const Vec<ComponentValue>&) = nullptr;
};
struct SimpleRule {
  std::string_view property;
  // An initializer_list only points at its elements. The tables here are namespace-scope
  // aggregates, so the arrays behind them last for the whole program; an entry built inside a
  // function and copied out would be left pointing at dead storage.
  std::initializer_list<Addition> adds;
};

// Properties whose rule only adds vendor names of their own, each with its
// vendor's copy or a legacy value made from it.
const SimpleRule kSimpleRules[] = {
    {"flex-grow",
     {{"-webkit-box-flex", W},
      {"-webkit-flex-grow", W},
      {"-moz-box-flex", M},
      {"-ms-flex-positive", Ms}}},
    {"flex-shrink", {{"-webkit-flex-shrink", W}, {"-ms-flex-negative", Ms}}},
    {"flex-basis", {{"-webkit-flex-basis", W}, {"-ms-flex-preferred-size", Ms}}},
    {"mask-border", {{"-webkit-mask-box-image", W}}},
    {"mask-border-width", {{"-webkit-mask-box-image-width", W}}},
    {"mask-border-slice", {{"-webkit-mask-box-image-slice", W}}},
    {"mask-border-outset", {{"-webkit-mask-box-image-outset", W}}},
    {"border-top-left-radius",
     {{"-webkit-border-top-left-radius", W}, {"-moz-border-radius-topleft", M}}},
    {"border-top-right-radius",
     {{"-webkit-border-top-right-radius", W}, {"-moz-border-radius-topright", M}}},
    {"border-bottom-left-radius",
     {{"-webkit-border-bottom-left-radius", W}, {"-moz-border-radius-bottomleft", M}}},
    {"border-bottom-right-radius",
     {{"-webkit-border-bottom-right-radius", W}, {"-moz-border-radius-bottomright", M}}},
    {"margin-block-start", {{"-webkit-margin-before", W}}},
    {"margin-block-end", {{"-webkit-margin-after", W}}},
    {"margin-inline-start", {{"-webkit-margin-start", W}, {"-moz-margin-start", M}}},
    {"margin-inline-end", {{"-webkit-margin-end", W}, {"-moz-margin-end", M}}},
    {"border-block-start", {{"-webkit-border-before", W}}},
    {"border-block-end", {{"-webkit-border-after", W}}},
    {"border-inline-start", {{"-webkit-border-start", W}, {"-moz-border-start", M}}},
    {"border-inline-end", {{"-webkit-border-end", W}, {"-moz-border-end", M}}},
    {"padding-block-start", {{"-webkit-padding-before", W}}},
    {"padding-block-end", {{"-webkit-padding-after", W}}},
    {"padding-inline-start", {{"-webkit-padding-start", W}, {"-moz-padding-start", M}}},
    {"padding-inline-end", {{"-webkit-padding-end", W}, {"-moz-padding-end", M}}},
    {"color-adjust", {{"-webkit-print-color-adjust", W}}},
    {"print-color-adjust", {{"color-adjust", M}, {"-webkit-print-color-adjust", W}}},
    {"forced-color-adjust", {{"-ms-high-contrast-adjust", Ms}}},
    {"align-self", {{"-webkit-align-self", W}, {"-ms-flex-item-align", Ms, box_align_values}}},
    {"align-items",
     {{"-webkit-box-align", W, box_align_values},
      {"-webkit-align-items", W},
      {"-moz-box-align", M, box_align_values},
      {"-ms-flex-align", Ms, box_align_values}}},
    {"align-content",
     {{"-webkit-align-content", W}, {"-ms-flex-line-pack", Ms, flex_line_pack_values}}},
};

// Properties whose vendor forms are the vendor's prefix before the name, by
// the vendors that have them (in the order they are added).
struct PrefixedRules {
  std::initializer_list<VendorPrefix> vendors;
  std::initializer_list<std::string_view> properties;
};
// The name is built from the prefix and the property, so "hyphens" gives "-webkit-hyphens",
// "-moz-hyphens" and "-ms-hyphens", each with its vendor's copy as value. A property whose vendor
// name or value is spelled differently belongs in one of the other two tables.
const PrefixedRules kPrefixedRules[] = {
    {{W},
     {"mask",
      "mask-clip",
      "mask-size",
      "mask-image",
      "mask-origin",
      "mask-repeat",
      "mask-position",
      "mask-composite",
      "mask-border-repeat",
      "mask-border-source",
      "clip-path",
      "box-decoration-break",
      "backdrop-filter",
      "shape-margin",
      "shape-outside",
      "shape-image-threshold",
      "text-orientation",
      "text-emphasis",
      "text-emphasis-style",
      "text-emphasis-color",
      "text-emphasis-position",
      "text-decoration-skip",
      "font-kerning"}},
    {{W, M},
     {"columns",
      "transform-style",
      "perspective",
      "perspective-origin",
      "backface-visibility",
      "column-gap",
      "column-rule",
      "column-span",
      "column-fill",
      "column-width",
      "column-count",
      "column-rule-color",
      "column-rule-width",
      "column-rule-style",
      "border-radius",
      "box-shadow",
      "text-decoration-line",
      "text-decoration-style",
      "text-decoration-color",
      "font-feature-settings",
      "font-variant-ligatures",
      "font-language-override",
      "box-sizing"}},
    {{W, M, Ms}, {"hyphens", "appearance"}},
    {{W, Ms},
     {"flex-wrap", "flow-into", "flow-from", "region-fragment", "scroll-snap-type",
      "scroll-snap-points-x", "scroll-snap-points-y", "scroll-snap-coordinate",
      "scroll-snap-destination"}},
    {{W, M, O},
     {"animation-name", "animation-duration", "animation-delay", "animation-fill-mode",
      "animation-iteration-count", "animation-play-state", "animation-timing-function",
      "transition-delay", "transition-duration", "transition-timing-function", "border-image",
      "background-size", "background-origin"}},
    {{M, O}, {"tab-size"}},
    {{Ms}, {"text-spacing"}},
    {{O}, {"text-overflow", "object-fit", "object-position"}},
    {{M}, {"text-align-last"}},
};

// These share the `sizing` handler with width, height and the like, but are left out of its -moz-
// keyword rewrites.
constexpr std::string_view kGridProperties[] = {"grid",
                                                "grid-template",
                                                "grid-auto-rows",
                                                "grid-auto-columns",
                                                "grid-template-rows",
                                                "grid-template-columns"};

// Compares exactly, so callers that match CSS keywords pass lower-case text. The array length is
// deduced from the list.
template <std::size_t N>
bool among(std::string_view name, const std::string_view (&list)[N]) {
  for (auto x : list)
    if (x == name) return true;
  return false;
}

// One declaration's property rule: the declaration, its vendor copies and
// the helpers every handler shares.
struct PropertyRule {
  using Producer = PrefixWalk::Producer;
  // The references are valid for one `run_property_rule` call, in which the object is built and
  // dropped. `value` is an alias of `given.value` and stays the standard value throughout:
  // handlers rewrite the copies in `c` and read keywords from `value`.
  PrefixWalk& w;
  VendorPrefixer& p;
  Declaration& given;
  PrefixWalk::Copies& c;
  std::string_view name;
  const Vec<ComponentValue>& value;

  bool needs(std::string_view feature, bool fallback) const { return w.needs(feature, fallback); }
  bool context_allows(VendorPrefix v) const { return w.context_allows(v); }
  void add_alternative_declaration(const Declaration& d, std::string_view n, const Producer* v) {
    w.add_alternative_declaration(d, n, v);
  }
  void append_same_name(const Declaration& d, Vec<ComponentValue> v) {
    w.append_same_name(d, std::move(v));
  }
  // The producer points at the copy and clones it when called, not when made, so it sees rewrites
  // done in between. It must not outlive the `Copies` object; the add functions call it before
  // they return.
  Producer copy_of(VendorPrefix v) {
    Vec<ComponentValue>* src = &c.of(v);
    return [src] { return clone_values(*src); };
  }
  // Puts the vendor's copy under a new name. Because the value is taken at this moment, a handler
  // that also rewrites keywords in the copy has to do so before this call.
  void add(std::string_view new_name, VendorPrefix v) {
    w.add_vendor_declaration(given, v, new_name, copy_of(v));
  }
  void add_with(std::string_view new_name, VendorPrefix v, const Producer& producer) {
    w.add_vendor_declaration(given, v, new_name, producer);
  }
  // Keeps only the view, so the text must still exist when the producer runs; the handlers pass
  // literals or views that outlive the call.
  static Producer ident_producer(std::string_view text) {
    return [text] { return single_ident_value(text); };
  }
  // Like `copy_of`, but the vendor's copy goes through a function that turns it into the legacy
  // syntax. The copy itself stays as it was.
  Producer mapped(VendorPrefix v, Vec<ComponentValue> (*map)(const Vec<ComponentValue>&)) {
    Vec<ComponentValue>* src = &c.of(v);
    return [src, map] { return map(*src); };
  }
  // Replaces a keyword in the vendor's copy and adds no declaration. The changed copy comes out
  // twice over: under each vendor name added afterwards, and as a same-name declaration when
  // `prefix_declaration` compares the copies. The fallback is false, so a feature key missing from
  // the table leaves the keyword alone, whereas a vendor property name missing from it is still
  // added.
  void rewrite(VendorPrefix v, std::string_view feature, std::string_view from,
               std::string_view to) {
    if (context_allows(v) && needs(feature, false)) replace_ident_in(c.of(v), from, to);
  }
  void flex();
  void order();
  void display();
  void filter();
  void src();
  void opacity();
  void cursor();
  void sizing();
  void justify_content();
  void flex_direction();
  void place();
  void animation();
  void animation_direction();
  void transition();
  void transform();
  void transform_origin();
  void breaks();
  void overscroll_behavior();
  void background_clip();
  void overflow_wrap();
  void text_decoration();
  void text_size_adjust();
  void text_decoration_skip_ink();
  void writing_mode();
  void unicode_bidi();
  void user_select();
  void touch_action();
  void image_rendering();
  void overflow();
  void position();
};

void PropertyRule::flex() {
  // `value` has at least one item in every handler, because `prefix_declaration` returns early on
  // an empty one. The handlers index `value[0]` on that ground.
  const ComponentValue& first = value[0];
  ComponentValue s;
  // The old box model takes a single flex number, so the shorthand is cut down to its grow factor:
  // "none" gives 0, "auto" gives 1, and "2 1 0" gives its first item, 2. The -webkit-flex form
  // keeps the full value.
  if (first.kind == ComponentValue::Kind::Ident && ascii_ieq(first.ident().value.str(), "none"))
    s = ComponentValue(Integer{first.ident().span, 0, None});
  else if (first.kind == ComponentValue::Kind::Ident &&
           ascii_ieq(first.ident().value.str(), "auto"))
    s = ComponentValue(Integer{first.ident().span, 1, None});
  else
    s = clone(first);
  // The producer points at the local `s`, which works because `add_with` runs it before this
  // function returns.
  const ComponentValue* sp = &s;
  Producer single = [sp] { return single_component_value(*sp); };
  add_with("-webkit-box-flex", W, single);
  add("-webkit-flex", W);
  add_with("-moz-box-flex", M, single);
  // With three values the third is the basis, and only this form goes through `zero_basis_to_px`;
  // with one or two values the copy is used as it is.
  if (value.size() == 3)
    add_with("-ms-flex", Ms, mapped(Ms, zero_basis_to_px));
  else
    add("-ms-flex", Ms);
}

void PropertyRule::order() {
  bool single = value.size() == 1 && value[0].kind == ComponentValue::Kind::Integer;
  // Ordinal groups start at 1 where `order` starts at 0, hence the shift: "order: 0" becomes group
  // 1 and "order: 2" group 3. The sum is made in unsigned arithmetic so that the largest integer
  // wraps instead of overflowing a signed type. A value that is not one plain integer, such as a
  // calc(), is passed on as the vendor's copy.
  int64_t next =
      single ? static_cast<int64_t>(static_cast<uint64_t>(value[0].integer().value) + 1) : 0;
  Producer plus_one = [next] { return single_integer_value(next); };
  add_with("-webkit-box-ordinal-group", W, single ? plus_one : copy_of(W));
  add("-webkit-order", W);
  add_with("-moz-box-ordinal-group", M, single ? plus_one : copy_of(M));
  add("-ms-flex-order", Ms);
}

void PropertyRule::display() {
  if (value.size() == 1) {
    if (context_allows(W)) {
      // WebKit has two generations of flexbox but only one copy, so the older one is written from
      // a temporary and added at once, while the newer one is left in `c.webkit` for
      // `prefix_declaration` to add later. With every feature needed, "display: flex" gives
      // -webkit-box, -webkit-flex, -moz-box and -ms-flexbox, in that order, and a browser that
      // knows both WebKit forms takes the later, newer one.
      Vec<ComponentValue> t = clone_values(c.webkit);
      if (needs("-webkit-box", false)) replace_ident_in(t, "flex", "-webkit-box");
      if (needs("-webkit-inline-box", false))
        replace_ident_in(t, "inline-flex", "-webkit-inline-box");
      // Compared with the standard value, not with `c.webkit`, so function rewrites already in the
      // copy count as a change too. `append_same_name` drops the repeat if the final copy turns
      // out the same.
      if (!values_equal_ignoring_spans(t, value)) append_same_name(given, std::move(t));
      if (needs("-webkit-flex:display", false)) replace_ident_in(c.webkit, "flex", "-webkit-flex");
      if (needs("-webkit-inline-flex", false))
        replace_ident_in(c.webkit, "inline-flex", "-webkit-inline-flex");
    }
    rewrite(M, "-moz-box", "flex", "-moz-box");
    rewrite(M, "-moz-inline-box", "inline-flex", "-moz-inline-box");
    rewrite(Ms, "-ms-flexbox", "flex", "-ms-flexbox");
    rewrite(Ms, "-ms-inline-flexbox", "inline-flex", "-ms-inline-flexbox");
    return;
  }
  // What follows is for the multi-keyword syntax, which older browsers drop as invalid. The result
  // is a same-name fallback in the short syntax, and no vendor context is checked since it has no
  // prefix.
  if ((value.size() != 2 && value.size() != 3) || !needs("display:multi-keyword-values", false))
    return;
  std::vector<std::string_view> words;
  for (const auto& v : value) {
    // One value that is not an identifier, such as a var(), makes the meaning unknown, so no
    // fallback is written.
    if (v.kind != ComponentValue::Kind::Ident) return;
    words.push_back(v.ident().value.str());
  }
  auto has = [&](std::string_view w) {
    for (auto x : words)
      if (x == w) return true;
    return false;
  };
  Vec<ComponentValue> legacy;
  if (words.size() == 2) {
    // Each row is outer keyword, inner keyword and the short form for the pair. The pair matches
    // in either order: "flow-root inline" finds the row of "inline flow-root" and gives
    // "inline-block". A pair in no row leaves `legacy` empty and adds nothing.
    static constexpr std::string_view kPairs[][3] = {
        {"block", "flow", "block"},           {"block", "flow-root", "flow-root"},
        {"inline", "flow", "inline"},         {"inline", "flow-root", "inline-block"},
        {"run-in", "flow", "run-in"},         {"block", "flex", "flex"},
        {"inline", "flex", "inline-flex"},    {"block", "grid", "grid"},
        {"inline", "grid", "inline-grid"},    {"inline", "ruby", "ruby"},
        {"block", "table", "table"},          {"inline", "table", "inline-table"},
        {"table-cell", "flow", "table-cell"}, {"table-caption", "flow", "table-caption"},
        {"ruby-base", "flow", "ruby-base"},   {"ruby-text", "flow", "ruby-text"}};
    for (const auto& row : kPairs)
      if ((words[0] == row[0] && words[1] == row[1]) ||
          (words[0] == row[1] && words[1] == row[0])) {
        legacy.push_back(ident_value(row[2]));
        break;
      }
  } else if (has("list-item") && has("flow") && words[0] != words[1] && words[1] != words[2] &&
             words[0] != words[2]) {
    // "block flow list-item" shortens to "list-item", as block and flow are its defaults. The
    // inline case has to keep the outer keyword and becomes "inline list-item".
    if (has("block")) {
      legacy.push_back(ident_value("list-item"));
    } else if (has("inline")) {
      legacy.push_back(ident_value("inline"));
      legacy.push_back(ident_value("list-item"));
    }
  }
  if (!legacy.empty()) append_same_name(given, std::move(legacy));
}

void PropertyRule::filter() {
  const ComponentValue& first = value[0];
  // A value that starts with a bare token or with alpha() is the old Internet Explorer filter
  // syntax, which shares only the property name with CSS filters, so a -webkit- form would be
  // meaningless.
  bool legacy = first.kind == ComponentValue::Kind::PreservedToken ||
                (first.kind == ComponentValue::Kind::Function &&
                 function_name_text(first.function()) == "alpha");
  if (!legacy) add("-webkit-filter", W);
}

void PropertyRule::src() {
  if (!needs("font-face-format-ident", false)) return;
  // The work is done on a clone because the rewrite happens in place and the standard declaration
  // must stay as written. The clone is queued only if the rewrite reports a change, so a `src`
  // without anything to rewrite gives no duplicate.
  Declaration copy = clone(given);
  if (rewrite_font_formats(copy.value)) p.pending_declarations.push_back(std::move(copy));
}

void PropertyRule::opacity() {
  if (!needs("opacity", true) || value[0].kind != ComponentValue::Kind::Percentage) return;
  double pct = value[0].percentage().value.value;
  // Turns the percentage into a fraction rounded to five decimals: 50 gives 50000 / 100000 = 0.5,
  // and 33.33333 gives 33333 / 100000 = 0.33333. Rounding before the division keeps binary noise
  // out of the printed number.
  double r = std::round(pct * 1000) / 100000;
  Vec<ComponentValue> v;
  v.push_back(ComponentValue(Number{Span(), r, None}));
  append_same_name(given, std::move(v));
}

void PropertyRule::cursor() {
  // No vendor property name exists for this one, so only the copies change. "cursor: grab" ends as
  // up to two more `cursor` declarations, one with -webkit-grab and one with -moz-grab.
  rewrite(W, "-webkit-zoom-in", "zoom-in", "-webkit-zoom-in");
  rewrite(W, "-webkit-zoom-out", "zoom-out", "-webkit-zoom-out");
  rewrite(W, "-webkit-grab", "grab", "-webkit-grab");
  rewrite(W, "-webkit-grabbing", "grabbing", "-webkit-grabbing");
  rewrite(M, "-moz-zoom-in", "zoom-in", "-moz-zoom-in");
  rewrite(M, "-moz-zoom-out", "zoom-out", "-moz-zoom-out");
  rewrite(M, "-moz-grab", "grab", "-moz-grab");
  rewrite(M, "-moz-grabbing", "grabbing", "-moz-grabbing");
}

void PropertyRule::sizing() {
  rewrite(W, "-webkit-fit-content", "fit-content", "-webkit-fit-content");
  rewrite(W, "-webkit-max-content", "max-content", "-webkit-max-content");
  rewrite(W, "-webkit-min-content", "min-content", "-webkit-min-content");
  // Three spellings of the same idea share one vendor keyword and one feature key per vendor. Once
  // one is replaced, the later turns of the loop find nothing to match in it.
  for (auto kw : {"fill-available", "fill", "stretch"})
    rewrite(W, "-webkit-fill-available", kw, "-webkit-fill-available");
  if (!among(name, kGridProperties)) {
    rewrite(M, "-moz-fit-content", "fit-content", "-moz-fit-content");
    rewrite(M, "-moz-max-content", "max-content", "-moz-max-content");
    rewrite(M, "-moz-min-content", "min-content", "-moz-min-content");
    for (auto kw : {"fill-available", "fill", "stretch"})
      rewrite(M, "-moz-available", kw, "-moz-available");
  }
}

void PropertyRule::justify_content() {
  // The old box-pack property has no counterpart of space-around, so that keyword gets no box form
  // at all; the -webkit-justify-content and -ms-flex-pack forms are still added.
  bool box = !(value[0].kind == ComponentValue::Kind::Ident &&
               ascii_ieq(value[0].ident().value.str(), "space-around"));
  if (box) add_with("-webkit-box-pack", W, mapped(W, box_pack_values));
  add("-webkit-justify-content", W);
  if (box) add_with("-moz-box-pack", M, mapped(M, box_pack_values));
  add_with("-ms-flex-pack", Ms, mapped(Ms, flex_pack_values));
}

void PropertyRule::flex_direction() {
  // Holds the values for box-orient and box-direction, in this order. It stays empty when no
  // direction can be read from the value, and then only the newer flex names are added.
  std::optional<std::pair<std::string_view, std::string_view>> pair;
  if (name == "flex-direction") {
    pair = flex_direction_to_box_orient(value, 0);
  } else {
    std::string only = value.size() == 1 ? first_ident_lowered(given) : std::string();
    // A lone wrap keyword in `flex-flow` says nothing about direction, so no box form is derived
    // from it. Otherwise the two parts may come in either order: in "wrap column" the first item
    // yields no direction and the second one is tried.
    if (only != "wrap" && only != "nowrap" && only != "wrap-reverse") {
      pair = flex_direction_to_box_orient(value, 0);
      if (!pair) pair = flex_direction_to_box_orient(value, 1);
    }
  }
  if (pair) {
    add_with("-webkit-box-orient", W, ident_producer(pair->first));
    add_with("-webkit-box-direction", W, ident_producer(pair->second));
  }
  add(name == "flex-direction" ? "-webkit-flex-direction" : "-webkit-flex-flow", W);
  if (pair) {
    add_with("-moz-box-orient", M, ident_producer(pair->first));
    add_with("-moz-box-direction", M, ident_producer(pair->second));
  }
  add(name == "flex-direction" ? "-ms-flex-direction" : "-ms-flex-flow", Ms);
}

void PropertyRule::place() {
  if (!needs(name, false)) return;
  // Drops the six characters of "place-", so "place-items" is split into "align-items" and
  // "justify-items". This holds for the three place-* names registered for this handler and breaks
  // for a name with another prefix.
  std::string_view stem = name.substr(6);
  std::string first_name = "align-" + std::string(stem),
              second_name = "justify-" + std::string(stem);
  const ComponentValue* a = &value[0];
  // With two values the first goes to align-* and the second to justify-*; a single value serves
  // for both.
  const ComponentValue* b = value.size() >= 2 ? &value[1] : &value[0];
  Producer pa = [a] { return single_component_value(*a); };
  Producer pb = [b] { return single_component_value(*b); };
  // The longhands are standard properties with vendor forms of their own, so they take the route
  // that prefixes them too. "place-items: center" therefore also yields the -webkit-, -moz- and
  // -ms- forms of align-items, ahead of align-items itself.
  add_alternative_declaration(given, first_name, &pa);
  add_alternative_declaration(given, second_name, &pb);
}

void PropertyRule::animation() {
  for (const auto& v : value)
    if (v.kind == ComponentValue::Kind::Ident) {
      std::string l = lowered(v.ident().value.str());
      // The early return drops the forms for all three vendors, not just one: a single reversed
      // direction anywhere in the list, also in a later animation, leaves the shorthand without
      // vendor names.
      if (l == "reverse" || l == "alternate-reverse") return;
    }
  add("-webkit-animation", W);
  add("-moz-animation", M);
  add("-o-animation", O);
}

void PropertyRule::animation_direction() {
  if (!first_is_ident(given)) return;
  std::string l = first_ident_lowered(given);
  if (l == "reverse" || l == "alternate-reverse") return;
  add("-webkit-animation-direction", W);
  add("-moz-animation-direction", M);
  add("-o-animation-direction", O);
}

void PropertyRule::transition() {
  // Transitions name other properties in their value, and those need the prefix as well. Each copy
  // is rewritten before it is added, so "transition: transform 1s" gives "-webkit-transition:
  // -webkit-transform 1s". The same copy later also gives a plain `transition` with
  // -webkit-transform in it, for browsers that have the shorthand unprefixed but not the
  // transform.
  auto rewrite_webkit = [&] {
    rewrite(W, "-webkit-transform", "transform", "-webkit-transform");
    rewrite(W, "-webkit-filter", "filter", "-webkit-filter");
  };
  if (name == "transition") {
    rewrite_webkit();
    add("-webkit-transition", W);
    rewrite(M, "-moz-transform", "transform", "-moz-transform");
    add("-moz-transition", M);
    rewrite(O, "-o-transform", "transform", "-o-transform");
    add("-o-transition", O);
  } else {
    rewrite_webkit();
    rewrite(M, "-moz-transform", "transform", "-moz-transform");
    rewrite(O, "-o-transform", "transform", "-o-transform");
    add("-webkit-transition-property", W);
    add("-moz-transition-property", M);
    add("-o-transition-property", O);
  }
}

void PropertyRule::transform() {
  add("-webkit-transform", W);
  add("-moz-transform", M);
  // Functions that need 3D support. One of them at the top level of the value ends the handler
  // after the -webkit- and -moz- forms, as the -ms- and -o- implementations handled 2D transforms
  // only.
  static constexpr std::string_view k3d[] = {"matrix3d", "translate3d", "translatez", "scale3d",
                                             "scalez",   "rotate3d",    "rotatex",    "rotatey",
                                             "rotatez",  "perspective"};
  for (const auto& v : value)
    if (v.kind == ComponentValue::Kind::Function && among(function_name_text(v.function()), k3d))
      return;
  // Left out inside keyframes because Internet Explorer 9, the browser that reads -ms-transform,
  // has no CSS animations. `transform_origin` follows the same rule.
  if (!p.inside_keyframe_block) add("-ms-transform", Ms);
  add("-o-transform", O);
}

void PropertyRule::transform_origin() {
  add("-webkit-transform-origin", W);
  add("-moz-transform-origin", M);
  if (!p.inside_keyframe_block) add("-ms-transform-origin", Ms);
  add("-o-transform-origin", O);
}

void PropertyRule::breaks() {
  std::string kw = first_ident_lowered(given);
  // "break-" is six characters long, so "break-before" yields "-webkit-column-break-before" and
  // "page-break-before".
  std::string_view stem = name.substr(6);
  std::string column = "-webkit-column-break-" + std::string(stem),
              page = "page-break-" + std::string(stem);
  // These keywords mean the same in the old properties and pass through unchanged. Others are
  // mapped below: "break-before: page" becomes "page-break-before: always", and "break-before:
  // column" becomes "-webkit-column-break-before: always". A keyword in no branch, such as
  // "recto", gets no fallback.
  bool common = kw == "auto" || kw == "avoid" || kw == "revert" || kw == "initial" ||
                kw == "inherit" || kw == "revert-layer";
  if (common) {
    add(column, W);
    add_alternative_declaration(given, page, nullptr);
  } else if (name == "break-inside") {
  } else if (kw == "left" || kw == "right") {
    add_alternative_declaration(given, page, nullptr);
  } else if (kw == "page") {
    Producer always = ident_producer("always");
    add_alternative_declaration(given, page, &always);
  } else if (kw == "column") {
    add_with(column, W, ident_producer("always"));
  }
}

void PropertyRule::overscroll_behavior() {
  // Only the first value decides. The -ms- property knows just two states, so "contain" and "none"
  // both become "none" and "auto" becomes "chained"; anything else, a global keyword for example,
  // is copied as it stands.
  std::string kw = first_ident_lowered(given);
  if (kw == "contain" || kw == "none")
    add_with("-ms-scroll-chaining", Ms, ident_producer("none"));
  else if (kw == "auto")
    add_with("-ms-scroll-chaining", Ms, ident_producer("chained"));
  else
    add("-ms-scroll-chaining", Ms);
}

void PropertyRule::background_clip() {
  // Only the "text" value needs the prefixed property; box keywords such as "padding-box" add
  // nothing.
  if (first_is_ident(given) && ascii_ieq(value[0].ident().value.str(), "text"))
    add("-webkit-background-clip", W);
}

void PropertyRule::overflow_wrap() {
  // "word-wrap" is the older name of the same property, with the same values, so the null producer
  // asks for a clone of the given value.
  add_alternative_declaration(given, "word-wrap", nullptr);
}

void PropertyRule::text_decoration() {
  // A single line keyword or global keyword is plain CSS that browsers read without a prefix.
  // Vendor forms are added for the richer shorthand, such as "underline dotted", where the value
  // has several parts or is not an identifier.
  if (value.size() == 1 && first_is_ident(given)) {
    static constexpr std::string_view kPlain[] = {"none",     "blink",     "unset",
                                                  "revert",   "inherit",   "initial",
                                                  "overline", "underline", "line-through"};
    if (among(first_ident_lowered(given), kPlain)) return;
  }
  add("-webkit-text-decoration", W);
  add("-moz-text-decoration", M);
}

void PropertyRule::text_size_adjust() {
  if (value.size() == 1 && first_is_ident(given) &&
      ascii_ieq(value[0].ident().value.str(), "none")) {
    add("-webkit-text-size-adjust", W);
    add("-moz-text-size-adjust", M);
    add("-ms-text-size-adjust", Ms);
  }
}

void PropertyRule::text_decoration_skip_ink() {
  if (!first_is_ident(given)) return;
  // The older property states what is skipped instead of how, so "auto" turns into "ink" under the
  // shorter name. Other keywords keep their value under the prefixed form of the current name.
  if (first_ident_lowered(given) == "auto")
    add_with("-webkit-text-decoration-skip", W, ident_producer("ink"));
  else
    add("-webkit-text-decoration-skip-ink", W);
}

void PropertyRule::writing_mode() {
  // The -ms- keywords combine writing mode and text direction, and the direction comes from the
  // surrounding block. Without a block no form is added, not even the -webkit- one.
  if (value.size() != 1 || !p.enclosing_block) return;
  bool rtl = false;
  const auto& block = p.enclosing_block->value;
  // Goes backwards because among equal declarations the last one wins in CSS; the first match from
  // the end settles it. The `i-- > 0` form lets an unsigned index count down to 0 without
  // wrapping, and an empty block skips the loop.
  for (uint32_t i = block.size(); i-- > 0;) {
    if (block[i].kind != ComponentValue::Kind::Declaration) continue;
    const Declaration& d = block[i].declaration();
    if (!d.name.is_ident() || !ascii_ieq(d.name.ident().value.str(), "direction")) continue;
    rtl = !d.value.empty() && d.value[0].kind == ComponentValue::Kind::Ident &&
          ascii_ieq(d.value[0].ident().value.str(), "rtl");
    break;
  }
  if (!first_is_ident(given)) return;
  std::string kw = first_ident_lowered(given);
  add("-webkit-writing-mode", W);
  // Picks the old keyword by mode and direction: "vertical-rl" gives "tb-rl", or "bt-rl" when the
  // block says "direction: rtl". The sideways modes have no old keyword and get only the -webkit-
  // form; other keywords, such as "inherit", are copied.
  if (kw == "horizontal-tb")
    add_with("-ms-writing-mode", Ms, ident_producer(rtl ? "rl-tb" : "lr-tb"));
  else if (kw == "vertical-lr")
    add_with("-ms-writing-mode", Ms, ident_producer(rtl ? "bt-lr" : "tb-lr"));
  else if (kw == "vertical-rl")
    add_with("-ms-writing-mode", Ms, ident_producer(rtl ? "bt-rl" : "tb-rl"));
  else if (kw != "sideways-rl" && kw != "sideways-lr")
    add("-ms-writing-mode", Ms);
}

void PropertyRule::unicode_bidi() {
  if (!context_allows(W)) return;
  auto step = [&](Vec<ComponentValue>& copy, std::string_view feature, std::string_view from,
                  std::string_view to) {
    if (needs(feature, false)) replace_ident_in(copy, from, to);
  };
  step(c.moz, "-moz-isolate", "isolate", "-moz-isolate");
  step(c.moz, "-moz-isolate-override", "isolate-override", "-moz-isolate-override");
  step(c.moz, "-moz-plaintext", "plaintext", "-moz-plaintext");
  step(c.webkit, "-webkit-isolate", "isolate", "-webkit-isolate");
  step(c.webkit, "-webpack-isolate-override", "isolate-override", "-webkit-isolate-override");
  step(c.webkit, "-webpack-plaintext", "plaintext", "-webkit-plaintext");
}

void PropertyRule::user_select() {
  add("-webkit-user-select", W);
  add("-moz-user-select", M);
  if (!first_is_ident(given)) return;
  std::string kw = first_ident_lowered(given);
  // "all" has no -ms- counterpart, so it stops after the -webkit- and -moz- forms, while "contain"
  // is called "element" there.
  if (kw == "all") return;
  if (kw == "contain")
    add_with("-ms-user-select", Ms, ident_producer("element"));
  else
    add("-ms-user-select", Ms);
}

void PropertyRule::touch_action() {
  // The -ms- value depends on the target versions as well as on the copy, so this needs a producer
  // of its own: `mapped` takes functions that see the values only.
  Vec<ComponentValue>* ms = &c.ms;
  const BrowserVersions* targets = &p.targets;
  add_with("-ms-touch-action", Ms, [ms, targets] { return ms_touch_action_values(*ms, *targets); });
  add("-ms-touch-action", Ms);
}

void PropertyRule::image_rendering() {
  // Both standard keywords share one WebKit keyword but have separate feature keys, so targets may
  // call for the rewrite of one and not of the other. For -moz- a single key covers both.
  rewrite(W, "-webkit-optimize-contrast:fallback", "pixelated", "-webkit-optimize-contrast");
  rewrite(W, "-webkit-optimize-contrast", "crisp-edges", "-webkit-optimize-contrast");
  if (context_allows(M) && needs("-moz-crisp-edges", false)) {
    replace_ident_in(c.moz, "pixelated", "-moz-crisp-edges");
    replace_ident_in(c.moz, "crisp-edges", "-moz-crisp-edges");
  }
  rewrite(O, "-o-pixelated", "pixelated", "-o-pixelated");
  if (context_allows(Ms) && needs("nearest-neighbor", false)) {
    // The -ms- form lives under another property name, so the rewrite is done on a temporary.
    // Changing `c.ms` itself would also produce an `image-rendering` declaration with the -ms-
    // keyword. If nothing was replaced, no declaration is added.
    Vec<ComponentValue> t = clone_values(c.ms);
    replace_ident_in(t, "pixelated", "nearest-neighbor");
    if (!values_equal_ignoring_spans(t, c.ms)) {
      const Vec<ComponentValue>* tp = &t;
      add_with("-ms-interpolation-mode", Ms, [tp] { return clone_values(*tp); });
    }
  }
}

void PropertyRule::overflow() {
  if (!needs("overflow", false) || value.size() != 2 ||
      value[0].kind != ComponentValue::Kind::Ident || value[1].kind != ComponentValue::Kind::Ident)
    return;
  // For browsers without the two-value syntax: "hidden hidden" shrinks to "hidden", while "hidden
  // auto" is split below into "overflow-x: hidden" and "overflow-y: auto", the first value being
  // the horizontal one.
  if (ascii_ieq(value[0].ident().value.str(), value[1].ident().value.str())) {
    append_same_name(given, single_component_value(value[0]));
    return;
  }
  for (uint32_t i = 0; i < 2; ++i) {
    p.pending_declarations.push_back(declaration_named(given, i == 0 ? "overflow-x" : "overflow-y",
                                                       single_component_value(value[i])));
  }
}

void PropertyRule::position() {
  if (value.size() == 1) rewrite(W, "-webkit-sticky", "sticky", "-webkit-sticky");
}

// The properties whose rule does more than add vendor names, in the order
// they are tried.
struct PropertyHandler {
  std::string_view property;
  // A member pointer, so one handler can serve several properties and tell them apart by `name`.
  // `run_property_rule` stops at its first match and searches this table last: a property that
  // also stands in one of the two tables before it would never reach its handler.
  void (PropertyRule::*run)();
};
const PropertyHandler kPropertyHandlers[] = {
    {"flex", &PropertyRule::flex},
    {"order", &PropertyRule::order},
    {"display", &PropertyRule::display},
    {"filter", &PropertyRule::filter},
    {"src", &PropertyRule::src},
    {"opacity", &PropertyRule::opacity},
    {"cursor", &PropertyRule::cursor},
    {"width", &PropertyRule::sizing},
    {"height", &PropertyRule::sizing},
    {"min-width", &PropertyRule::sizing},
    {"max-width", &PropertyRule::sizing},
    {"min-height", &PropertyRule::sizing},
    {"max-height", &PropertyRule::sizing},
    {"block-size", &PropertyRule::sizing},
    {"inline-size", &PropertyRule::sizing},
    {"min-block-size", &PropertyRule::sizing},
    {"max-block-size", &PropertyRule::sizing},
    {"min-inline-size", &PropertyRule::sizing},
    {"max-inline-size", &PropertyRule::sizing},
    {"grid", &PropertyRule::sizing},
    {"grid-template", &PropertyRule::sizing},
    {"grid-auto-rows", &PropertyRule::sizing},
    {"grid-auto-columns", &PropertyRule::sizing},
    {"grid-template-rows", &PropertyRule::sizing},
    {"grid-template-columns", &PropertyRule::sizing},
    {"justify-content", &PropertyRule::justify_content},
    {"flex-direction", &PropertyRule::flex_direction},
    {"flex-flow", &PropertyRule::flex_direction},
    {"place-self", &PropertyRule::place},
    {"place-items", &PropertyRule::place},
    {"place-content", &PropertyRule::place},
    {"animation", &PropertyRule::animation},
    {"animation-direction", &PropertyRule::animation_direction},
    {"transition", &PropertyRule::transition},
    {"transition-property", &PropertyRule::transition},
    {"transform", &PropertyRule::transform},
    {"transform-origin", &PropertyRule::transform_origin},
    {"break-before", &PropertyRule::breaks},
    {"break-after", &PropertyRule::breaks},
    {"break-inside", &PropertyRule::breaks},
    {"overscroll-behavior", &PropertyRule::overscroll_behavior},
    {"background-clip", &PropertyRule::background_clip},
    {"overflow-wrap", &PropertyRule::overflow_wrap},
    {"text-decoration", &PropertyRule::text_decoration},
    {"text-size-adjust", &PropertyRule::text_size_adjust},
    {"text-decoration-skip-ink", &PropertyRule::text_decoration_skip_ink},
    {"writing-mode", &PropertyRule::writing_mode},
    {"unicode-bidi", &PropertyRule::unicode_bidi},
    {"user-select", &PropertyRule::user_select},
    {"touch-action", &PropertyRule::touch_action},
    {"image-rendering", &PropertyRule::image_rendering},
    {"overflow", &PropertyRule::overflow},
    {"position", &PropertyRule::position},
};

// The gradient functions with a vendor form, by VendorPrefix (none for -ms-):
// the function, its vendor form and the feature that asks for it.
struct VendorForm {
  std::string_view from;
  std::string to, feature;
};
// Built once, on first use, and shared afterwards. The feature key is the vendor name plus "()",
// for example "-webkit-linear-gradient()". The list for Ms exists but stays empty, so indexing by
// any vendor is valid.
const std::vector<VendorForm>& gradient_forms(VendorPrefix v) {
  static const auto forms = [] {
    std::array<std::vector<VendorForm>, 4> out;
    for (VendorPrefix vendor : {W, M, O})
      for (std::string_view g : {"linear-gradient", "repeating-linear-gradient", "radial-gradient",
                                 "repeating-radial-gradient"}) {
        std::string to = std::string(kVendorTexts[static_cast<size_t>(vendor)]).append(g);
        out[static_cast<size_t>(vendor)].push_back({g, to, to + "()"});
      }
    return out;
  }();
  return forms[static_cast<size_t>(v)];
}

}  // namespace

void PrefixWalk::add_vendor_declaration(const Declaration& given, VendorPrefix prefix,
                                        std::string_view name, const Producer& value) {
  // All checks come before `value()` is called, so a form that is not wanted costs no clone. The
  // vendor name doubles as the feature key, and the fallback true means that a name missing from
  // the table is added. A form the block already declares is left to the stylesheet's own version.
  if (!needs(name, true) || !context_allows(prefix) || block_declares(p, name)) return;
  p.pending_declarations.push_back(declaration_named(given, name, value()));
}

// Adds another unprefixed property that stands in for the given one, so no vendor context is
// checked. A null `value` means a clone of the given value.
void PrefixWalk::add_alternative_declaration(const Declaration& given, std::string_view name,
                                             const Producer* value) {
  if (!needs(name, true) || block_declares(p, name)) return;
  Declaration d = declaration_named(given, name, value ? (*value)() : clone_values(given.value));
  // The new declaration gets its own vendor forms first, which puts them ahead of it in the
  // pending list. It stays a local until then, because this call appends to that list and would
  // invalidate a reference to an element in it. The recursion ends since the names passed here
  // (align-*, justify-*, page-break-*, word-wrap) have no rule that adds an alternative in turn.
  prefix_declaration(d);
  p.pending_declarations.push_back(std::move(d));
}

void PrefixWalk::append_same_name(const Declaration& given, Vec<ComponentValue> value) {
  // Two rules can make the same fallback (display's -webkit- copy and the
  // value rewrites both give clamp()'s): written twice, the second adds
  // nothing.
  for (auto it = p.pending_declarations.rbegin(); it != p.pending_declarations.rend(); ++it) {
    // The kind of name has to agree as well as the text, so a plain and a dashed name never count
    // as the same property.
    if (decl_name(*it) != decl_name(given) || it->name.is_ident() != given.name.is_ident())
      continue;
    if (values_equal_ignoring_spans(it->value, value) &&
        it->important.has_value() == given.important.has_value())
      return;
    // Only the latest pending declaration of this name is compared. An equal one further back does
    // not count, because a different value in between would win over it and the repeat then has an
    // effect.
    break;
  }
  Declaration d;
  d.span = given.span;
  d.name = clone(given.name);
  d.value = std::move(value);
  d.important = clone_important(given.important);
  p.pending_declarations.push_back(std::move(d));
}

void PrefixWalk::prefix_declaration(Declaration& decl) {
  if (decl.value.empty()) return;
  // The contents of the values are walked first, so every copy made below starts from the finished
  // result. The walk may change the list, hence the second check for an empty one. Custom
  // properties stop there: their contents are walked, but they get no vendor forms.
  for (auto& v : decl.value) visit_mut_component_value(v);
  if (decl.value.empty() || decl.name.is_dashed_ident()) return;

  Copies c;
  c.webkit = clone_values(decl.value);
  // The copy is made in any case and only its rewrites depend on the context. Each function has
  // its own feature key, so targets may ask for a prefixed calc() and leave gradients alone.
  if (context_allows(W)) {
    if (needs("-webkit-filter()", false)) rename_function_in(c.webkit, "filter", "-webkit-filter");
    if (needs("-webkit-image-set()", false))
      rewrite_image_set(c.webkit, "image-set", "-webkit-image-set");
    if (needs("-webkit-calc()", false)) rewrite_calc(c.webkit, "-webkit-calc");
    if (needs("-webkit-cross-fade()", false))
      rewrite_cross_fade(c.webkit, "cross-fade", "-webkit-cross-fade");
    for (const auto& f : gradient_forms(W))
      if (needs(f.feature, false)) rewrite_gradients(c.webkit, f.from, f.to);
    // The clamp() rewrite takes no vendor name and is made in the -webkit- copy alone. From there
    // it reaches both the -webkit- properties and a same-name fallback. Unlike the other functions
    // it is rewritten even if the table lacks its key.
    if (needs("clamp()", true)) rewrite_clamp(c.webkit);
  }
  c.moz = clone_values(decl.value);
  if (context_allows(M)) {
    if (needs("-moz-element()", false)) rename_function_in(c.moz, "element", "-moz-element");
    if (needs("-moz-calc()", false)) rewrite_calc(c.moz, "-moz-calc");
    for (const auto& f : gradient_forms(M))
      if (needs(f.feature, false)) rewrite_gradients(c.moz, f.from, f.to);
  }
  c.o = clone_values(decl.value);
  if (context_allows(O)) {
    for (const auto& f : gradient_forms(O))
      if (needs(f.feature, false)) rewrite_gradients(c.o, f.from, f.to);
  }
  // No function has an -ms- form here, so this copy equals the standard value unless the rule for
  // `display` changes it.
  c.ms = clone_values(decl.value);

  // Stands between two steps that depend on it: the function rewrites must be in the copies before
  // they go out under vendor names, and the keyword rewrites a rule makes must be done before the
  // comparison below.
  run_property_rule(decl, c);

  // Each copy that differs from the standard value is also added under the standard name, for
  // browsers that know the property but need the vendor's value. "width: calc(1px + 2px)" gives
  // one `width` with -webkit-calc() and one with -moz-calc(), while the unchanged -o- and -ms-
  // copies give nothing. The copies are moved from, so they must not be read afterwards.
  for (Vec<ComponentValue>* copy : {&c.webkit, &c.moz, &c.o, &c.ms})
    if (!values_equal_ignoring_spans(*copy, decl.value)) append_same_name(decl, std::move(*copy));

  if (needs("calc-nested", false)) {
    Vec<ComponentValue> flat = clone_values(decl.value);
    // Passing no vendor name keeps calc() unprefixed and only undoes the nesting. The result is
    // compared like the copies, so a value without nested calc() adds nothing.
    rewrite_calc(flat, std::nullopt);
    if (!values_equal_ignoring_spans(flat, decl.value)) append_same_name(decl, std::move(flat));
  }
}

void PrefixWalk::run_property_rule(Declaration& given, Copies& c) {
  // Requires a plain identifier as name, which `prefix_declaration` has checked by this point.
  // Names match exactly, and a property in none of the three tables gets no vendor names, though
  // its rewritten copies are still added by the caller.
  const std::string_view name = given.name.ident().value.str();
  for (const auto& rule : kSimpleRules)
    if (rule.property == name) {
      for (const auto& a : rule.adds)
        add_vendor_declaration(given, a.prefix, a.name, [&c, a] {
          return a.map ? a.map(c.of(a.prefix)) : clone_values(c.of(a.prefix));
        });
      return;
    }
  for (const auto& rules : kPrefixedRules)
    for (std::string_view property : rules.properties)
      if (property == name) {
        for (VendorPrefix v : rules.vendors)
          add_vendor_declaration(given, v,
                                 std::string(kVendorTexts[static_cast<size_t>(v)]).append(name),
                                 [&c, v] { return clone_values(c.of(v)); });
        return;
      }
  for (const auto& h : kPropertyHandlers)
    if (h.property == name) {
      PropertyRule rule{*this, p, given, c, name, given.value};
      (rule.*h.run)();
      return;
    }
}

}  // namespace quarn::css
