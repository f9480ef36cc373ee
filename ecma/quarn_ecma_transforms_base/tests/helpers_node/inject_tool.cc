// Reads a program whose helper calls are written as a pass writes them (the
// helper's identifier, `_class_call_check(this, A)`), requests those helpers,
// runs the injection pass and prints the result, for the Node tests to run.
// (A .cc file, so that the package's test glob leaves it out of the tests.)
//
//   inject_tool --module|--script --external|--inline FILE
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "helpers/helper_test_util.h"
#include "quarn/ecma/testing/tool.h"
#include "quarn/ecma/transforms/base/helpers/inject_helpers.h"

namespace {

using namespace quarn;

int run(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: inject_tool --module|--script --external|--inline FILE\n", stderr);
    return 2;
  }
  bool module = std::string_view(argv[1]) == "--module";
  bool external = std::string_view(argv[2]) == "--external";
  std::optional<std::string> text = ast::testing::read_tool_input("inject_tool", argv[3]);
  if (!text) return 2;
  helpers::testing::Compilation compilation;
  Mark unresolved = Mark::make();
  helpers::Helpers record = helpers::new_helpers(external);
  ast::Program program = helpers::testing::parse_program(*text, module);
  std::string out = helpers::HELPERS.set(record, [&] {
    helpers::testing::simulate_requests(program, "_");
    helpers::InjectHelpers pass = helpers::inject_helpers(unresolved);
    pass.visit_mut_program(program);
    return helpers::testing::print(program);
  });
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return quarn::ast::testing::tool_main("inject_tool", run, argc, argv);
}
