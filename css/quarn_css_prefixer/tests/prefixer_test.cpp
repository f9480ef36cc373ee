// The prefixer's feature table and its rules, through parse, prefix, print.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "quarn/css/codegen/codegen.h"
#include "quarn/css/parser/parser.h"
#include "quarn/css/prefixer/prefixer.h"
#include "quarn/preset_env_base/lib.h"

namespace quarn::css {
namespace {

using Texts = std::map<std::string, std::string>;

// Turns rows of browser name and version text into the positional array the prefixer compares. The
// slot index comes from a linear search of kBrowserNames, so the rows in these tests don't depend
// on the order of that list. Browsers a row doesn't name keep their default value.
BrowserVersions versions_of(const Texts& texts) {
  BrowserVersions out;
  for (const auto& [browser, text] : texts) {
    bool found = false;
    for (std::size_t i = 0; i < preset_env_base::kBrowserNames.size(); ++i)
      if (preset_env_base::kBrowserNames[i] == browser) {
        out.versions[i] = preset_env_base::version_from_str(text);
        found = true;
      }
    // A misspelt name would otherwise leave its slot at the default and read as a browser without
    // a bound, so the mistake is reported here by name.
    EXPECT_TRUE(found) << browser;
  }
  return out;
}

// Each test runs in a process of its own, so these threads are the table's
// first users: they all wait for the one build and see the same table.
TEST(PrefixData, ConcurrentFirstUseBuildsOneTable) {
  // Start gate: threads spin on it until the last one has been created, so the first lookups
  // overlap instead of running one after another.
  std::atomic<bool> go{false};
  std::vector<const PrefixBounds*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      // Each thread writes its own element of a vector that is already at full size, so no lock is
      // needed. The index is captured by value because the loop variable goes on changing while
      // the threads wait.
      seen[i] = find_prefix_bounds("-webkit-hyphens");
    });
  go = true;
  // Joining orders the threads' writes before the reads below.
  for (auto& t : threads) t.join();
  for (const auto* b : seen) {
    ASSERT_NE(b, nullptr);
    // The addresses are compared, not the contents: a second build would hold equal bounds at
    // another address and still fail.
    EXPECT_EQ(b, seen[0]);
  }
}

