#include "quarn/ecma/utils/parallel.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "quarn/common/atom.h"
#include "quarn/common/handler.h"
#include "quarn/common/hygiene.h"

#if defined(__SANITIZE_THREAD__)
#define QUARN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUARN_THREAD_SANITIZER 1
#endif
#endif

namespace quarn::utils {

namespace {

std::atomic<uint64_t> next_worker_arenas_id{1};

std::mutex job_slots_mutex;
std::vector<JobSlot>& job_slots() {
  static std::vector<JobSlot> slots;
  return slots;
}

// The arena this thread builds nodes in for one compilation's walks.
ast::Arena& worker_arena(WorkerArenas& arenas) {
  thread_local uint64_t cached_id = 0;
  thread_local ast::Arena* cached = nullptr;
  if (cached_id != arenas.id) {
    cached = &arenas.group.acquire();
    cached_id = arenas.id;
  }
  return *cached;
}

using Enter = std::function<void(const std::function<void()>&)>;

void run_in_slots(const std::vector<Enter>& enters, std::size_t i,
                  const std::function<void()>& work) {
  if (i == enters.size()) {
    work();
    return;
  }
  enters[i]([&] { run_in_slots(enters, i + 1, work); });
}

}  // namespace

WorkerArenas::WorkerArenas() : id(next_worker_arenas_id.fetch_add(1)) {}

void register_job_slot(JobSlot slot) {
  std::lock_guard<std::mutex> lock(job_slots_mutex);
  job_slots().push_back(std::move(slot));
}

namespace detail {

std::size_t piece_count(std::size_t n) {
  std::size_t threads =
      static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
  return std::max<std::size_t>(1, std::min(n, 4 * threads));
}

void run_pieces(std::size_t n, std::size_t pieces,
                const std::function<void(std::size_t, std::size_t, std::size_t)>& body) {
  if (!unit_splits()) {
    // The same pieces in order, here: the slots are this thread's already.
    for (std::size_t piece = 0; piece < pieces; ++piece)
      body(piece, piece * n / pieces, (piece + 1) * n / pieces);
    return;
  }
  Globals& globals = GLOBALS.get();
  Handler* handler = HANDLER.is_set() ? &HANDLER.get() : nullptr;
  bool ignore_ctxt = IGNORE_CTXT_EQ_FLAG.is_set();
  WorkerArenas* arenas = WORKER_ARENAS.is_set() ? &WORKER_ARENAS.get() : nullptr;
  AtomSession* atoms = AtomSession::current();
  std::vector<Enter> enters;
  {
    std::lock_guard<std::mutex> lock(job_slots_mutex);
    for (const JobSlot& slot : job_slots()) enters.push_back(slot.capture());
  }

  auto run_piece = [&](std::size_t piece) {
    auto g = GLOBALS.enter(globals);
    // The compilation's atoms are made in its session on every thread.
    std::optional<AtomSession::Scope> atom_scope;
    if (atoms) atom_scope.emplace(*atoms);
    std::optional<ScopedSlot<Handler, HandlerSlotTag>::Guard> h;
    if (handler) h.emplace(handler);
    std::optional<ScopedSlot<const IgnoreCtxtEq, IgnoreCtxtEqTag>::Guard> ic;
    if (ignore_ctxt) ic.emplace(&kIgnoreCtxtEq);
    std::optional<ScopedSlot<WorkerArenas, WorkerArenasTag>::Guard> wa;
    std::optional<ast::ArenaScope> arena_scope;
    if (arenas) {
      wa.emplace(arenas);
      arena_scope.emplace(worker_arena(*arenas));
    }
    std::size_t begin = piece * n / pieces;
    std::size_t end = (piece + 1) * n / pieces;
    run_in_slots(enters, 0, [&] { body(piece, begin, end); });
  };

#if defined(QUARN_THREAD_SANITIZER)
  // ThreadSanitizer cannot see the hand-offs inside the uninstrumented pool
  // library and reports them all; plain threads show it the same work.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex error_mutex;
  auto worker = [&] {
    for (std::size_t p; !failed.load() && (p = next.fetch_add(1)) < pieces;) {
      try {
        run_piece(p);
      } catch (...) {
        std::lock_guard<std::mutex> lock(error_mutex);
        if (!error) error = std::current_exception();
        failed.store(true);
      }
    }
  };
  std::size_t count =
      std::min<std::size_t>(pieces, std::max(2u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < count; ++i) threads.emplace_back(worker);
  worker();
  for (std::thread& t : threads) t.join();
  if (error) std::rethrow_exception(error);
#else
  // Isolated: while this thread holds the compilation's slots it must not
  // pick up another compilation's task.
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, pieces, 1),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                        for (std::size_t p = r.begin(); p != r.end(); ++p) run_piece(p);
                      });
  });
#endif
}

}  // namespace detail

}  // namespace quarn::utils
