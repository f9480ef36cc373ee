/*
 * Stores arbitrary-size integers as an arena array of 64-bit limbs plus a signed limb count, and
 * lends them to GMP for parsing, printing and comparing. The sign of the count is the sign of the
 * number, and zero has a null limb pointer with count 0. Work starts in parse, from_u64 or
 * from_int64, which allocate from the given arena. Later reads go through BigIntAccess::view,
 * which borrows the limbs, so that arena must outlive the value.
 */
#include "quarn/ecma/ast/big_int.h"

#include <gmp.h>

#include <cmath>
#include <cstring>
#include <string>

namespace quarn::ast {

static_assert(sizeof(mp_limb_t) == sizeof(uint64_t), "GMP limbs must be 64 bits");

struct BigIntAccess {
  static BigIntValue from_mpz(const mpz_t z, Arena& arena) {
    BigIntValue v;
    // mpz_size ignores the sign, so it is put back on size_ below.
    int32_t n = static_cast<int32_t>(mpz_size(z));
    if (n == 0) return v;
    auto* limbs = arena.allocate_array<uint64_t>(n);
    std::memcpy(limbs, mpz_limbs_read(z), sizeof(uint64_t) * n);
    v.limbs_ = limbs;
    v.size_ = mpz_sgn(z) < 0 ? -n : n;
    return v;
  }
  // A read-only GMP view of the value (no allocation).
  static mpz_srcptr view(const BigIntValue& v, mpz_t tmp) {
    // Zero has no limb array, so GMP is pointed at this static limb instead of null.
    static const mp_limb_t zero = 0;
    const mp_limb_t* limbs = v.limbs_ ? reinterpret_cast<const mp_limb_t*>(v.limbs_) : &zero;
    return mpz_roinit_n(tmp, limbs, v.size_);
  }
};

bool BigIntValue::parse(std::string_view text, int radix, Arena& arena, BigIntValue& out) {
  if (radix < 2 || radix > 36 || text.empty()) return false;
  std::string s(text);
  std::size_t digits = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (digits == s.size()) return false;
  for (std::size_t i = digits; i < s.size(); ++i) {
    char c = s[i];
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'z') ? c - 'a' + 10
            : (c >= 'A' && c <= 'Z') ? c - 'A' + 10
                                     : 99;
    // The 99 above fails for every radix, which also keeps out the white space that mpz_set_str
    // would skip.
    if (d >= radix) return false;
  }
  // mpz_set_str accepts a leading minus but not a plus.
  if (s[0] == '+') s.erase(0, 1);
  mpz_t z;
  mpz_init(z);
  bool ok = mpz_set_str(z, s.c_str(), radix) == 0;
  if (ok) out = BigIntAccess::from_mpz(z, arena);
  mpz_clear(z);
  return ok;
}

BigIntValue BigIntValue::from_u64(uint64_t v, Arena& arena) {
  BigIntValue out;
  if (v == 0) return out;
  auto* limbs = arena.allocate_array<uint64_t>(1);
  limbs[0] = v;
  out.limbs_ = limbs;
  out.size_ = 1;
  return out;
}

BigIntValue BigIntValue::from_int64(int64_t v, Arena& arena) {
  // Negating as unsigned keeps INT64_MIN defined: its magnitude becomes 2^63.
  uint64_t mag = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  BigIntValue out = from_u64(mag, arena);
  if (v < 0) out.size_ = -out.size_;
  return out;
}

BigIntValue BigIntValue::clone(Arena& arena) const {
  BigIntValue out;
  uint32_t n = limb_count();
  if (n == 0) return out;
  auto* limbs = arena.allocate_array<uint64_t>(n);
  std::memcpy(limbs, limbs_, sizeof(uint64_t) * n);
  out.limbs_ = limbs;
  out.size_ = size_;
  return out;
}

std::string BigIntValue::to_string(int radix) const {
  if (radix < 2 || radix > 36) radix = 10;
  mpz_t tmp;
  mpz_srcptr z = BigIntAccess::view(*this, tmp);
  // The extra two bytes hold the minus sign and the terminator. mpz_sizeinbase may overestimate by
  // one, hence the trim to strlen.
  std::string out(mpz_sizeinbase(z, radix) + 2, '\0');
  mpz_get_str(out.data(), radix, z);
  out.resize(std::strlen(out.c_str()));
  return out;
}

int BigIntValue::compare(const BigIntValue& o) const {
  // Neither needs mpz_init or mpz_clear, since views own no limbs.
  mpz_t a, b;
  int c = mpz_cmp(BigIntAccess::view(*this, a), BigIntAccess::view(o, b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

double BigIntValue::to_double() const {
  uint32_t n = limb_count();
  if (n == 0) return 0.0;
  mpz_t tmp;
  mpz_srcptr z = BigIntAccess::view(*this, tmp);
  std::size_t bits = mpz_sizeinbase(z, 2);
  double mag;
  if (bits <= 53) {
    mag = static_cast<double>(limbs_[0]);
  } else if (bits > 1024) {
    mag = HUGE_VAL;
  } else {
    // Keep the top 54 bits (53 plus the rounding bit) and whether anything
    // below them is set, then round half to even.
    std::size_t shift = bits - 54;
    mpz_t top;
    mpz_init(top);
    mpz_tdiv_q_2exp(top, z, shift);
    uint64_t t = mpz_getlimbn(top, 0);
    mpz_clear(top);
    // Example: 2^53+3 has 54 bits, so shift is 0, m is 2^52+1 and the rounding bit is set. m is
    // odd, so it rounds up and gives 2^53+4.
    bool sticky = mpz_scan1(z, 0) < shift;
    uint64_t m = t >> 1;
    bool round_bit = t & 1;
    if (round_bit && (sticky || (m & 1))) ++m;
    mag = std::ldexp(static_cast<double>(m), static_cast<int>(shift + 1));
  }
  return size_ < 0 ? -mag : mag;
}

}  // namespace quarn::ast
