#include "quarn/ecma/utils/js_number.h"

#include <double-conversion/double-conversion.h>

#include <bit>
#include <cmath>

#include "quarn/common/internal_error.h"
#include "quarn/common/utf8.h"

namespace quarn::utils {

namespace {

namespace dc = double_conversion;

// StrWhiteSpaceChar: WhiteSpace (which includes U+FEFF and every Zs
// character) and LineTerminator. U+0085 is White_Space in Unicode but not
// here.
bool is_js_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim_js_space(std::string_view s) {
  while (!s.empty()) {
    std::size_t len = 0;
    char32_t c = decode_utf8(s, 0, len);
    if (len == 0 || !is_js_space(c)) break;
    s.remove_prefix(len);
  }
  while (!s.empty()) {
    // Every white-space character takes at most three bytes.
    bool stripped = false;
    for (std::size_t k = 1; k <= 3 && k <= s.size(); ++k) {
      std::size_t len = 0;
      char32_t c = decode_utf8(s, s.size() - k, len);
      if (len == k && is_js_space(c)) {
        s.remove_suffix(k);
        stripped = true;
        break;
      }
    }
    if (!stripped) break;
  }
  return s;
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// The digits of a 0b, 0o or 0x literal, rounded to the nearest double (ties
// to even) however many there are. NaN when a character is not a digit of
// the radix or there is none.
double radix_integer(std::string_view digits, int bits_per_digit) {
  if (digits.empty()) return NAN;
  const int radix = 1 << bits_per_digit;
  uint64_t m = 0;
  int dropped_bits = 0;
  bool sticky = false;  // a dropped bit was set
  for (char ch : digits) {
    int d = digit_value(ch);
    if (d >= radix) return NAN;
    // 56 bits keep 53 significant ones plus guard bits; the rest only matter
    // as "some bit was set".
    if (m >= (uint64_t{1} << 56)) {
      dropped_bits += bits_per_digit;
      sticky = sticky || d != 0;
    } else {
      m = (m << bits_per_digit) | static_cast<uint64_t>(d);
    }
  }
  int width = std::bit_width(m);
  if (width <= 53) return std::ldexp(static_cast<double>(m), dropped_bits);
  int drop = width - 53;
  uint64_t keep = m >> drop;
  uint64_t rest = m & ((uint64_t{1} << drop) - 1);
  uint64_t half = uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (sticky || (keep & 1) != 0))) ++keep;
  return std::ldexp(static_cast<double>(keep), drop + dropped_bits);
}

double read_decimal(std::string_view s) {
  static const dc::StringToDoubleConverter conv(dc::StringToDoubleConverter::NO_FLAGS, 0.0, NAN,
                                                nullptr, nullptr);
  int processed = 0;
  return conv.StringToDouble(s.data(), static_cast<int>(s.size()), &processed);
}

}  // namespace

// StrUnsignedDecimalLiteral without "Infinity": digits, an optional point
// and fraction (at least one digit in all), an optional exponent.
bool is_decimal_literal(std::string_view s) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

Evaluated<double> js_string_to_number(std::string_view s) {
  if (s.find('\v') != std::string_view::npos) return std::nullopt;
  s = trim_js_space(s);
  if (s.empty()) return 0.0;
  if (s.size() >= 2 && s[0] == '0') {
    switch (s[1]) {
      case 'b':
      case 'B':
        return radix_integer(s.substr(2), 1);
      case 'o':
      case 'O':
        return radix_integer(s.substr(2), 3);
      case 'x':
      case 'X':
        return radix_integer(s.substr(2), 4);
      default:
        break;
    }
  }
  bool signed_text = s[0] == '+' || s[0] == '-';
  if (signed_text && s.size() >= 3 && s[1] == '0' && (s[2] == 'x' || s[2] == 'X'))
    return std::nullopt;
  if (s == "infinity" || s == "+infinity" || s == "-infinity") return std::nullopt;
  std::string_view body = signed_text ? s.substr(1) : s;
  if (body == "Infinity") return s[0] == '-' ? -INFINITY : INFINITY;
  if (!is_decimal_literal(body)) return NAN;
  return read_decimal(s);
}

