#include "quarn/ecma/ast/arena.h"

#include <cstdlib>

namespace quarn::ast {

namespace detail {
thread_local Arena* tls_current_arena = nullptr;
}

void* Arena::allocate_slow(std::size_t size, std::size_t align) {
  std::size_t need = sizeof(Chunk) + size + align;
  std::size_t chunk = next_chunk_;
  if (chunk < need) chunk = need;
  // Chunks grow geometrically up to 1 MiB so small trees stay small.
  if (next_chunk_ < (std::size_t{1} << 20)) next_chunk_ *= 2;
  auto* c = static_cast<Chunk*>(std::malloc(chunk));
  if (c == nullptr) throw std::bad_alloc();
  if (head_ != nullptr) used_ += cursor_ - chunk_start_;
  c->prev = head_;
  c->size = chunk;
  head_ = c;
  chunk_start_ = reinterpret_cast<char*>(c + 1);
  cursor_ = chunk_start_;
  end_ = reinterpret_cast<char*>(c) + chunk;
  return allocate(size, align);
}

void Arena::release() {
  while (head_ != nullptr) {
    Chunk* prev = head_->prev;
    std::free(head_);
    head_ = prev;
  }
  chunk_start_ = cursor_ = end_ = nullptr;
  used_ = 0;
  next_chunk_ = 16 * 1024;
}

Arena& ArenaGroup::acquire() {
  auto node = std::make_unique<Node>();
  Arena& a = node->arena;
  std::lock_guard<std::mutex> lock(mutex_);
  node->next = std::move(extra_);
  extra_ = std::move(node);
  return a;
}

}  // namespace quarn::ast
