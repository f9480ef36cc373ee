#pragma once
// The one exception type of the system: a broken internal assumption that stops
// the compilation with a fixed message. Every boundary (Node-API entries, pool
// jobs) catches it; recoverable failures are Result values instead.

#include <exception>
#include <string>

namespace quarn {

class InternalError : public std::exception {
 public:
  explicit InternalError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

[[noreturn]] void internal_error(std::string message);
// The fixed messages of the assertions: the string is made out of line, so a
// check costs its call site a compare and a call, and small functions that
// hold one stay small enough to inline.
[[noreturn, gnu::cold]] void internal_error(const char* message);

}  // namespace quarn

// Stops the compilation with "assertion failed: <cond>" when cond is false.
#define QUARN_ASSERT(cond)                                 \
  do {                                                     \
    if (!(cond)) [[unlikely]]                              \
      ::quarn::internal_error("assertion failed: " #cond); \
  } while (0)

#define QUARN_ASSERT_MSG(cond, msg) \
  do {                              \
    if (!(cond)) [[unlikely]]       \
      ::quarn::internal_error(msg); \
  } while (0)

#define QUARN_UNREACHABLE() ::quarn::internal_error("internal error: entered unreachable code")
