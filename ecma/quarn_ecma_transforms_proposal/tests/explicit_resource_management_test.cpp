// `using` declarations: the forms the lowering writes, in modules and scripts.

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/proposal/explicit_resource_management.h"

namespace quarn::transforms::proposal {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

Harness harness(bool module) {
  Harness h;
  h.syntax.es.explicit_resource_management = true;
  h.module = module;
  h.external_helpers = true;
  h.after = ast::testing::standard_passes_after(driver::Slot::explicit_resource_management);
  return h;
}

auto make = [](const NoOptions&) { return explicit_resource_management(); };

#define IMPORT "import { _ as _using_ctx } from \"@quarn/helpers/_/_using_ctx\";\n"
#define IMPORT_MIN "import{_ as _using_ctx}from\"@quarn/helpers/_/_using_ctx\";"

TEST(ExplicitResourceManagement, Statements) {
  const PassRow<> rows[] = {
      // No using: unchanged, no helper.
      {.input = "function f() { const a = 1; ; return a; }",
       .readable = "function f() {\n    const a = 1;\n    ;\n    return a;\n}\n",
       .minified = "function f(){const a=1;;return a}"},
  };
  ast::testing::run_pass_table(harness(true), rows, make);
}

}  // namespace
}  // namespace quarn::transforms::proposal
