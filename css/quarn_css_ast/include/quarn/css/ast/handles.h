/*
 * Gives tree nodes their child, list and optional-field types. `Box` and `Vec` take memory from
 * the thread's current arena, so an `ArenaScope` must be active whenever a value is boxed or a
 * list grows; `Option` keeps its value inside itself. Moving from a handle empties it. No
 * destructor of an element is run when it is dropped, cleared or replaced: the bytes simply stay
 * until the arena goes.
 */
#pragma once
// Owning handles of the CSS tree: `Box<T>`, `Vec<T>` and `Option<T>`, all with
// storage in the current arena (arena.h). Move-only and trivially destructible.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "quarn/common/atom.h"
#include "quarn/css/ast/arena.h"

namespace quarn::css {

template <class T>
class Box {
 public:
  Box() = default;
  explicit Box(T* p) : p_(p) {}
  Box(T value) : p_(current_arena().make<T>(std::move(value))) {}  // NOLINT: implicit boxing
  Box(Box&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  // The node held before is not destroyed; it stays in the arena with nothing pointing to it from
  // here.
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
  // Both dereferencing operators come through here, so using a moved-out box asserts; `get` and
  // `is_null` look without that check.
  T* checked() const {
    QUARN_ASSERT_MSG(p_ != nullptr, "use of an empty CSS Box (a node was moved out)");
    return p_;
  }
  T* p_ = nullptr;
};

// Slots from `size_` up to `cap_` are raw storage, which is why new elements are built with
// placement new rather than assigned.
template <class T>
class Vec {
 public:
  using value_type = T;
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

  // A second handle over the same elements, for read-only replays of a list
  // whose owner is discarded afterwards; growing it copies first.
  static Vec alias_of(const Vec& o) {
    Vec v;
    v.data_ = o.data_;
    v.size_ = o.size_;
    // Capacity is cut to the size, so a push finds no room and goes to a fresh buffer instead of
    // writing into the owner's spare slots.
    v.cap_ = o.size_;
    return v;
  }

  uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](uint32_t i) {
    QUARN_ASSERT(i < size_);
    return data_[i];
  }
  const T& operator[](uint32_t i) const {
    QUARN_ASSERT(i < size_);
    return data_[i];
  }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  // On an empty list the index wraps to 4294967295, which the bounds assertion of `operator[]`
  // rejects.
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  // Never shrinks. Growing moves the elements to a new buffer and abandons the old one in the
  // arena, so element pointers and references taken earlier no longer refer to this list.
  void reserve(uint32_t n) {
    if (n <= cap_) return;
    T* fresh = current_arena().allocate_array<T>(n);
    for (uint32_t i = 0; i < size_; ++i) new (&fresh[i]) T(std::move(data_[i]));
    data_ = fresh;
    cap_ = n;
  }
  void push_back(T value) {
    // Capacity goes 0, 4, 8, 16 and so on. An alias of three elements has capacity 3, so its first
    // push reserves 4.
    if (size_ == cap_) reserve(cap_ < 4 ? 4 : cap_ * 2);
    new (&data_[size_++]) T(std::move(value));
  }
  T pop_back() {
    QUARN_ASSERT(size_ > 0);
    return std::move(data_[--size_]);
  }
  void clear() { size_ = 0; }
  // A length at or above the current size changes nothing; this never adds elements.
  void truncate(uint32_t n) {
    if (n < size_) size_ = n;
  }
  // Appends, then swaps the new element down to its place, keeping the others in order: X at 1 in
  // A B C goes A B C X, A B X C, A X B C. An index equal to the size is a plain append.
  void insert(uint32_t i, T value) {
    QUARN_ASSERT(i <= size_);
    push_back(std::move(value));
    for (uint32_t k = size_ - 1; k > i; --k) std::swap(data_[k], data_[k - 1]);
  }
  // Shifts the later elements down by one, so order is kept and the cost grows with the distance
  // to the end.
  T remove(uint32_t i) {
    QUARN_ASSERT(i < size_);
    T out = std::move(data_[i]);
    for (uint32_t k = i; k + 1 < size_; ++k) data_[k] = std::move(data_[k + 1]);
    --size_;
    return out;
  }
  // Reserves the exact total up front. The other list ends up empty but keeps its buffer.
  void append(Vec&& other) {
    reserve(size_ + other.size_);
    for (auto& v : other) new (&data_[size_++]) T(std::move(v));
    other.size_ = 0;
  }

