#pragma once
// Owning handles of the syntax tree: `Box<T>`, `Vec<T>`, `Option<T>`, the base
// of the union handles, and `VecBuilder<T>`. All storage lives in an arena
// (arena.h); handles are move-only and trivially destructible.
//
// A handle is one 64-bit word: a node address below bit 48 and, for a union,
// the tag of its variant above it. A union whose variant holds another handle
// (a box or a nested union) keeps that handle in its own word, with the tags
// of both in separate bit fields, and hands out a view of the word typed as
// the inner handle. Assigning through any handle therefore writes only the
// bits it owns. Moving a handle copies the word (moves are trivial, so handles
// travel in registers): the source keeps pointing at the node, so a node is
// taken out of a tree with `take`, which leaves the placeholder behind.

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "quarn/common/atom.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/pos.h"
#include "quarn/ecma/ast/arena.h"

namespace quarn::ast {

namespace detail {
// Stops the compilation: a union was read as a variant it does not hold.
[[noreturn]] void wrong_variant();

inline constexpr int kAddressBits = 48;
inline constexpr uint64_t kAddressMask = (uint64_t{1} << kAddressBits) - 1;
inline uint64_t word_of(const void* p) {
  return static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(p));
}
template <class T>
T* address_of(uint64_t w) {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(w & kAddressMask));
}
// Elements of trees move by copying their bytes (handles, spans, atoms and
// records of them), so lists relocate them as bytes.
inline void relocate_bytes(void* to, const void* from, std::size_t n) {
  std::memmove(to, from, n);
}
}  // namespace detail

// Mark the union handles and the node records (the generated header sets them).
template <class T>
inline constexpr bool kIsUnionHandle = false;
template <class T>
inline constexpr bool kIsNode = false;

// Which variant of union U holds a node of type T in place (generated for
// every pair); `kValid` is false for any other pair.
template <class U, class T>
struct VariantOf {
  static constexpr bool kValid = false;
  static constexpr uint64_t kTag = 0;
};

template <class T>
class Box;

// ---- Box<T> of a node: the node's address.
template <class T>
class [[gnu::may_alias]] Box {
 public:
  Box() = default;
  explicit Box(T* p) : w_(detail::word_of(p)) {}
  // A new cell in the current arena holding `value`, moved there once.
  Box(T&& value) : Box(current_arena().make<T>(std::move(value))) {}  // NOLINT: implicit boxing
  template <class... A>
  static Box make(A&&... args) {
    return Box(current_arena().make<T>(std::forward<A>(args)...));
  }
  static Box make_in(Arena& arena, T value) { return Box(arena.make<T>(std::move(value))); }

  Box(Box&&) = default;
  Box& operator=(Box&& o) noexcept {
    w_ = (w_ & ~detail::kAddressMask) | (o.w_ & detail::kAddressMask);
    return *this;
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  T& operator*() const { return *checked(); }
  T* operator->() const { return checked(); }
  T* get() const { return detail::address_of<T>(w_); }
  bool is_null() const { return (w_ & detail::kAddressMask) == 0; }
  // The node's address: its identity in the tree.
  const void* address() const { return get(); }
  uint64_t raw_word() const { return w_; }

 private:
  T* checked() const {
    static_assert(std::is_trivially_destructible_v<T>, "tree nodes are never destroyed");
    QUARN_ASSERT_MSG(!is_null(), "use of an empty Box");
    return get();
  }
  uint64_t w_ = 0;
};

// ---- Box<U> of a union: the union handle itself (a union is already a handle).
template <class U>
requires kIsUnionHandle<U>
class [[gnu::may_alias]] Box<U> {
 public:
  Box() = default;
  Box(U u) : u_(std::move(u)) {}  // NOLINT: implicit boxing
  template <class... A>
  static Box make(A&&... args) {
    return Box(U(std::forward<A>(args)...));
  }
  Box(Box&&) = default;
  Box& operator=(Box&& o) noexcept {
    u_ = std::move(o.u_);
    return *this;
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  U& operator*() { return u_; }
  const U& operator*() const { return u_; }
  U* operator->() { return &u_; }
  const U* operator->() const { return &u_; }
  U* get() { return is_null() ? nullptr : &u_; }
  const U* get() const { return is_null() ? nullptr : &u_; }
  bool is_null() const { return u_.is_null(); }
  const void* address() const { return u_.address(); }
  uint64_t raw_word() const { return u_.raw_word(); }

 private:
  U u_;
};

// ---- the base of every union handle
namespace detail {

template <class Self, int Shift, uint64_t TagMask, uint64_t Own>
class [[gnu::may_alias]] UnionHandle {
 public:
  // Bits of the word: the address, this union's tag (kind + 1, 0 when empty)
  // and the tags of the handles its variants keep in place.
  static constexpr int kTagShift = Shift;
  static constexpr uint64_t kTagMask = TagMask;
  static constexpr uint64_t kOwnBits = Own;

