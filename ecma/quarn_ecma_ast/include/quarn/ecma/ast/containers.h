#pragma once
// Owning handles of the syntax tree: `Box<T>`, `Vec<T>` and `Option<T>`. All
// storage lives in an arena (arena.h); the handles are move-only and trivially
// destructible. A moved-from Box is empty; touching it stops the compilation.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "quarn/ecma/ast/arena.h"

namespace quarn::ast {

template <class T>
class Box {
 public:
  Box() = default;
  explicit Box(T* p) : p_(p) {}
  // A new heap cell in the current arena holding `value`.
  Box(T value) : p_(current_arena().make<T>(std::move(value))) {}  // NOLINT: implicit boxing
  template <class... A>
  static Box make(A&&... args) {
    return Box(current_arena().make<T>(std::forward<A>(args)...));
  }
  static Box make_in(Arena& arena, T value) { return Box(arena.make<T>(std::move(value))); }

  Box(Box&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Box& operator=(Box&& o) noexcept {
    p_ = o.p_;
    o.p_ = nullptr;
    return *this;
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  T& operator*() const { return *checked(); }
  T* operator->() const { return checked(); }
  T* get() const { return p_; }
  bool is_null() const { return p_ == nullptr; }

 private:
  T* checked() const {
    QUARN_ASSERT_MSG(p_ != nullptr, "use of an empty Box (a node was moved out)");
    return p_;
  }
  T* p_ = nullptr;
};

template <class T>
class Vec {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  Vec() = default;
  Vec(Vec&& o) noexcept : data_(o.data_), size_(o.size_), cap_(o.cap_) {
    o.data_ = nullptr;
    o.size_ = o.cap_ = 0;
  }
  Vec& operator=(Vec&& o) noexcept {
    data_ = o.data_;
    size_ = o.size_;
    cap_ = o.cap_;
    o.data_ = nullptr;
    o.size_ = o.cap_ = 0;
    return *this;
  }
  Vec(const Vec&) = delete;
  Vec& operator=(const Vec&) = delete;

  uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint32_t capacity() const { return cap_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](uint32_t i) {
    QUARN_ASSERT(i < size_);
    return data_[i];
  }
  const T& operator[](uint32_t i) const {
    QUARN_ASSERT(i < size_);
    return data_[i];
  }
  T& front() { return (*this)[0]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  void reserve(uint32_t n) { reserve_in(current_arena(), n); }
  void reserve_in(Arena& arena, uint32_t n) {
    if (n <= cap_) return;
    T* fresh = arena.allocate_array<T>(n);
    for (uint32_t i = 0; i < size_; ++i) new (&fresh[i]) T(std::move(data_[i]));
    data_ = fresh;
    cap_ = n;
  }
  void push_back(T value) {
    if (size_ == cap_) grow(current_arena());
    new (&data_[size_++]) T(std::move(value));
  }
  void push_back_in(Arena& arena, T value) {
    if (size_ == cap_) grow(arena);
    new (&data_[size_++]) T(std::move(value));
  }
  template <class... A>
  T& emplace_back(A&&... args) {
    if (size_ == cap_) grow(current_arena());
    return *new (&data_[size_++]) T(std::forward<A>(args)...);
  }
  T pop_back() {
    QUARN_ASSERT(size_ > 0);
    return std::move(data_[--size_]);
  }
  void clear() { size_ = 0; }
  // Inserts before position `i` (0 <= i <= size).
  void insert(uint32_t i, T value) {
    QUARN_ASSERT(i <= size_);
    if (size_ == cap_) grow(current_arena());
    if (i == size_) {
      new (&data_[size_++]) T(std::move(value));
      return;
    }
    new (&data_[size_]) T(std::move(data_[size_ - 1]));
    for (uint32_t k = size_ - 1; k > i; --k) data_[k] = std::move(data_[k - 1]);
    data_[i] = std::move(value);
    ++size_;
  }
  // Removes the element at `i` and returns it.
  T remove(uint32_t i) {
    QUARN_ASSERT(i < size_);
    T out = std::move(data_[i]);
    for (uint32_t k = i; k + 1 < size_; ++k) data_[k] = std::move(data_[k + 1]);
    --size_;
    return out;
  }
  void truncate(uint32_t n) {
    if (n < size_) size_ = n;
  }
  // Moves all elements of `other` to the end of this list.
  void append(Vec&& other) {
    reserve(size_ + other.size_);
    for (auto& v : other) new (&data_[size_++]) T(std::move(v));
    other.size_ = 0;
  }

 private:
  void grow(Arena& arena) { reserve_in(arena, cap_ < 4 ? 4 : cap_ * 2); }
  T* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t cap_ = 0;
};

struct NoneT {
  explicit constexpr NoneT(int) {}
};
inline constexpr NoneT None{0};

// An optional value. Boxes use the empty pointer as the absent state. The value
// lives in raw storage (never destroyed: values are trivially destructible).
template <class T>
class Option {
 public:
  Option() = default;
  Option(NoneT) {}                                          // NOLINT
  Option(T v) : has_(true) { new (buf_) T(std::move(v)); }  // NOLINT
  Option(Option&& o) noexcept : has_(o.has_) {
    if (has_) new (buf_) T(std::move(*o.ptr()));
    o.has_ = false;
  }
  Option& operator=(Option&& o) noexcept {
    if (this == &o) return *this;
    has_ = o.has_;
    if (has_) new (buf_) T(std::move(*o.ptr()));
    o.has_ = false;
    return *this;
  }
  // Copyable only when the value is (atoms, spans and other plain leaves).
  Option(const Option& o) requires std::is_copy_constructible_v<T> : has_(o.has_) {
    if (has_) new (buf_) T(*o.ptr());
  }
  Option& operator=(const Option& o) requires std::is_copy_constructible_v<T> {
    if (this == &o) return *this;
    has_ = o.has_;
    if (has_) new (buf_) T(*o.ptr());
    return *this;
  }

  bool has_value() const { return has_; }
  explicit operator bool() const { return has_; }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& value() {
    QUARN_ASSERT_MSG(has_, "absent optional value");
    return *ptr();
  }
  const T& value() const {
    QUARN_ASSERT_MSG(has_, "absent optional value");
    return *ptr();
  }
  T* get() { return has_ ? ptr() : nullptr; }
  const T* get() const { return has_ ? ptr() : nullptr; }
  void reset() { has_ = false; }
  // Moves the value out, leaving the option absent.
  Option take() { return std::move(*this); }

 private:
  T* ptr() { return std::launder(reinterpret_cast<T*>(buf_)); }
  const T* ptr() const { return std::launder(reinterpret_cast<const T*>(buf_)); }
  bool has_ = false;
  alignas(T) unsigned char buf_[sizeof(T)];
};

template <class T>
class Option<Box<T>> {
 public:
  Option() = default;
  Option(NoneT) {}                           // NOLINT
  Option(Box<T> b) : b_(std::move(b)) {}     // NOLINT
  Option(T v) : b_(Box<T>(std::move(v))) {}  // NOLINT
  Option(Option&& o) noexcept = default;
  Option& operator=(Option&& o) noexcept = default;

  bool has_value() const { return !b_.is_null(); }
  explicit operator bool() const { return has_value(); }
  Box<T>& operator*() { return value(); }
  const Box<T>& operator*() const { return value(); }
  T* operator->() const { return &*b_; }
  Box<T>& value() {
    QUARN_ASSERT_MSG(has_value(), "absent optional value");
    return b_;
  }
  const Box<T>& value() const {
    QUARN_ASSERT_MSG(has_value(), "absent optional value");
    return b_;
  }
  T* get() const { return b_.get(); }
  void reset() { b_ = Box<T>(); }
  Option take() { return std::move(*this); }

 private:
  Box<T> b_;
};

static_assert(std::is_trivially_destructible_v<Box<int>>);
static_assert(std::is_trivially_destructible_v<Vec<int>>);
static_assert(std::is_trivially_destructible_v<Option<int>>);
static_assert(sizeof(Option<Box<int>>) == sizeof(void*));

}  // namespace quarn::ast
