// The minifier's output is its own fixed point: minifying it again changes
// nothing. Random stylesheets (seeded, the same on every run) cover the
// rewrites' interplay; the real stylesheets of minifier_test.cpp cover
// what frameworks write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "quarn/common/hygiene.h"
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

}  // namespace
}  // namespace quarn::css
