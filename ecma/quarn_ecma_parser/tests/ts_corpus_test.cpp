// Whole TypeScript packages from npm parse without errors: the declaration
// files of the TypeScript compiler (as declaration files) and the sources of
// rxjs and zrender. Skips itself when the packages are not installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "corpus_util.h"
#include "parse_util.h"
#include "quarn/common/testing/missing_input.h"

namespace quarn::ecma::testing {
namespace {

namespace fs = std::filesystem;

TEST(TsCorpus, NpmPackagesParse) {
  fs::path nm = node_modules();
  if (!fs::exists(nm / "rxjs"))
    QUARN_SKIP_WITHOUT_INPUT() << "node_modules is absent: run npm ci in the repository root";
  for (const quarn::testing::CorpusPackage& pkg : quarn::testing::kCorpusPackages) {
    if (!pkg.typescript) continue;
    fs::path dir = nm / pkg.dir;
    ASSERT_TRUE(fs::exists(dir)) << dir;
    std::vector<fs::path> files = quarn::testing::package_files(pkg);
    EXPECT_GT(files.size(), 50u) << dir;
    TsSyntax syntax;
    syntax.dts = pkg.dts;
    for (const fs::path& f : files) {
      auto p = parse(Mode::Module, Syntax::make_ts(syntax), read_file(f));
      EXPECT_TRUE(p->ok && p->errors.empty()) << f << ": " << p->errors;
    }
  }
}

}  // namespace
}  // namespace quarn::ecma::testing
