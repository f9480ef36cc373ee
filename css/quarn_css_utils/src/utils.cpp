/*
 * Writes identifiers as CSS source, answers colour keyword lookups and does the arithmetic for
 * colours and angles. Escaping decodes the text one code point at a time and fills the caller's
 * buffer when something must change. Lookups share one table that is parsed from embedded JSON on
 * first use and not modified afterwards. HSL and HWB results are channels from 0 to 1, which the
 * caller then scales or rounds to bytes in a separate step. Bad embedded data, bad hex digits and
 * unknown angle units are treated as internal errors, so callers must validate first.
 */
#include "quarn/css/utils/utils.h"

#include <absl/container/flat_hash_map.h>

#include <cmath>
#include <cstdio>

#include "quarn/common/atom.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/json.h"
#include "quarn/common/lasting_atoms.h"

namespace quarn::css {

namespace {

// The trailing space ends the escape. Without it a following hex digit would be read as part of
// the number: "1a" has to become "\31 a".
void escape_code_point(std::string& out, uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\%x ", cp);
  out += buf;
}

// Reads one UTF-8 sequence at i and stores its length. A sequence cut off by the end of the text
// yields its first byte with length 1, so the caller moves on and doesn't read past the end.
uint32_t decode(std::string_view s, std::size_t i, std::size_t* len) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80 || i + 1 >= s.size()) {
    *len = 1;
    return b;
  }
  if ((b & 0xE0) == 0xC0) {
    *len = 2;
    return ((b & 0x1F) << 6) | (s[i + 1] & 0x3F);
  }
  if ((b & 0xF0) == 0xE0 && i + 2 < s.size()) {
    *len = 3;
    return ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
  }
  if (i + 3 < s.size()) {
    *len = 4;
    return ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
           (s[i + 3] & 0x3F);
  }
  *len = 1;
  return b;
}

}  // namespace

