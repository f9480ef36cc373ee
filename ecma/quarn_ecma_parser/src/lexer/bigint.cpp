/*
 * Turns digit text into a GMP integer and back into decimal text or the nearest double, which
 * to_double rounds by hand because mpz_get_d truncates.
 */
#include "quarn/ecma/parser/bigint.h"

#include <cmath>
#include <cstdint>

namespace quarn::ecma {

std::unique_ptr<BigIntValue> BigIntValue::from_digits(std::string_view digits, int radix) {
  auto v = std::make_unique<BigIntValue>();
  if (!digits.empty()) {
    std::string s(digits);
    mpz_set_str(v->v_, s.c_str(), radix);
  }
  return v;
}

std::string BigIntValue::to_string() const {
  // Two spare bytes for a minus sign and the terminator; the size estimate may be one too large,
  // hence the resize.
  std::string s(mpz_sizeinbase(v_, 10) + 2, '\0');
  mpz_get_str(s.data(), 10, v_);
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

double BigIntValue::to_double() const {
  int sign = mpz_sgn(v_);
  if (sign == 0) return 0.0;
  size_t bits = mpz_sizeinbase(v_, 2);
  if (bits <= 53) return mpz_get_d(v_);
  // Keep 54 bits (53 of mantissa and the rounding bit); the rest is sticky.
  size_t shift = bits - 54;
  mpz_t q;
  mpz_init(q);
  mpz_tdiv_q_2exp(q, v_, shift);
  mpz_abs(q, q);
  bool sticky = mpz_scan1(v_, 0) < shift;
  uint64_t top = mpz_get_ui(q);
  mpz_clear(q);
  uint64_t mantissa = top >> 1;
  bool round = top & 1;
  // Ties go to even: 2^53 + 1 has mantissa 2^52, round set and sticky clear, so the result is
  // 2^53.
  if (round && (sticky || (mantissa & 1))) ++mantissa;
  double r = std::ldexp(static_cast<double>(mantissa), static_cast<int>(shift + 1));
  return sign < 0 ? -r : r;
}

}  // namespace quarn::ecma
