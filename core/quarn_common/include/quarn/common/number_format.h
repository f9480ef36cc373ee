#pragma once
// Number-to-text conversions shared by every printer of ECMAScript numbers.

#include <string>

namespace quarn {

// The shortest significant digits that read back as `v`, written positionally
// without an exponent: 1e21 gives "1000000000000000000000", 1e-7 gives
// "0.0000001", -0 gives "-0", NaN "NaN", the infinities "Infinity" and
// "-Infinity".
void append_plain_decimal(std::string& out, double v);
std::string plain_decimal(double v);

}  // namespace quarn
