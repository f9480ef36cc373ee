#include "quarn/common/stack_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "quarn/common/internal_error.h"
#include "quarn/common/testing/small_stack.h"

namespace quarn {
namespace {

using testing::run_on_small_stack;

// A recursion with real frames, like a recursive-descent parser's.
int depth(int n, int throw_at) {
  return ensure_sufficient_stack([&]() -> int {
    volatile char frame[128];
    frame[0] = static_cast<char>(n);
    if (n == throw_at) internal_error("deep failure at " + std::to_string(n));
    if (n == 0) return frame[0];
    return 1 + depth(n - 1, throw_at) + frame[0] * 0;
  });
}

TEST(StackGuard, DeepRecursionOnSmallThreads) {
  for (std::size_t stack : {std::size_t(1) << 20, std::size_t(4) << 20}) {
    int result = -1;
    run_on_small_stack([&] { result = depth(100000, -1); }, stack);
    EXPECT_EQ(result, 100000) << "stack " << stack;
  }
}

// A deep input goes down the same chain of segments in every pass: the
// second walk reuses the first one's segments instead of mapping new ones.
TEST(StackGuard, RepeatedDeepRecursionReusesItsSegments) {
  // Deep enough for more segments than the old cache of four, and few enough
  // for the reuse cache of 32 whatever the build's segment size.
  const int deep = kStackSegmentSize >= std::size_t(2) << 20 ? 100000 : 50000;
  std::size_t first = 0;
  std::size_t again = 0;
  run_on_small_stack(
      [&] {
        std::size_t start = detail::stack_segments_mapped();
        EXPECT_EQ(depth(deep, -1), deep);
        first = detail::stack_segments_mapped() - start;
        for (int round = 0; round < 3; ++round) EXPECT_EQ(depth(deep, -1), deep);
        again = detail::stack_segments_mapped() - start - first;
      },
      std::size_t(1) << 20);
  EXPECT_GT(first, 4u);
  EXPECT_EQ(again, 0u);
}

// A segment smaller than the red zone: every guard inside it moves on to a
// full segment, and the thread's own limit is back once it returns.
TEST(StackGuard, SmallSegmentHandsOnAndRestoresTheLimit) {
  int inside = -1;
  int after = -1;
  run_on_small_stack(
      [&] {
        inside = maybe_grow(std::size_t(1) << 40, 128 * 1024, [] { return depth(100000, -1); });
        after = depth(100000, -1);
      },
      std::size_t(1) << 20);
  EXPECT_EQ(inside, 100000);
  EXPECT_EQ(after, 100000);
}

// A recursion that skips the guard until the stack is all but gone, then
// asks for it.
int unguarded(int n) {
  volatile char frame[256];
  frame[0] = static_cast<char>(n);
  if (remaining_stack() < kStackRedZone / 8 - 1024)
    return ensure_sufficient_stack([] { return 0; });
  int below = unguarded(n + 1);
  // Read after the call: no tail call.
  return below + frame[0] - static_cast<char>(n);
}

TEST(StackGuard, AskedTooLateItStopsWithAnError) {
  std::string message;
  run_on_small_stack(
      [&] {
        try {
          unguarded(0);
        } catch (const InternalError& e) {
          message = e.message();
        }
      },
      std::size_t(1) << 20);
  EXPECT_EQ(message, "stack overflow on deeply nested input");
}

TEST(StackGuard, ExceptionCrossesSegments) {
  std::string message;
  int after = -1;
  run_on_small_stack(
      [&] {
        try {
          depth(100000, 10);
        } catch (const InternalError& e) {
          message = e.what();
        }
        // The guard is usable again after unwinding.
        after = depth(50000, -1);
      },
      std::size_t(1) << 20);
  EXPECT_EQ(message, "deep failure at 10");
  EXPECT_EQ(after, 50000);
}

TEST(StackGuard, ReturnsValuesAndReferences) {
  run_on_small_stack(
      [] {
        static int target = 7;
        // A red zone larger than any stack forces a new segment every time.
        int& ref = maybe_grow(std::size_t(1) << 40, 64 * 1024, []() -> int& { return target; });
        EXPECT_EQ(&ref, &target);
        std::string s =
            maybe_grow(std::size_t(1) << 40, 64 * 1024, [] { return std::string(100, 'x'); });
        EXPECT_EQ(s.size(), 100u);
        bool ran = false;
        maybe_grow(std::size_t(1) << 40, 64 * 1024, [&] { ran = true; });
        EXPECT_TRUE(ran);
      },
      std::size_t(1) << 20);
}

}  // namespace
}  // namespace quarn