  UnionHandle() = default;
  UnionHandle(UnionHandle&&) = default;
  UnionHandle& operator=(UnionHandle&& o) noexcept {
    w_ = (w_ & ~Own) | (o.w_ & Own);
    return *this;
  }
  UnionHandle(const UnionHandle&) = delete;
  UnionHandle& operator=(const UnionHandle&) = delete;

  // No variant: a default-constructed union, not a valid tree node.
  bool is_null() const { return tag() == 0; }
  auto kind() const { return static_cast<typename Self::Kind>(tag() - 1); }
  // The address of the variant's node: its identity in the tree (moving the
  // handle, or the node between unions, keeps it).
  const void* address() const { return address_of<const void>(w_); }

  // Makes this the variant holding a T built in place in the arena.
  template <class T>
  requires VariantOf<Self, T>::kValid T& emplace() { return emplace_in<T>(current_arena()); }
  template <class T>
  requires VariantOf<Self, T>::kValid T& emplace_in(Arena& arena) {
    T* p = arena.make<T>();
    w_ = (w_ & ~Own) | (VariantOf<Self, T>::kTag << Shift) | word_of(p);
    return *p;
  }
  // The variant holding the boxed node, without copying it.
  template <class T>
  requires VariantOf<Self, T>::kValid static Self adopt(Box<T> node) {
    QUARN_ASSERT_MSG(!node.is_null(), "use of an empty Box");
    Self s;
    static_cast<UnionHandle&>(s).w_ =
        (VariantOf<Self, T>::kTag << Shift) | (node.raw_word() & kAddressMask);
    return s;
  }
  // The payload as a box of its own; this union becomes empty.
  template <class T>
  requires VariantOf<Self, T>::kValid Box<T> release() {
    QUARN_ASSERT((tag() == VariantOf<Self, T>::kTag));
    Box<T> out(address_of<T>(w_));
    w_ &= ~Own;
    return out;
  }
  uint64_t raw_word() const { return w_; }

 protected:
  explicit UnionHandle(uint64_t w) : w_(w) {}
  uint64_t tag() const { return (w_ >> Shift) & TagMask; }
  template <class T>
  T* payload() const {
    return address_of<T>(w_);
  }
  // The payload of the variant with tag `t`, which the union must hold.
  template <class T>
  T& payload_of(uint64_t t) const {
    if (tag() != t) [[unlikely]]
      wrong_variant();
    return *address_of<T>(w_);
  }
  template <class T>
  T* payload_if(uint64_t t) const {
    return tag() == t ? address_of<T>(w_) : nullptr;
  }
  // The word of a variant: its tag over the inner word's own bits.
  static uint64_t word(uint64_t tag, uint64_t inner) { return (tag << Shift) | inner; }
  template <class T>
  static uint64_t put(uint64_t tag, T&& value) {
    return word(tag, word_of(current_arena().make<std::decay_t<T>>(std::forward<T>(value))));
  }
  // A view of the word as the handle a variant keeps in place.
  template <class H>
  H& view() {
    return *reinterpret_cast<H*>(this);
  }
  template <class H>
  const H& view() const {
    return *reinterpret_cast<const H*>(this);
  }
  template <class H>
  H& view_of(uint64_t t) {
    if (tag() != t) [[unlikely]]
      wrong_variant();
    return view<H>();
  }
  template <class H>
  const H& view_of(uint64_t t) const {
    if (tag() != t) [[unlikely]]
      wrong_variant();
    return view<H>();
  }

