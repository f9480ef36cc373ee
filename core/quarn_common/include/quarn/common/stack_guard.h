#pragma once
// The one stack guard for recursion over deeply nested input (parser,
// printer, visitors, passes). When the stack of the current segment runs low,
// the callback continues on a fresh, heap-mapped stack segment, so deep but
// valid programs never overflow a thread's stack (a Node.js worker has about
// 4 MiB). The check compares the stack pointer with one thread-local limit.
//
//   Expr* parse_unary() {
//     return ensure_sufficient_stack([&] { return parse_unary_inner(); });
//   }
//
// Exceptions thrown inside the callback propagate to the caller.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "quarn/common/hot_tls.h"

// GCC announces the sanitizers with macros, Clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUARN_ADDRESS_SANITIZER 1
#elif defined(__SANITIZE_THREAD__)
#define QUARN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_ADDRESS_SANITIZER 1
#elif __has_feature(thread_sanitizer)
#define QUARN_THREAD_SANITIZER 1
#endif
#endif

namespace quarn {

#if defined(QUARN_ADDRESS_SANITIZER)
// Sanitizer frames are several times larger.
inline constexpr std::size_t kStackRedZone = 512 * 1024;
inline constexpr std::size_t kStackSegmentSize = 8 * 1024 * 1024;
#elif defined(QUARN_THREAD_SANITIZER)
// ThreadSanitizer keeps at most 65536 frames of one stack: no segment (and no
// thread's own stack) is used beyond 1 MiB.
inline constexpr std::size_t kStackRedZone = 256 * 1024;
inline constexpr std::size_t kStackSegmentSize = 1024 * 1024;
#else
inline constexpr std::size_t kStackRedZone = 128 * 1024;
inline constexpr std::size_t kStackSegmentSize = 2 * 1024 * 1024;
#endif

namespace detail {
// Lowest usable address of the current stack segment plus kStackRedZone, so
// the guard of every node is one compare. All ones until first asked: the
// first check fails and takes the path that measures the stack.
inline constexpr std::uintptr_t kStackUnknown = ~std::uintptr_t{0};
extern thread_local constinit std::uintptr_t t_stack_limit QUARN_HOT_TLS;
std::uintptr_t init_stack_low();
// Runs call(data) on a fresh stack segment of at least `size` bytes.
void run_on_new_stack(std::size_t size, void (*call)(void*), void* data);
// Segments this thread has mapped so far (reused ones count once).
std::size_t stack_segments_mapped();
}  // namespace detail

// Bytes left on the current stack segment below the caller's frame.
inline std::size_t remaining_stack() {
  std::uintptr_t limit = detail::t_stack_limit;
  std::uintptr_t low =
      limit == detail::kStackUnknown ? detail::init_stack_low() : limit - kStackRedZone;
  auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return sp > low ? sp - low : 0;
}

// Calls fn() here when at least red_zone bytes of stack remain, otherwise on
// a new segment of new_segment_size bytes.
template <class F>
std::invoke_result_t<F&> maybe_grow(std::size_t red_zone, std::size_t new_segment_size, F&& fn) {
  using R = std::invoke_result_t<F&>;
  if (remaining_stack() >= red_zone) [[likely]]
    return fn();
  if constexpr (std::is_void_v<R>) {
    auto call = [](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); };
    detail::run_on_new_stack(new_segment_size, call, &fn);
  } else if constexpr (std::is_reference_v<R>) {
    struct Frame {
      std::remove_reference_t<F>* fn;
      std::remove_reference_t<R>* out;
    } frame{&fn, nullptr};
    auto call = [](void* p) {
      auto* f = static_cast<Frame*>(p);
      f->out = &(*f->fn)();
    };
    detail::run_on_new_stack(new_segment_size, call, &frame);
    return static_cast<R>(*frame.out);
  } else {
    struct Frame {
      std::remove_reference_t<F>* fn;
      std::optional<R> out;
    } frame{&fn, std::nullopt};
    auto call = [](void* p) {
      auto* f = static_cast<Frame*>(p);
      f->out.emplace((*f->fn)());
    };
    detail::run_on_new_stack(new_segment_size, call, &frame);
    return std::move(*frame.out);
  }
}

template <class F>
std::invoke_result_t<F&> ensure_sufficient_stack(F&& fn) {
  auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (sp > detail::t_stack_limit) [[likely]]
    return fn();
  return maybe_grow(kStackRedZone, kStackSegmentSize, std::forward<F>(fn));
}

}  // namespace quarn