 private:
  T* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t cap_ = 0;
};

struct NoneT {
  // The int parameter leaves the tag without a default constructor, so empty braces cannot turn
  // into a `NoneT`.
  explicit constexpr NoneT(int) {}
};
inline constexpr NoneT None{0};

// `has_` alone tells whether `buf_` holds a constructed value; the buffer must not be read while
// it is false.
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
    // Without this check, self-assignment would end by marking its own value absent.
    if (this == &o) return *this;
    has_ = o.has_;
    if (has_) new (buf_) T(std::move(*o.ptr()));
    o.has_ = false;
    return *this;
  }
  // Copying exists only where T can be copied, so an `Option<Box<T>>` stays move-only.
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
    QUARN_ASSERT_MSG(has_, "use of an absent CSS Option");
    return *ptr();
  }
  const T& value() const {
    QUARN_ASSERT_MSG(has_, "use of an absent CSS Option");
    return *ptr();
  }
  T take() {
    QUARN_ASSERT(has_);
    // Clearing the flag leaves the bytes alone, so the value can still be moved out on the next
    // line.
    has_ = false;
    return std::move(*ptr());
  }
  void reset() { has_ = false; }
  T& emplace(T v) {
    new (buf_) T(std::move(v));
    has_ = true;
    return *ptr();
  }

 private:
  // The value was created by placement new in a byte array, so `std::launder` is needed to reach
  // it through the cast pointer.
  T* ptr() { return std::launder(reinterpret_cast<T*>(buf_)); }
  const T* ptr() const { return std::launder(reinterpret_cast<const T*>(buf_)); }
  alignas(T) unsigned char buf_[sizeof(T)];
  bool has_ = false;
};

// An optional atom in one word: no atom has a null entry, so the null word is
// the absent value (raw texts sit in most nodes; this keeps them small).
template <>
class Option<Atom> {
 public:
  Option() = default;
  Option(NoneT) {}                                           // NOLINT
  Option(Atom v) { std::memcpy(bytes_, &v, sizeof(Atom)); }  // NOLINT
  Option(const Option&) = default;
  Option& operator=(const Option&) = default;

  bool has_value() const { return raw_word() != 0; }
  explicit operator bool() const { return has_value(); }
  Atom& operator*() { return value(); }
  const Atom& operator*() const { return value(); }
  Atom* operator->() { return &value(); }
  const Atom* operator->() const { return &value(); }
  Atom& value() {
    QUARN_ASSERT_MSG(has_value(), "use of an absent CSS Option");
    return *ptr();
  }
  const Atom& value() const {
    QUARN_ASSERT_MSG(has_value(), "use of an absent CSS Option");
    return *ptr();
  }
  Atom take() {
    QUARN_ASSERT(has_value());
    Atom out = *ptr();
    reset();
    return out;
  }
  void reset() { std::memset(bytes_, 0, sizeof(bytes_)); }
  Atom& emplace(Atom v) {
    std::memcpy(bytes_, &v, sizeof(Atom));
    return *ptr();
  }

 private:
  // Presence is judged from eight bytes, so this relies on an `Atom` being at least that wide and
  // never all zero there.
  uint64_t raw_word() const {
    uint64_t w;
    std::memcpy(&w, bytes_, sizeof(w));
    return w;
  }
  Atom* ptr() { return std::launder(reinterpret_cast<Atom*>(bytes_)); }
  const Atom* ptr() const { return std::launder(reinterpret_cast<const Atom*>(bytes_)); }
  alignas(Atom) unsigned char bytes_[sizeof(Atom)] = {};
};

// Stops the build if the specialization gains a flag or padding of its own.
static_assert(sizeof(Option<Atom>) == sizeof(Atom));

}  // namespace quarn::css
