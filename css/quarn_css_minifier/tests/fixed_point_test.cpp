// The minifier's output is its own fixed point: minifying it again changes
// nothing. Random stylesheets (seeded, the same on every run) cover the
// rewrites' interplay; the real stylesheets of minifier_test.cpp cover
// what frameworks write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/minifier/minifier.h"
#include "quarn/css/parser/parser.h"
#include "random_sheet.h"

namespace quarn::css {
namespace {

// The minified print, or nothing when the text does not parse.
std::optional<std::string> minify_text(std::string_view text) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  Arena arena;
  ArenaScope scope(arena);
  std::vector<Error> errors;
  auto sheet =
      parse_stylesheet_text(text, BytePos(1), ParserConfig{true, false, true, false}, errors);
  if (!sheet) return std::nullopt;
  minify(*sheet);
  return print_stylesheet(*sheet, true);
}

TEST(CssMinifierFixedPoint, RandomSheets) {
  // QUARN_CSS_SHEETS=N for a longer run by hand.
  const char* env = std::getenv("QUARN_CSS_SHEETS");
  const uint64_t count = env ? std::strtoull(env, nullptr, 10) : 3000;
  uint64_t failed = 0;
  for (uint64_t seed = 0; seed < count; ++seed) {
    std::string text = testing::RandomSheet(seed).sheet();
    auto once = minify_text(text);
    if (!once) continue;
    auto twice = minify_text(*once);
    ASSERT_TRUE(twice) << "the minified print does not parse: " << *once;
    if (*twice == *once) continue;
    if (++failed > 20) continue;
    size_t at = 0;
    while (at < once->size() && at < twice->size() && (*once)[at] == (*twice)[at]) ++at;
    size_t from = at > 60 ? at - 60 : 0;
    ADD_FAILURE() << "seed " << seed << ", near\n  once:  " << once->substr(from, 120)
                  << "\n  twice: " << twice->substr(from, 120);
  }
  EXPECT_EQ(failed, 0u) << "of " << count << " sheets";
}

// The stylesheets of tools/css_corpus.json that are installed.
std::vector<std::string> corpus_sheets() {
  std::string listing =
      quarn::testing::read_file(quarn::testing::source_root() / "tools" / "css_corpus.json");
  std::vector<std::string> out;
  for (size_t at = listing.find('"'); at != std::string::npos;) {
    size_t end = listing.find('"', at + 1);
    if (end == std::string::npos) break;
    auto file = quarn::testing::node_modules() / listing.substr(at + 1, end - at - 1);
    if (std::filesystem::exists(file)) out.push_back(quarn::testing::read_file(file));
    at = listing.find('"', end + 1);
  }
  return out;
}

// Where a second run differs from the first, or nothing.
std::string second_run_difference(const std::string& once) {
  auto twice = minify_text(once);
  if (!twice) return "the minified print does not parse: " + once.substr(0, 200);
  if (*twice == once) return "";
  size_t at = 0;
  while (at < once.size() && at < twice->size() && once[at] == (*twice)[at]) ++at;
  size_t from = at > 60 ? at - 60 : 0;
  return "near\n  once:  " + once.substr(from, 120) + "\n  twice: " + twice->substr(from, 120);
}

// Pieces of the real stylesheets, broken the way edits and truncation break
// them: cut, bytes dropped or repeated, stray brackets, quotes and at-rules.
class Mutator {
 public:
  explicit Mutator(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 7) {}

  std::string mutate(const std::string& sheet) {
    size_t len = 64 + below(2048);
    size_t from = below(sheet.size() > len ? sheet.size() - len : 1);
    std::string s = sheet.substr(from, len);
    int edits = 1 + static_cast<int>(below(4));
    for (int i = 0; i < edits && !s.empty(); ++i) {
      size_t at = below(s.size());
      size_t n = 1 + below(s.size() - at < 16 ? s.size() - at : 16);
      switch (below(5)) {
        case 0:
          s.erase(at, n);
          break;
        case 1:
          s.insert(at, s.substr(at, n));
          break;
        case 2: {
          static const char* const bits[] = {
              "{",  "}",     "(",   ")",  "[",  "]",  ";",         ":",
              "\"", "'",     "\\",  "/*", "*/", "!",  "@media x{", "@keyframes k{",
              "&{", "from ", "to{", "%",  "-",  "e3", ",",         " "};
          s.insert(at, bits[below(sizeof bits / sizeof bits[0])]);
          break;
        }
        case 3:
          s.resize(at);
          break;
        default: {
          size_t to = below(s.size());
          std::swap(s[at], s[to]);
          break;
        }
      }
    }
    return s;
  }

 private:
  uint64_t state_;
  // splitmix64
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
};

// The corpus sheets whole, and seeded breakages of pieces of them: whatever
// the first run makes of a sheet, the second run keeps.
TEST(CssMinifierFixedPoint, CorpusAndBrokenPiecesOfIt) {
  std::vector<std::string> sheets = corpus_sheets();
  if (sheets.empty()) QUARN_SKIP_WITHOUT_INPUT() << "the CSS corpus is not installed";
  for (size_t i = 0; i < sheets.size(); ++i) {
    auto once = minify_text(sheets[i]);
    ASSERT_TRUE(once) << "corpus sheet " << i << " does not parse";
    std::string diff = second_run_difference(*once);
    EXPECT_EQ(diff, "") << "corpus sheet " << i;
  }
  // QUARN_CSS_MUTATIONS=N for a longer run by hand.
  const char* env = std::getenv("QUARN_CSS_MUTATIONS");
  const uint64_t count = env ? std::strtoull(env, nullptr, 10) : 4000;
  uint64_t failed = 0;
  for (uint64_t seed = 0; seed < count; ++seed) {
    std::string text = Mutator(seed).mutate(sheets[seed % sheets.size()]);
    auto once = minify_text(text);
    if (!once) continue;
    std::string diff = second_run_difference(*once);
    if (diff.empty()) continue;
    if (++failed <= 20) ADD_FAILURE() << "mutation " << seed << ", " << diff;
  }
  EXPECT_EQ(failed, 0u) << "of " << count << " broken pieces";
}

}  // namespace
}  // namespace quarn::css
