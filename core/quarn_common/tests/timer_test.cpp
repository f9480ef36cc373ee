/*
 * Checks how durations are written and what a timer reports to the installed trace subscriber. A
 * recorder collects span entries, span exits and events as plain strings, so that their order can
 * be compared in one go. The subscriber is global state: a test installs its local recorder, lets
 * timers run out of scope, and uninstalls it before looking at the log.
 */
#include "quarn/common/timer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace quarn {
namespace {

TEST(Timer, DurationNotation) {
  struct Case {
    uint64_t nanos;
    const char* text;
  } cases[] = {{0, "0ns"},
               {12, "12ns"},
               {320'000, "320\xC2\xB5s"},
               {1'500, "1.5\xC2\xB5s"},
               {1'500'000, "1.5ms"},
               {2'000'000'000, "2s"},
               {1'000'000'001, "1.000000001s"},
               {1'234'567, "1.234567ms"}};
  // The largest unit that leaves a whole part is used, and trailing zeros of the fraction are
  // dropped: 1'500 is 1.5 microseconds, while 1'000'000'001 keeps its nine decimals.
  for (auto c : cases) EXPECT_EQ(format_duration(c.nanos), c.text);
}

struct Recorder : TraceSubscriber {
  std::vector<std::string> log;
  void event(const TraceEvent& e) override {
    std::string line = std::string(e.target);
    for (auto [k, v] : e.fields) line += " " + std::string(k) + "=" + std::string(v);
    // Eight characters are just "Done in ", which cuts off the measured time that differs from run
    // to run.
    line += " " + std::string(e.message.substr(0, 8));
    log.push_back(line);
  }
  void enter_span(std::string_view name, std::string_view) override {
    log.push_back("enter " + std::string(name));
  }
  void exit_span(std::string_view name, std::string_view) override {
    log.push_back("exit " + std::string(name));
  }
};

TEST(Timer, LogsOncePerPhaseAlsoOnFailure) {
  Recorder rec;
  set_trace_subscriber(&rec, TraceLevel::Info);
  { auto t = start_timer(TraceSpan(TraceLevel::Info, "quarn", "parse")); }
  try {
    auto t = start_timer(TraceSpan(TraceLevel::Info, "quarn", "print"));
    // The timer is destroyed by unwinding here and must still log its event and the span's exit.
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  set_trace_subscriber(nullptr, TraceLevel::Off);
  { auto t = start_timer(TraceSpan(TraceLevel::Info, "quarn", "quiet")); }
  std::vector<std::string> want = {"enter parse", "quarn_timer kind=perf Done in ", "exit parse",
                                   "enter print", "quarn_timer kind=perf Done in ", "exit print"};
  EXPECT_EQ(rec.log, want);
}

TEST(Timer, LevelFilter) {
  Recorder rec;
  set_trace_subscriber(&rec, TraceLevel::Warn);
  { auto t = start_timer(TraceSpan(TraceLevel::Info, "quarn", "parse")); }
  trace_event(TraceLevel::Warn, "quarn_lexer", {}, "Lexer error at 1..2");
  set_trace_subscriber(nullptr, TraceLevel::Off);
  EXPECT_EQ(rec.log, std::vector<std::string>{"quarn_lexer Lexer er"});
}

}  // namespace
}  // namespace quarn
