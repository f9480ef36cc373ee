#include "quarn/ecma/ast/arena.h"

#include "quarn/ecma/ast/arena_group.h"
#include "quarn/ecma/ast/containers.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "quarn/common/stack_guard.h"  // QUARN_ADDRESS_SANITIZER

#if defined(QUARN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define QUARN_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QUARN_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QUARN_POISON(p, n) ((void)(p), (void)(n))
#define QUARN_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace quarn::ast {

namespace detail {
QUARN_HOT_TLS thread_local Arena* tls_current_arena = nullptr;
}

namespace {

// Handles keep their tags above bit 47, so every node must sit below 2^48.
constexpr std::uintptr_t kAddressLimit = std::uintptr_t{1} << 48;

void* map_aligned(std::size_t size, std::size_t align) {
  std::size_t span = size + align;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  auto base = reinterpret_cast<std::uintptr_t>(raw);
  std::uintptr_t start = (base + align - 1) & ~(align - 1);
  if (start > base) munmap(raw, start - base);
  std::uintptr_t end = start + size;
  if (base + span > end) munmap(reinterpret_cast<void*>(end), base + span - end);
  QUARN_ASSERT_MSG(end <= kAddressLimit, "arena memory above the 48-bit address range");
  // The range may have held a stack segment whose shadow still marks it.
  QUARN_UNPOISON(reinterpret_cast<void*>(start), size);
  return reinterpret_cast<void*>(start);
}

// Released standard chunks wait here for the next compilation of the process,
// so a warm add-on neither maps nor faults its tree memory again.
class ChunkPool {
 public:
  void* take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        void* c = free_.back();
        free_.pop_back();
        QUARN_UNPOISON(c, Arena::kChunkSize);
        return c;
      }
    }
    void* c = map_aligned(Arena::kChunkSize, Arena::kChunkSize);
#if defined(MADV_HUGEPAGE)
    madvise(c, Arena::kChunkSize, MADV_HUGEPAGE);
#endif
    return c;
  }
  void give(void* c) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (free_.size() < Arena::kPooledChunks) {
        QUARN_POISON(c, Arena::kChunkSize);
        free_.push_back(c);
        return;
      }
    }
    munmap(c, Arena::kChunkSize);
  }
  std::size_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return free_.size();
  }

 private:
  std::mutex mutex_;
  std::vector<void*> free_;
};

ChunkPool& pool() {
  static ChunkPool* p = new ChunkPool();  // never destroyed: arenas may outlive static destruction
  return *p;
}

}  // namespace

void* Arena::allocate_slow(std::size_t size, std::size_t align) {
  std::size_t need = sizeof(Chunk) + size + align;
  Chunk* c;
  std::size_t bytes;
  if (need <= kChunkSize) {
    c = static_cast<Chunk*>(pool().take());
    bytes = kChunkSize;
  } else {
    // One oversized allocation gets a mapping of its own.
    bytes = (need + 4095) & ~std::size_t{4095};
    c = static_cast<Chunk*>(map_aligned(bytes, 4096));
  }
  if (head_ != nullptr) used_ += cursor_ - chunk_start_;
  c->prev = head_;
  c->size = bytes;
  head_ = c;
  chunk_start_ = reinterpret_cast<char*>(c + 1);
  cursor_ = chunk_start_;
  end_ = reinterpret_cast<char*>(c) + bytes;
  return allocate(size, align);
}

void Arena::release() {
  while (head_ != nullptr) {
    Chunk* prev = head_->prev;
    if (head_->size == kChunkSize)
      pool().give(head_);
    else
      munmap(head_, head_->size);
    head_ = prev;
  }
  chunk_start_ = cursor_ = end_ = nullptr;
  used_ = 0;
}

std::size_t Arena::pooled_chunks() {
  return pool().size();
}

// ---- scratch buffers of list builders

namespace detail {

void wrong_variant() {
  internal_error("a syntax-tree union read as a variant it does not hold");
}

namespace {

constexpr std::size_t kFirstScratch = 256;
constexpr std::size_t kKeptScratch = 32;
constexpr std::size_t kLargestKeptScratch = std::size_t{1} << 20;

struct ScratchPool {
  std::vector<ScratchBuffer*> free;
  ~ScratchPool() {
    for (ScratchBuffer* b : free) {
      std::free(b->data);
      delete b;
    }
  }
};
thread_local ScratchPool t_scratch;

}  // namespace

ScratchBuffer* acquire_scratch() {
  auto& free = t_scratch.free;
  if (!free.empty()) {
    ScratchBuffer* b = free.back();
    free.pop_back();
    return b;
  }
  auto* b = new ScratchBuffer{static_cast<char*>(std::malloc(kFirstScratch)), kFirstScratch};
  if (b->data == nullptr) {
    delete b;
    throw std::bad_alloc();
  }
  return b;
}

void release_scratch(ScratchBuffer* b) {
  auto& free = t_scratch.free;
  if (free.size() < kKeptScratch && b->capacity <= kLargestKeptScratch) {
    free.push_back(b);
    return;
  }
  std::free(b->data);
  delete b;
}

void grow_scratch(ScratchBuffer* b, std::size_t need) {
  std::size_t cap = b->capacity;
  while (cap < need) cap *= 2;
  void* p = std::realloc(b->data, cap);
  if (p == nullptr) throw std::bad_alloc();
  b->data = static_cast<char*>(p);
  b->capacity = cap;
}

}  // namespace detail

Arena& ArenaGroup::acquire() {
  auto node = std::make_unique<Node>();
  Arena& a = node->arena;
  std::lock_guard<std::mutex> lock(mutex_);
  node->next = std::move(extra_);
  extra_ = std::move(node);
  return a;
}

}  // namespace quarn::ast
