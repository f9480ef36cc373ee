#pragma once
// JavaScript's number operations, exactly as an engine computes them, for
// constant folding: a folded value must be the one the program would see.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarn::utils {

// A value worked out at compile time, or unknown (do not fold).
template <class T>
using Evaluated = std::optional<T>;

// ToNumber of a string (UTF-8). Unknown for the few forms whose folding is
// not attempted: a vertical tab anywhere, a signed "0x" literal, and
// "infinity" in lower case.
Evaluated<double> js_string_to_number(std::string_view s);

// Number::toString(x) in radix 10.
// A StrUnsignedDecimalLiteral without "Infinity": digits, an optional point
// and fraction (at least one digit in all), an optional exponent.
bool is_decimal_literal(std::string_view s);

std::string js_number_to_string(double x);
void append_js_number(std::string& out, double x);

// Number.prototype.toFixed(digits); digit counts above 100 count as 100.
std::string js_number_to_fixed(double x, uint8_t digits);

// Number::exponentiate. Engines round inexact powers differently (V8's
// x ** y is not glibc's pow), so only exact results are known: special
// operands, and powers with integer exponents whose value is a double.
Evaluated<double> js_pow(double base, double exponent);

// ToInt32 and ToUint32.
int32_t js_to_int32(double x);
uint32_t js_to_uint32(double x);

// The 32-bit operators: <<, >>, >>>, |, &, ^ and ~.
double js_shift_left(double a, double count);
double js_shift_right(double a, double count);
double js_unsigned_shift_right(double a, double count);
double js_bitwise_or(double a, double b);
double js_bitwise_and(double a, double b);
double js_bitwise_xor(double a, double b);
double js_bitwise_not(double a);

}  // namespace quarn::utils
