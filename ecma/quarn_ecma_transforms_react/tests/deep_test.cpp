// Deeply nested JSX lowers on the stack of a Node.js worker thread.
#include <functional>

#include "quarn/common/testing/small_stack.h"
#include "support.h"

namespace quarn::transforms::react::testing {
namespace {

using quarn::testing::repeat;
using quarn::testing::run_on_small_stack;

size_t count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(DeepJsx, HundredThousandLevels) {
  constexpr size_t kDepth = 100000;
  const char* classic = "{}";
  const char* dev = R"({"runtime":"automatic","development":true})";
  // Children are lowered by the lowering's own recursion; JSX attribute values
  // by it in the classic runtime and by the visitor in the automatic one.
  struct Shape {
    const char* name;
    std::string code;
    const char* options;
  } shapes[] = {
      {"children", "x=" + repeat("<a>", kDepth) + repeat("</a>", kDepth), classic},
      {"attribute values", "x=" + repeat("<a b={", kDepth) + "1" + repeat("}/>", kDepth), classic},
      {"attribute values", "x=" + repeat("<a b={", kDepth) + "1" + repeat("}/>", kDepth), dev},
      {"fragments", "x=" + repeat("<>", kDepth) + repeat("</>", kDepth), dev},
  };
  // A wrapper chain (its registered names grow with the depth, so it is kept
  // shorter) and nested hook calls for fast refresh.
  const char* refresh = R"({"development":true,"refresh":true})";
  Shape chains[] = {
      {"wrapper chain", "const Foo=" + repeat("w(", 3000) + "()=>{useState()}" + repeat(")", 3000),
       refresh},
      {"hook arguments", "function App(){" + repeat("useA(", kDepth) + repeat(")", kDepth) + "}",
       refresh},
  };
  for (const Shape& shape : chains) {
    Compiled c;
    run_on_small_stack(
        [&] { c = compile(shape.code, shape.options, Kind::Module, "input.jsx", true, false); });
    EXPECT_EQ(c.failure, "") << shape.name;
    EXPECT_NE(c.code.find("$RefreshReg$"), std::string::npos) << shape.name;
  }
  for (const Shape& shape : shapes) {
    Compiled c;
    run_on_small_stack(
        [&] { c = compile(shape.code, shape.options, Kind::Module, "input.jsx", true, false); });
    EXPECT_EQ(c.failure, "") << shape.name << " " << shape.options;
    EXPECT_EQ(count(c.code, "/*#__PURE__*/"), kDepth) << shape.name << " " << shape.options;
  }
}

}  // namespace
}  // namespace quarn::transforms::react::testing
