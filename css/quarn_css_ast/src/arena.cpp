#include "quarn/css/ast/arena.h"

#include <cstdlib>

namespace quarn::css {

namespace detail {
thread_local Arena* tls_css_arena = nullptr;
}

void* Arena::allocate_slow(std::size_t size, std::size_t align) {
  std::size_t need = size + align + sizeof(Chunk);
  std::size_t chunk = next_chunk_;
  while (chunk < need) chunk *= 2;
  if (next_chunk_ < (std::size_t{1} << 22)) next_chunk_ *= 2;
  auto* mem = static_cast<char*>(std::malloc(chunk));
  if (!mem) throw std::bad_alloc();
  if (chunk_start_) used_ += static_cast<std::size_t>(cursor_ - chunk_start_);
  auto* c = reinterpret_cast<Chunk*>(mem);
  c->prev = head_;
  c->size = chunk;
  head_ = c;
  chunk_start_ = mem + sizeof(Chunk);
  cursor_ = chunk_start_;
  end_ = mem + chunk;
  return allocate(size, align);
}

void Arena::release() {
  while (head_) {
    Chunk* prev = head_->prev;
    std::free(head_);
    head_ = prev;
  }
  chunk_start_ = cursor_ = end_ = nullptr;
  used_ = 0;
}

}  // namespace quarn::css