// Pins the table by its size and by sample rows. A change to the feature data that adds or drops a
// key must update the count, and one that moves a bound of a sampled row must update that row.
TEST(PrefixData, HoldsTheFeatureKeysAndTheTellingRowsExactly) {
  EXPECT_EQ(prefix_data_size(), 345u);
  struct Row {
    const char* key;
    Texts lower, upper;
  };
  // Lower and upper bounds are separate maps because a browser may have just one of them.
  // "-webkit-hyphens" has lower bounds for ios and safari and no upper ones, a range that is still
  // open; "-webkit-box-shadow" has an upper bound for edge and no lower one.
  const Row rows[] = {
      {"@-ms-viewport",
       {{"edge", "12"}, {"ie", "10"}, {"op_mob", "11"}},
       {{"edge", "18"}, {"ie", "11"}, {"op_mob", "12.1"}}},
      {"@-webkit-keyframes",
       {{"android", "4.4"}, {"chrome", "4"}, {"ios", "3.2"}, {"opera", "12"}, {"safari", "4"}},
       {{"android", "4.4.4"}, {"chrome", "42"}, {"ios", "8.4"}, {"opera", "29"}, {"safari", "8"}}},
      {"-webkit-mask-clip",
       {{"and_chr", "92"},
        {"android", "2.1"},
        {"chrome", "4"},
        {"edge", "79"},
        {"ios", "3.2"},
        {"op_mob", "64"},
        {"opera", "15"},
        {"safari", "4"},
        {"samsung", "4"}},
       {{"ios", "15.3"}, {"safari", "15.3"}}},
      {"-webkit-box-shadow",
       {{"android", "2.1"}, {"chrome", "4"}, {"ios", "3.2"}, {"safari", "3.1"}},
       {{"android", "3"}, {"chrome", "9"}, {"edge", "83"}, {"ios", "4.3"}, {"safari", "5"}}},
      {"-webkit-hyphens", {{"ios", "4.2"}, {"safari", "5.1"}}, {}},
      {"-ms-pan-x", {{"ie", "10"}}, {{"ie", "10"}}},
      {"opacity",
       {{"chrome", "4"},
        {"edge", "12"},
        {"firefox", "2"},
        {"samsung", "4"},
        {"ios", "3.2"},
        {"opera", "10"},
        {"safari", "3.1"},
        {"ie", "6"}},
       {{"chrome", "77"}, {"edge", "78"}, {"firefox", "69"}, {"samsung", "11.2"}}},
      {"word-wrap",
       {{"chrome", "4"},
        {"edge", "12"},
        {"safari", "3.1"},
        {"firefox", "3.5"},
        {"opera", "11.5"},
        {"ie", "6"},
        {"ios", "3.2"},
        {"android", "2.1"}},
       {{"chrome", "22"},
        {"edge", "17"},
        {"safari", "6"},
        {"firefox", "48"},
        {"opera", "11.5"},
        {"ie", "11"},
        {"ios", "6.1"},
        {"android", "4.3.0"}}},
      {"calc-nested",
       {{"chrome", "4"},
        {"edge", "12"},
        {"safari", "3.1"},
        {"firefox", "2"},
        {"opera", "10"},
        {"ie", "6"},
        {"ios", "3.2"},
        {"samsung", "4"}},
       {{"chrome", "50"},
        {"edge", "15"},
        {"safari", "10.1"},
        {"firefox", "47"},
        {"opera", "37"},
        {"ios", "10.3"},
        {"samsung", "4"}}},
      {"display:multi-keyword-values",
       {{"chrome", "4"},
        {"edge", "12"},
        {"samsung", "4"},
        {"opera", "10"},
        {"ie", "6"},
        {"safari", "3.1"},
        {"ios", "3.2"},
        {"firefox", "2"}},
       {{"safari", "14.1"}, {"ios", "14.8"}, {"firefox", "69"}}},
      {"color-adjust", {{"firefox", "48"}}, {{"firefox", "96"}}},
      {"-moz-available", {{"firefox", "3"}}, {}},
      {"::-moz-selection", {{"firefox", "2"}}, {{"firefox", "61"}}},
      {"-webkit-calc()",
       {{"chrome", "19"}, {"ios", "6.0"}, {"safari", "6"}},
       {{"chrome", "25"}, {"ios", "6.1"}, {"safari", "6"}}},
      {"-webkit-min-device-pixel-ratio",
       {{"android", "2.3"}, {"chrome", "4"}, {"safari", "4"}, {"ios", "4.0"}, {"op_mob", "10"}},
       {{"android", "4.3"},
        {"chrome", "28"},
        {"safari", "15.6"},
        {"ios", "15.5"},
        {"op_mob", "12"}}},
      {"-webkit-image-set()",
       {{"android", "4.4"},
        {"chrome", "21"},
        {"edge", "79"},
        {"ios", "6.0"},
        {"opera", "15"},
        {"safari", "6"},
        {"samsung", "4"}},
       {{"android", "4.4.4"}, {"ios", "9.3"}, {"safari", "9.1"}}},
      {"-webkit-text-size-adjust",
       {{"edge", "12"}, {"ios", "5.0"}, {"and_ff", "49"}},
       {{"edge", "18"}}},
  };
  for (const auto& row : rows) {
    const PrefixBounds* b = find_prefix_bounds(row.key);
    ASSERT_NE(b, nullptr) << row.key;
    // The whole version array is compared, so a browser present in the table and absent from the
    // row is a mismatch too.
    EXPECT_EQ(b->lower, versions_of(row.lower)) << row.key;
    EXPECT_EQ(b->upper, versions_of(row.upper)) << row.key;
  }
  // An unknown key gives null, which callers can tell from a known key with empty bounds.
  EXPECT_EQ(find_prefix_bounds("-webkit-no-such-thing"), nullptr);
}

