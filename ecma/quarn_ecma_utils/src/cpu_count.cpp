#include "quarn/ecma/utils/cpu_count.h"

#include <unistd.h>

namespace quarn::utils {

std::size_t cached_cpu_count() {
  // A function-local static: one thread computes, the others wait, later
  // reads take no lock.
  static const std::size_t count = [] {
    long n = sysconf(_SC_NPROCESSORS_CONF);
    return n < 1 ? std::size_t{1} : static_cast<std::size_t>(n);
  }();
  return count;
}

}  // namespace quarn::utils
