#pragma once
// Result<T, E>: a recoverable failure as a value. No exceptions for control flow.
//
//   Result<int, ParseError> parse_number();
//   int n = QUARN_TRY(parse_number());   // returns the error to the caller

#include <new>
#include <type_traits>
#include <utility>

#include "quarn/common/internal_error.h"

namespace quarn {

template <class E>
struct Err {
  E error;
};
template <class E>
Err(E) -> Err<E>;

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  template <class U = T, std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                              !std::is_same_v<std::decay_t<U>, Result>,
                                          int> = 0>
  Result(U&& value) : ok_(true) {  // NOLINT: implicit on purpose
    new (&value_) T(std::forward<U>(value));
  }
  template <class F, std::enable_if_t<std::is_constructible_v<E, F&&>, int> = 0>
  Result(Err<F>&& err) : ok_(false) {  // NOLINT
    new (&error_) E(std::move(err.error));
  }
  Result(Result&& other) noexcept : ok_(other.ok_) {
    if (ok_)
      new (&value_) T(std::move(other.value_));
    else
      new (&error_) E(std::move(other.error_));
  }
  Result(const Result& other) : ok_(other.ok_) {
    if (ok_)
      new (&value_) T(other.value_);
    else
      new (&error_) E(other.error_);
  }
  Result& operator=(Result other) noexcept {
    destroy();
    ok_ = other.ok_;
    if (ok_)
      new (&value_) T(std::move(other.value_));
    else
      new (&error_) E(std::move(other.error_));
    return *this;
  }
  ~Result() { destroy(); }

  bool is_ok() const { return ok_; }
  bool is_err() const { return !ok_; }
  explicit operator bool() const { return ok_; }

  T& value() & {
    QUARN_ASSERT(ok_);
    return value_;
  }
  const T& value() const& {
    QUARN_ASSERT(ok_);
    return value_;
  }
  T&& value() && {
    QUARN_ASSERT(ok_);
    return std::move(value_);
  }
  E& error() & {
    QUARN_ASSERT(!ok_);
    return error_;
  }
  const E& error() const& {
    QUARN_ASSERT(!ok_);
    return error_;
  }
  E&& error() && {
    QUARN_ASSERT(!ok_);
    return std::move(error_);
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  void destroy() {
    if (ok_)
      value_.~T();
    else
      error_.~E();
  }
  bool ok_;
  union {
    T value_;
    E error_;
  };
};

// Result<void, E>
struct Unit {
  bool operator==(const Unit&) const = default;
};
template <class E>
using Status = Result<Unit, E>;
inline Unit ok() {
  return Unit{};
}

}  // namespace quarn

// Evaluates a Result; on failure returns its error from the enclosing function,
// otherwise yields the value. (A GNU statement expression, supported by GCC and Clang.)
#define QUARN_TRY(expr)                                          \
  ({                                                             \
    auto quarn_try_result_ = (expr);                             \
    if (!quarn_try_result_.is_ok()) [[unlikely]]                 \
      return ::quarn::Err{std::move(quarn_try_result_).error()}; \
    std::move(quarn_try_result_).value();                        \
  })
