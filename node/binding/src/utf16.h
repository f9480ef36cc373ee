#pragma once
// Text between the engine's UTF-16 strings and the UTF-8 the compiler works
// on. The engine's own conversions walk non-ASCII text a character at a time
// (and measure it first); these copy ASCII runs 16 units at a time and treat
// only the characters between them one by one.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quarn::binding {

// The UTF-8 of `n` UTF-16 units. A lone surrogate becomes U+FFFD, as the
// engine's conversion with replacement makes it. The ASCII prefix is narrowed
// within `units` itself (no zeroed string to copy into), which leaves the
// units unusable.
std::string utf16_to_utf8(char16_t* units, std::size_t n);

// The UTF-16 of `text` written to `out` (room for text.size() units): the
// number of units, or npos when `text` is not well-formed UTF-8 (the engine's
// decoder then decides how to replace what is malformed).
std::size_t utf8_to_utf16(std::string_view text, char16_t* out);

// A buffer of UTF-16 units the calling thread reuses from call to call (a
// fresh one of a large text would be faulted in page by page every time).
// A very large one is given back when the holder ends.
class ScratchUnits {
 public:
  // Room for at least `n` units (the thread's buffer may hold more).
  explicit ScratchUnits(std::size_t n);
  ~ScratchUnits();
  ScratchUnits(const ScratchUnits&) = delete;
  ScratchUnits& operator=(const ScratchUnits&) = delete;
  char16_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  char16_t* data_;
  std::size_t size_;
  bool* kept_ = nullptr;  // the thread's buffer is taken while set
};

}  // namespace quarn::binding