// Checks the decision made from the bounds. A version equal to the upper bound still needs the
// prefix: op_mob 12.1 is the last one for "@-ms-viewport", and 12.2 is past it. A range without an
// upper bound never closes, so safari 17 still needs "-webkit-hyphens".
TEST(PrefixData, BoundsAreInclusiveWithTheAndroidFallbackToChrome) {
  struct Case {
    const char* feature;
    Texts targets;
    bool fallback, needed;
  };
  // "opacity" has no android row, so android is judged by chrome's range of 4 to 77: 50 is inside
  // and 100 outside. Where android has its own row, as in "@-webkit-keyframes", 4.4 meets that
  // lower bound. Edge 18 needs no "-webkit-box-shadow" since edge has no lower bound there, and
  // node has no bounds at all. The fallback flag settles a feature missing from the table, but
  // with no targets the answer is yes even when the flag is false.
  const Case cases[] = {
      {"opacity", {{"android", "50"}}, false, true},
      {"opacity", {{"android", "100"}}, false, false},
      {"-ms-pan-x", {{"ie", "10"}}, false, true},
      {"-ms-pan-x", {{"ie", "11"}}, false, false},
      {"-webkit-hyphens", {{"safari", "17"}}, false, true},
      {"-webkit-box-shadow", {{"edge", "18"}}, false, false},
      {"@-webkit-keyframes", {{"android", "4.4"}}, false, true},
      {"@-webkit-keyframes", {{"node", "20"}}, false, false},
      {"@-ms-viewport", {{"op_mob", "12.1"}}, false, true},
      {"@-ms-viewport", {{"op_mob", "12.2"}}, false, false},
      {"word-wrap", {{"android", "4.3"}}, false, true},
      {"-webkit-image-set()", {{"and_chr", "100"}}, false, false},  // no fallback from and_chr
      {"no-such-feature", {{"chrome", "10"}}, true, true},
      {"no-such-feature", {{"chrome", "10"}}, false, false},
      {"no-such-feature", {}, false, true},  // no targets: every form
  };
  for (const auto& c : cases)
    EXPECT_EQ(needs_prefix(c.feature, versions_of(c.targets), c.fallback), c.needed) << c.feature;
}

TEST(PrefixData, ReaderRejectsMalformedTables) {
  // The accepted shapes: a pair of lower and upper bounds, each an object keyed by browser or an
  // array by position in which null skips a slot. A version may be a string or a plain number.
  EXPECT_TRUE(read_prefix_data(R"({"a":[{"chrome":"4"},{"ie":12}],"b":[[null,"5"],{}]})").is_ok());
  // In order: one bound instead of two, three bounds, an unknown browser, the same browser twice,
  // text that isn't a version, a value of the wrong type, a top level that isn't an object, and
  // text after the closing brace.
  const char* bad[] = {
      R"({"a":[{}]})",
      R"({"a":[{},{},{}]})",
      R"({"a":[{"netscape":"4"},{}]})",
      R"({"a":[{"ie":"6","ie":"7"},{}]})",
      R"({"a":[{"ie":"six"},{}]})",
      R"({"a":[{"ie":true},{}]})",
      R"([])",
      R"({"a":[{},{}]} x)",
  };
  for (const char* text : bad) EXPECT_TRUE(read_prefix_data(text).is_err()) << text;
  auto unknown = read_prefix_data(R"({"a":[{"netscape":"4"},{}]})");
  ASSERT_TRUE(unknown.is_err());
  EXPECT_NE(unknown.error().find("netscape"), std::string::npos);
  // "bun" doesn't occur in the input, so finding it shows that the message lists accepted browser
  // names next to the rejected one.
  EXPECT_NE(unknown.error().find("bun"), std::string::npos);
}

// Parses `css`, runs the prefixer with `query` (empty: no targets) and prints
// it minified.
std::string prefix(const std::string& query, const std::string& css) {
  // The arena is declared first and so destroyed last, after the scope and the sheet. The printed
  // text leaves as an owning string and doesn't depend on it.
  Arena arena;
  ArenaScope scope(arena);
  std::vector<Error> errors;
  auto sheet = parse_stylesheet_text(css, BytePos(1), ParserConfig{}, errors);
  EXPECT_TRUE(sheet.is_ok() && errors.empty()) << css;
  // EXPECT_TRUE records a failure and carries on, so this return keeps a failed parse from being
  // dereferenced below.
  if (!sheet.is_ok()) return {};
  PrefixerOptions options;
  // An empty query leaves the targets unset rather than setting an empty query, which is how a
  // case asks for every form.
  if (!query.empty()) {
    preset_env_base::Targets t;
    t.query.single = query;
    options.targets = t;
  }
  auto p = prefixer(options);
  EXPECT_TRUE(p.is_ok());
  prefix_stylesheet(*p, *sheet);
  return print_stylesheet(*sheet, true, nullptr);
}

// One run of prefix(): the output is compared as exact text, so the order of the copies and the
// minified spacing count as well.
struct RuleCase {
  const char* query;
  const char* input;
  const char* output;
};

