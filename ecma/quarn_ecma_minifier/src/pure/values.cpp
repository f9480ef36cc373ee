/*
 * Works out, while minifying, the text or number that a JavaScript number or string operation
 * would give, with an empty optional where the result is not settled here. The functions share no
 * state. Those for numbers normalize the argument, then check its range and whether n is finite,
 * in an order that differs by method, and only then produce digits. Those for strings work on
 * bytes, and only the code unit lookup decodes UTF-8 beyond ASCII.
 */
#include "values.h"

#include <double-conversion/double-conversion.h>

#include <cmath>

#include "quarn/ecma/utils/js_number.h"

namespace quarn::minifier::pure {

std::optional<std::string> number_to_fixed(double n, std::optional<double> digits) {
  // A NaN digit count becomes 0 and a fraction is cut off: 2.7 formats with 2 digits, and -0.5
  // becomes -0, which still passes the range test below.
  double d = digits ? (std::isnan(*digits) ? 0 : std::trunc(*digits)) : 0;
  // Out of 0..100 the engine throws; the formatter is trusted up to 20.
  if (!(d >= 0 && d <= 20)) return std::nullopt;
  // The range test has to come before this one, as the engine rejects a bad digit count even when
  // n is NaN.
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n < 0 ? "-Infinity" : "Infinity";
  if (std::fabs(n) >= 1e21) return utils::js_number_to_string(n);
  return utils::js_number_to_fixed(n, static_cast<uint8_t>(d));
}

namespace {

// Texts of values that are not finite, as all three methods print them.
std::optional<std::string> non_finite_text(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n < 0 ? "-Infinity" : "Infinity";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> number_to_precision(double n, std::optional<double> precision) {
  if (!precision) return utils::js_number_to_string(n);
  double p = std::isnan(*precision) ? 0 : std::trunc(*precision);
  // Here a non-finite n wins over a bad precision: NaN with precision 200 gives the text NaN, not
  // an unknown result.
  if (auto t = non_finite_text(n)) return t;
  if (!(p >= 1 && p <= 21)) return std::nullopt;
  // The engine's own digit generation: exact, ties away from zero, the
  // exponential form below 1e-6 and from 10^p on.
  char buf[128];
  double_conversion::StringBuilder builder(buf, sizeof buf);
  if (!double_conversion::DoubleToStringConverter::EcmaScriptConverter().ToPrecision(
          n == 0 ? 0.0 : n, static_cast<int>(p), &builder))
    return std::nullopt;
  return std::string(builder.Finalize());
}

std::optional<std::string> number_to_exponential(double n, std::optional<double> digits) {
  if (auto t = non_finite_text(n)) return t;
  int d = -1;
  if (digits) {
    double f = std::isnan(*digits) ? 0 : std::trunc(*digits);
    if (!(f >= 0 && f <= 20)) return std::nullopt;
    d = static_cast<int>(f);
  }
  char buf[128];
  double_conversion::StringBuilder builder(buf, sizeof buf);
  if (!double_conversion::DoubleToStringConverter::EcmaScriptConverter().ToExponential(
          n == 0 ? 0.0 : n, d, &builder))
    return std::nullopt;
  return std::string(builder.Finalize());
}

std::optional<std::string> number_to_radix_string(double n, std::optional<double> radix) {
  if (!radix || std::trunc(*radix) == 10) return utils::js_number_to_string(n);
  double r = *radix;
  // A radix of 10.5 was already taken as 10 above. Any other fractional radix is refused, and so
  // is NaN, which differs from itself.
  if (r != std::trunc(r) || r < 2 || r > 36) return std::nullopt;
  // Whole numbers the integer type holds exactly; the engine's digits of
  // larger or fractional values are its own.
  if (n != std::trunc(n) || !(std::fabs(n) < 9007199254740992.0)) return std::nullopt;
  uint64_t v = static_cast<uint64_t>(std::fabs(n));
  const uint64_t base = static_cast<uint64_t>(r);
  std::string digits;
  // Digits come out lowest first, so each goes in front: 255 in base 16 gives f, then f again, so
  // ff. The body runs once even for 0, which gives 0 and not an empty text.
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % base]);
    v /= base;
  } while (v);
  if (n < 0) digits.insert(digits.begin(), '-');
  return digits;
}

std::optional<uint32_t> bmp_code_unit_at(std::string_view s, double index) {
  if (!(index >= 0)) return std::nullopt;
  double at = 0;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    std::size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else {
      return std::nullopt;  // above U+FFFF (or not UTF-8)
    }
    if (i + len > s.size()) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (at == index) {
      // The rest must be checked too: a later astral character would not
      // shift this index, but keep the rule simple and whole.
      for (std::size_t j = i + len; j < s.size(); ++j)
        if ((static_cast<unsigned char>(s[j]) & 0xF8) == 0xF0) return std::nullopt;
      return cp;
    }
    // One character is one code unit here, since four-byte ones were refused above. A fractional
    // index never equals this count and ends as unknown.
    at += 1;
    i += len;
  }
  return std::nullopt;
}

std::optional<std::string> ascii_case_map(std::string_view s, bool upper) {
  std::string out(s);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<uint32_t> canonical_array_index(std::string_view s) {
  // Ten digits are the most a 32-bit index can have, and that limit also keeps the 64-bit sum
  // below from overflowing. A text such as 01 is not canonical.
  if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFEull) return std::nullopt;
  return static_cast<uint32_t>(v);
}

bool plain_template_text(std::string_view s, bool newlines) {
  for (char c : s) {
    if (newlines && (c == '\n' || c == '\r')) continue;
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    if (c < 0x20 || c > 0x7E || c == '\\') return false;
  }
  return true;
}

}  // namespace quarn::minifier::pure
