#pragma once
// An append-only singly linked list whose nodes are shared between copies:
// a list is a pointer to its newest node, so copying it copies one pointer,
// and two copies diverge from their next append on. The nodes live in a
// `SharedListNodes` store that only grows; it must outlive every copy. The
// lexer buffers comments in it so that a checkpoint taken for a speculative
// parse costs nothing and keeps what it buffers to itself.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "absl/container/inlined_vector.h"

namespace quarn::ecma {

template <class T>
struct SharedListNode {
  T item;
  const SharedListNode* prev = nullptr;
};

// Nodes in chunks that double in size; none is freed before the store. A
// chunk is raw storage, each node made in place when pushed: most of a chunk
// is never used, and filling it first would cost more than the pushes.
template <class T>
class SharedListNodes {
 public:
  using Node = SharedListNode<T>;
  static_assert(std::is_trivially_destructible_v<Node>, "nodes are freed without destruction");
  static_assert(alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  const Node* make(T item, const Node* prev) {
    if (used_ == cap_) [[unlikely]]
      grow();
    void* at = chunks_.back().get() + sizeof(Node) * used_++;
    return ::new (at) Node{std::move(item), prev};
  }

 private:
  void grow() {
    cap_ = cap_ ? std::min<size_t>(cap_ * 2, 4096) : 16;
    chunks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[sizeof(Node) * cap_]));
    used_ = 0;
  }
  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  size_t used_ = 0;
  size_t cap_ = 0;
};

template <class T>
class SharedList {
 public:
  using Node = SharedListNode<T>;
  using Nodes = SharedListNodes<T>;

  bool empty() const { return !head_; }
  void push(Nodes& nodes, T item) { head_ = nodes.make(std::move(item), head_); }
  void clear() { head_ = nullptr; }

  // Calls `f` on every item, oldest first.
  template <class F>
  void for_each(F&& f) const {
    absl::InlinedVector<const Node*, 8> stack;
    for (const Node* n = head_; n; n = n->prev) stack.push_back(n);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) f((*it)->item);
  }

 private:
  const Node* head_ = nullptr;
};

}  // namespace quarn::ecma
