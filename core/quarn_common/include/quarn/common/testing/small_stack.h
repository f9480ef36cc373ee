#pragma once
// Deep-input tests: inputs built by repetition, and a thread with the stack of
// a Node.js worker to run them on. Test sources only; every layer's tests
// reach it here.

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quarn::testing {

// The stack of a Node.js worker thread.
inline constexpr std::size_t kWorkerStack = std::size_t(4) << 20;

inline std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Runs `fn` to completion on a fresh thread with a stack of `stack_size`
// bytes. An exception `fn` throws is thrown again here, on the caller's
// thread (GoogleTest failures inside `fn` are recorded as usual).
inline void run_on_small_stack(const std::function<void()>& fn,
                               std::size_t stack_size = kWorkerStack) {
  struct Call {
    const std::function<void()>* fn;
    std::exception_ptr error;
  } call{&fn, nullptr};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) throw std::runtime_error("pthread_attr_init failed");
  if (pthread_attr_setstacksize(&attr, stack_size) != 0) {
    pthread_attr_destroy(&attr);
    throw std::runtime_error("pthread_attr_setstacksize failed");
  }
  auto entry = [](void* p) -> void* {
    Call& c = *static_cast<Call*>(p);
    try {
      (*c.fn)();
    } catch (...) {
      c.error = std::current_exception();
    }
    return nullptr;
  };
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, entry, &call);
  pthread_attr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("pthread_create failed");
  pthread_join(thread, nullptr);
  if (call.error) std::rethrow_exception(call.error);
}

}  // namespace quarn::testing
