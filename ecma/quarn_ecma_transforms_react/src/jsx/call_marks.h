#pragma once
// Whether a stretch of a file's text may hold a call the JSX walk acts on: a class factory call,
// or a call the pure annotations mark. With the parser's JSX starts, a statement whose text
// holds neither is one the walk need not enter.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quarn::transforms::react {

// A local name a marked call's callee starts with. `members` empty: every use of the name (a
// named import); else only `name.member` for one of them (a default or namespace import).
struct CalleeRoot {
  std::string_view name;
  std::span<const std::string_view> members;
};

class CallFinder {
 public:
  // For the file `text` whose first byte is at `base`; the roots' texts must outlive the use.
  void reset(std::string_view text, uint32_t base, std::span<const CalleeRoot> roots);
  // Whether text from `lo` to `hi` (positions) may hold `createReactClass(...)`,
  // `React.createClass(...)`, a call through one of the roots, or a name written with an escape.
  // Asked mostly in ascending order: the text is read once from the first `lo` on.
  bool may_hold(uint32_t lo, uint32_t hi);

  static constexpr size_t kMaxRoots = 6;
  // The first and the last byte of the roots' names, for the scanning loops.
  struct RootPairs {
    char first[kMaxRoots];
    char last[kMaxRoots];
    uint32_t last_offset[kMaxRoots];
    size_t n = 0;
  };

 private:
  bool hit_at(const char* p) const;
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  uint32_t base_ = 0;
  bool all_ = true;  // too many roots, or no text: every stretch may
  bool wide_ = false;
  std::span<const CalleeRoot> roots_;
  RootPairs pairs_;
  size_t max_root_ = 0;
  // The text from `scan_lo_` to `scan_hi_` (offsets) is read, holding the hits `hits_`.
  size_t scan_lo_ = 0;
  size_t scan_hi_ = 0;
  std::vector<size_t> hits_;
};

}  // namespace quarn::transforms::react
