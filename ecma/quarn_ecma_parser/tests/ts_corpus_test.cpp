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

bool ends_with(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(TsCorpus, NpmPackagesParse) {
  fs::path nm = node_modules();
  if (!fs::exists(nm / "rxjs"))
    QUARN_SKIP_WITHOUT_INPUT() << "node_modules is absent: run npm ci in the repository root";
  struct Pkg {
    const char* dir;
    bool dts;  // the declaration files directly in dir, else every other .ts below it
  };
  const Pkg pkgs[] = {{"typescript/lib", true}, {"rxjs/src", false}, {"zrender/src", false}};
  for (const Pkg& pkg : pkgs) {
    fs::path dir = nm / pkg.dir;
    ASSERT_TRUE(fs::exists(dir)) << dir;
    std::vector<fs::path> files;
    for (auto& entry : fs::recursive_directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      bool dts = ends_with(name, ".d.ts");
      if (!entry.is_regular_file() || !ends_with(name, ".ts") || dts != pkg.dts) continue;
      if (pkg.dts && entry.path().parent_path() != dir) continue;
      files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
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
