#pragma once
// Arena allocation for syntax trees. A compilation owns one `Arena` (and one per
// pool thread through `ArenaGroup`, arena_group.h); every node, list buffer and boxed child of
// its tree is bump-allocated there and released as a whole. Nodes are trivially
// destructible, so releasing an arena never runs a destructor.
//
// Code that builds nodes finds its arena in a scoped thread-local slot set by
// `ArenaScope`; `clone` takes the target arena explicitly.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "quarn/common/hot_tls.h"
#include "quarn/common/internal_error.h"

namespace quarn::ast {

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

  // Frees every chunk: all nodes made here become invalid at once.
  void reset() { release(); }

  // Bytes handed out from chunks (including alignment padding).
  std::size_t bytes_allocated() const { return used_ + (cursor_ - chunk_start_); }

  // Memory comes in 2 MiB chunks (huge pages where the system allows them);
  // released chunks are kept for later arenas of the process, up to a bound.
  static constexpr std::size_t kChunkSize = std::size_t{2} << 20;
  static constexpr std::size_t kPooledChunks = 16;
  // Chunks waiting in the process-wide pool.
  static std::size_t pooled_chunks();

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
};

namespace detail {
extern thread_local Arena* tls_current_arena QUARN_HOT_TLS;
}

// The arena that nodes built on this thread go into. Stops the compilation when
// no `ArenaScope` is active (building a node outside a compilation is a bug).
inline Arena& current_arena() {
  Arena* a = detail::tls_current_arena;
  QUARN_ASSERT_MSG(a != nullptr, "no syntax-tree arena is set on this thread");
  return *a;
}
inline bool has_current_arena() {
  return detail::tls_current_arena != nullptr;
}

// Makes `arena` the current arena until the scope ends; restores the previous one
// on every way out, exceptions included.
class ArenaScope {
 public:
  explicit ArenaScope(Arena& arena) : prev_(detail::tls_current_arena) {
    detail::tls_current_arena = &arena;
  }
  ~ArenaScope() { detail::tls_current_arena = prev_; }
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

 private:
  Arena* prev_;
};

}  // namespace quarn::ast
