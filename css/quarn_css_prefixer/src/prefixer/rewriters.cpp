// Value rewriters (gradients, cross-fade, image-set, calc, clamp, font
// formats) and the legacy value maps of the declaration rules.
#include <cmath>
#include <string>
#include <string_view>

#include "internal.h"
#include "quarn/css/utils/utils.h"

namespace quarn::css {

// Folds only the letters A to Z, so the result does not depend on the locale and other bytes must
// match exactly. "To" equals "to".
bool ascii_ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

Vec<ComponentValue> clone_values(const Vec<ComponentValue>& values) {
  Vec<ComponentValue> out;
  out.reserve(values.size());
  for (const auto& v : values) out.push_back(clone(v));
  return out;
}

// Order and length count, while source positions do not, so a generated list can equal one the
// author wrote elsewhere.
bool values_equal_ignoring_spans(const Vec<ComponentValue>& a, const Vec<ComponentValue>& b) {
  if (a.size() != b.size()) return false;
  for (uint32_t i = 0; i < a.size(); ++i)
    if (!eq_ignore_span(a[i], b[i])) return false;
  return true;
}

// A function name is either a plain or a dashed identifier, and both are read alike so the
// rewriters need not tell them apart.
std::string_view function_name_text(const Function& f) {
  return f.name.is_ident() ? f.name.ident().value.str() : f.name.dashed_ident().value.str();
}

// The raw text is dropped along with the old name, since it would no longer match the new value.
// The identifier keeps its kind and span.
void set_function_name(Function& f, std::string_view name) {
  if (f.name.is_ident()) {
    f.name.ident().value = Atom(name);
    f.name.ident().raw.reset();
  } else {
    f.name.dashed_ident().value = Atom(name);
    f.name.dashed_ident().raw.reset();
  }
}

// Has no raw text, as the name was not read from source. Callers that replace a node pass that
// node's span so the position is kept.
Ident make_ident(std::string_view text, Span span) {
  return Ident{span, Atom(text), None};
}
ComponentValue ident_value(std::string_view text) {
  return ComponentValue(make_ident(text));
}

void replace_ident_in(Vec<ComponentValue>& values, std::string_view from, std::string_view to) {
  replace_ident(values, from, to);
}
void rename_function_in(Vec<ComponentValue>& values, std::string_view from, std::string_view to) {
  replace_function_name(values, from, to);
}

namespace {

// Returns null for any other kind, which lets callers test and bind in one condition. The pointer
// goes stale when the value is replaced or its list changes.
const Ident* as_ident(const ComponentValue& v) {
  return v.kind == ComponentValue::Kind::Ident ? &v.ident() : nullptr;
}
bool is_comma(const ComponentValue& v) {
  return v.kind == ComponentValue::Kind::Delimiter && v.delimiter().value == DelimiterValue::Comma;
}
ComponentValue comma() {
  return ComponentValue(Delimiter{Span(), DelimiterValue::Comma});
}

// Compares in lower case only. A word that is not a side, such as center, gives no result, and the
// caller then leaves the direction alone.
std::optional<std::string_view> opposite_side(std::string_view side) {
  if (side == "top") return "bottom";
  if (side == "bottom") return "top";
  if (side == "left") return "right";
  if (side == "right") return "left";
  return std::nullopt;
}

// Rewrites a standard gradient to the older prefixed syntax. That syntax names the side where the
// gradient starts instead of where it heads, measures angles from another axis, and puts a radial
// gradient's position before its shape.
struct GradientRewriter : VisitMut {
  std::string_view from, to;
  void visit_mut_function(Function& n) override {
    // Children go first, so gradients nested in the arguments are done even when one of the early
    // returns below ends the work on this one.
    VisitMut::visit_mut_function(n);
    if (function_name_text(n) != from) return;
    set_function_name(n, to);
    auto& args = n.value;
    if (args.empty()) return;
    ComponentValue& first = args[0];
    if (first.kind == ComponentValue::Kind::Dimension && first.dimension().is_angle()) {
      const Angle& angle = first.dimension().angle();
      std::string_view unit = angle.unit.value.str();
      double v = angle.value.value, g;
      // The double fmod brings any angle, negative ones too, into 0 up to but not including 360:
      // -90 gives -90 + 360 = 270, and 450 gives 90 + 360 = 450, then 90.
      if (unit == "deg")
        g = std::fmod(std::fmod(v, 360) + 360, 360);
      else if (unit == "grad")
        g = v * 180 / 200;
      else if (unit == "rad")
        g = v * 180 / 3.141592653589793;
      else if (unit == "turn")
        g = v * 360;
      else
        return;
      Span span = angle.span;
      // The four right angles become side names. 90deg heads right and so starts at the left.
      if (g == 0)
        first = ComponentValue(make_ident("bottom", span));
      else if (g == 90)
        first = ComponentValue(make_ident("left", span));
      else if (g == 180)
        first = ComponentValue(make_ident("top", span));
      else if (g == 270)
        first = ComponentValue(make_ident("right", span));
      else {
        // Old angles run counter-clockwise from the right, new ones clockwise from the top, so the
        // two add up to 450 modulo 360. 120deg becomes 330deg, and 1rad, about 57.296 degrees,
        // becomes 32.704deg after rounding to three decimals.
        double deg = std::round(std::fmod(std::abs(450 - g), 360) * 1000) / 1000;
        first =
            ComponentValue(Dimension(Angle{span, Number{Span(), deg, None}, make_ident("deg")}));
      }
    } else if (const Ident* id = as_ident(first);
               id && ascii_ieq(id->value.str(), "to") && args.size() >= 3 && as_ident(args[1])) {
      // The size check in the condition guarantees that args[1] and args[2] exist. With two sides,
      // "to top left, red" becomes "bottom right, red".
      const Ident& side = args[1].ident();
      if (const Ident* second = as_ident(args[2])) {
        auto a = opposite_side(side.value.str()), b = opposite_side(second->value.str());
        // Both words must be sides, otherwise the direction keeps its written form rather than
        // being half converted.
        if (a && b) {
          // Both identifiers are built before the removal, because side and second point into
          // args, and removing "to" shifts its elements.
          Ident x = make_ident(*a, side.span), y = make_ident(*b, second->span);
          args.remove(0);
          args[0] = ComponentValue(x);
          args[1] = ComponentValue(y);
        }
      } else if (auto a = opposite_side(side.value.str())) {
        // With a single side, "to right, red" becomes "left, red". Again the new identifier is
        // made before args changes.
        Ident x = make_ident(*a, side.span);
        args.remove(0);
        args[0] = ComponentValue(x);
      }
    }
    if (from != "radial-gradient" && from != "repeating-radial-gradient") return;
    // Finds the first "at" and the first comma, which bound the position. Only top-level arguments
    // are searched, so commas inside color functions do not count.
    std::optional<uint32_t> at, first_comma;
    for (uint32_t i = 0; i < args.size(); ++i) {
      if (!at)
        if (const Ident* id = as_ident(args[i]); id && ascii_ieq(id->value.str(), "at")) at = i;
      if (!first_comma && is_comma(args[i])) first_comma = i;
    }
    // Without an "at" ahead of the first comma there is no position to move, and the arguments
    // stay as they are.
    if (!at || !first_comma || *first_comma < *at) return;
    Vec<ComponentValue> out;
    out.reserve(args.size() + 1);
    // Emits the position, a comma, the shape, and then the rest starting at the old comma. For
    // "circle at center, red, blue", at is 1 and the comma is 3, which gives "center, circle, red,
    // blue". The word "at" itself is left behind.
    for (uint32_t i = *at + 1; i < *first_comma; ++i) out.push_back(std::move(args[i]));
    // With nothing before "at" there is no shape part to move.
    if (*at > 0) {
      out.push_back(comma());
      for (uint32_t i = 0; i < *at; ++i) out.push_back(std::move(args[i]));
    }
    for (uint32_t i = *first_comma; i < args.size(); ++i) out.push_back(std::move(args[i]));
    args = std::move(out);
  }
};

struct CrossFadeRewriter : VisitMut {
  std::string_view from, to;
  void visit_mut_function(Function& n) override {
    VisitMut::visit_mut_function(n);
    if (function_name_text(n) != from) return;
    // Holds one slot per comma-separated argument, starting with one for the text before the first
    // comma. Each slot records the weight found in that argument, if there is one.
    std::vector<std::optional<double>> groups(1);
    for (const auto& v : n.value) {
      if (is_comma(v)) {
        groups.emplace_back();
        continue;
      }
      std::optional<double> t;
      if (v.kind == ComponentValue::Kind::Percentage)
        t = v.percentage().value.value / 100;
      else if (v.kind == ComponentValue::Kind::Number)
        t = v.number().value;
      else if (v.kind == ComponentValue::Kind::Integer)
        t = static_cast<double>(v.integer().value);
      if (!t) continue;
      // Two numbers in one argument cannot be read as a single weight, so the function is left as
      // written.
      if (groups.back()) return;
      groups.back() = t;
    }
    // The target form takes two images and one number, so a call with fewer or more arguments is
    // not converted.
    if (groups.size() != 2) return;
    auto t1 = groups[0], t2 = groups[1];
    double r;
    if (t1 && t2) {
      if (*t1 + *t2 != 1) return;
      r = *t1;
    } else if (t1) {
      r = *t1;
    } else if (t2) {
      r = 1 - *t2;
    } else {
      r = 0.5;
    }
    // The weights are removed from the arguments and a single number goes to the end. Without any
    // weights, cross-fade(url(a), url(b)) becomes the target function with url(a), url(b), 0.5.
    Vec<ComponentValue> args = clone_non_numeric_values(n.value);
    args.push_back(comma());
    args.push_back(ComponentValue(Number{Span(), r, None}));
    n.value = std::move(args);
    // The name changes last, so each early return above leaves the function whole under its
    // standard name.
    set_function_name(n, to);
  }
};

struct ImageSetRewriter : VisitMut {
  std::string_view from, to;
  void visit_mut_function(Function& n) override {
    // Decided before the children are visited and used again after. Bare strings become url() for
    // the prefixed form: image-set("a.png" 1x) turns into the target function with url("a.png")
    // 1x.
    bool mine = function_name_text(n) == from;
    if (mine)
      for (auto& v : n.value) {
        if (v.kind != ComponentValue::Kind::Str) continue;
        const Str& s = v.str();
        Url url;
        url.span = s.span;
        url.name = make_ident("url");
        url.value = Box<UrlValue>(UrlValue(Str{s.span, s.value, None}));
        // The url is complete by now. Assigning to v destroys the string that s refers to, so
        // nothing may read s after this.
        v = ComponentValue(std::move(url));
      }
    VisitMut::visit_mut_function(n);
    if (mine) set_function_name(n, to);
  }
};

// Accepts the vendor names as well, because a nested calc has already been renamed by the time
// visit_mut_calc_value looks at it.
bool is_calc_like(std::string_view name) {
  return name == "calc" || name == "-webkit-calc" || name == "-moz-calc";
}

// Renames calc to the given vendor name and unwraps a calc nested directly in another one, so
// calc(1px + calc(2px + 3px)) keeps the inner sum without its function. Without a target name only
// the unwrapping is done.
struct CalcRewriter : VisitMut {
  std::optional<std::string_view> to;
  bool in_calc = false;
  void visit_mut_function(Function& n) override {
    std::string_view name = function_name_text(n);
    bool vendor = name == "-webkit-calc" || name == "-moz-calc";
    // A calc the author already prefixed is skipped with all its contents when no target name is
    // given or when the target is the other vendor's.
    if (vendor) {
      if (!to) return;
      if ((*to == "-moz-calc" && name == "-webkit-calc") ||
          (*to == "-webkit-calc" && name == "-moz-calc"))
        return;
    }
    bool plain = ascii_ieq(name, "calc");
    bool saved = in_calc;
    // Any other function, such as min(), switches the flag off for its arguments, so a calc in
    // there is not unwrapped on account of the outer one. The saved value returns once the
    // arguments are done.
    in_calc = vendor || plain;
    VisitMut::visit_mut_function(n);
    if (plain && to) set_function_name(n, *to);
    in_calc = saved;
  }
  void visit_mut_calc_value(CalcValue& n) override {
    // The inner function is visited first, so deeper nests are already flattened when this level
    // takes out its sum.
    VisitMut::visit_mut_calc_value(n);
    if (!in_calc || !n.is_function()) return;
    Function& f = n.function();
    if (!is_calc_like(function_name_text(f)) || f.value.empty() ||
        f.value[0].kind != ComponentValue::Kind::CalcSum)
      return;
    // The function is dropped, so its sum moves: a copy at every level of a
    // deep nest would cost its square.
    CalcSum sum = std::move(f.value[0].calc_sum());
    n = CalcValue(std::move(sum));
  }
};

// Replaces clamp(a, b, c) with the equivalent max(a, min(b, c)). Commas are list elements too, so
// the three arguments sit at 0, 2 and 4.
struct ClampRewriter : VisitMut {
  void visit_mut_function(Function& n) override {
    VisitMut::visit_mut_function(n);
    if (function_name_text(n) != "clamp" || n.value.size() <= 4) return;
    auto& a = n.value;
    if (a[2].kind != ComponentValue::Kind::CalcSum || a[4].kind != ComponentValue::Kind::CalcSum)
      return;
    Function min;
    min.span = n.span;
    min.name = FunctionName(make_ident("min"));
    min.value.push_back(clone(a[2]));
    min.value.push_back(clone(a[3]));
    min.value.push_back(clone(a[4]));
    // The arguments of max() are sums, so min() has to be wrapped as a product with one factor
    // inside a sum with one term.
    CalcProduct product;
    product.span = n.span;
    product.expressions.push_back(CalcProductItem(CalcValue(std::move(min))));
    CalcSum sum;
    sum.span = n.span;
    sum.expressions.push_back(CalcSumItem(std::move(product)));
    Vec<ComponentValue> args;
    // The first argument and its comma are reused. Everything is cloned before n.value is
    // assigned, because a refers to that same list.
    args.push_back(clone(a[0]));
    args.push_back(clone(a[1]));
    args.push_back(ComponentValue(std::move(sum)));
    n.value = std::move(args);
    set_function_name(n, "max");
  }
};

struct FontFormatRewriter : VisitMut {
  // Set once any format was rewritten and never reset, so it answers for the whole value list.
  bool changed = false;
  void visit_mut_function(Function& n) override {
    VisitMut::visit_mut_function(n);
    // Only a lone keyword is turned into a string: format(WOFF2) becomes format("woff2"). A
    // keyword missing from the list below stays as written.
    if (function_name_text(n) != "format" || n.value.size() != 1 || !as_ident(n.value[0])) return;
    const Ident& id = n.value[0].ident();
    std::string lower(id.value.str());
    for (auto& ch : lower)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    static constexpr std::string_view kFormats[] = {
        "svg", "woff", "woff2", "truetype", "opentype", "collection", "embedded-opentype"};
    for (auto f : kFormats)
      if (lower == f) {
        n.value[0] = ComponentValue(Str{id.span, Atom(lower), None});
        changed = true;
        return;
      }
  }
};

template <class V>
void run_over(V& v, Vec<ComponentValue>& values) {
  // One visitor serves all values, so state such as FontFormatRewriter's changed carries over from
  // one to the next.
  for (auto& x : values) v.visit_mut_component_value(x);
}

}  // namespace

// Changes the list in place, as the other rewrite functions do, so a caller that still needs the
// standard value must pass a clone.
void rewrite_gradients(Vec<ComponentValue>& values, std::string_view from, std::string_view to) {
  GradientRewriter v;
  v.from = from;
  v.to = to;
  run_over(v, values);
}
void rewrite_cross_fade(Vec<ComponentValue>& values, std::string_view from, std::string_view to) {
  CrossFadeRewriter v;
  v.from = from;
  v.to = to;
  run_over(v, values);
}
void rewrite_image_set(Vec<ComponentValue>& values, std::string_view from, std::string_view to) {
  ImageSetRewriter v;
  v.from = from;
  v.to = to;
  run_over(v, values);
}
// Passing no name leaves calc names alone and only flattens nested calls.
void rewrite_calc(Vec<ComponentValue>& values, std::optional<std::string_view> to) {
  CalcRewriter v;
  v.to = to;
  run_over(v, values);
}
void rewrite_clamp(Vec<ComponentValue>& values) {
  ClampRewriter v;
  run_over(v, values);
}
bool rewrite_font_formats(Vec<ComponentValue>& values) {
  FontFormatRewriter v;
  run_over(v, values);
  return v.changed;
}

// ---- legacy value maps ---------------------------------------------------------

std::optional<std::pair<std::string_view, std::string_view>> flex_direction_to_box_orient(
    const Vec<ComponentValue>& values, uint32_t index) {
  // An index past the end or a value that is not an identifier gives no result, so callers need
  // not check first.
  if (index >= values.size() || !as_ident(values[index])) return std::nullopt;
  std::string_view d = values[index].ident().value.str();
  // The pair holds the orientation, then the direction: row-reverse gives horizontal and reverse.
  if (ascii_ieq(d, "row"))
    return std::pair{std::string_view("horizontal"), std::string_view("normal")};
  if (ascii_ieq(d, "column"))
    return std::pair{std::string_view("vertical"), std::string_view("normal")};
  if (ascii_ieq(d, "row-reverse"))
    return std::pair{std::string_view("horizontal"), std::string_view("reverse")};
  if (ascii_ieq(d, "column-reverse"))
    return std::pair{std::string_view("vertical"), std::string_view("reverse")};
  return std::nullopt;
}

namespace {
Vec<ComponentValue> mapped(
    const Vec<ComponentValue>& values,
    std::initializer_list<std::pair<std::string_view, std::string_view>> map) {
  Vec<ComponentValue> out = clone_values(values);
  // The replacements run one after another over the same list, so no target word may also be a
  // source word further on in the map. Words not in the map, such as center, pass through.
  for (const auto& [from, to] : map) replace_ident(out, from, to);
  return out;
}
}  // namespace

// space-around has no entry because the old box-pack property has no matching value, so it stays
// unchanged.
Vec<ComponentValue> box_pack_values(const Vec<ComponentValue>& values) {
  return mapped(values,
                {{"flex-start", "start"}, {"flex-end", "end"}, {"space-between", "justify"}});
}
// Differs from box_pack_values in mapping space-around to distribute, which this property does
// know.
Vec<ComponentValue> flex_pack_values(const Vec<ComponentValue>& values) {
  return mapped(values, {{"flex-start", "start"},
                         {"flex-end", "end"},
                         {"space-between", "justify"},
                         {"space-around", "distribute"}});
}
Vec<ComponentValue> box_align_values(const Vec<ComponentValue>& values) {
  return mapped(values, {{"flex-end", "end"}, {"flex-start", "start"}});
}
Vec<ComponentValue> flex_line_pack_values(const Vec<ComponentValue>& values) {
  return mapped(values, {{"flex-end", "end"},
                         {"flex-start", "start"},
                         {"space-between", "justify"},
                         {"space-around", "distribute"}});
}

Vec<ComponentValue> ms_touch_action_values(const Vec<ComponentValue>& values,
                                           const BrowserVersions& targets) {
  struct Row {
    std::string_view feature, from, to;
  };
  static constexpr Row kRows[] = {
      {"-ms-pan-x", "pan-x", "-ms-pan-x"},
      {"-ms-pan-y", "pan-y", "-ms-pan-y"},
      {"-ms-double-tap-zoom", "double-tap-zoom", "-ms-double-tap-zoom"},
      {"-ms-manipulation", "manipulation", "-ms-manipulation"},
      {"-ms-none", "none", "-ms-none"},
      {"-ms-pinch-zoom", "pinch-zoom", "-ms-pinch-zoom"},
  };
  Vec<ComponentValue> out = clone_values(values);
  // Each keyword is checked against the targets separately, so in "pan-x pan-y" either word can be
  // prefixed without the other.
  for (const auto& row : kRows)
    if (needs_prefix(row.feature, targets, false)) replace_ident(out, row.from, row.to);
  return out;
}

// Gives a unitless zero in third place a unit, so "1 1 0" becomes "1 1 0px". Shorter lists and
// other values come back as plain clones.
Vec<ComponentValue> zero_basis_to_px(const Vec<ComponentValue>& values) {
  Vec<ComponentValue> out = clone_values(values);
  if (out.size() >= 3 && out[2].kind == ComponentValue::Kind::Integer &&
      out[2].integer().value == 0) {
    // Read before out[2] is overwritten, so the new length keeps the position of the zero.
    Span span = out[2].integer().span;
    out[2] = ComponentValue(Dimension(Length{span, Number{Span(), 0, None}, make_ident("px")}));
  }
  return out;
}

Vec<ComponentValue> single_ident_value(std::string_view text) {
  Vec<ComponentValue> out;
  out.push_back(ident_value(text));
  return out;
}
Vec<ComponentValue> single_integer_value(int64_t n) {
  Vec<ComponentValue> out;
  out.push_back(ComponentValue(Integer{Span(), n, None}));
  return out;
}
// Clones the value, so the new list shares nothing with the declaration it came from and can be
// rewritten freely.
Vec<ComponentValue> single_component_value(const ComponentValue& value) {
  Vec<ComponentValue> out;
  out.push_back(clone(value));
  return out;
}

}  // namespace quarn::css
