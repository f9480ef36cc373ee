// The exact forms of SystemJS output, one row per rule, readable and minified.
// The Node tests run the same forms under the systemjs loader.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/module/system_js.h"

namespace quarn::transforms::module {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;

struct Opts {
  bool allow_top_level_this = false;
};

ast::BoxedPass make(const Opts& o) {
  const ast::testing::RowContext& row = ast::testing::row_context();
  return ast::BoxedPass(system_js_pass({.unresolved_mark = row.unresolved_mark,
                                        .allow_top_level_this = o.allow_top_level_this,
                                        .resolve_fully = false,
                                        .source_resolver = {}}));
}

Harness harness() {
  Harness h;
  h.after = ast::testing::standard_passes_after(driver::Slot::module_pass);
  return h;
}

void run(std::span<const PassRow<Opts>> rows) {
  if (std::getenv("QUARN_PRINT_ROWS")) {
    for (const PassRow<Opts>& row : rows) {
      auto factory = [&] { return make(row.options); };
      for (bool minified : {false, true}) {
        ast::testing::RowRun r = ast::testing::run_row(harness(), factory, row.input, minified);
        std::printf("ROW %s\n%s\n%s\n", minified ? "min" : "read", row.input.data(),
                    (r.printed + r.failure + r.mismatch).c_str());
      }
    }
    return;
  }
  ast::testing::run_pass_table(harness(), rows, [](const Opts& o) { return make(o); });
}

const PassRow<Opts> kWrapper[] = {
    {.input = "", .readable = "", .minified = ""},
};

TEST(SystemJs, Wrapper) {
  run(kWrapper);
}

}  // namespace
}  // namespace quarn::transforms::module
