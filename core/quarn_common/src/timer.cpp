/*
 * Turns a nanosecond count into text in the largest unit that fits, and reports a started timer's
 * elapsed time in that form as an Info trace event.
 */
#include "quarn/common/timer.h"

namespace quarn {

std::string format_duration(uint64_t nanos) {
  struct Unit {
    uint64_t size;
    const char* name;
    int digits;
  };
  static constexpr Unit kUnits[] = {
      {1'000'000'000, "s", 9}, {1'000'000, "ms", 6}, {1'000, "\xC2\xB5s", 3}, {1, "ns", 0}};
  // Zero reaches no unit's size, so this default makes it "0ns".
  const Unit* unit = &kUnits[3];
  for (const Unit& u : kUnits) {
    if (nanos >= u.size) {
      unit = &u;
      break;
    }
  }
  std::string out = std::to_string(nanos / unit->size);
  uint64_t frac = nanos % unit->size;
  if (frac != 0) {
    std::string digits = std::to_string(frac);
    // The remainder has lost its leading zeros, and without them the value would be wrong: 1050
    // leaves 50, padded to 050 and trimmed to give 1.05.
    digits.insert(0, unit->digits - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  out += unit->name;
  return out;
}

void Timer::finish_timer() {
  if (!start_ || !trace_enabled(TraceLevel::Info)) return;
  auto elapsed = std::chrono::steady_clock::now() - *start_;
  uint64_t nanos =
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
  std::string message = "Done in " + format_duration(nanos);
  trace_event(TraceLevel::Info, "quarn_timer", {{"kind", "perf"}}, message);
}

}  // namespace quarn
