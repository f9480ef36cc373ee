/*
 * Hands trace events and spans to one process-wide subscriber, and drops them while none is set.
 */
#include "quarn/common/trace.h"

namespace quarn {

namespace {
std::atomic<TraceSubscriber*> subscriber{nullptr};
}

namespace detail {
std::atomic<TraceLevel> trace_max_level{TraceLevel::Off};

void dispatch_event(const TraceEvent& event) {
  if (TraceSubscriber* s = subscriber.load(std::memory_order_acquire)) s->event(event);
}

void dispatch_span(bool enter, std::string_view name, std::string_view target) {
  if (TraceSubscriber* s = subscriber.load(std::memory_order_acquire)) {
    if (enter)
      s->enter_span(name, target);
    else
      s->exit_span(name, target);
  }
}
}  // namespace detail

void set_trace_subscriber(TraceSubscriber* s, TraceLevel max_level) {
  // The subscriber goes in before the level, so a thread that reads the new level with acquire
  // order also finds the subscriber.
  subscriber.store(s, std::memory_order_release);
  detail::trace_max_level.store(s ? max_level : TraceLevel::Off, std::memory_order_release);
}

}  // namespace quarn
