// Colours: the shortest of a colour's equal forms.
#include <cmath>
#include <cstdio>
#include <optional>

#include "quarn/css/utils/utils.h"
#include "util.h"

namespace quarn::css {

namespace {

struct ShortName {
  uint32_t rgb;
  const char* name;
};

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

double round_half_away(double x) {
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

bool is_none(const ComponentValue& v) {
  return v.is_ident() && eq_ascii_ci(v.ident().value.str(), "none");
}

double clamp_unit(double p) {
  return p > 1 ? 1 : p < 0 ? 0 : p;
}

std::optional<double> get_alpha_value(const ComponentValue* v) {
  if (!v) return 1.0;
  if (const Number* n = number_of(*v); n && !v->is_hue()) return clamp_unit(n->value);
  if (const Percentage* p = percentage_of(*v)) return clamp_unit(p->value.value / 100);
  if (is_none(*v)) return 0.0;
  return std::nullopt;
}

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
    double r = std::fmod(*h, 360);
    if (r < 0) r += 360;
    return r;
  }
  if (is_none(*v)) return 0.0;
  return std::nullopt;
}

std::optional<double> get_percentage(const ComponentValue* v) {
  if (!v) return std::nullopt;
  if (v->is_percentage()) return clamp_unit(v->percentage().value.value / 100);
  if (is_none(*v)) return 0.0;
  return std::nullopt;
}

std::optional<double> get_channel(const ComponentValue* v) {
  if (!v) return std::nullopt;
  if (v->is_percentage()) {
    double p = v->percentage().value.value;
    return p > 100 ? 255 : p < 0 ? 0 : round_half_away(p * 2.55);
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

// The first four arguments, which are all the colour functions read, without
// the commas and slashes between them.
struct Arguments {
  const ComponentValue* items[4] = {};
  size_t size = 0;
  bool empty() const { return size == 0; }
};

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

uint32_t to_byte(double x) {
  return x <= 0 || std::isnan(x) ? 0 : static_cast<uint32_t>(x);
}

Color make_color(double r, double g, double b, double a, Span span) {
  if (a == 1.0) {
    uint32_t x = to_byte(r) * 65536 + to_byte(g) * 256 + to_byte(b);
    if (auto name = short_color_name(x))
      return Color(
          AbsoluteColorBase::make_named_color_or_transparent(make_ident(span, name->str())));
    char buf[8];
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

void compress_alpha_value(AlphaValue& alpha) {
  if (alpha.is_percentage()) {
    const Percentage& p = alpha.percentage();
    if (std::fmod(p.value.value, 10) == 0.0)
      alpha = AlphaValue(make_number(p.span, p.value.value / 100));
  } else {
    const Number& n = alpha.number();
    if (n.value < 0.1 && n.value != 0) {
      Percentage p;
      p.span = n.span;
      p.value = make_number(Span(), scale_decimal(n.value, 2));
      alpha = AlphaValue(std::move(p));
    }
  }
}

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
    if (v.size() == 4 && is_f(v[3]))
      hex.value = Atom(v.substr(0, 3));
    else if (v.size() == 8 && is_f(v[6]) && is_f(v[7]))
      hex.value = Atom(v.substr(0, 6));
    return;
  }
  if (base.is_named_color_or_transparent()) {
    const Ident& id = base.named_color_or_transparent();
    std::string t = ascii_lower(id.value.str());
    if (t == "transparent") {
      color = make_color(0, 0, 0, 0, id.span);
      return;
    }
    const NamedColor* named = lookup_named_color(Atom(t));
    if (!named) return;
    color = make_color(named->rgb[0], named->rgb[1], named->rgb[2], 1.0, id.span);
    return;
  }
  const Function& f = base.function();
  std::string_view name = function_name(f);
  if (name == "rgb" || name == "rgba") {
    auto args = collect_arguments(f);
    if (args.empty()) return;
    auto r = get_channel(at(args, 0)), g = get_channel(at(args, 1)), b = get_channel(at(args, 2));
    if (!r || !g || !b) return;
    auto a = get_alpha_value(at(args, 3));
    if (!a) return;
    color = make_color(round_half_away(*r), round_half_away(*g), round_half_away(*b), *a, f.span);
    return;
  }
  std::optional<double> h, s, l, a;
  Rgb rgb{};
  if (name == "hsl" || name == "hsla") {
    auto args = collect_arguments(f);
    h = get_hue(at(args, 0));
    s = get_percentage(at(args, 1));
    l = get_percentage(at(args, 2));
    a = get_alpha_value(at(args, 3));
    if (!h || !s || !l || !a) return;
    rgb = scale_rgb_to_255(hsl_to_rgb(*h, *s, *l));
  } else if (name == "hwb") {
    auto item = [&](uint32_t i) -> const ComponentValue* {
      return i < f.value.size() ? &f.value[i] : nullptr;
    };
    h = get_hue(item(0));
    s = get_percentage(item(1));
    l = get_percentage(item(2));
    a = get_alpha_value(item(4));
    if (!h || !s || !l || !a) return;
    rgb = scale_rgb_to_255(hwb_to_rgb(*h, *s, *l));
  } else {
    return;
  }
  color = make_color(round_half_away(rgb.r), round_half_away(rgb.g), round_half_away(rgb.b), *a,
                     f.span);
}

}  // namespace quarn::css
