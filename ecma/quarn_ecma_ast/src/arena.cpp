#include "quarn/ecma/ast/arena.h"

#include "quarn/ecma/ast/arena_group.h"
#include "quarn/ecma/ast/containers.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

template <>
QUARN_HOT_TLS thread_local quarn::Arena* quarn::CurrentArena<quarn::ast::EcmaTree>::slot = nullptr;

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
