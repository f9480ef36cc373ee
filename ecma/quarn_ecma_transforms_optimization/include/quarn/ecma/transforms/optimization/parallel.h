#pragma once
// The length from which the optimisation passes walk a list on the pool: 8
// per configured processor, or what a test forces. Their jobs build nodes, so
// lists stay on the calling thread unless the compilation set
// `utils::WORKER_ARENAS`, whose arenas must outlive the tree.

#include <cstddef>

namespace quarn::transforms::optimization {

std::size_t parallel_threshold();

// Forces the threshold while it lives (tests: the parallel path on small input).
class ScopedParallelThreshold {
 public:
  explicit ScopedParallelThreshold(std::size_t threshold);
  ~ScopedParallelThreshold();
  ScopedParallelThreshold(const ScopedParallelThreshold&) = delete;
  ScopedParallelThreshold& operator=(const ScopedParallelThreshold&) = delete;

 private:
  std::size_t saved_;
};

}  // namespace quarn::transforms::optimization
