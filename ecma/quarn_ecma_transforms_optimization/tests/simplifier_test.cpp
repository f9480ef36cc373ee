// The simplifier group: rounds until nothing changes, and the same output
// whatever the number of threads.
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <string>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/optimization/parallel.h"
#include "quarn/ecma/transforms/optimization/simplifier.h"
#include "quarn/ecma/utils/parallel.h"

namespace quarn::transforms::optimization {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using ast::testing::row_context;
using ast::testing::RunAsFold;

// Runs the simplifier and compares printed programs, first in small rows and then for one large
// input under several thread counts. `group` builds the pass for both tests, and `run_group`
// drives it over one input inside worker arenas and returns the text. A run whose parallel
// threshold no list can reach supplies the reference for the parallel runs.
RunAsFold<Simplifier> group(const NoOptions&) {
  return RunAsFold<Simplifier>(
      simplifier(row_context().unresolved_mark,
                 {.retained_names = {}, .drop_top_level = true, .keep_side_effect_imports = true}));
}

TEST(Simplifier, Rounds) {
  // The folds feed the removals: `1 + 1` selects `case 2`, the default branch goes, and only then
  // is the import of `unused` free to go.
  const PassRow<> rows[] = {
      // The shaker drops the write, the remover the value left, the shaker the binding.
      {.input = "let y; y = 5; f();", .readable = "f();\n", .minified = "f();"},
      {.input = "if (typeof 1 === 'number') { var a = 1; g(a); } else h();",
       .readable = "var a = 1;\ng(a);\n",
       .minified = "var a=1;g(a);"},
      {.input = "function dead() { return 1 + 2; } export const k = [1, 2][1] * 3;",
       .readable = "export const k = 6;\n",
       .minified = "export const k=6;"},
      {.input =
           "import { used, unused } from 'm'; switch (1 + 1) { case 2: used(); break; default: "
           "unused(); }",
       .readable = "import { used } from 'm';\nused();\n",
       .minified = "import{used}from\"m\";used();"},
  };
  ast::testing::run_pass_table(Harness{}, rows, group);
}

std::string run_group(std::string_view input) {
  utils::WorkerArenas arenas;
  auto guard = utils::WORKER_ARENAS.enter(arenas);
  auto run = ast::testing::run_row(
      Harness{}, [] { return ast::BoxedPass::make(group({})); }, input, true);
  EXPECT_EQ(run.failure, "");
  return run.printed;
}

// Long lists at every level (items, statements, arguments, elements,
// properties, sequences) walked on the pool give the sequential output.
TEST(Simplifier, ConcurrentParallelAgreesWithSequential) {
  std::string input;
  for (int i = 0; i < 40; ++i) {
    std::string n = std::to_string(i);
    // The condition is false for 0 to 20 and true for 21 to 39, so both branches survive
    // somewhere. For 1 the array `[1 + 1, 'x'.length, ...[a]]` becomes `[2,1,a]`, the text looked
    // for below.
    input += "export function f" + n + "(a) { if (" + n + " > 20) { var v" + n + " = a; } else " +
             "{ return [1 + " + n + ", 'x'.length, ...[a]]; } let unused = 1; unused = 2; " +
             "return g(" + n + " * 2, (0, a), { k: 1 + 1 }, `" + n + "`, v" + n + "); }\n";
  }
  std::string sequential = [&] {
    ScopedParallelThreshold never(SIZE_MAX);
    return run_group(input);
  }();
  // Without this check the runs could agree on text that was never simplified.
  EXPECT_NE(sequential.find("return[2,1,a]"), std::string::npos) << sequential;
  for (int threads : {1, 3, 8}) {
    ScopedParallelThreshold often(2);
    // Work started inside `execute` is held to this arena's thread limit.
    tbb::task_arena arena(threads);
    EXPECT_EQ(arena.execute([&] { return run_group(input); }), sequential) << threads;
  }
}

}  // namespace
}  // namespace quarn::transforms::optimization
