// Colours: the shortest of a colour's equal forms.
#include <cmath>
#include <cstdio>
#include <optional>

#include "quarn/css/utils/utils.h"
#include "util.h"

namespace quarn::css {

namespace {

// One row of the table behind short_color_name: a 24-bit 0xRRGGBB value and the name that may
// replace it.
struct ShortName {
  uint32_t rgb;
  const char* name;
};

// Each name here is at most six letters, so it is shorter than the seven characters of a six-digit
// hex form. `red` is the one entry whose hex also folds to three digits, and its name still beats
// `#f00`. A name added here must be shorter than the shortest hex form of its value.
constexpr ShortName kShortNames[] = {
    {0x000080, "navy"},   {0x008000, "green"},  {0x008080, "teal"},   {0x4b0082, "indigo"},
    {0x800000, "maroon"}, {0x800080, "purple"}, {0x808000, "olive"},  {0x808080, "gray"},
    {0xa0522d, "sienna"}, {0xa52a2a, "brown"},  {0xc0c0c0, "silver"}, {0xcd853f, "peru"},
    {0xd2b48c, "tan"},    {0xda70d6, "orchid"}, {0xdda0dd, "plum"},   {0xee82ee, "violet"},
    {0xf0e68c, "khaki"},  {0xf0ffff, "azure"},  {0xf5deb3, "wheat"},  {0xf5f5dc, "beige"},
    {0xfa8072, "salmon"}, {0xfaf0e6, "linen"},  {0xff0000, "red"},    {0xff6347, "tomato"},
    {0xff7f50, "coral"},  {0xffa500, "orange"}, {0xffc0cb, "pink"},   {0xffd700, "gold"},
    {0xffe4c4, "bisque"}, {0xfffafa, "snow"},   {0xfffff0, "ivory"},
};

bool is_f(char c) {
  return c == 'f' || c == 'F';
}

// A channel of 0 to 255 as browsers round it: the exact value p / 100 * 255
// of a percentage, halves upwards. A value the binary arithmetic puts a
// hair off a half is taken as the half; one near a half but not within
// that stays unknown, and the colour keeps its function.
std::optional<double> round_channel(double x) {
  // With 50% the caller passes 127.5: the floor is 127, the fraction 0.5, and the result 128. A
  // fraction such as 0.4999999 is more than 1e-9 but less than 1e-6 from the half, so it gives
  // nullopt.
  double f = std::floor(x);
  double frac = x - f;
  if (std::fabs(frac - 0.5) < 1e-9) return f + 1;
  if (std::fabs(frac - 0.5) < 1e-6) return std::nullopt;
  return std::round(x);
}

// The value of a Number or Percentage item, also inside an alpha or hue item.
const Number* number_of(const ComponentValue& v) {
  if (v.is_number()) return &v.number();
  if (v.is_alpha_value() && v.alpha_value().is_number()) return &v.alpha_value().number();
  if (v.is_hue() && v.hue().is_number()) return &v.hue().number();
  return nullptr;
}

const Percentage* percentage_of(const ComponentValue& v) {
  if (v.is_percentage()) return &v.percentage();
  if (v.is_alpha_value() && v.alpha_value().is_percentage()) return &v.alpha_value().percentage();
  return nullptr;
}

bool is_color_function_name(std::string_view n) {
  return n == "rgb" || n == "rgba" || n == "hsl" || n == "hsla" || n == "hwb";
}

bool is_none(const ComponentValue& v) {
  return v.is_ident() && eq_ascii_ci(v.ident().value.str(), "none");
}

double clamp_unit(double p) {
  return p > 1 ? 1 : p < 0 ? 0 : p;
}

// The result lies in 0 to 1, or is nullopt for an item that is no alpha. A missing argument means
// opaque, while `none` means fully transparent.
std::optional<double> get_alpha_value(const ComponentValue* v) {
  if (!v) return 1.0;
  // number_of also looks inside hue items, so they are ruled out here to keep an angle from being
  // read as an opacity.
  if (const Number* n = number_of(*v); n && !v->is_hue()) return clamp_unit(n->value);
  if (const Percentage* p = percentage_of(*v)) return clamp_unit(p->value.value / 100);
  if (is_none(*v)) return 0.0;
  return std::nullopt;
}

// Gives degrees from 0 up to 360 for plain numbers, angles in other units and `none`. Unlike
// alpha, a missing hue has no default and gives nullopt, which makes compress_color leave the
// colour alone.
std::optional<double> get_hue(const ComponentValue* v) {
  if (!v) return std::nullopt;
  std::optional<double> h;
  if (v->is_number()) h = v->number().value;
  if (v->is_hue()) {
    if (v->hue().is_number())
      h = v->hue().number().value;
    else
      h = angle_to_degrees(v->hue().angle().unit.value.str(), v->hue().angle().value.value);
  }
  if (v->is_dimension() && v->dimension().is_angle())
    h = angle_to_degrees(v->dimension().angle().unit.value.str(),
                         v->dimension().angle().value.value);
  if (h) {
    // fmod keeps the sign of its first operand, so a negative hue needs one more turn: -30 stays
    // -30 and becomes 330, while 750 becomes 30.
    double r = std::fmod(*h, 360);
    if (r < 0) r += 360;
    return r;
  }
  if (is_none(*v)) return 0.0;
  return std::nullopt;
}

// Returns a fraction of 0 to 1. Plain numbers, which the space form of the grammar lets through,
// give nullopt here, so such an hsl() or hwb() keeps its function.
std::optional<double> get_percentage(const ComponentValue* v) {
  if (!v) return std::nullopt;
  if (v->is_percentage()) return clamp_unit(v->percentage().value.value / 100);
  if (is_none(*v)) return 0.0;
  return std::nullopt;
}

// Clamps to 0 to 255 but keeps the fraction, because round_channel must see the exact value to
// recognise halves: 10% leaves here as about 25.5, not as 26.
std::optional<double> get_channel(const ComponentValue* v) {
  if (!v) return std::nullopt;
  if (v->is_percentage()) {
    double p = v->percentage().value.value;
    return p > 100 ? 255 : p < 0 ? 0 : p / 100 * 255;
  }
  if (v->is_number()) {
    double n = v->number().value;
    return n > 255 ? 255 : n < 0 ? 0 : n;
  }
  if (v->is_integer()) {
    double n = static_cast<double>(v->integer().value);
    return n > 255 ? 255 : n < 0 ? 0 : n;
  }
  if (is_none(*v)) return 0.0;
  return std::nullopt;
}

bool is_separator(const ComponentValue& v, DelimiterValue d) {
  return v.is_delimiter() && v.delimiter().value == d;
}

bool is_number_item(const ComponentValue& v) {
  return v.is_number() || v.is_integer();
}

bool is_hue_item(const ComponentValue& v) {
  return v.is_hue() || v.is_number() || v.is_integer() ||
         (v.is_dimension() && v.dimension().is_angle());
}

bool is_alpha_item(const ComponentValue& v) {
  return v.is_alpha_value() || v.is_number() || v.is_integer() || v.is_percentage();
}

// Whether the arguments follow the function's grammar: the parser also
// takes lists that browsers drop (percentages mixed with numbers in the
// comma form, `none` there, a trailing comma), and a colour made of them
// would turn a dropped declaration into a valid one.
bool is_valid_color_function(std::string_view name, const Vec<ComponentValue>& a) {
  bool rgb = name == "rgb" || name == "rgba";
  bool hwb = name == "hwb";
  // The separator after the first argument decides the form for the whole list. Separators count
  // as items, so the comma form has 5 items, or 7 with alpha, and the values sit at even
  // positions.
  bool commas = a.size() >= 2 && is_separator(a[1], DelimiterValue::Comma);
  if (commas) {
    if (hwb || (a.size() != 5 && a.size() != 7)) return false;
    for (uint32_t i = 1; i < a.size(); i += 2)
      if (!is_separator(a[i], DelimiterValue::Comma)) return false;
    const ComponentValue &x = a[0], &y = a[2], &z = a[4];
    if (rgb) {
      // `none` is neither a number nor a percentage item, so these checks also turn it away in the
      // comma form.
      bool numbers = is_number_item(x) && is_number_item(y) && is_number_item(z);
      bool percentages = x.is_percentage() && y.is_percentage() && z.is_percentage();
      if (!numbers && !percentages) return false;
    } else if (!is_hue_item(x) || !y.is_percentage() || !z.is_percentage()) {
      return false;
    }
    return a.size() == 5 || is_alpha_item(a[6]);
  }
  // In the space form only the slash is an item: `1 2 3` has 3 items and `1 2 3 / 0.5` has 5, with
  // the slash at 3 and the alpha at 4. Numbers and percentages may be mixed here.
  if (a.size() != 3 && a.size() != 5) return false;
  for (uint32_t i = 0; i < 3; ++i) {
    const ComponentValue& x = a[i];
    if (is_none(x)) continue;
    bool ok = (rgb || i > 0) ? (is_number_item(x) || x.is_percentage()) : is_hue_item(x);
    if (!ok) return false;
  }
  if (a.size() == 3) return true;
  return is_separator(a[3], DelimiterValue::Slash) && (is_alpha_item(a[4]) || is_none(a[4]));
}

// The first four arguments, which are all the colour functions read, without
// the commas and slashes between them.
struct Arguments {
  const ComponentValue* items[4] = {};
  size_t size = 0;
  bool empty() const { return size == 0; }
};

// Expects a list that is_valid_color_function has accepted, since it drops separators without
// checking where they stood. The pointers refer into the function's own items, so they must not be
// used once the colour is overwritten.
Arguments collect_arguments(const Function& f) {
  Arguments out;
  for (const auto& v : f.value) {
    if (v.is_delimiter() && v.delimiter().value != DelimiterValue::Semicolon) continue;
    out.items[out.size++] = &v;
    if (out.size == 4) break;
  }
  return out;
}

const ComponentValue* at(const Arguments& v, size_t i) {
  return i < v.size ? v.items[i] : nullptr;
}

// Truncates, so channels must already be rounded. NaN is tested by name because `NaN <= 0` is
// false and casting it to an integer is undefined.
uint32_t to_byte(double x) {
  return x <= 0 || std::isnan(x) ? 0 : static_cast<uint32_t>(x);
}

// Expects channels rounded to whole values of 0 to 255 and an alpha of 0 to 1. An opaque colour
// becomes a short name, else three or six hex digits; one with any transparency becomes a
// comma-form rgba().
Color make_color(double r, double g, double b, double a, Span span) {
  if (a == 1.0) {
    uint32_t x = to_byte(r) * 65536 + to_byte(g) * 256 + to_byte(b);
    if (auto name = short_color_name(x))
      return Color(
          AbsoluteColorBase::make_named_color_or_transparent(make_ident(span, name->str())));
    char buf[8];
    // Three digits are enough only when both digits of each channel are equal. 0xffcc00 passes,
    // and the shifts below pick one digit per channel: 0xf00, 0xc0 and 0 make `fc0`. 0xffcc01
    // fails and prints all six.
    bool shortens = ((x >> 20) & 0xf) == ((x >> 16) & 0xf) &&
                    ((x >> 12) & 0xf) == ((x >> 8) & 0xf) && ((x >> 4) & 0xf) == (x & 0xf);
    if (shortens)
      std::snprintf(buf, sizeof buf, "%03x",
                    ((x >> 12) & 0xf00) | ((x >> 8) & 0xf0) | ((x >> 4) & 0xf));
    else
      std::snprintf(buf, sizeof buf, "%06x", x);
    HexColor hex;
    hex.span = span;
    hex.value = Atom(buf);
    return Color(AbsoluteColorBase(std::move(hex)));
  }
  Span d = Span();
  Function f;
  f.span = span;
  f.name = FunctionName(make_ident(d, "rgba"));
  auto comma = [&] {
    Delimiter c;
    c.span = d;
    c.value = DelimiterValue::Comma;
    f.value.push_back(ComponentValue(std::move(c)));
  };
  f.value.push_back(ComponentValue(make_number(d, r)));
  comma();
  f.value.push_back(ComponentValue(make_number(d, g)));
  comma();
  f.value.push_back(ComponentValue(make_number(d, b)));
  comma();
  AlphaValue alpha(make_number(d, a));
  // The alpha goes through the same rewrite as one from the source, so 0.05 comes out as 5% at
  // once.
  compress_alpha_value(alpha);
  f.value.push_back(ComponentValue(std::move(alpha)));
  return Color(AbsoluteColorBase::make_function(std::move(f)));
}

}  // namespace

std::optional<Atom> short_color_name(uint32_t rgb) {
  for (const auto& s : kShortNames)
    if (s.rgb == rgb) return Atom(s.name);
  return std::nullopt;
}

// Picks the shorter spelling: 50% becomes 0.5, while 55% stays because 0.55 is no shorter. In the
// other direction 0.05 becomes 5%, and 0.5 stays.
void compress_alpha_value(AlphaValue& alpha) {
  if (alpha.is_percentage()) {
    const Percentage& p = alpha.percentage();
    if (std::fmod(p.value.value, 10) == 0.0)
      alpha = AlphaValue(make_number(p.span, p.value.value / 100));
  } else {
    const Number& n = alpha.number();
    // Not where the percentage would turn back into this number (-1 and
    // -100%): one run must leave the value as the next one does.
    double percent = scale_decimal(n.value, 2);
    if (n.value < 0.1 && n.value != 0 && std::fmod(percent, 10) != 0.0) {
      Percentage p;
      p.span = n.span;
      p.value = make_number(Span(), percent);
      alpha = AlphaValue(std::move(p));
    }
  }
}

// Replaces the colour in place, or leaves it untouched whenever a step can't be certain of the
// result. Hex colours are edited directly; names and functions are first reduced to channels and
// then written by make_color.
void compress_color(Compressor&, Color& color) {
  if (!color.is_absolute_color_base()) return;
  AbsoluteColorBase& base = color.absolute_color_base();
  if (base.is_hex_color()) {
    HexColor& hex = base.hex_color();
    std::string_view v = hex.value.str();
    if (v.size() == 6) {
      unsigned x = 0;
      bool lower_hex = true;
      for (char ch : v) {
        // Only lowercase digits count, and any other character ends the name lookup and leaves the
        // value as written.
        int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
        if (d < 0) {
          lower_hex = false;
          break;
        }
        x = x * 16 + static_cast<unsigned>(d);
      }
      if (lower_hex)
        if (auto name = short_color_name(x)) {
          color = Color(AbsoluteColorBase::make_named_color_or_transparent(
              make_ident(hex.span, name->str())));
          return;
        }
      return;
    }
    // An alpha of `f` or `ff` is opaque, which is what the shorter form means anyway: `abcf`
    // becomes `abc` and `aabbccff` becomes `aabbcc`.
    if (v.size() == 4 && is_f(v[3]))
      hex.value = Atom(v.substr(0, 3));
    else if (v.size() == 8 && is_f(v[6]) && is_f(v[7]))
      hex.value = Atom(v.substr(0, 6));
    return;
  }
  if (base.is_named_color_or_transparent()) {
    const Ident& id = base.named_color_or_transparent();
    std::string t = ascii_lower(id.value.str());
    // Handled before the table lookup because it needs an alpha of 0, while the names found below
    // are written as opaque.
    if (t == "transparent") {
      color = make_color(0, 0, 0, 0, id.span);
      return;
    }
    const NamedColor* named = lookup_named_color(Atom(t));
    if (!named) return;
    // The name may come back as itself or as hex: `red` stays `red`, and `blue` becomes `00f`.
    color = make_color(named->rgb[0], named->rgb[1], named->rgb[2], 1.0, id.span);
    return;
  }
  const Function& f = base.function();
  std::string_view name = function_name(f);
  // Must come before the arguments are read, as the readers below look at each value alone and
  // would miss a wrong mixture or separator.
  if (!is_color_function_name(name) || !is_valid_color_function(name, f.value)) return;
  std::optional<double> r, g, b, a;
  if (name == "rgb" || name == "rgba") {
    auto args = collect_arguments(f);
    r = get_channel(at(args, 0));
    g = get_channel(at(args, 1));
    b = get_channel(at(args, 2));
    a = get_alpha_value(at(args, 3));
  } else {
    std::optional<double> h, s, l;
    auto args = collect_arguments(f);
    // Browsers do not clamp these percentages before the conversion, and
    // its result then depends on their rounding: such colours stay.
    for (size_t i = 1; i < 3; ++i) {
      const ComponentValue* v = at(args, i);
      // Written as a negated range so that NaN is refused too.
      if (v && v->is_percentage() &&
          !(v->percentage().value.value >= 0 && v->percentage().value.value <= 100))
        return;
    }
    h = get_hue(at(args, 0));
    s = get_percentage(at(args, 1));
    l = get_percentage(at(args, 2));
    a = get_alpha_value(at(args, 3));
    if (!h || !s || !l || !a) return;
    Rgb rgb = scale_rgb_to_255(name == "hwb" ? hwb_to_rgb(*h, *s, *l) : hsl_to_rgb(*h, *s, *l));
    r = rgb.r;
    g = rgb.g;
    b = rgb.b;
  }
  if (!r || !g || !b || !a) return;
  // Rounding comes last, after any hue conversion, and may itself give nullopt, hence the second
  // check before the colour is replaced.
  r = round_channel(*r);
  g = round_channel(*g);
  b = round_channel(*b);
  if (!r || !g || !b) return;
  color = make_color(*r, *g, *b, *a, f.span);
}

}  // namespace quarn::css