  uint64_t w_ = 0;
};

}  // namespace detail

// ---- Vec<T>: address, size and capacity, in the arena.
template <class T>
class VecBuilder;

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
    static_assert(std::is_trivially_destructible_v<T>, "tree nodes are never destroyed");
    if (n <= cap_) return;
    T* fresh = arena.allocate_array<T>(n);
    if (size_ != 0) detail::relocate_bytes(fresh, data_, sizeof(T) * size_);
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
    if (i < size_) detail::relocate_bytes(&data_[i + 1], &data_[i], sizeof(T) * (size_ - i));
    new (&data_[i]) T(std::move(value));
    ++size_;
  }
  // Removes the element at `i` and returns it.
  T remove(uint32_t i) {
    QUARN_ASSERT(i < size_);
    alignas(T) unsigned char tmp[sizeof(T)];
    detail::relocate_bytes(tmp, &data_[i], sizeof(T));
    if (i + 1 < size_)
      detail::relocate_bytes(&data_[i], &data_[i + 1], sizeof(T) * (size_ - i - 1));
    --size_;
    return std::move(*std::launder(reinterpret_cast<T*>(tmp)));
  }
  void truncate(uint32_t n) {
    if (n < size_) size_ = n;
  }
  // Fills an empty list with the `n` elements at `src`, moved bytewise into a
  // block of exactly their number (as a builder's `finish` does); `src` is
  // left as raw memory.
  void relocate_from(T* src, uint32_t n) {
    QUARN_ASSERT(size_ == 0);
    reserve_in(current_arena(), n);
    if (n != 0) detail::relocate_bytes(data_, src, sizeof(T) * n);
    size_ = n;
  }
  // Moves all elements of `other` to the end of this list.
  void append(Vec&& other) {
    reserve(size_ + other.size_);
    if (other.size_ != 0)
      detail::relocate_bytes(&data_[size_], other.data_, sizeof(T) * other.size_);
    size_ += other.size_;
    other.size_ = 0;
  }

 private:
  friend class VecBuilder<T>;
  void grow(Arena& arena) { reserve_in(arena, cap_ < 4 ? 4 : cap_ * 2); }
  T* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t cap_ = 0;
};

// ---- VecBuilder<T>: gathers a list in a reused scratch buffer of the thread
// and copies it once, at its exact size, into the arena. Builders may be
// nested and interleaved freely; an abandoned builder returns its buffer.
namespace detail {
struct ScratchBuffer {
  char* data;
  std::size_t capacity;
};
ScratchBuffer* acquire_scratch();
void release_scratch(ScratchBuffer* b);
void grow_scratch(ScratchBuffer* b, std::size_t need);
}  // namespace detail

template <class T>
class VecBuilder {
 public:
  VecBuilder() = default;
  ~VecBuilder() {
    if (buf_ != nullptr) detail::release_scratch(buf_);
  }
  VecBuilder(VecBuilder&& o) noexcept : buf_(o.buf_), size_(o.size_) {
    o.buf_ = nullptr;
    o.size_ = 0;
  }
  VecBuilder& operator=(VecBuilder&& o) noexcept {
    if (this == &o) return *this;
    if (buf_ != nullptr) detail::release_scratch(buf_);
    buf_ = o.buf_;
    size_ = o.size_;
    o.buf_ = nullptr;
    o.size_ = 0;
    return *this;
  }
  VecBuilder(const VecBuilder&) = delete;
  VecBuilder& operator=(const VecBuilder&) = delete;

