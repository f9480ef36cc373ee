#pragma once
// Arena allocation for CSS syntax trees. One parse (or one pass over a tree)
// owns an `Arena`; every node, list buffer and boxed child is bump-allocated
// there and released as a whole. Nodes are trivially destructible.
//
// Code that builds nodes finds its arena in a thread-local slot set by
// `ArenaScope`.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "quarn/common/internal_error.h"

namespace quarn::css {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() { release(); }

  void* allocate(std::size_t size, std::size_t align) {
    std::uintptr_t p = (reinterpret_cast<std::uintptr_t>(cursor_) + (align - 1)) & ~(align - 1);
    if (p + size > reinterpret_cast<std::uintptr_t>(end_)) [[unlikely]]
      return allocate_slow(size, align);
    cursor_ = reinterpret_cast<char*>(p + size);
    return reinterpret_cast<void*>(p);
  }

  template <class T>
  T* allocate_array(std::size_t n) {
    static_assert(std::is_trivially_destructible_v<T>, "arena objects are never destroyed");
    return static_cast<T*>(allocate(sizeof(T) * n, alignof(T)));
  }

  template <class T, class... A>
  T* make(A&&... args) {
    static_assert(std::is_trivially_destructible_v<T>, "arena objects are never destroyed");
    return new (allocate(sizeof(T), alignof(T))) T(std::forward<A>(args)...);
  }

  std::size_t bytes_allocated() const {
    return used_ + static_cast<std::size_t>(cursor_ - chunk_start_);
  }

 private:
  struct Chunk {
    Chunk* prev;
    std::size_t size;
  };
  void* allocate_slow(std::size_t size, std::size_t align);
  void release();

  Chunk* head_ = nullptr;
  char* chunk_start_ = nullptr;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  std::size_t used_ = 0;
  std::size_t next_chunk_ = 16 * 1024;
};

namespace detail {
extern thread_local Arena* tls_css_arena;
}

inline Arena& current_arena() {
  Arena* a = detail::tls_css_arena;
  QUARN_ASSERT_MSG(a != nullptr, "no CSS syntax-tree arena is set on this thread");
  return *a;
}

// Makes `arena` current until the scope ends; restores the previous one on
// every way out.
class ArenaScope {
 public:
  explicit ArenaScope(Arena& arena) : prev_(detail::tls_css_arena) {
    detail::tls_css_arena = &arena;
  }
  ~ArenaScope() { detail::tls_css_arena = prev_; }
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

 private:
  Arena* prev_;
};

}  // namespace quarn::css
