#include "quarn/ecma/utils/parallel.h"

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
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

#if !defined(QUARN_THREAD_SANITIZER)
// The pool's threads sleep on a condition variable between jobs, and so does
// a caller waiting for the last pieces of its own: no thread spins, so a call
// costs the cores it keeps busy and no more. A caller takes pieces of its own
// job only, so a job never waits on another compilation's work, and it takes
// whatever no pool thread has claimed, so a job also finishes with no helper
// at all (a nested job on a pool thread included).
class Job {
 public:
  Job(std::size_t pieces, const std::function<void(std::size_t)>& run)
      : pieces_(pieces), run_(run) {}
  void run();
  // A pool thread's share: pieces until none is left unclaimed.
  void help();

 private:
  bool take(std::size_t& piece);
  void finish_piece(std::exception_ptr error);

  const std::size_t pieces_;
  const std::function<void(std::size_t)>& run_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::condition_variable all_done_;
  std::size_t done_ = 0;     // under mutex_
  std::size_t helpers_ = 0;  // pool threads inside help(), under mutex_
  std::exception_ptr error_;
  friend class Pool;
};

class Pool {
 public:
  static Pool& get() {
    // Never destroyed: its threads sleep until the process ends.
    static Pool* pool = new Pool();
    return *pool;
  }
  // Offers the job to at most `helpers` pool threads.
  void offer(Job& job, std::size_t helpers) {
    if (helpers == 0 || threads_ == 0) return;
    std::size_t wake = std::min(helpers, threads_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (std::size_t i = 0; i < wake; ++i) queue_.push_back(&job);
    }
    if (wake == threads_)
      work_.notify_all();
    else
      for (std::size_t i = 0; i < wake; ++i) work_.notify_one();
  }
  // Takes back the offers no pool thread has taken up.
  void withdraw(Job& job) {
    if (threads_ == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase(queue_, &job);
  }

 private:
  Pool() {
    // One thread per processor this process may run on, the caller's included.
    int cores = tbb::info::default_concurrency();
    threads_ = cores > 1 ? static_cast<std::size_t>(cores - 1) : 0;
    for (std::size_t i = 0; i < threads_; ++i) std::thread([this] { loop(); }).detach();
  }
  void loop() {
    for (;;) {
      Job* job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return !queue_.empty(); });
        job = queue_.front();
        queue_.pop_front();
        // Counted while the offer is still ours, so the caller cannot
        // return between the withdrawal and this thread's first claim.
        std::lock_guard<std::mutex> job_lock(job->mutex_);
        ++job->helpers_;
      }
      job->help();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<Job*> queue_;
  std::size_t threads_ = 0;
};

bool Job::take(std::size_t& piece) {
  if (failed_.load(std::memory_order_relaxed)) return false;
  piece = next_.fetch_add(1, std::memory_order_relaxed);
  return piece < pieces_;
}

void Job::finish_piece(std::exception_ptr error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (error) {
    if (!error_) error_ = error;
    failed_.store(true);
  }
  ++done_;
}

void Job::help() {
  std::size_t piece;
  while (take(piece)) {
    std::exception_ptr error;
    try {
      run_(piece);
    } catch (...) {
      error = std::current_exception();
    }
    finish_piece(error);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  --helpers_;
  all_done_.notify_all();
}

void Job::run() {
  std::size_t helpers =
      static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
  helpers = std::min(
      helpers, tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
  helpers = std::min(helpers, pieces_);
  if (helpers == 0) return;
  Pool& pool = Pool::get();
  pool.offer(*this, helpers - 1);
  std::size_t piece;
  while (take(piece)) {
    std::exception_ptr error;
    try {
      run_(piece);
    } catch (...) {
      error = std::current_exception();
    }
    finish_piece(error);
  }
  pool.withdraw(*this);
  std::unique_lock<std::mutex> lock(mutex_);
  // Every claim below pieces_ ends in finish_piece; after a failure the
  // pieces nobody claimed stay undone.
  all_done_.wait(lock, [&] { return helpers_ == 0 && done_ == std::min(next_.load(), pieces_); });
  if (error_) std::rethrow_exception(error_);
}
#endif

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
  // At least two threads so the checker sees the hand-offs, unless the
  // caller's arena allows only itself.
  std::size_t count =
      tbb::this_task_arena::max_concurrency() <= 1
          ? 1
          : std::min<std::size_t>(pieces, std::max(2u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < count; ++i) threads.emplace_back(worker);
  worker();
  for (std::thread& t : threads) t.join();
  if (error) std::rethrow_exception(error);
#else
  const std::function<void(std::size_t)> run = run_piece;
  Job job(pieces, run);
  job.run();
#endif
}

}  // namespace detail

}  // namespace quarn::utils
