// Number, colour, string, url and unit serialisation.
#include <cmath>
#include <cstdio>

#include "quarn/common/number_format.h"
#include "quarn/css/codegen/codegen.h"

namespace quarn::css {

namespace {

// The trailing space ends the escape, so a hex digit that follows is not read as part of it: a
// newline before "b" gives "\a b", not "\ab".
void escape_code_point(std::string& out, uint32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\%x ", cp);
  out += buf;
}

bool is_unicode_space(uint32_t c) {
  return c == ' ' || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
         (c >= 0x09 && c <= 0x0D);
}

// Walks the code points of s, calling f(code point, its bytes).
template <class F>
void each_code_point(std::string_view s, F&& f) {
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    // A sequence that would run past the end is passed on as single bytes, which keeps the s[i +
    // 1] to s[i + 3] reads below inside the view.
    if (i + len > s.size()) len = 1;
    uint32_t cp = b;
    if (len == 2) cp = ((b & 0x1F) << 6) | (s[i + 1] & 0x3F);
    if (len == 3) cp = ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
    if (len == 4)
      cp = ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
           (s[i + 3] & 0x3F);
    f(cp, s.substr(i, len));
    i += len;
  }
}

}  // namespace

std::string format_number(double v) {
  // The infinities read back as numbers only in exponent form.
  if (std::isinf(v)) return v > 0 ? "1e999" : "-1e999";
  if (std::isnan(v)) return "0";
  return plain_decimal(v);
}

std::string minify_number(double v) {
  // -0.0 == 0 is true, so only signbit tells the two zeros apart.
  if (v == 0 && std::signbit(v)) return "-0";
  std::string t = format_number(v);
  if (t.size() < 2) return t;
  if (t.compare(0, 2, "0.") == 0)
    t.erase(0, 1);
  else if (t.size() >= 3 && t.compare(0, 3, "-0.") == 0)
    t.erase(1, 1);
  // Three or more zeros after the point are worth an exponent. For ".00012" z stops at 4, digits
  // is "12" and zeros is 3, giving "12e-5"; ".005" keeps its form.
  if (t.size() >= 4 && t.compare(0, 4, ".000") == 0) {
    std::size_t z = 1;
    while (z < t.size() && t[z] == '0') ++z;
    std::string digits = t.substr(z);
    std::size_t zeros = z - 1;
    return digits + "e-" + std::to_string(zeros + digits.size());
  }
  // Only whole numbers qualify, since zeros after a point are not a power of ten. "-25000" has n =
  // 3 and becomes "-25e3"; "1500" stays.
  if (t.size() >= 3 && t.compare(t.size() - 3, 3, "000") == 0 && t.find('.') == std::string::npos) {
    std::size_t n = 0;
    while (n < t.size() && t[t.size() - 1 - n] == '0') ++n;
    return t.substr(0, t.size() - n) + "e" + std::to_string(n);
  }
  return t;
}

std::string minify_hex_digits(std::string_view d) {
  // Pairs are compared as characters, so case is kept ("FFFFFF" gives "FFF") and a mixed pair such
  // as "fF" stops the shortening.
  if (d.size() == 6 && d[0] == d[1] && d[2] == d[3] && d[4] == d[5]) return {d[0], d[2], d[4]};
  if (d.size() == 8 && d[0] == d[1] && d[2] == d[3] && d[4] == d[5]) {
    // An alpha of ff is fully opaque, the same as no alpha, so it is dropped.
    if (d[6] == 'f' && d[7] == 'f') return {d[0], d[2], d[4]};
    if (d[6] == d[7]) return {d[0], d[2], d[4], d[6]};
  }
  return std::string(d);
}

static void string_escapes(std::string& out, uint32_t c, std::string_view bytes, bool keep_quotes) {
  if (c == 0)
    out += "\xEF\xBF\xBD";
  else if ((c >= 1 && c <= 0x1F) || c == 0x7F)
    escape_code_point(out, c);
  else if (c == '\\')
    out += "\\\\";
  else if (c == '"' && !keep_quotes)
    out += "\\\"";
  else
    out.append(bytes);
}

std::string serialize_string(std::string_view value) {
  std::string out = "\"";
  out.reserve(value.size() + 2);
  each_code_point(value, [&](uint32_t c, std::string_view b) { string_escapes(out, c, b, false); });
  out += "\"";
  return out;
}

std::string serialize_string_minified(std::string_view value) {
  std::string body;
  body.reserve(value.size());
  std::size_t dq = 0, sq = 0;
  each_code_point(value, [&](uint32_t c, std::string_view b) {
    if (c == '"') ++dq;
    if (c == '\'') ++sq;
    string_escapes(body, c, b, true);
  });
  char quote = dq > sq ? '\'' : '"';
  std::string out(1, quote);
  // The quote can only be chosen once the whole value is counted, so its escapes are added in this
  // second pass. Going byte by byte cannot split a character, as UTF-8 sequences hold no ASCII
  // bytes.
  for (char c : body) {
    if (c == quote) out.push_back('\\');
    out.push_back(c);
  }
  out.push_back(quote);
  return out;
}

std::string serialize_url_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  each_code_point(value, [&](uint32_t c, std::string_view b) {
    if ((c >= 1 && c <= 0x1F) || c == 0x7F)
      escape_code_point(out, c);
    else if (c == '\\')
      out += "\\\\";
    else if (c == '"' || c == '\'' || c == '(' || c == ')' || is_unicode_space(c)) {
      // Left bare, these would end an unquoted url or make it invalid. Tab and newline never get
      // here: the control test above gives them the hex form.
      out.push_back('\\');
      out.append(b);
    } else
      out.append(b);
  });
  return out;
}

std::string_view serialize_dimension_unit(std::string_view unit, std::string& out) {
  // After a number, "e3" would read as an exponent. The digit is written by its code point, '3'
  // being 0x33, so the unit becomes "e\33 ".
  bool e_digit = unit.size() >= 2 && unit[0] == 'e' && unit[1] >= '0' && unit[1] <= '9';
  // The common case returns the caller's own view and leaves out alone; otherwise the result
  // points into out and lasts only until out changes.
  if (!e_digit && unit.find("\xEF\xBF\xBD") == std::string_view::npos) return unit;
  out.clear();
  std::size_t i = 0;
  if (e_digit) {
    out += "e\\3";
    out.push_back(unit[1]);
    out.push_back(' ');
    i = 2;
  }
  for (; i < unit.size(); ++i) {
    if (unit.compare(i, 3, "\xEF\xBF\xBD") == 0) {
      out += "\\0 ";
      i += 2;
    } else {
      out.push_back(unit[i]);
    }
  }
  return out;
}

}  // namespace quarn::css
