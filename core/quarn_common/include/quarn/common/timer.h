#pragma once
// Times a phase and logs "Done in <duration>" (target quarn_timer, kind perf)
// when its scope ends, also when the phase fails with an exception.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "quarn/common/trace.h"

namespace quarn {

class [[nodiscard]] Timer {
 public:
  // The clock is read only while tracing is on.
  explicit Timer(TraceSpan span) : span_(std::move(span)) {
    if (trace_enabled(TraceLevel::Info)) [[unlikely]]
      start_ = std::chrono::steady_clock::now();
  }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { finish_timer(); }

 private:
  void finish_timer();
  TraceSpan span_;
  std::optional<std::chrono::steady_clock::time_point> start_;
};

inline Timer start_timer(TraceSpan span) {
  return Timer(std::move(span));
}

// The standard duration notation: "1.5ms", "320µs", "2s", "12ns".
std::string format_duration(uint64_t nanos);

}  // namespace quarn
