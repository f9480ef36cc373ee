#pragma once
// Arena allocation for syntax trees (the ECMAScript tree and the CSS tree). A
// parse or a compilation owns an `Arena`; every node, list buffer and boxed
// child of its tree is bump-allocated there and released as a whole. Nodes are
// trivially destructible, so releasing an arena never runs a destructor.
//
// Code that builds nodes finds its arena in a scoped thread-local slot,
// `CurrentArena<Tree>`, one per kind of tree: a thread may build a tree of one
// kind while an arena of the other kind is current (CSS read inside a script),
// and neither lands in the other's arena.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "quarn/common/hot_tls.h"

namespace quarn {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() { release(); }

  // Forced inline: with a constant size and alignment the bump is a few
  // instructions, less than the call GCC would otherwise make to a shared copy.
  [[gnu::always_inline]] void* allocate(std::size_t size, std::size_t align) {
    std::uintptr_t p = (reinterpret_cast<std::uintptr_t>(cursor_) + (align - 1)) & ~(align - 1);
    if (p + size > reinterpret_cast<std::uintptr_t>(end_)) [[unlikely]]
      return allocate_slow(size, align);
    cursor_ = reinterpret_cast<char*>(p + size);
    return reinterpret_cast<void*>(p);
  }

  template <class T>
  [[gnu::always_inline]] T* allocate_array(std::size_t n) {
    static_assert(std::is_trivially_destructible_v<T>, "arena objects are never destroyed");
    return static_cast<T*>(allocate(sizeof(T) * n, alignof(T)));
  }

  template <class T, class... A>
  [[gnu::always_inline]] T* make(A&&... args) {
    static_assert(std::is_trivially_destructible_v<T>, "arena objects are never destroyed");
    return new (allocate(sizeof(T), alignof(T))) T(std::forward<A>(args)...);
  }

  // Frees every chunk: all nodes made here become invalid at once.
  void reset() { release(); }

  // Bytes handed out from chunks (including alignment padding).
  std::size_t bytes_allocated() const {
    return used_ + static_cast<std::size_t>(cursor_ - chunk_start_);
  }

  // Memory comes in 2 MiB chunks (huge pages where the system allows them);
  // released chunks are kept for later arenas of the process, up to a bound.
  // Every address stays below 2^48 (the ECMAScript handles keep tags above).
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

// The current arena of one kind of tree on this thread. `Tree` is a tag type;
// its tree's library defines the slot:
//   template <> QUARN_HOT_TLS thread_local Arena* CurrentArena<Tag>::slot = nullptr;
// and its header declares that specialisation.
template <class Tree>
struct CurrentArena {
  static thread_local Arena* slot QUARN_HOT_TLS;

  // Makes `arena` current until the scope ends; restores the previous one on
  // every way out, exceptions included.
  class Scope {
   public:
    explicit Scope(Arena& arena) : prev_(slot) { slot = &arena; }
    ~Scope() { slot = prev_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Arena* prev_;
  };
};

}  // namespace quarn
