/*
 * Picks the list length at which passes go parallel: SIZE_MAX without worker arenas, else the
 * forced value, where 0 means none, or the general default. Scoped overrides restore the earlier
 * value, so they must end in reverse order.
 */
#include "quarn/ecma/transforms/optimization/parallel.h"

#include <atomic>
#include <cstdint>

#include "quarn/ecma/utils/parallel.h"

namespace quarn::transforms::optimization {

namespace {
std::atomic<std::size_t> forced{0};
}

std::size_t parallel_threshold() {
  // Jobs build nodes: only where the compilation gave them arenas.
  if (!utils::WORKER_ARENAS.is_set()) return SIZE_MAX;
  std::size_t f = forced.load(std::memory_order_relaxed);
  return f != 0 ? f : utils::parallel_threshold();
}

ScopedParallelThreshold::ScopedParallelThreshold(std::size_t threshold)
    : saved_(forced.exchange(threshold)) {}

ScopedParallelThreshold::~ScopedParallelThreshold() {
  forced.store(saved_);
}

}  // namespace quarn::transforms::optimization
