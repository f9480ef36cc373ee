// TypeScript that the parser accepts never breaks the pass: the fuzz seeds and
// regressions and typescript's own declaration files, as TypeScript and TSX.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "ts_run.h"

namespace quarn::transforms::typescript::testing {
namespace {

namespace fs = std::filesystem;

// Sorted so that files are tried, and failures listed, in a stable order.
std::vector<fs::path> inputs() {
  std::vector<fs::path> out = quarn::testing::fuzz_inputs();
  std::vector<fs::path> dts = quarn::testing::files_under(
      quarn::testing::node_modules() / "typescript/lib", false, {".d.ts"});
  out.insert(out.end(), dts.begin(), dts.end());
  std::sort(out.begin(), out.end());
  return out;
}

// Reads each sequence's length from its lead byte, then checks the continuation bytes. For
// example, 0xE2 >> 4 is 14, so two bytes starting with the bits 10 must follow.
bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Also turns away a sequence cut off by the end of the text, before the loop below would index
    // past it.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

// Each file runs as TypeScript and as TSX, and a failure in one mode does not stop the other.
TEST(Corpus, EveryAcceptedInputCompiles) {
  std::vector<fs::path> files = inputs();
  if (files.empty()) QUARN_SKIP_WITHOUT_INPUT() << "no corpus";
  int compiled = 0;
  for (const fs::path& p : files) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (!valid_utf8(text)) continue;
    for (bool tsx : {false, true}) {
      TsOptions o;
      o.tsx = tsx;
      TsResult r;
      try {
        r = run_ts(text, o);
      } catch (const std::exception& e) {
        ADD_FAILURE() << p << (tsx ? " (tsx)" : "") << ": " << e.what();
        continue;
      }
      // Input the parser rejects is no failure, but it does not count as compiled either.
      if (r.code == "<parse error>") continue;
      ++compiled;
      EXPECT_NE(r.code, "<print error>") << p;
      // `rfind` from position 0 matches only a prefix.
      EXPECT_EQ(r.code.rfind("<output does not parse>", 0), std::string::npos)
          << p << (tsx ? " (tsx)" : "") << ": " << r.code.substr(0, 300);
    }
  }
  // Keeps the test from passing when nearly everything was skipped. A file accepted in both modes
  // counts twice.
  EXPECT_GT(compiled, 100);
}

}  // namespace
}  // namespace quarn::transforms::typescript::testing
