/*
 * Parses inputs nested 100000 levels deep on a small stack, where recursion per nesting level
 * would overflow. A table built on first use holds one text per kind of nesting, and the
 * parameterised test picks an entry by index. For each entry it checks that error spans lie inside
 * the input, then clones the tree and compares the copy, so those two walks are held to the same
 * stack limit as the parse.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "css_test_util.h"
#include "quarn/common/testing/small_stack.h"

namespace quarn::css {
namespace {

using quarn::testing::repeat;
using quarn::testing::run_on_small_stack;

constexpr int kDepth = 100000;

struct Shape {
  const char* name;
  std::string text;
  bool clean;  // parses without recorded errors
};

// The table is a function-local static, so the reference a test takes into it stays valid while
// its lambda runs.
const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"blocks", repeat("{", kDepth) + repeat("}", kDepth), false},
      {"rules", "a{" + repeat("b{", kDepth) + repeat("}", kDepth) + "}", true},
      {"functions", "a{b:" + repeat("f(", kDepth) + repeat(")", kDepth) + "}", true},
      {"calc", "a{b:" + repeat("calc(", kDepth) + "1" + repeat(")", kDepth) + "}", true},
      {"value_blocks", "a{b:" + repeat("[", kDepth) + repeat("]", kDepth) + "}", true},
      {"is", repeat(":is(", kDepth) + "a" + repeat(")", kDepth) + "{}", true},
      {"not", repeat(":not(", kDepth) + "a" + repeat(")", kDepth) + "{}", true},
      {"media", "@media " + repeat("(", kDepth) + "color" + repeat(")", kDepth) + "{}", true},
      {"unclosed", repeat("a{b:f(", kDepth), false},
  };
  return all;
}

// One test per shape: each runs in its own process, so the sanitizer build
// runs them in parallel.
class CssDeepNesting : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CssDeepNesting, ParsesOnASmallStack) {
  const Shape& shape = shapes()[GetParam()];
  run_on_small_stack([&] {
    Arena arena;
    ArenaScope scope(arena);
    std::vector<Error> errors;
    BytePos start(1);
    auto r =
        parse_stylesheet_text(shape.text, start, ParserConfig{true, false, true, false}, errors);
    ASSERT_TRUE(r) << shape.name;
    // Positions count from 1, so a text of n bytes ends at 1 + n. An error at the end of input may
    // sit exactly there.
    BytePos end(start.value + static_cast<uint32_t>(shape.text.size()));
    for (const auto& e : errors) {
      EXPECT_LE(start, e.span.lo) << shape.name;
      EXPECT_LE(e.span.hi, end) << shape.name;
    }
    if (shape.clean) {
      EXPECT_TRUE(errors.empty()) << shape.name << ": "
                                  << (errors.empty() ? "" : error_message(errors[0]));
    }
    Stylesheet copy = clone(r.value());
    EXPECT_TRUE(eq_ignore_span(copy, r.value())) << shape.name;
  });
}

// The range must match the table: nine shapes give the indices 0 to 8, and the test indexes
// without a bounds check.
INSTANTIATE_TEST_SUITE_P(Shapes, CssDeepNesting, ::testing::Range<std::size_t>(0, 9),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(shapes()[info.param].name);
                         });

}  // namespace
}  // namespace quarn::css
