#pragma once

// What the processor offers beyond baseline x86-64, for the few scans that
// take wider vectors where they can. Each is read once.
namespace quarn::cpu {

bool has_ssse3();
bool has_avx2();

// While one lives, both report false, so tests reach the baseline paths that
// a machine with the extras never takes. Not for use while other threads scan.
class BaselineOnly {
 public:
  BaselineOnly();
  ~BaselineOnly();
  BaselineOnly(const BaselineOnly&) = delete;
  BaselineOnly& operator=(const BaselineOnly&) = delete;
};

}  // namespace quarn::cpu
