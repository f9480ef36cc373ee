#include "quarn/common/stack_guard.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <exception>
#include <vector>

#include "quarn/common/internal_error.h"

#if defined(QUARN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define QUARN_ASAN_FIBERS 1
#endif
// ThreadSanitizer keeps a shadow stack per thread; without fibers it runs
// over on deep recursion across segments.
#if defined(QUARN_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#define QUARN_TSAN_FIBERS 1
#endif

namespace quarn::detail {

QUARN_HOT_TLS thread_local constinit std::uintptr_t t_stack_limit = kStackUnknown;

std::uintptr_t init_stack_low() {
  auto sp = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  std::uintptr_t low = 0;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr != nullptr) {
      low = reinterpret_cast<std::uintptr_t>(addr);
      // The lowest page or two may be a guard area.
      low += 2 * static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    }
    pthread_attr_destroy(&attr);
  }
  // Unknown bounds: assume a small stack rather than none.
  if (low == 0 || low >= sp) low = sp > 256 * 1024 ? sp - 256 * 1024 : 1;
#if QUARN_TSAN_FIBERS
  if (sp - low > kStackSegmentSize) low = sp - kStackSegmentSize;
#endif
  t_stack_limit = low + kStackRedZone;
  return low;
}

namespace {

std::size_t page_size() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// A mapped segment with an inaccessible guard page at its low end.
struct Segment {
  void* base = nullptr;  // start of the mapping (the guard page)
  std::size_t mapped = 0;

  char* usable() const { return static_cast<char*>(base) + page_size(); }
  std::size_t usable_size() const { return mapped - page_size(); }
};

// Freed segments kept for reuse. A deep input walks down the same chain of
// segments in every pass and every call; mapping them afresh each time costs a
// page fault per page touched, which grows with the depth. The first few stay
// as they are; the rest are handed to the kernel lazily (MADV_FREE), so an
// idle thread's deep stacks can be taken back under memory pressure while a
// reuse before that costs nothing.
struct SegmentCache {
  std::vector<Segment> free;
  std::size_t bytes = 0;
  ~SegmentCache() {
    for (auto& s : free) munmap(s.base, s.mapped);
  }
};
thread_local SegmentCache t_cache;
thread_local std::size_t t_segments_mapped = 0;
constexpr std::size_t kKeptSegments = 4;
// Beyond this a thread maps and unmaps as it goes (32 segments of the
// default size).
constexpr std::size_t kMaxCachedBytes = 32 * (kStackSegmentSize + 4096);

// A segment starts with clean shadow: frames that never returned (the
// trampoline's, or those of a segment left through an exception) leave their
// redzones marked, and the mapping may have held other marked memory.
Segment clean(Segment s) {
#if QUARN_ASAN_FIBERS
  ASAN_UNPOISON_MEMORY_REGION(s.usable(), s.usable_size());
#endif
  return s;
}

[[gnu::noinline]] Segment acquire_segment(std::size_t size) {
  std::size_t page = page_size();
  std::size_t want = (size + page - 1) / page * page + page;
  auto& free = t_cache.free;
  for (std::size_t i = free.size(); i-- > 0;) {
    if (free[i].mapped >= want) {
      Segment s = free[i];
      free.erase(free.begin() + static_cast<std::ptrdiff_t>(i));
      t_cache.bytes -= s.mapped;
      return clean(s);
    }
  }
  void* p =
      mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (p == MAP_FAILED) internal_error("cannot map a stack segment");
  mprotect(p, page, PROT_NONE);
  ++t_segments_mapped;
  return clean(Segment{p, want});
}

[[gnu::noinline]] void release_segment(Segment s) {
#if QUARN_ASAN_FIBERS
  // The frames the ended fiber never returned from (the trampoline's) leave
  // their redzones poisoned; the next fiber on this segment starts clean.
  __asan_unpoison_memory_region(s.usable(), s.usable_size());
#endif
  auto& cache = t_cache;
  if (cache.bytes + s.mapped > kMaxCachedBytes) {
    munmap(s.base, s.mapped);
    return;
  }
  if (cache.free.size() >= kKeptSegments) madvise(s.usable(), s.usable_size(), MADV_FREE);
  cache.free.push_back(s);
  cache.bytes += s.mapped;
}

struct Switch {
  void (*call)(void*);
  void* data;
  std::exception_ptr error;
  ucontext_t caller;
  ucontext_t callee;
#if QUARN_ASAN_FIBERS
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
#endif
#if QUARN_TSAN_FIBERS
  void* caller_fiber = nullptr;
#endif
};

// makecontext passes int arguments only; the switch record travels through
// this slot, read at once by the trampoline on the same thread.
thread_local Switch* t_pending = nullptr;

void trampoline() {
  Switch* sw = t_pending;
#if QUARN_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(nullptr, &sw->caller_bottom, &sw->caller_size);
#endif
  try {
    sw->call(sw->data);
  } catch (...) {
    sw->error = std::current_exception();
  }
#if QUARN_ASAN_FIBERS
  // nullptr: this fiber ends, its fake stack can go.
  __sanitizer_start_switch_fiber(nullptr, sw->caller_bottom, sw->caller_size);
#endif
#if QUARN_TSAN_FIBERS
  __tsan_switch_to_fiber(sw->caller_fiber, 0);
#endif
  swapcontext(&sw->callee, &sw->caller);
  __builtin_unreachable();
}

// getcontext returns twice; keeping it in its own frame keeps the caller's
// variables out of its reach.
[[gnu::noinline]] bool prepare_context(Switch& sw, const Segment& seg) {
  if (getcontext(&sw.callee) != 0) return false;
  sw.callee.uc_stack.ss_sp = seg.usable();
  sw.callee.uc_stack.ss_size = seg.usable_size();
  sw.callee.uc_link = nullptr;
  makecontext(&sw.callee, trampoline, 0);
  return true;
}

}  // namespace

std::size_t stack_segments_mapped() {
  return t_segments_mapped;
}

void run_on_new_stack(std::size_t size, void (*call)(void*), void* data) {
  // A recursion that went on past the red zone without asking the guard
  // (one that only its callees guard) would overflow here or soon after:
  // the compilation stops with an error instead of the process.
  if (remaining_stack() < kStackRedZone / 8)
    internal_error("stack overflow on deeply nested input");
  Segment seg = acquire_segment(size);
  Switch sw{call, data, nullptr, {}, {}};
  if (!prepare_context(sw, seg)) {
    release_segment(seg);
    internal_error("cannot switch stack segment");
  }

  if (t_stack_limit == kStackUnknown) init_stack_low();
  std::uintptr_t saved_limit = t_stack_limit;
  t_stack_limit = reinterpret_cast<std::uintptr_t>(seg.usable()) + kStackRedZone;
  t_pending = &sw;
#if QUARN_ASAN_FIBERS
  void* fake_stack = nullptr;
  __sanitizer_start_switch_fiber(&fake_stack, seg.usable(), seg.usable_size());
#endif
#if QUARN_TSAN_FIBERS
  sw.caller_fiber = __tsan_get_current_fiber();
  void* fiber = __tsan_create_fiber(0);
  __tsan_switch_to_fiber(fiber, 0);
#endif
  swapcontext(&sw.caller, &sw.callee);
#if QUARN_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
#if QUARN_TSAN_FIBERS
  __tsan_destroy_fiber(fiber);
#endif
  t_stack_limit = saved_limit;
  release_segment(seg);
  if (sw.error) std::rethrow_exception(sw.error);
}

}  // namespace quarn::detail
