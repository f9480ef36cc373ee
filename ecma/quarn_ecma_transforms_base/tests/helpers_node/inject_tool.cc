// Reads a program whose helper calls are written as a pass writes them (the
// helper's identifier, `_class_call_check(this, A)`), requests those helpers,
// runs the injection pass and prints the result, for the Node tests to run.
// (A .cc file, so that the package's test glob leaves it out of the tests.)
//
//   inject_tool --module|--script --external|--inline FILE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "helpers/helper_test_util.h"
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
  std::ifstream in(argv[3], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "inject_tool: cannot read %s\n", argv[3]);
    return 2;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  helpers::testing::Compilation compilation;
  Mark unresolved = Mark::make();
  helpers::Helpers record = helpers::new_helpers(external);
  ast::Program program = helpers::testing::parse_program(text, module);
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
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "inject_tool: %s\n", e.what());
    return 3;
  }
}
