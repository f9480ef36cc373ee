// Lengths, angles, times and frequencies: the unit that prints shorter.
#include <cmath>

#include "quarn/common/internal_error.h"
#include "quarn/css/utils/utils.h"
#include "util.h"

namespace quarn::css {

namespace {

bool multiple_of(double v, double d) {
  return std::fmod(v, d) == 0.0;
}

template <class Dim>
void set_value_and_unit(Dim& d, double value, std::string_view unit) {
  d.value = make_number(d.value.span, value);
  d.unit = make_ident(d.unit.span, unit);
}

}  // namespace

double convert_length(double v, std::string_view from, std::string_view to) {
  if (from == to) return v;
  if (from == "cm" && to == "in") return v / 2.54;
  if (from == "cm" && to == "mm") return scale_decimal(v, 1);
  if (from == "mm" && to == "in") return v / 25.4;
  if (from == "mm" && to == "cm") return scale_decimal(v, -1);
  if (from == "q" && to == "cm") return v / 40;
  if (from == "q" && to == "in") return v / 101.6;
  if (from == "pc" && to == "in") return v / 6;
  if (from == "pt" && to == "in") return v / 72;
  if (from == "pt" && to == "pc") return v * 0.08333333333333333;
  if (from == "pt" && to == "px") return v * 1.3333333333333333;
  internal_error("internal error: entered unreachable code");
}

// The unit a length is better written in, or none.
const char* better_length_unit(double v, std::string_view u) {
  const char* to = nullptr;
  if (u == "cm") {
    // Only small magnitudes get shorter in millimetres (-3cm is shorter than
    // -30mm, which would go back to -3cm).
    if (multiple_of(v, 2.54))
      to = "in";
    else if (std::fabs(v) <= 0.1)
      to = "mm";
  } else if (u == "mm") {
    if (multiple_of(v, 25.4))
      to = "in";
    else if (multiple_of(v, 10))
      to = "cm";
  } else if (u == "q") {
    if (v > 80 && multiple_of(v, 40))
      to = "cm";
    else if (multiple_of(v, 101.6))
      to = "in";
  } else if (u == "pc") {
    if (multiple_of(v, 6)) to = "in";
  } else if (u == "pt") {
    if (multiple_of(v, 72))
      to = "in";
    else if (multiple_of(v, 12))
      to = "pc";
    else if (multiple_of(v, 0.75))
      to = "px";
  }
  return to;
}

void compress_length(Compressor& c, Length& n) {
  n.unit.value = lower_atom(n.unit.value);
  n.unit.raw.reset();
  c.test_text(n.unit.value.str());
  // A converted value may convert again (a rounded quotient can be a
  // multiple of the next ratio): the result is final, as a second run would
  // find it. Each unit converts only towards fewer units, so this ends.
  for (int step = 0; step < 4; ++step) {
    std::string from(n.unit.value.str());
    const char* to = better_length_unit(n.value.value, from);
    if (!to) return;
    set_value_and_unit(n, convert_length(n.value.value, from, to), to);
  }
}

void compress_angle(Compressor& c, Angle& n) {
  c.test_text(n.unit.value.str());
  if (c.in_keyframe_block) return;
  double x = angle_to_degrees(n.unit.value.str(), n.value.value);
  if (!std::isfinite(x) || x - std::trunc(x) != 0.0) return;
  n.value = make_number(n.span, x);
  n.unit = make_ident(n.unit.span, "deg");
}

// Units are matched lower-cased, as they print: `1e3Hz` must not wait for a
// second run to become 1khz.
template <class Dim>
void lower_unit(Dim& n) {
  Atom lower = lower_atom(n.unit.value);
  if (lower == n.unit.value) return;
  n.unit.value = lower;
  n.unit.raw.reset();
}

// Times and frequencies change unit on their decimal digits: .00371s is
// 3.71ms, where the binary product is 3.7100000000000004.
void compress_time(Compressor& c, Time& n) {
  lower_unit(n);
  std::string_view u = n.unit.value.str();
  c.test_text(u);
  double v = n.value.value;
  if (u == "s" && v > 0 && v < 0.1)
    set_value_and_unit(n, scale_decimal(v, 3), "ms");
  else if (u == "ms" && (v == 0 || v >= 100))
    set_value_and_unit(n, scale_decimal(v, -3), "s");
}

void compress_frequency(Compressor& c, Frequency& n) {
  lower_unit(n);
  std::string_view u = n.unit.value.str();
  c.test_text(u);
  double v = n.value.value;
  if (u == "hz" && v > 0 && multiple_of(v, 1000))
    set_value_and_unit(n, v / 1000, "khz");
  else if (u == "khz" && (v == 0 || (v > 0 && v < 0.1)))
    set_value_and_unit(n, scale_decimal(v, 3), "hz");
}

}  // namespace quarn::css
