#pragma once
// The number of processors configured on the machine, asked once per process.

#include <cstddef>

namespace quarn::utils {

// The operating system's count of configured (not online) processors, at least
// 1. Computed on the first call; later calls read the stored value.
std::size_t cached_cpu_count();

}  // namespace quarn::utils
