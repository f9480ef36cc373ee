#pragma once
// The value of a BigInt literal: an arbitrary-precision integer.

#include <gmp.h>

#include <memory>
#include <string>
#include <string_view>

namespace quarn::ecma {

class BigIntValue {
 public:
  BigIntValue() { mpz_init(v_); }
  BigIntValue(const BigIntValue& o) { mpz_init_set(v_, o.v_); }
  BigIntValue& operator=(const BigIntValue& o) {
    mpz_set(v_, o.v_);
    return *this;
  }
  ~BigIntValue() { mpz_clear(v_); }

  // `digits` holds digits of `radix` only (no separators, no prefix).
  static std::unique_ptr<BigIntValue> from_digits(std::string_view digits, int radix);

  bool operator==(const BigIntValue& o) const { return mpz_cmp(v_, o.v_) == 0; }
  bool is_zero() const { return mpz_sgn(v_) == 0; }
  std::string to_string() const;
  // The nearest double, ties to even; +-infinity beyond the double range.
  double to_double() const;
  const mpz_t& get() const { return v_; }

 private:
  mpz_t v_;
};

}  // namespace quarn::ecma
