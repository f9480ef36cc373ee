#pragma once
// Gives a variable a value for the length of a scope and puts the old value
// back on every way out, exceptions included:
//
//   ScopedAssign in_params(in_params_, true);  // set, restored at scope end
//   ScopedAssign keep(strict_);                // only restored at scope end
//   ScopedAssign taken(pending_, {});          // moved out, slot left empty

#include <type_traits>
#include <utility>

namespace quarn {

template <class T>
class [[nodiscard]] ScopedAssign {
 public:
  // Saves the value; the caller may change the slot freely meanwhile.
  explicit ScopedAssign(T& slot) : slot_(slot), saved_(slot) {}
  // Moves the value out and puts `value` in its place.
  ScopedAssign(T& slot, std::type_identity_t<T> value) : slot_(slot), saved_(std::move(slot)) {
    slot_ = std::move(value);
  }
  ~ScopedAssign() { slot_ = std::move(saved_); }
  ScopedAssign(const ScopedAssign&) = delete;
  ScopedAssign& operator=(const ScopedAssign&) = delete;

  // The value the slot had before.
  const T& saved() const { return saved_; }

 private:
  T& slot_;
  T saved_;
};

template <class T>
ScopedAssign(T&) -> ScopedAssign<T>;
template <class T, class U>
ScopedAssign(T&, U&&) -> ScopedAssign<T>;

}  // namespace quarn
