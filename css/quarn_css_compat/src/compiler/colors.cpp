// Colour rewriting: hex alpha, alpha function names, comma arguments, legacy
// rgb() and hsl() units, hwb().
#include <cmath>

#include "quarn/css/compat/compat.h"
#include "quarn/css/parser/parser.h"
#include "quarn/css/utils/utils.h"

namespace quarn::css {

namespace {

bool name_is(const Function& f, std::string_view lower) {
  return f.name.is_ident() && eq_ignore_ascii_case(f.name.ident().value.str(), lower);
}

ComponentValue number(double v) {
  return ComponentValue(Number{Span(), v, None});
}
ComponentValue comma() {
  return ComponentValue(Delimiter{Span(), DelimiterValue::Comma});
}
bool is_comma(const ComponentValue& v) {
  return v.is_delimiter() && v.delimiter().value == DelimiterValue::Comma;
}
bool is_none(const ComponentValue& v) {
  return v.is_ident() && eq_ignore_ascii_case(v.ident().value.str(), "none");
}

// Null for a colour that isn't written as a function, so callers test it first. The pointer refers
// into c and dies when c is overwritten.
Function* color_function(AbsoluteColorBase& c) {
  return c.is_function() ? &c.function() : nullptr;
}

}  // namespace

// Each hex colour that gets here is lowercased and loses its raw text, even one without alpha:
// `#FFF` becomes `#fff`. A fully opaque alpha is cut off, so `#f00f` becomes `#f00`, while `#f000`
// becomes `rgba(255, 0, 0, 0)`.
void hex_alpha_to_rgba(ComponentValue& value) {
  if (!value.is_color() || !value.color().is_absolute_color_base() ||
      !value.color().absolute_color_base().is_hex_color())
    return;
  HexColor& hex = value.color().absolute_color_base().hex_color();
  std::string v = hex.value.to_string();
  // The opacity tests below compare with a lowercase 'f', so this has to come first.
  for (char& ch : v)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  hex.value = Atom(v);
  hex.raw.reset();
  if (v.size() == 4 && v[3] == 'f') {
    hex.value = Atom(v.substr(0, 3));
    return;
  }
  if (v.size() == 8 && v[6] == 'f' && v[7] == 'f') {
    hex.value = Atom(v.substr(0, 6));
    return;
  }
  // Three or six digits carry no alpha, so those colours stay in hex.
  if (v.size() != 4 && v.size() != 8) return;
  Rgba c = hex_to_rgba(v);
  Function f;
  f.span = hex.span;
  f.name = FunctionName(Ident{Span(), Atom("rgba"), None});
  f.value.push_back(number(c.r));
  f.value.push_back(comma());
  f.value.push_back(number(c.g));
  f.value.push_back(comma());
  f.value.push_back(number(c.b));
  f.value.push_back(comma());
  f.value.push_back(ComponentValue(AlphaValue(Number{Span(), round_alpha(c.alpha), None})));
  // hex points into value, so its span and digits are read before this assignment destroys it.
  value = ComponentValue(Color(AbsoluteColorBase::make_function(std::move(f))));
}

// Turns `rgb(1 2 3 / 0.5)` into `rgb(1, 2, 3, 0.5)`. The name is left for fix_alpha_function_name.
void comma_separate_color_arguments(AbsoluteColorBase& color) {
  Function* f = color_function(color);
  if (!f ||
      !(name_is(*f, "rgb") || name_is(*f, "rgba") || name_is(*f, "hsl") || name_is(*f, "hsla")))
    return;
  // Three values are the channels alone; five are the channels, a solidus and an alpha. `rgb(1, 2,
  // 3)` also has five, because commas count as values, so the loop below rules it out. Any other
  // count, such as a lone var(), is left as written.
  uint32_t n = f->value.size();
  if (n != 3 && n != 5) return;
  for (const auto& v : f->value)
    if (is_comma(v)) return;
  Vec<ComponentValue> out;
  for (uint32_t i = 0; i < n; ++i) {
    ComponentValue& v = f->value[i];
    // The third channel gets no comma here: either the list ends with it, or the solidus at index
    // 3 becomes that comma.
    if (i < 2) {
      out.push_back(std::move(v));
      out.push_back(comma());
    } else if (v.is_delimiter() && v.delimiter().value == DelimiterValue::Slash) {
      out.push_back(comma());
    } else {
      out.push_back(std::move(v));
    }
  }
  f->value = std::move(out);
}

void fix_alpha_function_name(AbsoluteColorBase& color) {
  Function* f = color_function(color);
  if (!f || !f->name.is_ident()) return;
  // A var() or env() argument may stand for any number of channels, so only
  // a solidus says whether there is an alpha: renaming on a guess would give
  // old browsers rgba() with three values or rgb() with four.
  // Otherwise the alpha is the fourth of comma-separated values, whatever
  // they are (`hsl(calc(...), calc(...), calc(...))` has none).
  bool substituted = false, solidus = false;
  int commas = 0;
  for (const auto& v : f->value) {
    if (v.is_function() && (name_is(v.function(), "var") || name_is(v.function(), "env")))
      substituted = true;
    if (v.is_delimiter() && v.delimiter().value == DelimiterValue::Slash) solidus = true;
    if (is_comma(v)) ++commas;
  }
  if (substituted && !solidus) return;
  // `rgb(1, 2, 3, 0.5)` has three commas and becomes rgba; `rgba(1, 2, 3)` has two and becomes
  // rgb. With neither commas nor a solidus, the parsed kind of the last value decides.
  bool alpha = solidus || commas == 3 ||
               (commas == 0 && !f->value.empty() && f->value.back().is_alpha_value());
  Ident& id = f->name.ident();
  const char* to = nullptr;
  if (alpha && name_is(*f, "rgb")) to = "rgba";
  if (alpha && name_is(*f, "hsl")) to = "hsla";
  if (!alpha && name_is(*f, "rgba")) to = "rgb";
  if (!alpha && name_is(*f, "hsla")) to = "hsl";
  if (!to) return;
  id.value = Atom(to);
  id.raw.reset();
}

// For rgb, percentages become bytes: `rgb(100%, 0%, 0%)` gives `rgb(255, 0, 0)`. For hsl, an angle
// becomes a unitless whole number of degrees, `0.5turn` giving 180, while saturation and lightness
// stay percentages.
void convert_legacy_rgb_and_hsl(AbsoluteColorBase& color) {
  Function* f = color_function(color);
  if (!f) return;
  bool rgb = name_is(*f, "rgb") || name_is(*f, "rgba");
  bool hsl = name_is(*f, "hsl") || name_is(*f, "hsla");
  if (!rgb && !hsl) return;
  for (auto& v : f->value) {
    if (rgb && v.is_percentage()) {
      Span s = v.percentage().span;
      v = ComponentValue(
          Number{s, static_cast<double>(unit_to_byte(v.percentage().value.value / 100)), None});
    } else if (hsl && v.is_hue() && v.hue().is_angle()) {
      const Angle& a = v.hue().angle();
      Span s = a.span;
      double deg = std::round(angle_to_degrees(a.unit.value.str(), a.value.value));
      v = ComponentValue(Number{s, deg, None});
    }
  }
  // A percentage alpha sits inside an AlphaValue, so the loop above passes over it. It becomes a
  // fraction such as 0.5 for 50%, not a byte.
  if (!f->value.empty() && f->value.back().is_alpha_value() &&
      f->value.back().alpha_value().is_percentage()) {
    const Percentage& p = f->value.back().alpha_value().percentage();
    Span s = p.span;
    f->value.back() = ComponentValue(AlphaValue(Number{s, round_alpha(p.value.value / 100), None}));
  }
}

// `hwb(120 0% 0% / 0.5)` becomes `rgba(0, 255, 0, 0.5)`. Nothing is written until all the parts
// are understood, so a var() as hue, whiteness, blackness or alpha leaves the function as it was.
void hwb_to_rgb_function(AbsoluteColorBase& color) {
  Function* f = color_function(color);
  if (!f || !f->name.is_ident() || f->name.ident().value != "hwb" || f->value.size() < 3) return;
  auto& a = f->value;
  double h;
  if (a[0].is_hue()) {
    h = a[0].hue().is_number()
            ? a[0].hue().number().value
            : angle_to_degrees(a[0].hue().angle().unit.value.str(), a[0].hue().angle().value.value);
    // fmod keeps the sign of its first argument: -90 stays -90 and needs the added turn to become
    // 270, while 450 gives 90 directly.
    h = std::fmod(h, 360);
    if (h < 0) h += 360;
  } else if (is_none(a[0])) {
    h = 0;
  } else {
    return;
  }
  auto fraction = [](const ComponentValue& v, double* out) {
    if (v.is_percentage()) {
      double p = v.percentage().value.value;
      *out = p > 100 ? 1 : p < 0 ? 0 : p / 100;
      return true;
    }
    if (is_none(v)) {
      *out = 0;
      return true;
    }
    return false;
  };
  double w, b, alpha = 1;
  if (!fraction(a[1], &w) || !fraction(a[2], &b)) return;
  // Index 3 is taken by the solidus, so the alpha is at 4. With fewer values it stays 1.
  if (a.size() >= 5) {
    const ComponentValue& al = a[4];
    if (al.is_alpha_value() && al.alpha_value().is_number()) {
      alpha = std::clamp(al.alpha_value().number().value, 0.0, 1.0);
    } else if (al.is_alpha_value()) {
      double p = al.alpha_value().percentage().value.value;
      alpha = p > 100 ? 1 : p < 0 ? 0 : p / 100;
    } else if (is_none(al)) {
      alpha = 0;
    } else {
      return;
    }
  }
  Rgb c = scale_rgb_to_255(hwb_to_rgb(h, w, b));
  Vec<ComponentValue> out;
  out.push_back(number(std::round(c.r)));
  out.push_back(comma());
  out.push_back(number(std::round(c.g)));
  out.push_back(comma());
  out.push_back(number(std::round(c.b)));
  // An opaque result drops its alpha, and the name has to match the number of values.
  bool opaque = alpha == 1;
  if (!opaque) {
    out.push_back(comma());
    out.push_back(ComponentValue(AlphaValue(Number{Span(), alpha, None})));
  }
  f->name = FunctionName(Ident{Span(), Atom(opaque ? "rgb" : "rgba"), None});
  f->value = std::move(out);
  f->span = Span();
}

}  // namespace quarn::css
