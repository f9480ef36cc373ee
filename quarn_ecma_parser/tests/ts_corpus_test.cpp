// Whole packages from npm parse without errors: the declaration files of the
// TypeScript compiler (as declaration files) and the TypeScript sources of
// rxjs and zrender. Skips itself when the packages are not installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ts_parse.h"

namespace quarn::ecma {
namespace {

namespace fs = std::filesystem;

fs::path node_modules() {
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "node_modules";
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool ends_with(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every matching file below `dir`, in a stable order.
std::vector<fs::path> files_under(const fs::path& dir, bool want_dts) {
  std::vector<fs::path> out;
  if (!fs::exists(dir)) return out;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::string name = e.path().filename().string();
    bool dts = ends_with(name, ".d.ts");
    if (want_dts ? dts : (ends_with(name, ".ts") && !dts)) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void expect_all_parse(const std::vector<fs::path>& files, TsSyntax syntax) {
  int failed = 0;
  for (auto& f : files) {
    auto r = testing::parse_ts(read_file(f), syntax);
    if (!r.ok || !r.errors.empty()) {
      if (++failed <= 20) ADD_FAILURE() << f.string() << ": " << r.errors << "\n" << r.messages;
    }
  }
  EXPECT_EQ(failed, 0) << "of " << files.size() << " files";
}

struct CorpusCase {
  const char* dir;
  bool dts;
};

TEST(TsCorpusTest, NpmPackagesParseWithoutErrors) {
  if (!fs::exists(node_modules() / "typescript"))
    GTEST_SKIP() << "node_modules is absent: run `npm install` at the repository root";
  const CorpusCase cases[] = {
      {"typescript/lib", true},
      {"rxjs/src", false},
      {"zrender/src", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    auto files = files_under(node_modules() / c.dir, c.dts);
    if (c.dts) {
      // Only the files directly in lib/, as shipped.
      std::erase_if(files,
                    [&](const fs::path& p) { return p.parent_path() != node_modules() / c.dir; });
    }
    EXPECT_FALSE(files.empty());
    expect_all_parse(files, testing::ts_syntax(false, c.dts));
  }
}

}  // namespace
}  // namespace quarn::ecma
