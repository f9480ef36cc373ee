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

void unwrap_calc(ComponentValue& v) {
  if (!v.is_function()) return;
  Function& f = v.function();
  if (!is_calc_name(function_name(f)) || f.value.size() != 1 || !f.value[0].is_calc_sum()) return;
  CalcSum& sum = f.value[0].calc_sum();
  if (sum.expressions.size() != 1 || !sum.expressions[0].is_product()) return;
  CalcProduct& p = sum.expressions[0].product();
  if (p.expressions.size() != 1 || !p.expressions[0].is_value()) return;
  auto out = calc_value_to_component_value(p.expressions[0].value());
  if (out) v = std::move(*out);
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
  unwrap_calc(v);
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