  void push_back(T value) { new (slot()) T(std::move(value)); }
  template <class... A>
  T& emplace_back(A&&... args) {
    return *new (slot()) T(std::forward<A>(args)...);
  }
  uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return items(); }
  T* end() { return items() + size_; }
  const T* begin() const { return items(); }
  const T* end() const { return items() + size_; }
  T& operator[](uint32_t i) {
    QUARN_ASSERT(i < size_);
    return items()[i];
  }
  const T& operator[](uint32_t i) const {
    QUARN_ASSERT(i < size_);
    return items()[i];
  }
  T& back() { return (*this)[size_ - 1]; }
  T pop_back() {
    QUARN_ASSERT(size_ > 0);
    return std::move(items()[--size_]);
  }
  void clear() { size_ = 0; }

  // The gathered elements as a list of exactly their number; the builder is
  // empty afterwards and may gather again.
  Vec<T> finish() { return finish_in(current_arena()); }
  Vec<T> finish_in(Arena& arena) {
    Vec<T> out;
    if (size_ == 0) return out;
    out.data_ = arena.allocate_array<T>(size_);
    detail::relocate_bytes(out.data_, items(), sizeof(T) * size_);
    out.size_ = out.cap_ = size_;
    size_ = 0;
    return out;
  }

 private:
  static_assert(std::is_trivially_destructible_v<T>, "tree nodes are never destroyed");
  T* items() const { return buf_ ? reinterpret_cast<T*>(buf_->data) : nullptr; }
  void* slot() {
    if (buf_ == nullptr) buf_ = detail::acquire_scratch();
    std::size_t need = sizeof(T) * (size_ + 1);
    if (need > buf_->capacity) detail::grow_scratch(buf_, need);
    return reinterpret_cast<T*>(buf_->data) + size_++;
  }
  detail::ScratchBuffer* buf_ = nullptr;
  uint32_t size_ = 0;
};

// ---- Option<T>
struct NoneT {
  explicit constexpr NoneT(int) {}
};
inline constexpr NoneT None{0};

// An optional value held in place. Boxes, unions, atoms and spans have
// specialisations that spend no extra byte on presence.
template <class T>
class Option {
  static_assert(std::is_trivially_destructible_v<T>, "tree nodes are never destroyed");

 public:
  Option() = default;
  Option(NoneT) {}                                          // NOLINT
  Option(T v) : has_(true) { new (buf_) T(std::move(v)); }  // NOLINT
  Option(Option&& o) noexcept requires std::is_trivially_move_constructible_v<T>
  = default;
  Option(Option&& o) noexcept requires(!std::is_trivially_move_constructible_v<T>) : has_(o.has_) {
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
  // Copyable only when the value is (spans, enumerations and other plain leaves).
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
  Option take() {
    Option out(std::move(*this));
    has_ = false;
    return out;
  }

 private:
  T* ptr() { return std::launder(reinterpret_cast<T*>(buf_)); }
  const T* ptr() const { return std::launder(reinterpret_cast<const T*>(buf_)); }
  alignas(T) unsigned char buf_[sizeof(T)];
  bool has_ = false;
};

// An optional box (or union): the empty handle is the absent value.
template <class T>
class Option<Box<T>> {
 public:
  Option() = default;
  Option(NoneT) {}                           // NOLINT
  Option(Box<T> b) : b_(std::move(b)) {}     // NOLINT
  Option(T v) : b_(Box<T>(std::move(v))) {}  // NOLINT
  Option(Option&& o) noexcept = default;
  Option& operator=(Option&& o) noexcept {
    b_ = std::move(o.b_);
    return *this;
  }

  bool has_value() const { return !b_.is_null(); }
  explicit operator bool() const { return has_value(); }
  Box<T>& operator*() { return value(); }
  const Box<T>& operator*() const { return value(); }
  auto operator->() { return value().operator->(); }
  auto operator->() const { return value().operator->(); }
  Box<T>& value() {
    QUARN_ASSERT_MSG(has_value(), "absent optional value");
    return b_;
  }
  const Box<T>& value() const {
    QUARN_ASSERT_MSG(has_value(), "absent optional value");
    return b_;
  }
  auto get() { return b_.get(); }
  auto get() const { return b_.get(); }
  void reset() { b_ = Box<T>(); }
  Option take() {
    Option out(std::move(*this));
    reset();
    return out;
  }

