/*
 * Tells whether a CPU extension may be used: the processor must have it and no BaselineOnly object
 * may be alive.
 */
#include "quarn/common/cpu.h"

#include <atomic>

namespace quarn::cpu {
namespace {

// A count, not a flag, so BaselineOnly objects may overlap: with two alive, ending one leaves 1
// and extensions stay off.
std::atomic<int> baseline_only{0};

bool extras_allowed() {
  return baseline_only.load(std::memory_order_relaxed) == 0;
}

}  // namespace

bool has_ssse3() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool yes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  // The probe runs once, but the count is read on each call, so the answer can change.
  return yes && extras_allowed();
#else
  return false;
#endif
}

bool has_avx2() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool yes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return yes && extras_allowed();
#else
  return false;
#endif
}

BaselineOnly::BaselineOnly() {
  baseline_only.fetch_add(1, std::memory_order_relaxed);
}

BaselineOnly::~BaselineOnly() {
  baseline_only.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace quarn::cpu
