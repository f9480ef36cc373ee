/*
 * Writes a double in plain decimal, without an exponent, using the shortest digits that read back
 * as the same value.
 */
#include "quarn/common/number_format.h"

#include <double-conversion/double-conversion.h>

#include <cmath>

namespace quarn {

void append_plain_decimal(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  // The sign bit is also set for negative zero, which prints as "-0". NaN has already returned, so
  // its sign is dropped.
  if (std::signbit(v)) out += '-';
  if (std::isinf(v)) {
    out += "Infinity";
    return;
  }
  if (v == 0) {
    out += '0';
    return;
  }
  char digits[double_conversion::DoubleToStringConverter::kBase10MaximalLength + 1];
  bool sign = false;
  int length = 0;
  int point = 0;
  double_conversion::DoubleToStringConverter::DoubleToAscii(
      std::fabs(v), double_conversion::DoubleToStringConverter::SHORTEST, 0, digits, sizeof digits,
      &sign, &length, &point);
  // The value is 0.DIGITS times ten to the power of point: 0.00123 gives digits 123 and point -2,
  // hence two zeros after "0.".
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out.append(digits, static_cast<size_t>(length));
  } else if (point >= length) {
    // 1200 gives digits 12 and point 4, so two zeros are appended.
    out.append(digits, static_cast<size_t>(length));
    out.append(static_cast<size_t>(point - length), '0');
  } else {
    out.append(digits, static_cast<size_t>(point));
    out += '.';
    out.append(digits + point, static_cast<size_t>(length - point));
  }
}

std::string plain_decimal(double v) {
  std::string s;
  append_plain_decimal(s, v);
  return s;
}

}  // namespace quarn
