// 100,000 levels of every nesting shape, on a thread with the stack of a
// Node.js worker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/robustness/drive.h"
#include "robust_support.h"

namespace quarn::robustness {
namespace {

using testing::repeat;

constexpr std::size_t kDepth = 100000;

struct Shape {
  const char* name;
  std::string text;
  Dialect dialect;
};

std::vector<Shape> shapes(std::size_t n) {
  auto wrap = [n](std::string_view open, std::string_view mid, std::string_view close) {
    return repeat(open, n) + std::string(mid) + repeat(close, n);
  };
  return {
      {"parentheses", wrap("(", "a", ")"), Dialect::Es},
      {"arrays", wrap("[", "", "]"), Dialect::Es},
      {"objects", "x = " + wrap("{a:", "1", "}"), Dialect::Es},
      {"blocks", wrap("{", "", "}"), Dialect::Es},
      {"if else chain", "if (a) {}" + repeat(" else if (a) {}", n), Dialect::Es},
      {"nested ifs", wrap("if (a) ", ";", ""), Dialect::Es},
      {"nested functions", wrap("function f(){", "", "}"), Dialect::Es},
      {"function expressions", "x = " + wrap("function(){ return ", "1", "}"), Dialect::Es},
      {"arrows", "x = " + repeat("a => ", n) + "a", Dialect::Es},
      {"parenthesised arrows", "x = " + wrap("() => (", "a", ")"), Dialect::Es},
      {"arrow candidates", wrap("(a, ", "a", ")"), Dialect::Es},
      {"left binary chain", "a" + repeat(" + a", n), Dialect::Es},
      {"right binary chain", repeat("a ** ", n) + "a", Dialect::Es},
      {"assignment chain", repeat("a = ", n) + "a", Dialect::Es},
      {"conditional chain", repeat("a ? b : ", n) + "c", Dialect::Es},
      {"unary operators", repeat("!", n) + "a", Dialect::Es},
      {"member chain", "a" + repeat(".b", n), Dialect::Es},
      {"call chain", "a" + repeat("()", n), Dialect::Es},
      {"new chain", repeat("new ", n) + "a", Dialect::Es},
      {"array assignment patterns", wrap("[", "", "]") + " = a;", Dialect::Es},
      {"object assignment patterns", "(" + wrap("{a:", "b", "}") + " = a);", Dialect::Es},
      {"array binding patterns", "let " + wrap("[", "", "]") + " = a;", Dialect::Es},
      {"object binding patterns", "let " + wrap("{a:", "b", "}") + " = a;", Dialect::Es},
      {"arrow parameter patterns", "x = (" + wrap("[", "", "]") + ") => a;", Dialect::Es},
      {"default values", "x = (" + repeat("a = (", n) + "b" + repeat(")", n) + ") => a;",
       Dialect::Es},
      {"template substitutions", wrap("`${", "a", "}`"), Dialect::Es},
      {"JSX elements", "x = " + wrap("<a>", "", "</a>"), Dialect::Jsx},
      {"JSX in attributes", "x = " + wrap("<a b={", "1", "} />"), Dialect::Jsx},
      {"TypeScript type arguments", "type T = " + wrap("A<", "B", ">"), Dialect::Ts},
      {"TypeScript array types", "let x: A" + repeat("[]", n) + ";", Dialect::Ts},
      {"TypeScript union", "type T = A" + repeat(" | A", n) + ";", Dialect::Ts},
      {"TypeScript parenthesised types", "type T = " + wrap("(", "A", ")"), Dialect::Ts},
      {"TypeScript object types", "type T = " + wrap("{ a: ", "A", " }"), Dialect::Ts},
      {"TypeScript conditional types", "type T = " + repeat("A extends B ? C : ", n) + "D",
       Dialect::Ts},
      {"TSX elements", "x = " + wrap("<a>", "", "</a>"), Dialect::Tsx},
  };
}

TEST(DeepNesting, LexesOnAWorkerSizedStack) {
  testing::run_on_thread(testing::kWorkerStack, [] {
    for (const auto& s : shapes(kDepth)) {
      SCOPED_TRACE(s.name);
      Outcome o = lex_text(s.text, s.dialect);
      EXPECT_EQ(o.broken, "");
      EXPECT_EQ(o.errors, 0u);
    }
  });
}

bool is_typescript(Dialect d) {
  return d == Dialect::Ts || d == Dialect::Tsx || d == Dialect::Dts;
}

// Parsing and printing recurse: each level must continue on a fresh stack
// segment rather than overflow. Every shape is valid and round-trips.
TEST(DeepNesting, ParsesAndPrintsOnAWorkerSizedStack) {
  testing::run_on_thread(testing::kWorkerStack, [] {
    for (const auto& s : shapes(kDepth)) {
      if (is_typescript(s.dialect)) continue;
      SCOPED_TRACE(s.name);
      Outcome o = round_trip(s.text, s.dialect, /*readable=*/false);
      EXPECT_EQ(o.broken, "");
      EXPECT_TRUE(o.parsed);
      EXPECT_EQ(o.errors, 0u);
    }
  });
}

// Until the parser reads TypeScript syntax these shapes end in its clean
// error; they must not crash on the way.
TEST(DeepNesting, TypeScriptParsesAndPrintsOnAWorkerSizedStack) {
  std::string unparsed;
  testing::run_on_thread(testing::kWorkerStack, [&] {
    for (const auto& s : shapes(kDepth)) {
      if (!is_typescript(s.dialect)) continue;
      SCOPED_TRACE(s.name);
      Outcome o = round_trip(s.text, s.dialect, /*readable=*/false);
      EXPECT_EQ(o.broken, "");
      if (!o.parsed) unparsed += std::string(unparsed.empty() ? "" : ", ") + s.name;
    }
  });
  if (!unparsed.empty()) GTEST_SKIP() << "needs the TypeScript parser: " << unparsed;
}

}  // namespace
}  // namespace quarn::robustness
