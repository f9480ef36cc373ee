// 100,000 levels of every nesting shape, on a thread with the stack of a
// Node.js worker.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "quarn/robustness/drive.h"
#include "robust_support.h"

namespace quarn::robustness {
namespace {

using testing::repeat;

// Counts repeats of a shape's opening piece, so text grows with it: "parentheses" becomes 100,000
// "(", one "a" and 100,000 ")", or 200,001 bytes.
constexpr std::size_t kDepth = 100000;

// One input and the single syntax it is read in. Where two syntaxes matter, the same text has two
// entries, as with "JSX elements" and "TSX elements".
struct Shape {
  // Becomes the test's name, so it must differ from the others even after each character that is
  // not a letter or digit turns into "_".
  const char* name;
  std::string text;
  Dialect dialect;
};

// The number and order of entries must not depend on n: the suite is sized and named from
// shapes(1), while the test body uses the same index into shapes(kDepth).
std::vector<Shape> shapes(std::size_t n) {
  // With n = 2, wrap("(", "a", ")") gives "((a))". An empty close suits forms that nest without an
  // end: "nested ifs" gives "if (a) if (a) ;".
  auto wrap = [n](std::string_view open, std::string_view mid, std::string_view close) {
    return repeat(open, n) + std::string(mid) + repeat(close, n);
  };
  // Each text must parse without errors in its dialect, hence the pieces around the repeats: "x =
  // " or "(" keeps a leading "{" from opening a block and "function" from starting a declaration.
  // "default values" with n = 2 reads "x = (a = (a = (b))) => a;".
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
      {"JSX fragments", "x = " + wrap("<>", "", "</>"), Dialect::Jsx},
      {"JSX in attributes", "x = " + wrap("<a b={", "1", "} />"), Dialect::Jsx},
      {"TypeScript type arguments", "type T = " + wrap("A<", "B", ">"), Dialect::Ts},
      {"TypeScript array types", "let x: A" + repeat("[]", n) + ";", Dialect::Ts},
      {"TypeScript union", "type T = A" + repeat(" | A", n) + ";", Dialect::Ts},
      // Every "<" may open type arguments: each attempt must not rescan the chain.
      {"TypeScript less-than chain", "x = a" + repeat(" < b", n) + ";", Dialect::Ts},
      {"TypeScript parenthesised types", "type T = " + wrap("(", "A", ")"), Dialect::Ts},
      {"TypeScript object types", "type T = " + wrap("{ a: ", "A", " }"), Dialect::Ts},
      {"TypeScript conditional types", "type T = " + repeat("A extends B ? C : ", n) + "D",
       Dialect::Ts},
      {"TSX elements", "x = " + wrap("<a>", "", "</a>"), Dialect::Tsx},
      // Recursions that pass through no expression or statement guard.
      {"class heritage", "x = " + wrap("class extends ", "A", "{}"), Dialect::Es},
      {"TypeScript class heritage", "x = " + wrap("class extends ", "A", "{}"), Dialect::Ts},
      {"TypeScript namespaces", wrap("namespace a{", "", "}"), Dialect::Ts},
      {"TypeScript exported namespaces", wrap("export namespace a{", "", "}"), Dialect::Ts},
      {"TypeScript declare module", "declare module \"a\"{" + wrap("module \"b\"{", "", "}") + "}",
       Dialect::Ts},
      {"TypeScript declare global", "declare global{" + wrap("global{", "", "}") + "}",
       Dialect::Ts},
      {"TypeScript dotted namespace", "namespace a" + repeat(".a", n) + "{}", Dialect::Ts},
      {"TypeScript qualified type names", "type T = a" + repeat(".a", n) + ";", Dialect::Ts},
      {"TypeScript mapped types", "type T = " + wrap("{[K in A]: ", "B", "}") + ";", Dialect::Ts},
  };
}

const std::vector<Shape>& deep_shapes() {
  // Built once per process, on first use, and at full depth for all shapes, even when a single
  // test is selected.
  static const std::vector<Shape> all = shapes(kDepth);
  return all;
}

// One test per shape, so that the slow sanitizer build runs them in parallel.
class DeepNesting : public ::testing::TestWithParam<std::size_t> {};

// Lexing, parsing and printing on a worker-sized stack: recursion continues
// on fresh stack segments rather than overflow. Every ECMAScript shape is
// valid and round-trips (minified: readable output indents each level).
TEST_P(DeepNesting, LexesParsesAndPrintsOnAWorkerSizedStack) {
  // Fetched before the small stack is entered, so the texts are built on the test's own stack. The
  // reference stays valid because the vector is static.
  const Shape& s = deep_shapes()[GetParam()];
  Outcome lexed, tripped;
  testing::run_on_small_stack([&] {
    lexed = lex_text(s.text, s.dialect);
    // Indentation would grow with the square of the depth: at one column per level, 100,000 nested
    // blocks need about 5,000,000,000 columns for their opening lines alone.
    tripped = round_trip(s.text, s.dialect, /*readable=*/false);
  });
  // The checks run after the small-stack call, which must have finished by then, since its lambda
  // writes both outcomes by reference.
  EXPECT_EQ(lexed.broken, "");
  EXPECT_EQ(lexed.errors, 0u);
  EXPECT_EQ(tripped.broken, "");
  // An empty "broken" does not prove that the text was accepted, so the parse and its error count
  // are checked separately. Giving up on deep input with an error fails here too.
  EXPECT_TRUE(tripped.parsed);
  EXPECT_EQ(tripped.errors, 0u);
}

// The parameter is an index, not a Shape, so registering the tests needs only the one-level texts.
// The range excludes its upper end, which keeps each index inside the vector.
INSTANTIATE_TEST_SUITE_P(Shapes, DeepNesting, ::testing::Range<std::size_t>(0, shapes(1).size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = shapes(1)[info.param].name;
                           // GoogleTest accepts only letters, digits and underscores here:
                           // "TypeScript less-than chain" becomes "TypeScript_less_than_chain".
                           // The cast is needed because isalnum is undefined for negative char
                           // values.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace quarn::robustness
