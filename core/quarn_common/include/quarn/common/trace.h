#pragma once
// Trace events and spans. With no subscriber installed every call site costs
// one relaxed load of an atomic level.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quarn {

enum class TraceLevel : uint8_t { Off = 0, Error, Warn, Info, Debug, Trace };

using TraceField = std::pair<std::string_view, std::string_view>;

struct TraceEvent {
  TraceLevel level;
  std::string_view target;
  std::initializer_list<TraceField> fields;
  std::string_view message;
};

class TraceSubscriber {
 public:
  virtual ~TraceSubscriber() = default;
  virtual void event(const TraceEvent& event) = 0;
  virtual void enter_span(std::string_view /*name*/, std::string_view /*target*/) {}
  virtual void exit_span(std::string_view /*name*/, std::string_view /*target*/) {}
};

namespace detail {
extern std::atomic<TraceLevel> trace_max_level;
void dispatch_event(const TraceEvent& event);
void dispatch_span(bool enter, std::string_view name, std::string_view target);
}  // namespace detail

// Installs the process-wide subscriber (nullptr to switch tracing off). The
// subscriber must outlive its installation.
void set_trace_subscriber(TraceSubscriber* subscriber, TraceLevel max_level);

inline bool trace_enabled(TraceLevel level) {
  return level <= detail::trace_max_level.load(std::memory_order_relaxed) &&
         level != TraceLevel::Off;
}

inline void trace_event(TraceLevel level, std::string_view target,
                        std::initializer_list<TraceField> fields, std::string_view message) {
  if (trace_enabled(level)) [[unlikely]]
    detail::dispatch_event({level, target, fields, message});
}

// Entered for its lifetime when its level is enabled at creation.
class [[nodiscard]] TraceSpan {
 public:
  TraceSpan(TraceLevel level, std::string_view target, std::string_view name)
      : target_(target), name_(name), entered_(trace_enabled(level)) {
    if (entered_) [[unlikely]]
      detail::dispatch_span(true, name_, target_);
  }
  TraceSpan(TraceSpan&& o) noexcept
      : target_(o.target_), name_(o.name_), entered_(std::exchange(o.entered_, false)) {}
  TraceSpan(const TraceSpan&) = delete;
  TraceSpan& operator=(const TraceSpan&) = delete;
  ~TraceSpan() {
    if (entered_) [[unlikely]]
      detail::dispatch_span(false, name_, target_);
  }

 private:
  std::string_view target_;
  std::string_view name_;
  bool entered_;
};

}  // namespace quarn
