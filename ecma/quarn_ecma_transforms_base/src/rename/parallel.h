#pragma once
// The renaming passes' use of the process-wide oneTBB pool. A parallel section
// runs isolated, so a thread waiting for it never picks up a task of another
// compilation while this compilation's slots are set on it; the first
// exception of a job is rethrown on the calling thread.

#include <cstddef>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace quarn::transforms::rename_detail {

// Calls `f(i)` for every i below `n`, each index one unit of work.
template <class F>
void for_each_index_par(std::size_t n, F&& f) {
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 1),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                        for (std::size_t i = r.begin(); i != r.end(); ++i) f(i);
                      });
  });
}

}  // namespace quarn::transforms::rename_detail
