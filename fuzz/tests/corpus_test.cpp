// Every committed seed and every input a fuzz target once failed on stays
// sound in every syntax.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "quarn/common/testing/corpus.h"
#include "quarn/robustness/drive.h"

namespace quarn::robustness {
namespace {

namespace fs = std::filesystem;

using quarn::testing::read_file;

TEST(FuzzInputs, SeedsAndRegressionsStaySound) {
  std::size_t files = 0;
  for (const char* sub : {"fuzz/corpus", "fuzz/regressions"})
    ASSERT_TRUE(fs::is_directory(quarn::testing::source_root() / sub)) << sub;
  for (const fs::path& f : quarn::testing::fuzz_inputs()) {
    ++files;
    std::string bytes = read_file(f);
    for (Dialect d : kDialects) {
      SCOPED_TRACE(f.string() + " as " + dialect_name(d));
      EXPECT_EQ(lex_text(bytes, d).broken, "");
      EXPECT_EQ(round_trip(bytes, d).broken, "");
    }
  }
  EXPECT_GT(files, 100u);
}

// Reproducers of faults still open in the parser or the printer, listed in
// fuzz/known/README. Each must still fail the way its name says: when one
// passes, its fault is fixed, and the file moves to fuzz/regressions (and
// out of the README), where the seed check keeps it sound.
TEST(FuzzInputs, KnownFaultsStillReproduce) {
  fs::path dir = quarn::testing::source_root() / "fuzz" / "known";
  std::string readme = read_file(dir / "README");
  ASSERT_FALSE(readme.empty());
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == "README") continue;
    SCOPED_TRACE(entry.path().string());
    EXPECT_NE(readme.find(name), std::string::npos) << "not described in " << dir / "README";
    std::string bytes = read_file(entry.path());
    for (Dialect d : kDialects) {
      SCOPED_TRACE(dialect_name(d));
      EXPECT_EQ(lex_text(bytes, d).broken, "");
    }
    if (name.starts_with("parse-")) {
      // A valid script that does not parse.
      Outcome o = parse_text(bytes, Dialect::Es);
      EXPECT_EQ(o.broken, "");
      EXPECT_FALSE(o.parsed && o.errors == 0) << "parses now: the fault is fixed";
      continue;
    }
    Dialect d = name.find("-jsx-") != std::string::npos   ? Dialect::Jsx
                : name.find("-tsx-") != std::string::npos ? Dialect::Tsx
                : name.find("-ts-") != std::string::npos  ? Dialect::Ts
                                                          : Dialect::Es;
    if (name.starts_with("roundtrip-")) {
      EXPECT_NE(round_trip(bytes, d).broken, "")
          << "round-trips as " << dialect_name(d) << " now: the fault is fixed";
    } else if (name.starts_with("comments-")) {
      EXPECT_NE(comments_trip(bytes, d).broken, "")
          << "keeps its comments as " << dialect_name(d) << " now: the fault is fixed";
    } else {
      ADD_FAILURE() << "known faults are named parse-*, roundtrip-* or comments-*";
    }
  }
}

}  // namespace
}  // namespace quarn::robustness
