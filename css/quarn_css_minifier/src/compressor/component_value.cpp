// Rewrites of one component value: calc() unwrapping, alpha percentages,
// zero lengths, easing functions, transform functions and zero angles.
#include <cmath>
#include <optional>

#include "util.h"

namespace quarn::css {

namespace {

bool is_integer(const ComponentValue& v, int64_t want) {
  return v.is_integer() && v.integer().value == want;
}

// An integer, or a number with a whole value: `0.0` prints as 0 and reads
// back as the integer, so the transform rewrites take both at once.
std::optional<int64_t> whole_value(const ComponentValue& v) {
  if (v.is_integer()) return v.integer().value;
  if (v.is_number()) {
    double x = v.number().value;
    if (x == std::trunc(x) && std::fabs(x) < 1e15) return static_cast<int64_t>(x);
  }
  return std::nullopt;
}

bool is_whole(const ComponentValue& v, int64_t want) {
  auto x = whole_value(v);
  return x && *x == want;
}

bool is_number(const ComponentValue& v, double want) {
  return v.is_number() && v.number().value == want;
}

bool is_math_function(std::string_view n) {
  static const NameTable<bool> kNames{
      {"calc", true},  {"-webkit-calc", true}, {"-moz-calc", true}, {"min", true}, {"max", true},
      {"clamp", true}, {"round", true},        {"mod", true},       {"rem", true}, {"abs", true},
      {"sign", true},  {"sin", true},          {"cos", true},       {"tan", true}, {"asin", true},
      {"acos", true},  {"atan", true},         {"atan2", true},     {"pow", true}, {"sqrt", true},
      {"hypot", true}, {"log", true},          {"exp", true},
  };
  return kNames.find(Atom(n)) != nullptr;
}

// What the top of a property's value takes where a calc() of one value
// would be unwrapped: a bare value out of the property's range is invalid,
// where calc() clamps it (or rounds it, where an integer is asked).
struct ValueRange {
  bool numbers = false;    // any number of 0 and up
  bool integers = false;   // whole numbers
  bool negative = false;   // negative lengths, percentages and angles (numbers
                           // too, where integers are taken)
  bool font_size = false;  // a font-relative size is not raised to the minimum font size in calc()
};

ValueRange value_range(Atom property) {
  static const NameTable<ValueRange> kRanges{
      {"opacity", {true, false, false, false}},
      {"fill-opacity", {true, false, false, false}},
      {"stroke-opacity", {true, false, false, false}},
      {"flood-opacity", {true, false, false, false}},
      {"stop-opacity", {true, false, false, false}},
      {"shape-image-threshold", {true, false, false, false}},
      {"flex-grow", {true, false, false, false}},
      {"flex-shrink", {true, false, false, false}},
      {"line-height", {true, false, false, false}},
      {"animation-iteration-count", {true, false, false, false}},
      {"z-index", {false, true, true, false}},
      {"order", {false, true, true, false}},
      {"counter-reset", {false, true, true, false}},
      {"counter-increment", {false, true, true, false}},
      {"counter-set", {false, true, true, false}},
      {"font-size", {false, false, false, true}},
      {"font", {false, false, false, true}},
      {"margin", {false, false, true, false}},
      {"margin-top", {false, false, true, false}},
      {"margin-right", {false, false, true, false}},
      {"margin-bottom", {false, false, true, false}},
      {"margin-left", {false, false, true, false}},
      {"margin-block", {false, false, true, false}},
      {"margin-block-start", {false, false, true, false}},
      {"margin-block-end", {false, false, true, false}},
      {"margin-inline", {false, false, true, false}},
      {"margin-inline-start", {false, false, true, false}},
      {"margin-inline-end", {false, false, true, false}},
      {"top", {false, false, true, false}},
      {"right", {false, false, true, false}},
      {"bottom", {false, false, true, false}},
      {"left", {false, false, true, false}},
      {"inset", {false, false, true, false}},
      {"inset-block", {false, false, true, false}},
      {"inset-block-start", {false, false, true, false}},
      {"inset-block-end", {false, false, true, false}},
      {"inset-inline", {false, false, true, false}},
      {"inset-inline-start", {false, false, true, false}},
      {"inset-inline-end", {false, false, true, false}},
      {"text-indent", {false, false, true, false}},
      {"letter-spacing", {false, false, true, false}},
      {"word-spacing", {false, false, true, false}},
      {"outline-offset", {false, false, true, false}},
      {"vertical-align", {false, false, true, false}},
      {"background-position", {false, false, true, false}},
      {"background-position-x", {false, false, true, false}},
      {"background-position-y", {false, false, true, false}},
      {"object-position", {false, false, true, false}},
      {"transform-origin", {false, false, true, false}},
      {"translate", {false, false, true, false}},
      {"rotate", {false, false, true, false}},
      {"text-underline-offset", {false, false, true, false}},
  };
  const ValueRange* r = kRanges.find(property);
  if (!r) {
    // A vendor's form takes the values of the standard one.
    std::string_view n = property.str();
    for (std::string_view prefix : {"-webkit-", "-moz-", "-ms-", "-o-"})
      if (n.starts_with(prefix)) r = kRanges.find(Atom(n.substr(prefix.size())));
  }
  return r ? *r : ValueRange{};
}

// Functions whose arguments take negative lengths, percentages and angles.
bool takes_negative_arguments(std::string_view n) {
  static const NameTable<bool> kNames{
      {"translate", true},
      {"translatex", true},
      {"translatey", true},
      {"translatez", true},
      {"translate3d", true},
      {"rotate", true},
      {"rotatex", true},
      {"rotatey", true},
      {"rotatez", true},
      {"rotate3d", true},
      {"skew", true},
      {"skewx", true},
      {"skewy", true},
      {"hue-rotate", true},
      {"linear-gradient", true},
      {"repeating-linear-gradient", true},
      {"radial-gradient", true},
      {"repeating-radial-gradient", true},
      {"conic-gradient", true},
      {"repeating-conic-gradient", true},
  };
  return kNames.find(Atom(n)) != nullptr;
}

bool is_font_relative_unit(std::string_view u) {
  static const char* const kUnits[] = {"em",  "ex",  "ch",  "ic",  "cap",  "lh",
                                       "rem", "rex", "rch", "ric", "rcap", "rlh"};
  for (const char* k : kUnits)
    if (eq_ascii_ci(u, k)) return true;
  return false;
}

// The number, or the numeric value and unit of a dimension or percentage.
struct Quantity {
  double value;
  std::string_view unit;  // "%" for a percentage, empty for a number
};

std::optional<Quantity> quantity_of(const ComponentValue& v) {
  if (v.is_number()) return Quantity{v.number().value, {}};
  if (v.is_integer()) return Quantity{static_cast<double>(v.integer().value), {}};
  if (v.is_percentage()) return Quantity{v.percentage().value.value, "%"};
  if (!v.is_dimension()) return std::nullopt;
  const Dimension& d = v.dimension();
  switch (d.kind) {
    case Dimension::Kind::Length:
      return Quantity{d.length().value.value, d.length().unit.value.str()};
    case Dimension::Kind::Angle:
      return Quantity{d.angle().value.value, d.angle().unit.value.str()};
    case Dimension::Kind::Time:
      return Quantity{d.time().value.value, d.time().unit.value.str()};
    case Dimension::Kind::Frequency:
      return Quantity{d.frequency().value.value, d.frequency().unit.value.str()};
    case Dimension::Kind::Resolution:
      return Quantity{d.resolution().value.value, d.resolution().unit.value.str()};
    case Dimension::Kind::Flex:
      return Quantity{d.flex().value.value, d.flex().unit.value.str()};
    case Dimension::Kind::UnknownDimension:
      return Quantity{d.unknown_dimension().value.value, d.unknown_dimension().unit.value.str()};
  }
  return std::nullopt;
}

// Whether the bare value means what calc() of it means where it stands.
bool unwraps_to(const Compressor& c, const ComponentValue& out) {
  // Other math functions clamp as calc() does; var() and its kin are
  // substituted as tokens, and what they hold may be out of range, or a
  // list that only calc() reads as one value.
  if (out.is_function()) return is_math_function(function_name(out.function()));
  // Inside another math function a value has no range of its own.
  if (c.in_function && is_math_function(c.function.str())) return true;
  auto q = quantity_of(out);
  if (!q) return false;
  bool top = !c.in_function && !c.property.empty();
  ValueRange range = top ? value_range(c.property) : ValueRange{};
  if (q->unit.empty()) {
    // A bare number is a length of 0 or an invalid length where a length
    // is asked; only where the property takes numbers does it read alike.
    bool whole = q->value == std::trunc(q->value);
    if (range.integers) return whole && (q->value >= 0 || range.negative);
    return range.numbers && q->value >= 0;
  }
  if (q->value < 0 &&
      !(range.negative || (c.in_function && takes_negative_arguments(c.function.str()))))
    return false;
  if (range.font_size && is_font_relative_unit(q->unit)) return false;
  return true;
}

void unwrap_calc(const Compressor& c, ComponentValue& v) {
  if (!v.is_function()) return;
  Function& f = v.function();
  if (!is_calc_name(function_name(f)) || f.value.size() != 1 || !f.value[0].is_calc_sum()) return;
  CalcSum& sum = f.value[0].calc_sum();
  if (sum.expressions.size() != 1 || !sum.expressions[0].is_product()) return;
  CalcProduct& p = sum.expressions[0].product();
  if (p.expressions.size() != 1 || !p.expressions[0].is_value()) return;
  auto out = calc_value_to_component_value(p.expressions[0].value());
  if (!out || !unwraps_to(c, *out)) return;
  // A whole number prints as its digits: `1e3` is no integer to a browser.
  if (out->is_number()) {
    const Number& n = out->number();
    if (n.value == std::trunc(n.value) && std::fabs(n.value) < 9e15) {
      Integer i;
      i.span = n.span;
      i.value = static_cast<int64_t>(n.value);
      v = ComponentValue(std::move(i));
      return;
    }
  }
  v = std::move(*out);
}

void zero_length(ComponentValue& v) {
  Span span;
  if (v.is_dimension() && v.dimension().is_length()) {
    if (v.dimension().length().value.value != 0.0) return;
    span = v.dimension().length().span;
  } else if (v.is_length_percentage() && v.length_percentage().is_length()) {
    if (v.length_percentage().length().value.value != 0.0) return;
    span = v.length_percentage().length().span;
  } else {
    return;
  }
  v = number_item(span, 0);
}

void easing_function(ComponentValue& v) {
  if (!v.is_function()) return;
  Function& f = v.function();
  std::string_view name = function_name(f);
  auto& a = f.value;
  if (name == "cubic-bezier" && a.size() == 7) {
    struct Row {
      double x1, y1, x2;
      const char* ident;
    };
    // y2 is always 1.
    static const Row rows[] = {
        {0, 0, 1, "linear"},     {0, 0, 0.58, "ease-out"},       {0.25, 0.1, 0.25, "ease"},
        {0.42, 0, 1, "ease-in"}, {0.42, 0, 0.58, "ease-in-out"},
    };
    // By value, whether written as an integer or not: `1.0` prints as 1, so
    // telling them apart would leave the rewrite to a second run.
    auto match = [](const ComponentValue& x, double want) {
      return is_number(x, want) ||
             (want == std::trunc(want) && is_integer(x, static_cast<int64_t>(want)));
    };
    if (!match(a[6], 1)) return;
    for (const Row& r : rows)
      if (match(a[0], r.x1) && match(a[2], r.y1) && match(a[4], r.x2)) {
        v = ComponentValue(make_ident(f.span, r.ident));
        return;
      }
    return;
  }
  if (name == "steps" && a.size() == 3 && a[0].is_integer() && a[2].is_ident()) {
    std::string kw = ascii_lower(a[2].ident().value.str());
    if (a[0].integer().value == 1) {
      if (kw == "end" || kw == "jump-end")
        v = ComponentValue(make_ident(f.span, "step-end"));
      else if (kw == "start" || kw == "jump-start")
        v = ComponentValue(make_ident(f.span, "step-start"));
      return;
    }
    if (kw == "jump-start") {
      a[2] = ComponentValue(make_ident(f.span, "start"));
    } else if (kw == "end" || kw == "jump-end") {
      a.truncate(1);
    }
  }
}

// Keeps the items at the given positions (the others are dropped) and renames.
void keep_items(Function& f, std::string_view name, std::initializer_list<uint32_t> keep) {
  Vec<ComponentValue> out;
  for (uint32_t i : keep) out.push_back(clone(f.value[i]));
  f.value = std::move(out);
  Span span = f.name.is_ident() ? f.name.ident().span : f.name.dashed_ident().span;
  f.name = FunctionName(make_ident(span, name));
}

void transform_function(ComponentValue& v) {
  if (!v.is_function()) return;
  Function& f = v.function();
  std::string_view name = function_name(f);
  auto& a = f.value;
  uint32_t n = a.size();
  if (name == "translate" && n == 3) {
    if (is_whole(a[2], 0))
      keep_items(f, "translate", {0});
    else if (is_whole(a[0], 0))
      keep_items(f, "translatey", {2});
  } else if (name == "translate3d" && n == 5) {
    if (is_whole(a[0], 0) && is_whole(a[2], 0)) keep_items(f, "translatez", {4});
  } else if (name == "scale" && n == 3) {
    auto wa = whole_value(a[0]), wb = whole_value(a[2]);
    bool ai = wa.has_value(), bi = wb.has_value();
    if (ai && bi) {
      int64_t x = *wa, y = *wb;
      if (x == y)
        keep_items(f, "scale", {0});
      else if (y == 1)
        keep_items(f, "scalex", {0});
      else if (x == 1)
        keep_items(f, "scaley", {2});
    } else if (!ai && is_whole(a[2], 1)) {
      keep_items(f, "scalex", {0});
    } else if (ai && !bi && *wa == 1) {
      keep_items(f, "scaley", {2});
    }
  } else if (name == "scale3d" && n == 5) {
    if (is_whole(a[2], 1) && is_whole(a[4], 1))
      keep_items(f, "scalex", {0});
    else if (is_whole(a[0], 1) && is_whole(a[4], 1))
      keep_items(f, "scaley", {2});
    else if (is_whole(a[0], 1) && is_whole(a[2], 1))
      keep_items(f, "scalez", {4});
  } else if (name == "matrix3d" && n == 31) {
    // Argument k (1-based) sits at item 2 * (k - 1).
    auto arg = [&](int k) -> const ComponentValue& { return a[2 * (k - 1)]; };
    for (int k : {3, 4, 7, 8, 9, 10, 12, 15})
      if (!is_whole(arg(k), 0)) return;
    if (!is_whole(arg(11), 1) || !is_whole(arg(16), 1)) return;
    keep_items(f, "matrix", {0, 1, 2, 3, 8, 9, 10, 11, 24, 25, 26});
  } else if (name == "rotate3d" && n == 7) {
    auto wx = whole_value(a[0]), wy = whole_value(a[2]), wz = whole_value(a[4]);
    if (!wx || !wy || !wz) return;
    int64_t x = *wx, y = *wy, z = *wz;
    if (x == 1 && y == 0 && z == 0)
      keep_items(f, "rotatex", {6});
    else if (x == 0 && y == 1 && z == 0)
      keep_items(f, "rotatey", {6});
    else if (x == 0 && y == 0 && z == 1)
      keep_items(f, "rotate", {6});
  } else if (name == "rotatez" && n == 1) {
    keep_items(f, "rotate", {0});
  } else if (name == "skew" && n == 3) {
    if (is_whole(a[2], 0))
      keep_items(f, "skewx", {0});
    else if (is_whole(a[0], 0))
      keep_items(f, "skewy", {2});
  }
}

}  // namespace

void compress_component_value(Compressor& c, ComponentValue& v) {
  unwrap_calc(c, v);
  if (!c.keep_alpha_percentage && v.is_percentage()) {
    double p = v.percentage().value.value;
    if (std::fmod(p, 10) == 0.0) v = number_item(v.percentage().span, p / 100);
  }
  if (!c.in_calc_sum && !c.keep_zero_lengths) zero_length(v);
  easing_function(v);
  transform_function(v);
  if (c.in_transform_function && v.is_dimension() && v.dimension().is_angle() &&
      v.dimension().angle().value.value == 0.0)
    v = number_item(v.dimension().angle().span, 0);
}

}  // namespace quarn::css