// Copies stand before the declaration they come from, so a browser that understands both keeps the
// standard one, the last to be declared. Each expected string fixes that order, which a rule must
// keep when it is changed.
TEST(Prefixer, DeclarationRulesWithoutTargets) {
  // Some legacy values are computed. "order:2" becomes ordinal group 3, since the old groups count
  // from 1 and order from 0. "flex:2 1 0" gives box-flex 2, and its -ms- form needs the unit, so 0
  // becomes 0px. "opacity:33.3333%" becomes .33333. Names are matched without regard to case, so
  // "hidden HIDDEN" folds into one keyword. A copy the author already wrote is left out: with
  // -webkit-box-shadow present, just the -moz- one is added. "!important" is carried to the
  // copies, and a custom property keeps its value untouched.
  const RuleCase cases[] = {
      {"", "a{flex:none}",
       "a{-webkit-box-flex:0;-webkit-flex:none;-moz-box-flex:0;-ms-flex:none;flex:none}"},
      {"", "a{flex:2 1 0}",
       "a{-webkit-box-flex:2;-webkit-flex:2 1 0;-moz-box-flex:2;-ms-flex:2 1 0px;flex:2 1 0}"},
      {"", "a{order:2}",
       "a{-webkit-box-ordinal-group:3;-webkit-order:2;-moz-box-ordinal-group:3;-ms-flex-order:2;"
       "order:2}"},
      {"", "a{display:flex}",
       "a{display:-webkit-box;display:-webkit-flex;display:-moz-box;display:-ms-flexbox;display:"
       "flex}"},
      {"", "a{display:inline-flex}",
       "a{display:-webkit-inline-box;display:-webkit-inline-flex;display:-moz-inline-box;"
       "display:-ms-inline-flexbox;display:inline-flex}"},
      {"", "a{display:flex inline}", "a{display:inline-flex;display:flex inline}"},
      {"", "a{display:flow list-item inline}",
       "a{display:inline list-item;display:flow list-item inline}"},
      {"", "a{display:block inline}", "a{display:block inline}"},
      {"", "a{filter:alpha(opacity=50)}", "a{filter:alpha(opacity=50)}"},
      {"", "a{filter:blur(2px)}", "a{-webkit-filter:blur(2px);filter:blur(2px)}"},
      {"", "a{opacity:33.3333%}", "a{opacity:.33333;opacity:33.3333%}"},
      {"", "a{cursor:grab}", "a{cursor:-webkit-grab;cursor:-moz-grab;cursor:grab}"},
      {"", "a{justify-content:space-around}",
       "a{-webkit-justify-content:space-around;-ms-flex-pack:distribute;justify-content:space-"
       "around}"},
      {"", "a{flex-direction:column-reverse}",
       "a{-webkit-box-orient:vertical;-webkit-box-direction:reverse;-webkit-flex-direction:column-"
       "reverse;"
       "-moz-box-orient:vertical;-moz-box-direction:reverse;-ms-flex-direction:column-reverse;"
       "flex-direction:column-reverse}"},
      {"", "a{flex-flow:wrap column}",
       "a{-webkit-box-orient:vertical;-webkit-box-direction:normal;-webkit-flex-flow:wrap column;"
       "-moz-box-orient:vertical;-moz-box-direction:normal;-ms-flex-flow:wrap "
       "column;flex-flow:wrap column}"},
      {"", "a{place-self:auto center}",
       "a{-webkit-align-self:auto;-ms-flex-item-align:auto;align-self:auto;justify-self:center;"
       "place-self:auto center}"},
      {"", "a{animation:fade 1s REVERSE}", "a{animation:fade 1s REVERSE}"},
      {"", "a{transform:translatez(0)}",
       "a{-webkit-transform:translatez(0);-moz-transform:translatez(0);transform:translatez(0)}"},
      {"", "a{transition:transform 1s}",
       "a{-webkit-transition:-webkit-transform 1s;-moz-transition:-moz-transform "
       "1s;-o-transition:-o-transform 1s;"
       "transition:-webkit-transform 1s;transition:-moz-transform 1s;transition:-o-transform 1s;"
       "transition:transform 1s}"},
      {"", "a{break-before:avoid}",
       "a{-webkit-column-break-before:avoid;page-break-before:avoid;break-before:avoid}"},
      {"", "a{break-after:page}", "a{page-break-after:always;break-after:page}"},
      {"", "a{break-inside:avoid-page}", "a{break-inside:avoid-page}"},
      {"", "a{overscroll-behavior:contain auto}",
       "a{-ms-scroll-chaining:none;overscroll-behavior:contain auto}"},
      {"", "a{writing-mode:vertical-rl;direction:rtl}",
       "a{-webkit-writing-mode:vertical-rl;-ms-writing-mode:bt-rl;writing-mode:vertical-rl;"
       "direction:rtl}"},
      {"", "a{unicode-bidi:plaintext}",
       "a{unicode-bidi:-webkit-plaintext;unicode-bidi:-moz-plaintext;unicode-bidi:plaintext}"},
      {"", "a{touch-action:pan-x}",
       "a{-ms-touch-action:-ms-pan-x;-ms-touch-action:pan-x;touch-action:pan-x}"},
      {"", "a{image-rendering:pixelated}",
       "a{-ms-interpolation-mode:nearest-neighbor;image-rendering:-webkit-optimize-contrast;"
       "image-rendering:-moz-crisp-edges;image-rendering:-o-pixelated;image-rendering:pixelated}"},
      {"", "a{overflow:hidden auto}", "a{overflow-x:hidden;overflow-y:auto;overflow:hidden auto}"},
      {"", "a{overflow:hidden HIDDEN}", "a{overflow:hidden;overflow:hidden HIDDEN}"},
      {"", "a{position:sticky}", "a{position:-webkit-sticky;position:sticky}"},
      {"", "a{width:stretch}",
       "a{width:-webkit-fill-available;width:-moz-available;width:stretch}"},
      {"", "a{grid-template-columns:repeat(2,min-content)}",
       "a{grid-template-columns:repeat(2,-webkit-min-content);grid-template-columns:repeat(2,min-"
       "content)}"},
      {"", "a{box-shadow:0 0 4px red;-webkit-box-shadow:none}",
       "a{-moz-box-shadow:0 0 4px red;box-shadow:0 0 4px red;-webkit-box-shadow:none}"},
      {"", "a{user-select:contain}",
       "a{-webkit-user-select:contain;-moz-user-select:contain;-ms-user-select:element;user-select:"
       "contain}"},
      {"", "a{text-decoration:underline}", "a{text-decoration:underline}"},
      {"", "a{print-color-adjust:exact}",
       "a{color-adjust:exact;-webkit-print-color-adjust:exact;print-color-adjust:exact}"},
      {"", "a{background-size:cover!important}",
       "a{-webkit-background-size:cover!important;-moz-background-size:cover!important;"
       "-o-background-size:cover!important;background-size:cover!important}"},
      {"", "a{--x:linear-gradient(red,blue)}", "a{--x:linear-gradient(red,blue)}"},
      {"", "@font-face{src:url(a.woff) format(WOFF2)}",
       "@font-face{src:url(a.woff)format(\"woff2\");src:url(a.woff)format(WOFF2)}"},
  };
  // The input is the failure message, so a broken row can be found without counting; the loop goes
  // on to the remaining rows after a failure.
  for (const auto& c : cases) EXPECT_EQ(prefix(c.query, c.input), c.output) << c.input;
}

