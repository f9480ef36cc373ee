/*
 * Checks how newer CSS syntax is rewritten into older forms, feature by feature, by comparing
 * printed text. A test hands a source string and a mask of feature bits to one helper, which
 * parses, rewrites and prints the sheet, so an expectation depends on the parser and printer as
 * well as on the rewrite. Inputs that must come through as they are sit beside those that change,
 * and mark where a rewrite stops. Expected strings are in the printer's compact form, so a change
 * there shows up here too.
 */
#include <gtest/gtest.h>

#include "quarn/common/testing/small_stack.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/compat/compat.h"
#include "quarn/css/parser/parser.h"

namespace quarn::css {
namespace {

// Both kinds of failure are reported inside the returned string, so a plain string comparison
// fails with the message in view. The arena and its scope are declared first and therefore
// destroyed last, after the sheet that was built while they were current.
std::string compile(std::string_view text, uint64_t features) {
  Arena arena;
  ArenaScope scope(arena);
  std::vector<Error> errors;
  auto sheet =
      parse_stylesheet_text(text, BytePos(1), ParserConfig{true, false, true, false}, errors);
  if (!sheet) return "error: " + error_message(sheet.error());
  CompatCompiler compiler(CompatFeatures{features});
  compile_compat(compiler, sheet->rules);
  std::string out = print_stylesheet(*sheet, true);
  // The output must read back without errors.
  std::vector<Error> again;
  auto reread =
      parse_stylesheet_text(out, BytePos(1), ParserConfig{true, false, true, false}, again);
  // A parse can succeed and still record errors it recovered from, so the list is tested as well
  // as the result.
  if (!reread || !again.empty())
    out += " | does not read back: " + (again.empty() ? std::string() : error_message(again[0]));
  return out;
}

struct Case {
  const char* input;
  const char* output;
};

// Each parent is combined with each nested selector, parents in the outer loop: .a, .b with .c, &
// > .d gives .a .c, .a>.d, .b .c, .b>.d. The parent rule stays in front even when it is left
// empty. A type selector has to open its compound, so &div under .a .b becomes .a div.b. Style
// rules inside a top-level @media are expected to keep their nesting.
TEST(CssCompat, Nesting) {
  const uint64_t f = CompatFeatures::nesting;
  const Case cases[] = {
      {".a, .b { .c, & > .d { x: y } }", ".a,.b{}.a .c,.a>.d,.b .c,.b>.d{x:y}"},
      {".a { color: red; .b { color: blue } }", ".a{color:red}.a .b{color:blue}"},
      {".a { .b { .c { x: y } } }", ".a{}.a .b{}.a .b .c{x:y}"},
      {".a { color: red; @media (min-width: 1px) { color: blue; .b { x: y } } }",
       ".a{color:red}@media(min-width:1px){.a{color:blue}.a .b{x:y}}"},
      {".a { & { x: y } }", ".a{}.a{x:y}"},
      {".a { > .b { } }", ".a{}.a>.b{}"},
      {".a { .b & { } }", ".a{}.b .a{}"},
      {".a { & + & { } }", ".a{}.a+.a{}"},
      {".a { > & { } }", ".a{}.a>.a{}"},
      {".a .b { &.on { } &div { } }", ".a .b{}.a .b.on{}.a div.b{}"},
      // `div&` and `.x&` are one compound each, as `&div` and `&.x` are.
      {".a .b { div& { } .x&.y { } div & { } }", ".a .b{}.a div.b{}.a .b.x.y{}div .a .b{}"},
      {".a, .b { &:is(.x, &.y) { } }", ".a,.b{}.a:is(.x,.a.y,.b.y),.b:is(.x,.a.y,.b.y){}"},
      {".a { @font-face { } }", ".a{@font-face{}}"},
      {".a { @media print { @media (color) { x: y } } }",
       ".a{}@media print{.a{@media(color){x:y}}}"},
      {"@media print { .a { .b { } } }", "@media print{.a{.b{}}}"},
      {".a { @media print { } }", ".a{}@media print{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(compile(c.input, f), c.output) << c.input;
}

// Declarations after a nested rule become a rule of their own after it, so
// the flat rules keep the cascade order of the nested ones.
TEST(CssCompat, NestingKeepsDeclarationsAfterNestedRulesInPlace) {
  // In the first case red, blue, red must stay three rules. Joining both red declarations into the
  // first rule would let blue win, because the selectors have equal specificity and order decides.
  const uint64_t f = CompatFeatures::nesting;
  const Case cases[] = {
      {".a { color: red; & { color: blue } color: red }",
       ".a{color:red}.a{color:blue}.a{color:red}"},
      {".a, .b { x: 1; .c { x: 2 } x: 3; .d { x: 4 } }",
       ".a,.b{x:1}.a .c,.b .c{x:2}.a,.b{x:3}.a .d,.b .d{x:4}"},
      {".a { color: red; @media print { color: blue; .b { x: y } color: green } width: 1px }",
       ".a{color:red}@media print{.a{color:blue}.a .b{x:y}.a{color:green}}.a{width:1px}"},
      {".a { & { .c { x: y } z: w } v: u }", ".a{}.a{}.a .c{x:y}.a{z:w}.a{v:u}"},
  };
  for (const auto& c : cases) EXPECT_EQ(compile(c.input, f), c.output) << c.input;
}

// Conditional rules nested in style rules, many levels deep, on the stack of
// a Node.js worker.
TEST(CssCompat, DeepConditionalRulesInStyleRules) {
  // Parsing, rewriting, printing and reading back all run inside the lambda, so a stage that
  // recursed this deep without a stack guard could overflow.
  constexpr int kDepth = 20000;
  using quarn::testing::repeat;
  quarn::testing::run_on_small_stack([&] {
    std::string input =
        ".a{" + repeat("@media print{&{", kDepth) + "x:y" + repeat("}}", kDepth) + "}";
    // For a depth of 2 this is .a{}@media print{.a{}@media print{.a{x:y}}}. Every level leaves its
    // @media open and closes its own .a rule, so one brace per level remains for the end.
    std::string expected = ".a{}" + repeat("@media print{.a{}", kDepth - 1) +
                           "@media print{.a{x:y}" + repeat("}", kDepth);
    EXPECT_EQ(compile(input, CompatFeatures::nesting), expected);
  });
}

TEST(CssCompat, OnlyNestingLeavesTheRestAlone) {
  // The input holds a custom media query, a hex colour with alpha and a :not() list, which other
  // flags would change. A rewrite that ignored its flag would show up here.
  EXPECT_EQ(
      compile(
          "@custom-media --n (max-width: 30em); @media (--n) { a { b: #f008 } } :not(.x, .y) { }",
          CompatFeatures::nesting),
      "@custom-media --n (max-width:30em);@media(--n){a{b:#f008}}:not(.x,.y){}");
}

TEST(CssCompat, CustomMedia) {
  // With the flag on, definitions disappear from the output and a use is replaced by the condition
  // it names. A name without a definition stays as written.
  const uint64_t f = CompatFeatures::custom_media;
  const char* defs =
      "@custom-media --narrow (max-width: 30em); @custom-media --both (min-width: 10em) and "
      "(max-width: 30em); "
      "@custom-media --either (max-width: 30em), print;";
  const Case cases[] = {
      {"@media (--narrow) {}", "@media(max-width:30em){}"},
      {"@media (--both) and (color) {}",
       "@media((min-width:10em)and (max-width:30em))and (color){}"},
      {"@media (--either) {}", "@media print and (max-width:30em){}"},
      {"@media (--unknown) {}", "@media(--unknown){}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(compile(std::string(defs) + c.input, f), c.output) << c.input;
  EXPECT_EQ(compile("@media (--late) {} @custom-media --late (color);", f), "@media(--late){}");
  EXPECT_EQ(compile("@custom-media --a (color); @custom-media --a (print); @media (--a) {}", f),
            "@media(color){}");
  // A definition may use an earlier one, and the query receives the condition at the end of the
  // chain.
  EXPECT_EQ(compile("@custom-media --a (color); @custom-media --b (--a); @media (--b) {}", f),
            "@media(color){}");
  EXPECT_EQ(compile("@custom-media --paper print; @media (--paper) and (color) {}", f),
            "@media print and (color){}");
  // Comma-separated queries turn into an or. Each side needs its own parentheses, because and and
  // or cannot be mixed at one level.
  EXPECT_EQ(compile("@custom-media --m (a) and (b), (c) and (d); @media (--m) {}", f),
            "@media(((a)and (b))or ((c)and (d))){}");
  EXPECT_EQ(compile("@custom-media --m screen and (a) and (b); @media (--m) {}", f),
            "@media screen and ((a)and (b)){}");
  EXPECT_EQ(compile("@custom-media --n (max-width: 30em); @media (--n) { }", 0),
            "@custom-media --n (max-width:30em);@media(--n){}");
  EXPECT_EQ(compile("@custom-media --on true; @media (--on) {}", f), "@media(--on){}");
}

TEST(CssCompat, MediaRanges) {
  // The min- and max- prefixes include their bound, so a strict comparison moves the value by
  // .001: width > 600px becomes min-width:600.001px. For color the step is a whole number, and for
  // a ratio the numerator moves, 16/9 to 15.999/9. A strict comparison on resolution stays a
  // range, and in a two-sided range it holds back the other half as well.
  const uint64_t f = CompatFeatures::media_ranges;
  const Case cases[] = {
      {"@media (width >= 600px) {}", "@media(min-width:600px){}"},
      {"@media (width > 600px) {}", "@media(min-width:600.001px){}"},
      {"@media (width < 600px) {}", "@media(max-width:599.999px){}"},
      {"@media (width <= 600px) {}", "@media(max-width:600px){}"},
      {"@media (600px < width) {}", "@media(min-width:600.001px){}"},
      {"@media (600px >= width) {}", "@media(max-width:600px){}"},
      {"@media (width = 600px) {}", "@media(width:600px){}"},
      {"@media (foo = 1) {}", "@media(foo:1){}"},
      {"@media (color > 2) {}", "@media(min-color:3){}"},
      {"@media (aspect-ratio < 16/9) {}", "@media(max-aspect-ratio:15.999/9){}"},
      {"@media (resolution > 2dppx) {}", "@media(resolution>2dppx){}"},
      {"@media (WIDTH > 10px) {}", "@media(WIDTH>10px){}"},
      {"@media (400px < width < 700px) {}",
       "@media((min-width:400.001px)and (max-width:699.999px)){}"},
      {"@media (700px >= width >= 400px) {}", "@media((max-width:700px)and (min-width:400px)){}"},
      {"@media (1dppx <= resolution <= 2dppx) {}",
       "@media((min-resolution:1dppx)and (max-resolution:2dppx)){}"},
      {"@media (1dppx <= resolution < 2dppx) {}", "@media(1dppx<=resolution<2dppx){}"},
  };
  for (const auto& c : cases) EXPECT_EQ(compile(c.input, f), c.output) << c.input;
}

TEST(CssCompat, Colours) {
  const Case cases[] = {
      {"a { b: #ABC #AABBCCFF #abcf #0000ff80 #f008 }",
       "a{b:#abc#abc#abc rgba(0,0,255,.5)rgba(255,0,0,.533)}"},
      {"@supports (color: #0000ff80) { a { b: #0000ff80 } }",
       "@supports(color:#0000ff80){a{b:rgba(0,0,255,.5)}}"},
  };
  // Alpha is the last byte over 255: 0x80 gives 128/255, printed as .5, and 0x88 gives 136/255,
  // printed as .533. An alpha of ff is opaque and is dropped. The colour in the @supports
  // condition stays, since it asks about the syntax itself.
  for (const auto& c : cases)
    EXPECT_EQ(compile(c.input, CompatFeatures::hex_alpha), c.output) << c.input;
  const uint64_t commas = CompatFeatures::comma_color_arguments;
  // color() has no comma-separated form, so its arguments keep their spaces.
  EXPECT_EQ(compile("a { b: rgb(0 128 255) hsl(120 50% 50% / 0.5) rgb(0, 0, 0) color(srgb 1 0 0) }",
                    commas),
            "a{b:rgb(0,128,255)hsl(120,50%,50%,.5)rgb(0,0,0)color(srgb 1 0 0)}");
  const uint64_t names = CompatFeatures::alpha_function_names;
  EXPECT_EQ(compile("a { b: rgb(0 0 0 / 0.5) RGBA(0 0 0) rgb(0 0 0 / calc(.5)) }", names),
            "a{b:rgba(0 0 0/.5)rgb(0 0 0)rgba(0 0 0/calc(.5))}");
  // With var() the number of channels is unknown: the name stays unless a
  // solidus shows the alpha.
  EXPECT_EQ(compile("a { b: rgb(var(--r) var(--g) var(--b)) rgba(var(--rgb), .65) "
                    "hsl(var(--h), var(--s), var(--l)) rgb(var(--rgb) / .5) }",
                    names),
            "a{b:rgb(var(--r)var(--g)var(--b))rgba(var(--rgb),.65)hsl(var(--h),var(--s),var(--l))"
            "rgba(var(--rgb)/.5)}");
  // Comma-separated: the fourth value is the alpha, whatever its kind.
  EXPECT_EQ(compile("a { b: hsl(calc(var(--h) - 5deg), calc(var(--s)), calc(var(--l))) "
                    "rgb(1, 2, 3, calc(.5)) rgba(1, 2, calc(3)) }",
                    names),
            "a{b:hsl(calc(var(--h) - 5deg),calc(var(--s)),calc(var(--l)))rgba(1,2,3,calc(.5))"
            "rgb(1,2,calc(3))}");
  const uint64_t legacy = CompatFeatures::legacy_rgb_and_hsl;
  // Percentage channels scale to 255 and round, so 50% is 127.5 and becomes 128. Angles turn into
  // bare degrees: 0.5turn is 180 and 100grad is 90. The separators stay as written, because the
  // comma flag is off.
  EXPECT_EQ(compile("a { b: rgb(100%, 50%, 0%, 50%) hsl(0.5turn, 100%, 50%) rgb(50% 0% 0%) "
                    "hsl(100grad 50% 50%) }",
                    legacy),
            "a{b:rgb(255,128,0,.5)hsl(180,100%,50%)rgb(128 0 0)hsl(90 50%50%)}");
  const uint64_t hwb = CompatFeatures::hwb;
  // When whiteness and blackness exceed 100% together, the colour is a grey of their ratio: 60 /
  // (60 + 60) is .5, so 128. A hue of -120 wraps round to 240, which is blue, and none counts as
  // 0.
  EXPECT_EQ(
      compile(
          "a { b: hwb(0 0% 0%) HWB(0 0% 0%) hwb(none none none) hwb(0 60% 60%) hwb(-120 0% 0%) }",
          hwb),
      "a{b:rgb(255,0,0)hwb(0 0%0%)rgb(255,0,0)rgb(128,128,128)rgb(0,0,255)}");
  EXPECT_EQ(compile("a { b: hwb(120 0% 50% / 0.5) hwb(0 0% 0% / 1) }", hwb),
            "a{b:rgba(0,128,0,.5)rgb(255,0,0)}");
  const uint64_t all = commas | names | legacy | hwb | CompatFeatures::hex_alpha;
  // The flags must work on each other's results: the rgb() made from hwb() still needs its commas,
  // the rgba name and .5 for 50%.
  EXPECT_EQ(compile("a { b: hsl(120deg 100% 50% / 50%) hwb(0 0% 0% / 50%) }", all),
            "a{b:hsla(120,100%,50%,.5)rgba(255,0,0,.5)}");
}

TEST(CssCompat, NotSelectorLists) {
  // The split holds because matching neither .x nor .y is the same as passing both :not() tests in
  // a row. An :is() list cannot be chained that way, since it asks for one match and a chain would
  // demand both.
  const uint64_t f = CompatFeatures::not_selector_list;
  const Case cases[] = {
      {"a:not(.x, .y) {}", "a:not(.x):not(.y){}"},
      {":not(.x, .y):hover {}", ":not(.x):not(.y):hover{}"},
      {":not(.x) {} :not(.x .y) {}", ":not(.x){}:not(.x .y){}"},
      {":is(.x, .y) {}", ":is(.x,.y){}"},
      {":NOT(.x, .y) {}", ":not(.x):not(.y){}"},
      {".a:not(.b, .c).d:not(.e, .f) {}", ".a:not(.b):not(.c).d:not(.e):not(.f){}"},
      {":is(:not(.x, .y)) {}", ":is(:not(.x):not(.y)){}"},
      {"@supports selector(:not(.x, .y)) {}", "@supports selector(:not(.x,.y)){}"},
  };
  for (const auto& c : cases) EXPECT_EQ(compile(c.input, f), c.output) << c.input;
}

}  // namespace
}  // namespace quarn::css
