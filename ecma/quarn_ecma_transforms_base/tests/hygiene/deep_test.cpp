// Deep nesting renames on a worker's stack (4 MiB, as a Node.js worker has),
// in hygiene and in mangle mode, with every binding renamed.

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "hygiene_util.h"
#include "quarn/common/stack_guard.h"

namespace quarn::transforms::testing {
namespace {

template <class F>
void on_small_stack(F f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 4 * 1024 * 1024);
  pthread_t t;
  auto trampoline = [](void* arg) -> void* {
    (*static_cast<F*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, trampoline, &f), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(HygieneDeep, NestingOfEveryKind) {
#if defined(QUARN_ADDRESS_SANITIZER)
  constexpr int kDepth = 30000;  // sanitizer frames are larger, and slower
#else
  constexpr int kDepth = 100000;
#endif
  struct Shape {
    const char* name;
    std::string text;
    Lang lang;
  };
  // `a$$1` at the bottom makes every level's `a` clash with it.
  const Shape shapes[] = {
      {"blocks", repeat("{let a;", kDepth) + "a$$1;" + repeat("}", kDepth), Lang::Module},
      {"functions", repeat("function f(a){", kDepth) + "var a$$1; a;" + repeat("}", kDepth),
       Lang::Script},
      {"arrows", "x = " + repeat("(a) => ", kDepth) + "a", Lang::Module},
      {"defaults", repeat("function f(a = b){", kDepth) + repeat("}", kDepth), Lang::Script},
      {"objects", "x = " + repeat("{a: () => ", kDepth) + "a$$1" + repeat("}", kDepth),
       Lang::Module},
      {"nested-if", repeat("if (a) ", kDepth) + "var a$$1;", Lang::Script},
      {"classes", repeat("x = class A { m(a) {", kDepth) + repeat("}}", kDepth), Lang::Module},
  };
  for (const Shape& s : shapes) {
    std::string hygiene, mangled;
    on_small_stack([&] {
      hygiene = hygiene_dump(s.text, s.lang);
      mangled = mangle_dump(s.text, s.lang);
    });
    EXPECT_GT(hygiene.size(), static_cast<size_t>(kDepth))
        << s.name << ": " << hygiene.substr(0, 80);
    EXPECT_GT(mangled.size(), static_cast<size_t>(kDepth))
        << s.name << ": " << mangled.substr(0, 80);
  }
}

}  // namespace
}  // namespace quarn::transforms::testing
