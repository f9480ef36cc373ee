#pragma once
// The share of a real-code corpus a test checks: the sanitizer build a small
// sample (every kSampleEvery-th file, none above kMaxBytes), the release
// build all of it. Test sources only.

#include <cstddef>
#include <cstdint>

namespace quarn::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kSampleEvery = 40;
inline constexpr std::uintmax_t kMaxBytes = 600 * 1024;
#else
inline constexpr std::size_t kSampleEvery = 1;
inline constexpr std::uintmax_t kMaxBytes = UINTMAX_MAX;
#endif

}  // namespace quarn::testing
