#include "quarn/ecma/ast/arena.h"

#include "quarn/ecma/ast/arena_group.h"
#include "quarn/ecma/ast/containers.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

template <>
QUARN_HOT_TLS constinit thread_local quarn::Arena* quarn::CurrentArena<quarn::ast::EcmaTree>::slot =
    nullptr;

namespace quarn::ast {

// ---- scratch buffers of list builders

namespace detail {

void wrong_variant() {
  internal_error("a syntax-tree union read as a variant it does not hold");
}

namespace {

constexpr std::size_t kFirstScratch = 256;
constexpr std::size_t kKeptScratch = 32;
constexpr std::size_t kLargestKeptScratch = std::size_t{1} << 20;
// The kept count once the thread's pool is gone: nothing is kept after that.
constexpr std::uint32_t kScratchGone = ~std::uint32_t{0};

// The thread's free buffers, a list linked through their first bytes: every
// list builder takes and returns one, so the list heads are initial-exec
// thread-locals (the owner below, destroyed at thread exit, is reached only
// when a buffer is made).
QUARN_HOT_TLS constinit thread_local ScratchBuffer* t_free = nullptr;
QUARN_HOT_TLS constinit thread_local std::uint32_t t_kept = 0;

ScratchBuffer*& next_of(ScratchBuffer* b) {
  return *reinterpret_cast<ScratchBuffer**>(b->data);
}

void destroy(ScratchBuffer* b) {
  std::free(b->data);
  delete b;
}

struct ScratchOwner {
  bool armed = false;
  ~ScratchOwner() {
    while (t_free != nullptr) {
      ScratchBuffer* b = t_free;
      t_free = next_of(b);
      destroy(b);
    }
    t_kept = kScratchGone;
  }
};
thread_local ScratchOwner t_scratch_owner;

}  // namespace

ScratchBuffer* acquire_scratch() {
  if (ScratchBuffer* b = t_free; b != nullptr) [[likely]] {
    t_free = next_of(b);
    --t_kept;
    return b;
  }
  // Registers the thread's cleanup (once) before there is anything to keep.
  if (t_kept != kScratchGone) t_scratch_owner.armed = true;
  auto* b = new ScratchBuffer{static_cast<char*>(std::malloc(kFirstScratch)), kFirstScratch};
  if (b->data == nullptr) {
    delete b;
    throw std::bad_alloc();
  }
  return b;
}

void release_scratch(ScratchBuffer* b) {
  if (t_kept < kKeptScratch && b->capacity <= kLargestKeptScratch) [[likely]] {
    next_of(b) = t_free;
    t_free = b;
    ++t_kept;
    return;
  }
  destroy(b);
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