// Covers rewrites inside a value, where the argument syntax of the older function differs and a
// new name alone wouldn't do.
TEST(Prefixer, ValueRewriters) {
  // Old gradients name the side they start from, so "to top left" becomes "bottom right" and 0deg,
  // which runs upward, becomes "bottom". Their angles run counter-clockwise from the right: 120deg
  // turns into 90 - 120 = -30, that is 330deg. -90deg equals 270deg, runs to the left and starts
  // at "right". cross-fade() gets a copy when just the first image has a percentage, with 25%
  // moved to the end as .25. Nested calc() becomes plain brackets, and clamp(a,b,c) becomes
  // max(a,min(b,c)).
  const RuleCase cases[] = {
      {"", "a{background:linear-gradient(0deg,red,blue),linear-gradient(120deg,red,blue)}",
       "a{background:-webkit-linear-gradient(bottom,red,blue),-webkit-linear-gradient(330deg,red,"
       "blue);"
       "background:-moz-linear-gradient(bottom,red,blue),-moz-linear-gradient(330deg,red,blue);"
       "background:-o-linear-gradient(bottom,red,blue),-o-linear-gradient(330deg,red,blue);"
       "background:linear-gradient(0deg,red,blue),linear-gradient(120deg,red,blue)}"},
      {"safari 6", "a{background:linear-gradient(to top left,red,blue)}",
       "a{background:-webkit-linear-gradient(bottom right,red,blue);"
       "background:linear-gradient(to top left,red,blue)}"},
      {"safari 6", "a{background:linear-gradient(-90deg,red,blue)}",
       "a{background:-webkit-linear-gradient(right,red,blue);background:linear-gradient(-90deg,red,"
       "blue)}"},
      {"safari 6", "a{background:radial-gradient(circle at 10px 20px,red,blue)}",
       "a{background:-webkit-radial-gradient(10px 20px,circle,red,blue);"
       "background:radial-gradient(circle at 10px 20px,red,blue)}"},
      {"", "a{background-image:cross-fade(url(a.png) 25%,url(b.png) 50%)}",
       "a{background-image:cross-fade(url(a.png)25%,url(b.png)50%)}"},
      {"", "a{background-image:cross-fade(url(a.png) 25%,url(b.png))}",
       "a{background-image:-webkit-cross-fade(url(a.png),url(b.png),.25);"
       "background-image:cross-fade(url(a.png)25%,url(b.png))}"},
      {"", "a{background-image:image-set(\"a.png\" 1x,\"b.png\" 2x)}",
       "a{background-image:-webkit-image-set(url(\"a.png\")1x,url(\"b.png\")2x);"
       "background-image:image-set(\"a.png\"1x,\"b.png\"2x)}"},
      {"", "a{width:calc(100% - calc(2 * 10px))}",
       "a{width:-webkit-calc(100% - (2*10px));width:-moz-calc(100% - (2*10px));width:calc(100% - "
       "(2*10px));"
       "width:calc(100% - calc(2*10px))}"},
      {"", "a{font-size:clamp(1rem,2.5vw,2rem)}",
       "a{font-size:max(1rem,min(2.5vw,2rem));font-size:clamp(1rem,2.5vw,2rem)}"},
  };
  for (const auto& c : cases) EXPECT_EQ(prefix(c.query, c.input), c.output) << c.input;
}

