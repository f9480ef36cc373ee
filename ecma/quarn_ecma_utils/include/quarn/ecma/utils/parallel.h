#pragma once
// Walks of long node lists on the process's thread pool. A list at least
// `threshold` long is cut into contiguous pieces; every item gets a visitor
// of its own (`worker_copy` of the caller's), and the visitors are merged
// back in list order (`merge_worker`), so results equal a sequential walk's.
//
//   struct Collector {
//     std::vector<Atom> names;
//     Collector worker_copy() const { return {}; }
//     void merge_worker(Collector&& w) { append(names, w.names); }
//   };
//   visit_nodes_maybe_parallel(c, 8 * cached_cpu_count(), module.body,
//                              [](Collector& c, ast::ModuleItem& item) { ... });

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "quarn/common/scoped_slot.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/arena_group.h"
#include "quarn/ecma/utils/cpu_count.h"

namespace quarn::utils {

template <class V>
concept ParallelVisitor = requires(V& v, const V& cv, V&& w) {
  { cv.worker_copy() } -> std::same_as<V>;
  v.merge_worker(std::move(w));
};

// 8 per configured processor: the length from which a list goes parallel.
inline std::size_t parallel_threshold() {
  return 8 * cached_cpu_count();
}

// The arenas pool jobs build nodes in. A compilation that lets parallel
// walks make nodes sets this around its passes; each pool thread then takes
// one arena of the group for the compilation and keeps it.
struct WorkerArenas {
  WorkerArenas();
  ast::ArenaGroup group;
  uint64_t id;  // unique in the process, so thread caches never mix groups
};
struct WorkerArenasTag {};
inline constexpr ScopedSlot<WorkerArenas, WorkerArenasTag> WORKER_ARENAS{};

// The size of the unit a compilation on this thread works on (its source
// text). Pool work for a unit below `kSplitBytes` runs on the calling thread:
// a build tool runs one compile per worker, and handing a small file's lists
// to the pool costs more in waking threads than the pieces save. Results are
// the same either way.
struct UnitSize {
  std::size_t bytes = 0;
};
struct UnitSizeTag {};
inline constexpr ScopedSlot<UnitSize, UnitSizeTag> UNIT_SIZE{};
inline constexpr std::size_t kSplitBytes = 256 * 1024;
// Whether the unit being compiled may hand work to the pool (yes when no
// compilation said its size).
inline bool unit_splits() {
  return !UNIT_SIZE.is_set() || UNIT_SIZE.get().bytes >= kSplitBytes;
}

// A thread-local slot of a higher layer that pool jobs must see (the
// runtime-helper record, ...): `capture` runs on the calling thread and
// returns what `enter` installs on the worker around the job's work.
struct JobSlot {
  std::function<std::function<void(const std::function<void()>&)>()> capture;
};
// Registers a slot for every later parallel walk; call during start-up.
void register_job_slot(JobSlot slot);

namespace detail {
std::size_t piece_count(std::size_t n);
// Runs body(piece, begin, end) for the pieces of [0, n) on the pool, each
// inside the caller's GLOBALS, HANDLER and registered slots; rethrows the
// first exception of any piece after all have stopped.
void run_pieces(std::size_t n, std::size_t pieces,
                const std::function<void(std::size_t, std::size_t, std::size_t)>& body);
}  // namespace detail

// Applies `op(visitor, node)` to every node of `nodes` (a contiguous list:
// `ast::Vec`, `std::vector`, ...). Below `threshold` items, or in a unit too
// small to split, this is a plain loop on the calling thread; otherwise the items run on the pool
// and the call returns when all are done. `worker_copy` may run on several threads at once and must
// only read the caller's visitor.
template <ParallelVisitor V, class List, class Op>
void visit_nodes_maybe_parallel(V& visitor, std::size_t threshold, List& nodes, Op&& op) {
  const std::size_t n = nodes.size();
  if (n < threshold || !unit_splits()) {
    for (std::size_t i = 0; i < n; ++i) op(visitor, nodes.data()[i]);
    return;
  }
  const std::size_t pieces = detail::piece_count(n);
  std::vector<std::optional<V>> merged(pieces);
  detail::run_pieces(n, pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    std::optional<V> acc;
    for (std::size_t i = begin; i < end; ++i) {
      V worker = visitor.worker_copy();
      op(worker, nodes.data()[i]);
      if (acc)
        acc->merge_worker(std::move(worker));
      else
        acc.emplace(std::move(worker));
    }
    merged[piece] = std::move(acc);
  });
  std::optional<V> all;
  for (auto& m : merged) {
    if (!m) continue;
    if (all)
      all->merge_worker(std::move(*m));
    else
      all.emplace(std::move(*m));
  }
  if (all) visitor.merge_worker(std::move(*all));
}

}  // namespace quarn::utils
