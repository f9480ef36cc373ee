#pragma once
// An append-only singly linked list whose nodes are shared between copies:
// copying copies one reference, and two copies diverge from their next
// append on. The lexer buffers comments in it so that a copy taken for a
// speculative parse costs nothing and keeps what it buffers to itself.

#include <memory>
#include <utility>
#include <vector>

namespace quarn::ecma {

template <class T>
class SharedList {
 public:
  SharedList() = default;
  SharedList(const SharedList&) = default;
  SharedList& operator=(const SharedList& o) {
    SharedList tmp(o);
    std::swap(head_, tmp.head_);
    return *this;
  }
  SharedList(SharedList&&) noexcept = default;
  SharedList& operator=(SharedList&& o) noexcept {
    SharedList tmp(std::move(o));
    std::swap(head_, tmp.head_);
    return *this;
  }
  // Unlinks iteratively: a long list must not recurse through its nodes.
  ~SharedList() {
    while (head_ && head_.use_count() == 1) head_ = std::move(head_->prev);
  }

  bool empty() const { return !head_; }
  void push(T item) { head_ = std::make_shared<Node>(Node{std::move(item), std::move(head_)}); }

  // Empties the list and returns its items, newest first; items of nodes
  // still shared with another copy are copied, the others moved.
  std::vector<T> take_all() {
    std::vector<T> out;
    std::shared_ptr<Node> n = std::move(head_);
    while (n) {
      if (n.use_count() == 1) {
        out.push_back(std::move(n->item));
        n = std::move(n->prev);
      } else {
        out.push_back(n->item);
        n = n->prev;
      }
    }
    return out;
  }

 private:
  struct Node {
    T item;
    std::shared_ptr<Node> prev;
  };
  std::shared_ptr<Node> head_;
};

}  // namespace quarn::ecma
