// Every committed seed and every input a fuzz target once failed on stays
// sound in every syntax.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "quarn/robustness/drive.h"

namespace quarn::robustness {
namespace {

namespace fs = std::filesystem;

fs::path fuzz_dir() {
  const char* root = std::getenv("QUARN_SOURCE_DIR");
  return fs::path(root ? root : ".") / "fuzz";
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FuzzInputs, SeedsAndRegressionsStaySound) {
  std::size_t files = 0;
  for (const char* sub : {"corpus", "regressions"}) {
    fs::path dir = fuzz_dir() / sub;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      std::string bytes = read_file(entry.path());
      for (Dialect d : kDialects) {
        SCOPED_TRACE(entry.path().string() + " as " + dialect_name(d));
        EXPECT_EQ(lex_text(bytes, d).broken, "");
        EXPECT_EQ(round_trip(bytes, d).broken, "");
      }
    }
  }
  EXPECT_GT(files, 100u);
}

// Reproducers of faults still open in the parser or the printer (see
// fuzz/known/README); they move to fuzz/regressions when fixed.
TEST(FuzzInputs, DISABLED_KnownFaultsAreFixed) {
  for (const auto& entry : fs::directory_iterator(fuzz_dir() / "known")) {
    if (!entry.is_regular_file() || entry.path().filename() == "README") continue;
    std::string bytes = read_file(entry.path());
    // "parse-" files are valid scripts that fail to parse.
    if (entry.path().filename().string().starts_with("parse-")) {
      Outcome o = parse_text(bytes, Dialect::Es);
      EXPECT_TRUE(o.parsed && o.errors == 0) << entry.path();
    }
    for (Dialect d : kDialects) {
      SCOPED_TRACE(entry.path().string() + " as " + dialect_name(d));
      EXPECT_EQ(lex_text(bytes, d).broken, "");
      EXPECT_EQ(round_trip(bytes, d).broken, "");
    }
  }
}

}  // namespace
}  // namespace quarn::robustness