void append_js_number(std::string& out, double x) {
  char buf[64];
  dc::StringBuilder builder(buf, sizeof buf);
  dc::DoubleToStringConverter::EcmaScriptConverter().ToShortest(x, &builder);
  out += builder.Finalize();
}

std::string js_number_to_string(double x) {
  std::string out;
  append_js_number(out, x);
  return out;
}

std::string js_number_to_fixed(double x, uint8_t digits) {
  if (digits > 100) digits = 100;
  if (std::isnan(x) || std::isinf(x) || std::fabs(x) >= 1e21) return js_number_to_string(x);
  // 21 integer digits, a sign, a point and 100 fraction digits.
  char buf[160];
  dc::StringBuilder builder(buf, sizeof buf);
  bool ok = dc::DoubleToStringConverter::EcmaScriptConverter().ToFixed(x, digits, &builder);
  QUARN_ASSERT(ok);
  return builder.Finalize();
}

namespace {

// x^n by squaring, when every product is exact and stays a normal number.
Evaluated<double> exact_int_power(double x, uint64_t n) {
  double result = 1;
  double square = x;
  auto exact_product = [](double a, double b) -> Evaluated<double> {
    double p = a * b;
    if (!std::isfinite(p) || std::fabs(p) < 0x1p-1022 || std::fma(a, b, -p) != 0)
      return std::nullopt;
    return p;
  };
  for (;;) {
    if (n & 1) {
      Evaluated<double> r = exact_product(result, square);
      if (!r) return std::nullopt;
      result = *r;
    }
    n >>= 1;
    if (n == 0) return result;
    Evaluated<double> sq = exact_product(square, square);
    if (!sq) return std::nullopt;
    square = *sq;
  }
}

}  // namespace

Evaluated<double> js_pow(double base, double exponent) {
  if (std::isnan(exponent)) return NAN;
  if (std::fabs(base) == 1 && std::isinf(exponent)) return NAN;
  // Zero, infinite and NaN operands, bases of magnitude one and negative
  // bases with fractional exponents have exact answers in every engine.
  if (exponent == 0 || std::isinf(exponent) || std::isnan(base) || std::isinf(base) || base == 0 ||
      std::fabs(base) == 1 || (base < 0 && std::trunc(exponent) != exponent))
    return std::pow(base, exponent);
  if (exponent == 1) return base;
  if (exponent == -1) {
    double r = 1 / base;
    if (std::isfinite(r) && std::fabs(r) >= 0x1p-1022 && std::fma(r, base, -1) == 0) return r;
    return std::nullopt;
  }
  if (std::trunc(exponent) != exponent || std::fabs(exponent) > 0x1p32) return std::nullopt;
  Evaluated<double> power = exact_int_power(base, static_cast<uint64_t>(std::fabs(exponent)));
  if (!power || exponent > 0) return power;
  // x^-n is exact only when x^n is a power of two.
  int e = 0;
  if (std::frexp(*power, &e) != 0.5 && std::frexp(*power, &e) != -0.5) return std::nullopt;
  double r = 1 / *power;
  if (std::fabs(r) < 0x1p-1022) return std::nullopt;
  return r;
}

uint32_t js_to_uint32(double x) {
  if (!std::isfinite(x)) return 0;
  double t = std::fmod(std::trunc(x), 4294967296.0);
  if (t < 0) t += 4294967296.0;
  return static_cast<uint32_t>(t);
}

int32_t js_to_int32(double x) {
  return static_cast<int32_t>(js_to_uint32(x));
}

double js_shift_left(double a, double count) {
  uint32_t bits = js_to_uint32(a) << (js_to_uint32(count) & 31);
  return static_cast<int32_t>(bits);
}

double js_shift_right(double a, double count) {
  return js_to_int32(a) >> (js_to_uint32(count) & 31);
}

double js_unsigned_shift_right(double a, double count) {
  return js_to_uint32(a) >> (js_to_uint32(count) & 31);
}

double js_bitwise_or(double a, double b) {
  return js_to_int32(a) | js_to_int32(b);
}

double js_bitwise_and(double a, double b) {
  return js_to_int32(a) & js_to_int32(b);
}

double js_bitwise_xor(double a, double b) {
  return js_to_int32(a) ^ js_to_int32(b);
}

double js_bitwise_not(double a) {
  return ~js_to_int32(a);
}

}  // namespace quarn::utils
