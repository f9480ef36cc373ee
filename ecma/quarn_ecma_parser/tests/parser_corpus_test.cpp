// Whole files: the JavaScript of real packages, and deep nesting on a thread
// with a small stack.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "corpus_util.h"
#include "parse_util.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/common/testing/small_stack.h"

namespace quarn::ecma::testing {
namespace {

using quarn::testing::repeat;
using quarn::testing::run_on_small_stack;

namespace fs = std::filesystem;

// Each package's files, parsed as programs; every one must parse without errors.
TEST(Corpus, RealPackagesParse) {
  fs::path nm = node_modules();
  // The lodash directory stands for the whole install: without it the test is skipped, but once it
  // exists a missing package directory fails the test below.
  if (!fs::exists(nm / "lodash"))
    QUARN_SKIP_WITHOUT_INPUT() << "node_modules is absent: run npm ci in the repository root";
  size_t files = 0;
  for (const quarn::testing::CorpusPackage& pkg : quarn::testing::kCorpusPackages) {
    // The files are parsed with plain ES options, which cannot read TypeScript sources.
    if (pkg.typescript) continue;
    ASSERT_TRUE(fs::exists(nm / pkg.dir)) << nm / pkg.dir;
    for (const fs::path& f : quarn::testing::package_files(pkg)) {
      std::string ext = f.extension().string();
      std::string text = read_file(f);
      // A package marked as module, or any .mjs file, is parsed as a module outright. For the
      // rest, Program mode leaves the choice to the parser.
      auto p = parse(pkg.module || ext == ".mjs" ? Mode::Module : Mode::Program,
                     Syntax::make_es({}), text);
      EXPECT_TRUE(p->ok && p->errors.empty()) << f << ": " << p->errors;
      ++files;
    }
  }
  // Guards against a pass with nothing tested, since the loops above succeed when the file lists
  // are empty.
  EXPECT_GT(files, 100u);
}

TEST(Corpus, DeepNestingParsesOnSmallStack) {
  // Deep enough that a parser using one stack frame per level would need 100000 of them at once.
  constexpr int kDepth = 100000;
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"blocks", repeat("{", kDepth) + repeat("}", kDepth)},
      {"parens", repeat("(", kDepth) + "a" + repeat(")", kDepth)},
      {"arrays", repeat("[", kDepth) + repeat("]", kDepth)},
      {"objects", "x = " + repeat("{a:", kDepth) + "1" + repeat("}", kDepth)},
      {"calls", repeat("f(", kDepth) + repeat(")", kDepth)},
      {"functions", repeat("function f(){", kDepth) + repeat("}", kDepth)},
      {"if-chain", repeat("if (a) b; else ", kDepth) + "c;"},
      {"nested-if", repeat("if (a) ", kDepth) + "b;"},
      {"unary", repeat("!", kDepth) + "a"},
  };
  const Syntax ts = Syntax::make_ts({});
  const Syntax tsx = Syntax::make_ts({.tsx = true});
  // Carries its own syntax because the jsx case needs the tsx option, while the type cases use
  // plain TypeScript.
  struct TsCase {
    const char* name;
    Syntax syntax;
    std::string text;
  };
  // The closing brackets are written " >" with a space, so that neighbours cannot join into a
  // shift operator.
  const TsCase ts_cases[] = {
      {"type-args", ts, "type T = " + repeat("A<", kDepth) + "x" + repeat(" >", kDepth) + ";"},
      {"type-parens", ts, "type T = " + repeat("(", kDepth) + "x" + repeat(")", kDepth) + ";"},
      {"type-operators", ts, "type T = " + repeat("keyof ", kDepth) + "x;"},
      {"conditional-types", ts, "type T = " + repeat("A extends B ? C : ", kDepth) + "D;"},
      {"names-in-types", ts,
       "let x: " + repeat("A<B | ", kDepth) + "C" + repeat(" >", kDepth) + ";"},
      {"jsx", tsx, "x = " + repeat("<a>", kDepth) + repeat("</a>", kDepth) + ";"},
  };
  for (const Case& c : cases) {
    bool ok = false;
    std::string errors;
    // The result is created and destroyed inside the lambda, so tearing down the deep tree must
    // fit the small stack too. Only ok and the error text leave it.
    run_on_small_stack([&] {
      auto p = parse(Mode::Script, Syntax::make_es({}), c.text);
      ok = p->ok;
      errors = p->errors;
    });
    EXPECT_TRUE(ok) << c.name << ": " << errors;
    EXPECT_EQ(errors, "") << c.name;
  }
  for (const TsCase& c : ts_cases) {
    bool ok = false;
    std::string errors;
    run_on_small_stack([&] {
      auto p = parse(Mode::Module, c.syntax, c.text);
      ok = p->ok;
      errors = p->errors;
    });
    EXPECT_TRUE(ok) << c.name << ": " << errors;
    EXPECT_EQ(errors, "") << c.name;
  }
}

}  // namespace
}  // namespace quarn::ecma::testing
