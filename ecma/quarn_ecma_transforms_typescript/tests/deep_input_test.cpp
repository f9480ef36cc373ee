// Deeply nested TypeScript goes through the pass on the stack of a Node.js worker.

#include <pthread.h>

#include <string>

#include <gtest/gtest.h>

#include "ts_run.h"

namespace quarn::transforms::typescript::testing {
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

TEST(DeepInput, NestedConstructs) {
#if defined(__SANITIZE_ADDRESS__)
  // Reused stack segments keep the redzone marks of frames left on them until
  // the stack guard cleans a segment's shadow before handing it out again.
  GTEST_SKIP() << "stack segments carry stale sanitizer shadow";
#endif
  const int n = 20000;
  const std::string shapes[] = {
      repeat("namespace A { ", n) + "export const x: number = 1;" + repeat(" }", n),
      "namespace A" + repeat(".A", n) + " { export const x = 1; }",
      "enum E { A = " + repeat("(", n) + "1" + repeat(")", n) + ", B = 1" + repeat(" + A", n) +
          " }",
      "enum F { A = 1, B = " + repeat("F.A + (", n) + "g()" + repeat(")", n) + " }",
      repeat("class C { m() { ", n / 4) + "class D { constructor(public x: number) {} }" +
          repeat(" } }", n / 4),
      "x = a" + repeat(" as any", n) + ";",
      "x = " + repeat("<any>", n) + "a;",
      repeat("if (a) ", n) + "type T = 1;",
  };
  for (const std::string& src : shapes) {
    on_small_stack([&] {
      // Printed output nests as deep as the input; parsing it again is the
      // printer's and the parser's own business.
      TsOptions o;
      o.check_parse = false;
      TsResult r = run_ts(src, o);
      EXPECT_NE(r.code, "<parse error>") << src.substr(0, 60);
      EXPECT_NE(r.code, "<print error>") << src.substr(0, 60);
      EXPECT_FALSE(r.code.empty()) << src.substr(0, 60);
    });
  }
}

}  // namespace
}  // namespace quarn::transforms::typescript::testing
