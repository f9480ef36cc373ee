// Compiles one JSX module through the pass-test harness (the product's
// resolver, the React group, the tail of the product's chain and its
// printer) for the Node tests to run, with the React options given as JSON.
// A .cc file, so that the package's test glob leaves it out of the tests.
//
//   react_tool REACT_OPTIONS_JSON FILE
#include <cstdio>
#include <fstream>
#include <iterator>

#include "support.h"

int main(int argc, char** argv) {
  using namespace quarn::transforms::react::testing;
  if (argc != 3) {
    std::fputs("usage: react_tool REACT_OPTIONS_JSON FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "react_tool: cannot read %s\n", argv[2]);
    return 2;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Compiled c = compile(text, argv[1], Kind::Module, argv[2], false);
  for (const std::string& d : c.diagnostics) std::fprintf(stderr, "%s\n", d.c_str());
  if (!c.failure.empty() || !c.diagnostics.empty()) {
    std::fprintf(stderr, "react_tool: %s\n", c.failure.c_str());
    return 1;
  }
  std::fwrite(c.code.data(), 1, c.code.size(), stdout);
  return 0;
}
