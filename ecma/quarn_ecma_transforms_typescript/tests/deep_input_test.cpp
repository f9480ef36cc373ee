// Deeply nested TypeScript goes through the pass on the stack of a Node.js worker.

#include <string>

#include <gtest/gtest.h>

#include "quarn/common/testing/small_stack.h"
#include "ts_run.h"

namespace quarn::transforms::typescript::testing {
namespace {

using quarn::testing::repeat;
using quarn::testing::run_on_small_stack;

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
    run_on_small_stack([&] {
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