// The result views either value or out, so both must outlive it, and value must not point into
// out, which is cleared before value is read.
std::string_view serialize_ident(std::string_view value, std::string& out) {
  if (value.empty()) return value;
  auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  bool quick =
      !digit(value[0]) && value != "-" && !(value.size() > 1 && value[0] == '-' && digit(value[1]));
  for (std::size_t i = 0; quick && i < value.size(); ++i) {
    auto c = static_cast<unsigned char>(value[i]);
    quick = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || digit(c) || c == '-' || c == '_' ||
            c >= 0x80;
  }
  if (quick) return value;
  out.clear();
  out.reserve(value.size());
  bool first_is_dash = value[0] == '-';
  std::size_t index = 0;
  // i counts bytes and index counts code points; the digit rule below needs the position in code
  // points.
  for (std::size_t i = 0; i < value.size(); ++index) {
    std::size_t len;
    uint32_t c = decode(value, i, &len);
    if (c == 0) {
      // These bytes are U+FFFD, which CSS puts in place of a NUL.
      out += "\xEF\xBF\xBD";
    } else if (c == '-') {
      out += value == "-" ? "\\2d " : "-";
    } else if ((c >= 1 && c <= 0x1F) || c == 0x7F) {
      escape_code_point(out, c);
    } else if (digit(static_cast<unsigned char>(c)) &&
               (index == 0 || (index == 1 && first_is_dash))) {
      // A digit first, or second after a dash, would start a number, so "-1a" becomes "-\31 a".
      escape_code_point(out, c);
    } else if (c >= 0x80 || c == '_' || digit(static_cast<unsigned char>(c)) ||
               (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      out.append(value.substr(i, len));
    } else {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    }
    i += len;
  }
  return out;
}

// Folds ASCII letters alone; other bytes must match exactly.
bool replacer_names_equal_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// ---------------------------------------------------------------- named colours

namespace {

using ColorTable = absl::flat_hash_map<Atom, NamedColor>;

const ColorTable& named_colors() {
  static const ColorTable table = [] {
    static const char kJson[] =
#include "named_colors.inc"
        ;
    auto doc = json::parse(kJson);
    QUARN_ASSERT_MSG(doc.is_ok() && doc->is_object(),
                     "failed to parse named-colors.json for html entities");
    ColorTable t;
    // Kept for the process, so its names are the process's.
    LastingAtoms lasting;
    for (const auto& [name, v] : doc->as_object()) {
      const json::Value* hex = v.find("hex");
      const json::Value* rgb = v.find("rgb");
      QUARN_ASSERT_MSG(
          hex && hex->is_string() && rgb && rgb->is_array() && rgb->as_array().size() == 3,
          "failed to parse named-colors.json for html entities");
      NamedColor c;
      c.hex = hex->as_string();
      for (int i = 0; i < 3; ++i) {
        double x = rgb->as_array()[i].as_number();
        QUARN_ASSERT_MSG(x >= 0 && x <= 255, "failed to parse named-colors.json for html entities");
        c.rgb[i] = static_cast<uint8_t>(x);
      }
      t[Atom(name)] = std::move(c);
    }
    return t;
  }();
  return table;
}

}  // namespace

// The pointer stays valid, as the table is static and not changed after it is built.
const NamedColor* lookup_named_color(Atom name) {
  const auto& t = named_colors();
  auto it = t.find(name);
  return it == t.end() ? nullptr : &it->second;
}

std::size_t named_color_count() {
  return named_colors().size();
}

// ---------------------------------------------------------------- conversions

namespace {
double round_half_away(double x) {
  return std::round(x);
}
// Position on a hue wheel of twelve 30-degree steps, shifted by n for each channel: h = 120 with n
// = 8 gives 12, which wraps to 0.
double channel(double h, double n) {
  return std::fmod(h / 30 + n, 12);
}
}  // namespace

// For h = 0, s = 1, l = 0.5, a is 0.5; red has t = -1 and gives 1, green and blue have t = 1 and
// give 0.
Rgb hsl_to_rgb(double h, double s, double l) {
  if (s == 0) return {l, l, l};
  double a = s * std::min(l, 1 - l);
  auto f = [&](double n) {
    double k = channel(h, n);
    double t = std::min(k - 3, 9 - k);
    if (t < -1) t = -1;
    if (t > 1) t = 1;
    return l - a * t;
  };
  return {f(0), f(8), f(4)};
}

Rgb hwb_to_rgb(double h, double w, double b) {
  // White and black that fill the colour leave no room for hue and are scaled to a grey: 0.75 and
  // 0.75 give 0.5.
  if (w + b >= 1) {
    double g = w / (w + b);
    return {g, g, g};
  }
  auto f = [&](double n) {
    double k = channel(h, n);
    double t = std::min(k - 3, 9 - k);
    if (t < -1) t = -1;
    double v = t > 1 ? 0 : 0.5 - t * 0.5;
    return w + v * ((1 - w) - b);
  };
  return {f(0), f(8), f(4)};
}

Rgb scale_rgb_to_255(Rgb c) {
  return {c.r * 255, c.g * 255, c.b * 255};
}

uint8_t unit_to_byte(double x) {
  // NaN passes both clamps below, and converting it to an integer is undefined.
  if (std::isnan(x)) return 0;
  double v = round_half_away(x * 255);
  if (v < 0) v = 0;
  if (v > 255) v = 255;
  return static_cast<uint8_t>(v);
}

double round_alpha(double a) {
  double r = round_half_away(a * 100) / 100;
  // Two decimals are enough if they give the same byte. 127/255 is about 0.498: 0.5 would give
  // 128, so three decimals are kept.
  if (unit_to_byte(r) == unit_to_byte(a)) return r;
  return round_half_away(a * 1000) / 1000;
}

Rgba hex_to_rgba(std::string_view d) {
  auto v = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    QUARN_UNREACHABLE();
  };
  // Multiplying by 17 doubles the digit: 8 becomes 136, which is 0x88.
  if (d.size() == 4)
    return {static_cast<uint8_t>(v(d[0]) * 17), static_cast<uint8_t>(v(d[1]) * 17),
            static_cast<uint8_t>(v(d[2]) * 17), (v(d[3]) * 17) / 255.0};
  if (d.size() == 8)
    return {static_cast<uint8_t>(v(d[0]) * 16 + v(d[1])),
            static_cast<uint8_t>(v(d[2]) * 16 + v(d[3])),
            static_cast<uint8_t>(v(d[4]) * 16 + v(d[5])), (v(d[6]) * 16 + v(d[7])) / 255.0};
  QUARN_UNREACHABLE();
}

double angle_to_degrees(std::string_view unit, double value) {
  std::string u(unit);
  for (char& c : u)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (u == "deg") return value;
  if (u == "grad") return (value * 180) / 200;
  if (u == "rad") return (value * 180) / 3.141592653589793;
  if (u == "turn") return value * 360;
  internal_error("internal error: entered unreachable code: Unknown angle type: " +
                 std::string(unit));
}

}  // namespace quarn::css