 private:
  Box<T> b_;
};

template <class U>
requires kIsUnionHandle<U>
class Option<U> {
 public:
  Option() = default;
  Option(NoneT) {}                         // NOLINT
  Option(U u) : u_(std::move(u)) {}        // NOLINT
  Option(Box<U> b) : u_(std::move(*b)) {}  // NOLINT
  Option(Option&& o) noexcept = default;
  Option& operator=(Option&& o) noexcept {
    u_ = std::move(o.u_);
    return *this;
  }

  bool has_value() const { return !u_.is_null(); }
  explicit operator bool() const { return has_value(); }
  U& operator*() { return value(); }
  const U& operator*() const { return value(); }
  U* operator->() { return &value(); }
  const U* operator->() const { return &value(); }
  U& value() {
    QUARN_ASSERT_MSG(has_value(), "absent optional value");
    return u_;
  }
  const U& value() const {
    QUARN_ASSERT_MSG(has_value(), "absent optional value");
    return u_;
  }
  U* get() { return has_value() ? &u_ : nullptr; }
  const U* get() const { return has_value() ? &u_ : nullptr; }
  void reset() { u_ = U(); }
  Option take() {
    Option out(std::move(*this));
    reset();
    return out;
  }

 private:
  U u_;
};

// Plain leaves whose representation has a value that never occurs: an atom
// never has a null entry, a span never ends before it starts.
namespace detail {
template <class T>
constexpr uint64_t absent_bits() {
  if constexpr (std::is_same_v<T, Span>)
    return 0xFFFFFFFFu;  // lo = 0xFFFFFFFF, hi = 0
  else
    return 0;  // no atom has a null entry
}
}  // namespace detail

template <class T>
requires(std::is_same_v<T, Atom> || std::is_same_v<T, Span>) class Option<T> {
  static_assert(sizeof(T) == 8 && std::is_trivially_copyable_v<T>);

 public:
  Option() { set_raw(detail::absent_bits<T>()); }
  Option(NoneT) : Option() {}  // NOLINT
  Option(T v) {                // NOLINT
    std::memcpy(bytes_, &v, 8);
    QUARN_ASSERT_MSG(has_value(), "a value that marks absence");
  }
  Option(const Option&) = default;
  Option& operator=(const Option&) = default;

  bool has_value() const {
    uint64_t raw;
    std::memcpy(&raw, bytes_, 8);
    return raw != detail::absent_bits<T>();
  }
  explicit operator bool() const { return has_value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& value() {
    QUARN_ASSERT_MSG(has_value(), "absent optional value");
    return *ptr();
  }
  const T& value() const {
    QUARN_ASSERT_MSG(has_value(), "absent optional value");
    return *ptr();
  }
  T* get() { return has_value() ? ptr() : nullptr; }
  const T* get() const { return has_value() ? ptr() : nullptr; }
  void reset() { set_raw(detail::absent_bits<T>()); }
  Option take() {
    Option out(*this);
    reset();
    return out;
  }

 private:
  void set_raw(uint64_t raw) { std::memcpy(bytes_, &raw, 8); }
  T* ptr() { return std::launder(reinterpret_cast<T*>(bytes_)); }
  const T* ptr() const { return std::launder(reinterpret_cast<const T*>(bytes_)); }
  alignas(8) unsigned char bytes_[8];
};

static_assert(std::is_trivially_destructible_v<Box<int>>);
static_assert(std::is_trivially_move_constructible_v<Box<int>>);
static_assert(std::is_trivially_destructible_v<Vec<int>>);
static_assert(std::is_trivially_destructible_v<Option<int>>);
static_assert(sizeof(Option<Box<int>>) == sizeof(void*));
static_assert(sizeof(Option<Span>) == sizeof(Span));

}  // namespace quarn::ast
