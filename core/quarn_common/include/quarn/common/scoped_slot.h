#pragma once
// Scoped thread-local slots: a per-thread borrowed pointer that a guard sets
// for the length of a scope and restores on every way out, exceptions included.
//
//   GLOBALS.set(globals, [&] { return compile(); });
//   Globals& g = GLOBALS.get();  // stops when no scope set it on this thread

#include <type_traits>
#include <utility>

#include "quarn/common/hot_tls.h"
#include "quarn/common/internal_error.h"

namespace quarn {

[[noreturn]] void scoped_slot_unset();

template <class T, class Tag>
class ScopedSlot {
 public:
  class [[nodiscard]] Guard {
   public:
    explicit Guard(T* value) : previous_(current_) { current_ = value; }
    ~Guard() { current_ = previous_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    T* previous_;
  };

  // Sets the slot for the guard's lifetime.
  Guard enter(T& value) const { return Guard(&value); }

  template <class F>
  decltype(auto) set(T& value, F&& action) const {
    Guard guard(&value);
    return std::forward<F>(action)();
  }

  bool is_set() const { return current_ != nullptr; }

  T& get() const {
    if (current_ == nullptr) [[unlikely]]
      scoped_slot_unset();
    return *current_;
  }

  template <class F>
  decltype(auto) with(F&& action) const {
    return std::forward<F>(action)(get());
  }

 private:
  static inline thread_local T* current_ QUARN_HOT_TLS = nullptr;
};

}  // namespace quarn
