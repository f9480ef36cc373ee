// Decorators: the forms the legacy pass (with and without metadata) writes,
// and the choice of pass.

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/proposal/decorators.h"

namespace quarn::transforms::proposal {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;

Harness ts_harness(bool module = false) {
  Harness h;
  h.syntax.kind = Syntax::Kind::Typescript;
  h.syntax.ts.decorators = true;
  h.module = module;
  h.after = ast::testing::standard_passes_after(driver::Slot::decorators);
  return h;
}

// The pass in a helper record of its own: the rows show the helpers' calls.
class InHelperRecord : public ast::VisitMut {
 public:
  explicit InHelperRecord(DecoratorPass pass) : pass_(std::move(pass)) {}
  void visit_mut_program(ast::Program& p) override {
    helpers::Helpers record = helpers::new_helpers(false);
    helpers::HELPERS.set(record, [&] { pass_.run(p); });
  }

 private:
  DecoratorPass pass_;
};

struct Legacy {
  bool metadata = false;
};

auto legacy = [](const Legacy& o) {
  return InHelperRecord(decorators_pass({.legacy = true, .emit_metadata = o.metadata}).value());
};

TEST(LegacyDecorators, Print) {
  const PassRow<Legacy> rows[] = {
      {.input = "@dec class A { @m f() {} @p x = 1; @s static g() {} }", .readable = "", .minified = ""},
  };
  run_pass_table(ts_harness(), rows, legacy);
}

}  // namespace
}  // namespace quarn::transforms::proposal
