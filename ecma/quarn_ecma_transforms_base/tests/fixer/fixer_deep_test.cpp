// 100,000 levels of nesting through the remover and the fixer on a thread with
// the stack of a Node.js worker: recursion continues on fresh stack segments,
// and nested sequences are spliced in linear time and memory.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fixer/fixer_test_util.h"
#include "quarn/common/testing/small_stack.h"

namespace quarn::transforms::testing {
namespace {

using quarn::testing::repeat;
using quarn::testing::run_on_small_stack;

constexpr std::size_t kDepth = 100000;

struct Shape {
  const char* name;
  std::string text;
};

// Builds each source with n levels. The tests call this with kDepth and the suite's size and names
// come from a call with 1, so the number and order of the entries must not depend on n.
std::vector<Shape> shapes(std::size_t n) {
  auto wrap = [n](std::string_view open, std::string_view mid, std::string_view close) {
    return repeat(open, n) + std::string(mid) + repeat(close, n);
  };
  // Most entries repeat an opening and a closing text around a middle: for n = 2, `wrap("(", "a",
  // ")")` gives `((a))`. The pure values need n + 1 closing parentheses because the one after `x =
  // ` is opened outside the repeat.
  return {
      {"parentheses", wrap("(", "a", ")") + ";"},
      {"right subtractions", "x = " + wrap("a - (", "a", ")") + ";"},
      {"left additions", "x = a" + repeat(" + a", n) + ";"},
      {"right sequences", wrap("(a, ", "a", ")") + ";"},
      {"left sequences", repeat("(", n) + "a" + repeat(", a)", n) + ";"},
      {"sequences of pure values", "x = (" + repeat("0, (", n) + "a" + repeat(")", n + 1) + ";"},
      {"voids in a sequence", "x = (" + repeat("void ", n) + "0, a);"},
      {"new chain", "x = " + repeat("new ", n) + "a;"},
      {"member chain", "x = a" + repeat(".b", n) + ";"},
      {"call chain", "x = a" + repeat("()", n) + ";"},
      {"conditional chain", "x = " + repeat("a ? b : ", n) + "c;"},
      {"parenthesised conditionals", "x = " + wrap("(a ? b : ", "c", ")") + ";"},
      {"assignment chain", repeat("a = ", n) + "a;"},
      {"unary operators", "x = " + wrap("!(", "a", ")") + ";"},
      {"if else chain", "if (a) {}" + repeat(" else if (a) {}", n)},
      {"nested ifs with an else", wrap("if (a) ", ";", "") + " else b;"},
      {"arrows", "x = " + repeat("() => (", n) + "a" + repeat(")", n) + ";"},
      {"nested functions", wrap("function f(){", "", "}")},
      {"arrays", "x = " + wrap("[(", "a", ")]") + ";"},
      {"blocks with declarations", wrap("{let a = (1);", "", "}")},
      {"class methods", "x = " + wrap("class { m() { return (", "a", ") } }") + ";"},
  };
}

class FixerDeep : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FixerDeep, RemovesAndFixesOnAWorkerSizedStack) {
  // The texts are built before the small stack is entered, so that stack is spent on the code
  // under test.
  const Shape s = shapes(kDepth)[GetParam()];
  std::string error, reparsed;
  // The tree and the Compilation are locals of this function, so tearing down the deep tree
  // happens on the small stack too. Outcomes leave through the two strings, and the assertions
  // come afterwards.
  run_on_small_stack([&] {
    try {
      Compilation c;
      ast::Program p = c.parse_ok(s.text);
      run_remover(p);
      run_fixer(p);
      // The print has to parse again, but the two trees are not compared; the grid and table tests
      // do that on small inputs.
      std::string printed = c.print(p, true);
      Compilation::Parsed back = c.parse(printed, Syntax(), false, false, "printed.js");
      if (!back.program) reparsed = back.error;
    } catch (const std::exception& e) {
      error = e.what();
    }
  });
  EXPECT_EQ(error, "");
  EXPECT_EQ(reparsed, "");
}

// The parameter is an index into shapes(), and the end of the range is exclusive, so a new shape
// gets its test without a change here.
INSTANTIATE_TEST_SUITE_P(Shapes, FixerDeep, ::testing::Range<std::size_t>(0, shapes(1).size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = shapes(1)[info.param].name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names: `if else chain` becomes `if_else_chain`. Names must also stay
                           // distinct after the replacement.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace quarn::transforms::testing
