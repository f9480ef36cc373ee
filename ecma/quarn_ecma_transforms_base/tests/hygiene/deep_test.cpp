// Deep nesting renames on a worker's stack (4 MiB, as a Node.js worker has),
// in hygiene and in mangle mode, with every binding renamed.

#include <gtest/gtest.h>
#include <string>

#include "hygiene_util.h"
#include "quarn/common/stack_guard.h"
#include "quarn/common/testing/small_stack.h"

namespace quarn::transforms::testing {
namespace {

using quarn::testing::repeat;
using quarn::testing::run_on_small_stack;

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
    run_on_small_stack([&] {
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