// Selector copies are whole rules rather than extra selectors in one list, because a browser drops
// a rule whose list holds a selector it can't parse. Media queries are the opposite case: an
// unknown query leaves the others working, so the new ones join the same list.
TEST(Prefixer, RuleSelectorMediaAndSupportsCopies) {
  // Resolutions become pixel ratios by dividing by 96dpi: 192dpi gives 2, 144dpi gives 1.5, and
  // 75.59dpcm times 2.54 is about 192dpi, printed as 2. A vendor's @keyframes copy holds that
  // vendor's declarations alone, while the unprefixed rule gets them for the three vendors. An
  // @-webkit-keyframes rule already in the sheet isn't repeated. A @supports test is widened with
  // "or" inside its own brackets, and one that already lists the forms stays as it is.
  const RuleCase cases[] = {
      {"", "input::placeholder{color:red}",
       "input::-webkit-input-placeholder{color:red}input:-moz-placeholder{color:red}"
       "input::-moz-placeholder{color:red}input:-ms-input-placeholder{color:red}"
       "input::-ms-input-placeholder{color:red}input::placeholder{color:red}"},
      {"", "a:any-link,b:read-only{color:red}",
       "a:-webkit-any-link,b:read-only{color:red}a:-moz-any-link,b:-moz-read-only{color:red}"
       "a:any-link,b:read-only{color:red}"},
      {"", ":not(:fullscreen){color:red}",
       ":not(:-webkit-full-screen){color:red}:not(:-moz-full-screen){color:red}:not(:-ms-"
       "fullscreen){color:red}"
       ":not(:fullscreen){color:red}"},
      // The second rule's copies equal the first ones as inserted.
      {"", ".x::selection{color:red}.x::selection{color:red}",
       ".x::-moz-selection{color:red}.x::selection{color:red}.x::selection{color:red}"},
      {"", "@media screen,(min-resolution:192dpi){a{color:red}}",
       "@media screen,(min-resolution:192dpi),(-webkit-min-device-pixel-ratio:2),"
       "(min--moz-device-pixel-ratio:2){a{color:red}}"},
      {"", "@media (max-resolution:75.59dpcm),(min-resolution:144dpi){a{color:red}}",
       "@media(max-resolution:75.59dpcm),(min-resolution:144dpi),(-webkit-max-device-pixel-ratio:2)"
       ","
       "(max--moz-device-pixel-ratio:2),(-webkit-min-device-pixel-ratio:1.5),"
       "(min--moz-device-pixel-ratio:1.5){a{color:red}}"},
      {"", "@media print{@keyframes x{to{color:red}}}",
       "@media print{@-webkit-keyframes x{to{color:red}}@-moz-keyframes x{to{color:red}}"
       "@-o-keyframes x{to{color:red}}@keyframes x{to{color:red}}}"},
      {"", "@keyframes x{to{transform:none}}",
       "@-webkit-keyframes x{to{-webkit-transform:none;transform:none}}"
       "@-moz-keyframes x{to{-moz-transform:none;transform:none}}"
       "@-o-keyframes x{to{-o-transform:none;transform:none}}"
       "@keyframes "
       "x{to{-webkit-transform:none;-moz-transform:none;-o-transform:none;transform:none}}"},
      {"", "@-webkit-keyframes x{to{color:red}}@keyframes x{to{color:red}}",
       "@-webkit-keyframes x{to{color:red}}@-moz-keyframes x{to{color:red}}@-o-keyframes "
       "x{to{color:red}}"
       "@keyframes x{to{color:red}}"},
      {"", "@--x foo{a{color:red}}", "@--x foo{a{color:red}}"},
      {"", "@supports (display:flex){a{color:red}}",
       "@supports((display:flex)or (display:-webkit-box)or (display:-webkit-flex)or "
       "(display:-moz-box)or "
       "(display:-ms-flexbox)){a{color:red}}"},
      {"",
       "@supports (display:flex) or (display:-webkit-box) or (display:-webkit-flex) or "
       "(display:-moz-box) or "
       "(display:-ms-flexbox){a{color:red}}",
       "@supports(display:flex)or (display:-webkit-box)or (display:-webkit-flex)or "
       "(display:-moz-box)or "
       "(display:-ms-flexbox){a{color:red}}"},
      {"", "@import url(a.css) supports(display:flex);",
       "@import url(a.css)supports((display:flex)or (display:-webkit-box)or "
       "(display:-webkit-flex)or "
       "(display:-moz-box)or (display:-ms-flexbox));"},
  };
  for (const auto& c : cases) EXPECT_EQ(prefix(c.query, c.input), c.output) << c.input;
}

