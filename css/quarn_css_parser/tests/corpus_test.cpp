// Real stylesheets from npm packages (installed by scripts/setup) parse with no
// recorded error and without taking the rest-of-input recovery path.
#include <gtest/gtest.h>

#include <filesystem>

#include "css_test_util.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"

namespace quarn::css {
namespace {

using quarn::testing::node_modules;

// Feeds a fixed list of stylesheets, given relative to node_modules, through parse_stylesheet_text
// and checks each result for errors, recovery and emptiness. Entries may be missing, so a final
// count guards against a run that tested too little.
const char* const kFiles[] = {
    "bootstrap/dist/css/bootstrap.css",
    "bootstrap/dist/css/bootstrap.min.css",
    "bootstrap/dist/css/bootstrap-grid.css",
    "bootstrap/dist/css/bootstrap-reboot.css",
    "bootstrap/dist/css/bootstrap-utilities.css",
    "bootstrap/dist/css/bootstrap.rtl.css",
    "bulma/css/bulma.css",
    "bulma/css/bulma.min.css",
    "animate.css/animate.css",
    "animate.css/animate.min.css",
    "normalize.css/normalize.css",
    "@fortawesome/fontawesome-free/css/all.css",
    "@fortawesome/fontawesome-free/css/all.min.css",
    "@fortawesome/fontawesome-free/css/v4-shims.css",
    "tailwindcss/preflight.css",
    "tailwindcss/theme.css",
    "tailwindcss/index.css",
    "tailwindcss/utilities.css",
};

TEST(CssCorpus, RealStylesheetsParseCleanly) {
  // One package directory stands for the whole install: without it the test is skipped, not
  // failed.
  if (!std::filesystem::exists(node_modules() / "bootstrap"))
    QUARN_SKIP_WITHOUT_INPUT() << "node_modules is absent";
  int parsed = 0;
  for (const char* name : kFiles) {
    auto path = node_modules() / name;
    if (!std::filesystem::exists(path)) continue;
    std::string text = quarn::testing::read_file(path);
    // A new arena for each file, declared before the sheet so that it is destroyed after it.
    Arena arena;
    ArenaScope scope(arena);
    std::vector<Error> errors;
    auto sheet =
        parse_stylesheet_text(text, BytePos(1), ParserConfig{true, false, true, false}, errors);
    // Stops the test on failure, because the checks below dereference sheet.
    ASSERT_TRUE(sheet) << name;
    EXPECT_TRUE(errors.empty()) << name << ": " << (errors.empty() ? "" : error_debug(errors[0]));
    for (const auto& r : sheet->rules) EXPECT_FALSE(r.is_list_of_component_values()) << name;
    EXPECT_GT(sheet->rules.size(), 0u) << name;
    ++parsed;
  }
  // With 18 paths listed, up to six can be absent before this fails.
  EXPECT_GE(parsed, 12);
}

}  // namespace
}  // namespace quarn::css
