#pragma once
// BigIntValue: a signed arbitrary-precision integer stored in an arena as a sign
// and a little-endian array of 64-bit limbs (GMP's layout), so that a tree holding
// it stays trivially destructible. Arithmetic goes through GMP in the .cpp.

#include <cstdint>
#include <string>
#include <string_view>

#include "quarn/ecma/ast/arena.h"

namespace quarn::ast {

class BigIntValue {
 public:
  BigIntValue() = default;  // zero

  // Parses an optionally signed integer in `radix` (2 to 36) without a
  // separator or suffix; false on a malformed text.
  static bool parse(std::string_view text, int radix, Arena& arena, BigIntValue& out);
  static BigIntValue from_int64(int64_t v, Arena& arena);
  static BigIntValue from_u64(uint64_t v, Arena& arena);

  BigIntValue clone(Arena& arena) const;

  int sign() const { return size_ > 0 ? 1 : (size_ < 0 ? -1 : 0); }
  bool is_zero() const { return size_ == 0; }
  uint32_t limb_count() const { return static_cast<uint32_t>(size_ < 0 ? -size_ : size_); }
  const uint64_t* limbs() const { return limbs_; }

  std::string to_string(int radix = 10) const;
  // Nearest double, ties to even; infinities beyond the range.
  double to_double() const;
  // -1, 0 or 1.
  int compare(const BigIntValue& o) const;
  bool operator==(const BigIntValue& o) const { return compare(o) == 0; }

 private:
  int32_t size_ = 0;  // limb count, negative for negative values
  const uint64_t* limbs_ = nullptr;
  friend struct BigIntAccess;
};

}  // namespace quarn::ast