// The same rules with the table deciding which copies are written. Versions are picked near the
// ends of ranges, so a wrong bound shows up as an extra or a lost copy.
TEST(Prefixer, TargetsSelectTheForms) {
  // Chrome 40 needs a prefix for user-select and for nothing else in its row. IE 10 takes the -ms-
  // pan values and IE 11 doesn't, as that range begins and ends at 10. Percentages in opacity are
  // rewritten for chrome 70, inside the range that ends at 77.
  const RuleCase cases[] = {
      {"chrome 40",
       "a{display:flex;transition:transform 1s;user-select:none;width:calc(1px + 2px)}",
       "a{display:flex;transition:transform "
       "1s;-webkit-user-select:none;user-select:none;width:calc(1px + 2px)}"},
      {"ie 10", "a{touch-action:pan-x pan-y;display:flex}",
       "a{-ms-touch-action:-ms-pan-x -ms-pan-y;-ms-touch-action:pan-x pan-y;touch-action:pan-x "
       "pan-y;"
       "display:-ms-flexbox;display:flex}"},
      {"ie 11", "a{touch-action:pan-x}", "a{touch-action:pan-x}"},
      {"safari 9", "a{position:sticky;display:flex;hyphens:auto}",
       "a{position:-webkit-sticky;position:sticky;display:flex;-webkit-hyphens:auto;"
       "hyphens:auto}"},
      {"firefox 100", "a{display:flex;opacity:50%}", "a{display:flex;opacity:50%}"},
      {"chrome 70", "a{opacity:50%}", "a{opacity:.5;opacity:50%}"},
      // display's -webkit- copy and the clamp() rewrite make the same
      // fallback: it is written once.
      {"safari 3", "a:any-link{display:clamp(1px,2vw,3px)}",
       "a:-webkit-any-link{display:max(1px,min(2vw,3px));display:clamp(1px,2vw,3px)}"
       "a:-moz-any-link{display:clamp(1px,2vw,3px)}"
       "a:any-link{display:max(1px,min(2vw,3px));display:clamp(1px,2vw,3px)}"},
      {"safari 3", "a{display:clamp(1px,2vw,3px)}",
       "a{display:max(1px,min(2vw,3px));display:clamp(1px,2vw,3px)}"},
  };
  // The query is printed too, because the same input may appear under several targets.
  for (const auto& c : cases)
    EXPECT_EQ(prefix(c.query, c.input), c.output) << c.query << " " << c.input;

  // A query that names no known browser fails when the prefixer is built, before it has seen a
  // stylesheet.
  PrefixerOptions bad;
  preset_env_base::Targets t;
  t.query.single = "no such browser 4";
  bad.targets = t;
  auto p = prefixer(bad);
  ASSERT_TRUE(p.is_err());
  EXPECT_EQ(p.error().message, "failed to parse targets");
}

