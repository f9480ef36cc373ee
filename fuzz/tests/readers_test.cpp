// The readers of option texts and source maps on malformed and extreme
// texts, and every input their fuzz targets once failed on: a record or an
// error with a message, never a crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quarn/common/testing/corpus.h"
#include "quarn/robustness/drive.h"
#include "robust_support.h"

namespace quarn::robustness {
namespace {

using testing::repeat;

// `text` is a std::string so that a case can hold NUL bytes, and `name` is what a failure prints
// through SCOPED_TRACE.
struct Case {
  const char* name;
  std::string text;
  bool reads;  // gives a record (or map) rather than an error
};

// Only `{}` is expected to read. The refusals include texts that a lenient JSON parser would take,
// such as repeated keys, comments and a top-level array. The NUL case passes its length, 9,
// because a plain C string would end at the NUL and leave only three characters.
std::vector<Case> option_texts() {
  return {
      {"empty object", "{}", true},
      {"empty text", "", false},
      {"blanks", " \n\t", false},
      {"nested arrays past the depth limit", repeat("[", 200) + repeat("]", 200), false},
      {"nested objects past the depth limit", repeat("{\"a\":", 200) + "1" + repeat("}", 200),
       false},
      {"unterminated string", "{\"jsc\": \"", false},
      {"lone surrogate escape", R"({"$schema": "\udc00"})", false},
      {"huge integer", R"({"jsc": {"target": 1e999999}})", false},
      {"repeated keys", R"({"minify": true, "minify": false})", false},
      {"comments and trailing commas", "// c\n{\"minify\": true, /* b */}\n", false},
      {"unterminated block comment", "{} /*", false},
      {"byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{}", false},
      {"invalid UTF-8 in a key", "{\"\xFF\": 1}", false},
      {"a pattern that does not compile", R"({"test": "("})", false},
      {"a list of configurations", R"([{"test": "\\.ts$"}, {"exclude": ["a", "b"]}])", false},
      {"NUL bytes", std::string("{\"a\0\": 1}", 9), false},
      {"many keys", "{" + repeat("\"k\": 1,", 10000) + "\"k\": 2}", false},
  };
}

std::vector<Case> source_map_texts() {
  // Left open inside the `mappings` string, so each case adds its segments and the closing quote
  // and brace. With one source and one name, index 0 is valid and index 1 is already past the end.
  const std::string head = R"({"version":3,"sources":["a.js"],"names":["n"],"mappings":")";
  // Segments are Base64 VLQ deltas whose lowest bit is the sign. `K,H,C` is +5, -3, +1, giving
  // columns 5, 2, 3: out of order but never negative, so it reads. `AAAA,D` goes from 0 to -1 and
  // is refused. A lone `g` has its continuation bit set with no digit after it.
  return {
      {"minimal", head + "AAAA\"}", true},
      {"empty mappings", head + "\"}", true},
      {"only line breaks", head + repeat(";", 100000) + "\"}", true},
      {"name reference", head + "AAAAA\"}", true},
      {"negative generated column", head + "AAAA,D\"}", false},
      {"columns out of order", head + "K,H,C\"}", true},
      {"negative source index", head + "ADAA\"}", false},
      {"name index past the end", head + "AAAAC\"}", false},
      {"value too large", head + "gggggggggggA\"}", false},
      {"unfinished value", head + "g\"}", false},
      {"two numbers", head + "AA\"}", false},
      {"six numbers", head + "AAAAAA\"}", false},
      {"non-ASCII in mappings", head + "A\xC3\xA9\"}", false},
      {"not an object", "[]", false},
      {"wrong version", R"({"version":2,"mappings":""})", false},
      {"indexed map", R"({"sections":[],"mappings":""})", false},
      {"null entries", R"({"sources":[null],"sourcesContent":[null],"names":[],"mappings":"AAAA"})",
       true},
      {"content of another type", R"({"sources":[],"sourcesContent":[1],"mappings":""})", false},
      {"no mappings", R"({"sources":[]})", false},
      {"deep nesting", repeat("[", 100000), false},
      {"a data URL", "data:application/json;base64,e30=", false},
      {"bad base64", "data:application/json;base64,!!!", false},
  };
}

TEST(Readers, OptionTextsGiveARecordOrAMessage) {
  for (const Case& c : option_texts()) {
    SCOPED_TRACE(c.name);
    Outcome o = read_options_text(c.text);
    // `broken` must stay empty even for texts that are refused; whether the text was read is a
    // separate question, checked next. Neither check ends the loop, so one run shows every failing
    // case.
    EXPECT_EQ(o.broken, "");
    EXPECT_EQ(o.parsed, c.reads);
  }
}

TEST(Readers, SourceMapTextsGiveAMapOrAMessage) {
  for (const Case& c : source_map_texts()) {
    SCOPED_TRACE(c.name);
    Outcome o = read_source_map_text(c.text);
    EXPECT_EQ(o.broken, "");
    EXPECT_EQ(o.parsed, c.reads);
  }
}

std::filesystem::path regressions_dir() {
  return quarn::testing::source_root() / "fuzz" / "regressions";
}

using quarn::testing::read_file;

// Inputs the reader targets failed on are named after their target.
TEST(Readers, RegressionsStaySound) {
  size_t files = 0;
  // A missing directory makes the iterator throw, which fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(regressions_dir())) {
    std::string name = entry.path().filename().string();
    // The prefix picks the reader. A name can't start with both, so testing `options` alone is
    // enough below.
    bool options = name.starts_with("options-"), map = name.starts_with("sourcemap-");
    if (!entry.is_regular_file() || !(options || map)) continue;
    ++files;
    SCOPED_TRACE(name);
    std::string bytes = read_file(entry.path());
    // Just soundness is checked: a stored input carries no record of whether it should read or be
    // refused.
    EXPECT_EQ((options ? read_options_text(bytes) : read_source_map_text(bytes)).broken, "");
  }
  // Without this count, a directory with no matching files would pass with nothing tested.
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace quarn::robustness