TEST(PrefixerValueLists, CloneNonNumericAndAppendDeclarations) {
  Arena arena;
  ArenaScope scope(arena);
  std::vector<Error> errors;
  // One value list with a function, a percentage, a dimension, a number and an identifier, so each
  // kind is either kept or dropped in the checks below.
  auto sheet = parse_stylesheet_text("a{b:cross-fade(url(a.png) 25%, url(b.png)) 50% 10px 2 x}",
                                     BytePos(1), ParserConfig{}, errors);
  ASSERT_TRUE(sheet.is_ok());
  // A reference into the sheet, which therefore has to stay alive and unchanged while decl is
  // used.
  auto& decl = sheet->rules[0].qualified_rule().block.value[0].declaration();
  Vec<ComponentValue> kept = clone_non_numeric_values(decl.value);
  ASSERT_EQ(kept.size(), 3u);  // the function, 10px, x
  EXPECT_EQ(kept[0].kind, ComponentValue::Kind::Function);
  // The function is cloned whole: the 25% among its arguments survives, since the filter works on
  // the top level and not inside functions.
  EXPECT_EQ(kept[0].function().value.size(), decl.value[0].function().value.size());
  EXPECT_EQ(kept[1].kind, ComponentValue::Kind::Dimension);
  EXPECT_EQ(kept[2].kind, ComponentValue::Kind::Ident);
  EXPECT_TRUE(clone_non_numeric_values(Vec<ComponentValue>()).empty());

  // Clones are queued so that decl itself stays usable after the queue has been emptied.
  std::vector<Declaration> pending;
  for (int i = 0; i < 3; ++i) pending.push_back(clone(decl));
  Vec<ComponentValue> target;
  append_declarations_as_values(target, pending);
  // The declarations are taken out of the vector, so a caller can go on filling the same one
  // without appending the earlier ones again.
  EXPECT_TRUE(pending.empty());
  ASSERT_EQ(target.size(), 3u);
  EXPECT_EQ(target[2].kind, ComponentValue::Kind::Declaration);
}

}  // namespace
}  // namespace quarn::css

namespace quarn::css {
namespace {

// Zero or a negative count gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Prefixer, DeepInputStaysLinear) {
  // A nested calc collapses level by level without copying the rest.
  const int n = 3000;
  std::string calc = "a{width:" + repeat("calc(1px + ", n) + "1px" + repeat(")", n) + "}";
  std::string out = prefix("chrome 20", calc);
  // The input is already minified, so a longer output means that a prefixed copy stands next to
  // the original.
  EXPECT_GT(out.size(), calc.size());
  // Supports conditions nest through the stack guard.
  std::string supports =
      "@supports " + repeat("(", 20000) + "display:flex" + repeat(")", 20000) + "{a{color:red}}";
  // The -ms- form can appear only if the walk got through 20000 brackets to the declaration and
  // came back with the widened condition.
  EXPECT_NE(prefix("", supports).find("display:-ms-flexbox"), std::string::npos);
  // Style rules nested deeper than four get no selector copies: each copy
  // would carry the rules inside it, copied again.
  std::string nested = repeat(":fullscreen{", 40) + "color:red" + repeat("}", 40);
  // Without the depth limit each level would double the one inside it, and 40 levels would come to
  // 2^40 - 1 renamed selectors.
  out = prefix("firefox 20", nested);
  std::size_t copies = 0;
  // Searching on from one character past the last match counts each occurrence once.
  for (std::size_t at = out.find(":-moz-full-screen"); at != std::string::npos;
       at = out.find(":-moz-full-screen", at + 1))
    ++copies;
  EXPECT_EQ(copies, 15u);  // 1 + 2 + 4 + 8 renamed selectors in the four outer levels
  // Within the limit both the copy and the original of the outer rule hold a copied inner rule, so
  // two levels give 1 + 2 renamed selectors.
  EXPECT_EQ(prefix("firefox 20", ":fullscreen{:fullscreen{color:red}}"),
            ":-moz-full-screen{:-moz-full-screen{color:red}:fullscreen{color:red}}"
            ":fullscreen{:-moz-full-screen{color:red}:fullscreen{color:red}}");
}

}  // namespace
}  // namespace quarn::css
