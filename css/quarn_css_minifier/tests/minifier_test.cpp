// The minifier's rewrites, each shown by the minified print of a small
// stylesheet; and the corpus of real stylesheets: minified prints read back
// to the same print.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "quarn/common/hygiene.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/minifier/minifier.h"
#include "quarn/css/parser/parser.h"

namespace quarn::css {
namespace {

std::string minified(std::string_view text) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  Arena arena;
  ArenaScope scope(arena);
  std::vector<Error> errors;
  auto sheet =
      parse_stylesheet_text(text, BytePos(1), ParserConfig{true, false, true, false}, errors);
  if (!sheet) return "<parse error>";
  minify(*sheet);
  return print_stylesheet(*sheet, true);
}

struct Case {
  const char* in;
  const char* out;
};

void check(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(minified(c.in), c.out) << c.in;
}

TEST(CssMinifier, RuleLists) {
  check({
      {"a{color:red} b{color:red} c{color:red}", "a,b,c{color:red}"},
      {"a{color:red} a{margin:0}", "a{color:red;margin:0}"},
      {"a:hover{color:red} b:hover{color:red}", "a:hover{color:red}b:hover{color:red}"},
      {"[x=y i]{color:red} a{color:red}", "[x=y i]{color:red}a{color:red}"},
      {"[x=y]{color:red} a{color:red}", "[x=y],a{color:red}"},
      {"@media print{a{color:red}} @media print{b{margin:0}}",
       "@media print{a{color:red}b{margin:0}}"},
      {"@media print{a{color:red}} @media screen{a{color:red}}",
       "@media print{a{color:red}}@media screen{a{color:red}}"},
      {"@keyframes x{0%{top:0}} @keyframes x{to{top:1px}}", "@keyframes x{to{top:1px}}"},
      {"@keyframes x{0%{top:0}} @-webkit-keyframes x{0%{top:0}}",
       "@keyframes x{0%{top:0}}@-webkit-keyframes x{0%{top:0}}"},
      {"a{} @media print{} b{color:red}", "b{color:red}"},
      // The empty layer fixes the layers' order; the empty keyframes rule
      // overrides the earlier one of its name.
      {"@layer r{} @layer b{a{color:red}} @layer r{a{color:blue}}",
       "@layer r{}@layer b{a{color:red}}@layer r{a{color:#00f}}"},
      {"@keyframes x{to{top:0}} @keyframes x{}", "@keyframes x{}"},
      {"a{color:red;color:red}", "a{color:red}"},
      {"a{color:red;COLOR:red}", "a{color:red}"},
      {"a{--x:1;--X:1}", "a{--x:1;--X:1}"},
      {"@keyframes k{50%{} to{top:0}}", "@keyframes k{to{top:0}}"},
      {"a{color:red}b{color:red}a{color:blue}", "a,b{color:red}a{color:#00f}"},
      // Element names match by case outside HTML: rules of two spellings
      // stay apart (their selectors may still join).
      {"A{color:red} a{color:blue}", "A{color:red}a{color:#00f}"},
      {"A{color:red} a{color:red}", "A,a{color:red}"},
      // Each @layer without a name is a layer of its own.
      {"@layer{b{color:red!important}}@layer{b{color:blue!important}}",
       "@layer{b{color:red!important}}@layer{b{color:#00f!important}}"},
      // A prefix no @namespace declares voids the selector's whole list.
      {"ns|p{color:red} b{color:red}", "ns|p{color:red}b{color:red}"},
      {"[ns|x]{color:red} b{color:red}", "[ns|x]{color:red}b{color:red}"},
      {"@namespace ns \"x\"; ns|p{color:red} b{color:red}", "@namespace ns\"x\";ns|p,b{color:red}"},
      {"a{} @namespace ns \"x\"; ns|p{color:red} b{color:red}",
       "a{}@namespace ns\"x\";ns|p{color:red}b{color:red}"},
      {"*|p{color:red} |b{color:red}", "*|p,|b{color:red}"},
      // `&` in a nested rule takes the highest specificity of the list.
      {"#x{color:red;& p{color:blue}}.y{color:red;& p{color:blue}}",
       "#x{color:red;& p{color:#00f}}.y{color:red;& p{color:#00f}}"},
      {".x{color:red;& p{color:blue}}.y{color:red;& p{color:blue}}",
       ".x,.y{color:red;& p{color:#00f}}"},
      {"#x{color:red}.y{color:red}", "#x,.y{color:red}"},
  });
}

// An @import or @namespace after another rule is ignored; the rule before
// it stays even when it is empty or overridden, so that it stays ignored.
TEST(CssMinifier, RulesBeforeAMisplacedImportStay) {
  check({
      {"i{} @import \"x.css\";", "i{}@import\"x.css\";"},
      {"@media print{} @namespace x \"y\";", "@media print{}@namespace x\"y\";"},
      {"@keyframes k{to{top:0}} @import \"x\"; @keyframes k{to{top:1px}}",
       "@keyframes k{to{top:0}}@import\"x\";@keyframes k{to{top:1px}}"},
      {"@import \"a.css\"; i{} b{color:red}", "@import\"a.css\";b{color:red}"},
  });
}

// Declarations after a nested rule stand after it in the cascade: they keep
// their place, and nothing merges across the rule.
TEST(CssMinifier, DeclarationsAfterNestedRulesKeepTheirPlace) {
  check({
      {"div{color:red;&{color:blue}color:red}", "div{color:red;&{color:#00f}color:red}"},
      {"div{color:red;@media screen{color:blue}color:red}",
       "div{color:red;@media screen{color:#00f}color:red}"},
      {"a{color:red;&{x:y} color:red} a{color:red}", "a{color:red;&{x:y}color:red}"},
      {"a{&{color:red}color:blue;&{color:red}}", "a{&{color:red}color:#00f;&{color:red}}"},
      {"a{&{color:red}&{color:red}color:blue}", "a{&{color:red}color:#00f}"},
  });
}

// A duplicate declaration never takes the cascade's winner away.
// Neighbour rules meet by prints of their blocks that read a bounded part of
// deep or long values: blocks that differ only past that part stay apart,
// equal ones still join, and so do rules a merge has just made alike.
TEST(CssMinifier, RulesMeetByTheirWholeBlocks) {
  auto nested = [](const std::string& inner) {
    std::string v;
    for (int i = 0; i < 8; ++i) v += "a(";
    v += inner;
    for (int i = 0; i < 8; ++i) v += ")";
    return v;
  };
  auto long_list = [](const std::string& last) {
    std::string v;
    for (int i = 0; i < 60; ++i) v += "v" + std::to_string(i) + " ";
    return v + last;
  };
  struct Row {
    std::string a, b;
    bool join;
  };
  const Row rows[] = {
      {nested("1"), nested("2"), false},
      {nested("1"), nested("1"), true},
      {long_list("x"), long_list("y"), false},
      {long_list("x"), long_list("x"), true},
      {"calc(var(--s)*2)", "calc(var(--s)*3)", false},
      {"calc(var(--s)*3)", "calc(var(--s)*3)", true},
  };
  for (const Row& r : rows) {
    std::string in = ".a{grid-area:" + r.a + "}.b{grid-area:" + r.b + "}";
    std::string out = minified(in);
    EXPECT_EQ(out.rfind(".a,.b{", 0) == 0, r.join) << in << " -> " << out;
  }
  check({
      {".a{color:red}.a{top:0}.b{top:0}", ".a{color:red;top:0}.b{top:0}"},
      {".x,.y{top:0}.x{color:red}.y{color:red}", ".x,.y{top:0;color:red}"},
      {".a{color:red}.b:hover{color:red}.c{color:red}",
       ".a{color:red}.b:hover{color:red}.c{color:red}"},
  });
}

TEST(CssMinifier, DuplicateDeclarationsKeepTheImportantOne) {
  check({
      {"a{color:red!important;color:red}", "a{color:red!important}"},
      {"a{color:red;color:red!important}", "a{color:red!important}"},
      {"a{color:red!important;color:blue}", "a{color:red!important;color:#00f}"},
      {"a{color:red!important}a{color:red}", "a{color:red!important}"},
  });
}

TEST(CssMinifier, Colours) {
  check({
      {"a{color:white}", "a{color:#fff}"},
      {"a{color:WHITE}", "a{color:#fff}"},
      {"a{color:grey}", "a{color:gray}"},
      {"a{color:fuchsia}", "a{color:#f0f}"},
      {"a{color:bluish}", "a{color:bluish}"},
      {"a{color:#FF0000}", "a{color:red}"},
      {"a{color:#000080}", "a{color:navy}"},
      {"a{color:#fffa}", "a{color:#fffa}"},
      {"a{color:#fffF}", "a{color:#fff}"},
      {"a{color:#abcdefff}", "a{color:#abcdef}"},
      {"a{color:rgb(255,0,0)}", "a{color:red}"},
      {"a{color:rgb(100%,100%,100%)}", "a{color:#fff}"},
      // Channels round as browsers round them: 50% is 127.5, so 128.
      {"a{color:rgb(50%,0%,0%)}", "a{color:maroon}"},
      {"a{color:rgb(90% 0% 10%)}", "a{color:#e6001a}"},
      {"a{color:hwb(200 0% 35%)}", "a{color:#006fa6}"},
      {"a{color:hwb(0 93% 77%)}", "a{color:#8c8c8c}"},
      // Lists the browser drops stay so.
      {"a{color:rgb(50%,0,0)}", "a{color:rgb(50%,0,0)}"},
      {"a{color:hsl(none,100%,50%)}", "a{color:hsl(none,100%,50%)}"},
      {"a{color:rgb(0,0,0,)}", "a{color:rgb(0,0,0,)}"},
      // Browsers take hsl() and hwb() percentages past 100% unclamped.
      {"a{color:hsl(30 101% 60%)}", "a{color:hsl(30 101%60%)}"},
      {"a{color:hwb(30 120% 10%)}", "a{color:hwb(30 120%10%)}"},
      {"a{color:rgb(0 0 0 / 50%)}", "a{color:rgba(0,0,0,.5)}"},
      {"a{color:rgba(0,0,0,0.05)}", "a{color:rgba(0,0,0,5%)}"},
      // An alpha becomes a percentage on its decimal digits: 0.07 * 100 is
      // 7.000000000000001 in binary.
      {"a{color:rgba(27,30,36,0.07)}", "a{color:rgba(27,30,36,7%)}"},
      {"a{color:rgba(0,0,0,.029);b:rgb(0 0 0 / 7%)}", "a{color:rgba(0,0,0,2.9%);b:rgba(0,0,0,7%)}"},
      {"a{color:rgb(var(--x),0,0)}", "a{color:rgb(var(--x),0,0)}"},
      {"a{color:hsl(0, 100%, 50%)}", "a{color:red}"},
      {"a{color:hsl(120deg 100% 25%)}", "a{color:green}"},
      {"a{color:hsl(-120, 100%, 50%)}", "a{color:#00f}"},
      {"a{color:hwb(0 60% 60%)}", "a{color:gray}"},
      {"a{color:hwb(0 0% 0% / 0.5)}", "a{color:rgba(255,0,0,.5)}"},
  });
}

TEST(CssMinifier, Lengths) {
  check({
      {"a{width:2.54cm}", "a{width:1in}"},
      {"a{width:0.1cm}", "a{width:1mm}"},
      {"a{width:0.2cm}", "a{width:.2cm}"},
      {"a{width:.07cm;height:-.09cm}", "a{width:.7mm;height:-.9mm}"},
      {"a{width:120q}", "a{width:3cm}"},
      {"a{width:3pt}", "a{width:4px}"},
      {"a{width:24pt}", "a{width:2pc}"},
      {"a{width:144pt}", "a{width:2in}"},
      {"a{width:30mm}", "a{width:3cm}"},
      {"a{width:10PX}", "a{width:10px}"},
      // Zero lengths print as 0: they are one value for the box rewrite.
      {"a{margin:0px 0em}", "a{margin:0}"},
      {"a{margin:0px 0 0 0Q}", "a{margin:0}"},
      {"a{border-spacing:0 0PX}", "a{border-spacing:0}"},
      {"a{width:calc(10px + var(--x, 0px))}", "a{width:calc(10px + var(--x,0px))}"},
  });
}

// Zero lengths keep their unit where a bare 0 would read as a number.
TEST(CssMinifier, ZeroLengthGuards) {
  check({
      {"a{--x:0px}", "a{--x:0px}"},
      {"a{flex:0px}", "a{flex:0px}"},
      {"a{flex:1 1 0px}", "a{flex:1 1 0px}"},
      {"a{margin:0px}", "a{margin:0}"},
  });
}

TEST(CssMinifier, Declarations) {
  check({
      {"a{DISPLAY:block flow}", "a{display:block}"},
      {"a{display:inline flow-root}", "a{display:inline-block}"},
      {"a{display:block flow list-item}", "a{display:list-item}"},
      {"a{display:inline flow list-item}", "a{display:inline list-item}"},
      // Keyword sets outside the grammar are dropped by the browser: they stay.
      {"a{display:block table list-item}", "a{display:block table list-item}"},
      {"a{display:block block flow}", "a{display:block block flow}"},
      {"a{display:flex grid}", "a{display:flex grid}"},
      {"a{margin:1px 2px 1px 2px}", "a{margin:1px 2px}"},
      {"a{margin:1px 2px 3px 2px}", "a{margin:1px 2px 3px}"},
      {"a{margin:1px 1px 1px}", "a{margin:1px}"},
      {"a{margin:1px 2px 1px 3px}", "a{margin:1px 2px 1px 3px}"},
      {"a{margin:auto auto auto auto}", "a{margin:auto auto auto auto}"},
      {"a{border-style:solid none solid none}", "a{border-style:solid none}"},
      {"a{border-spacing:1px 1px}", "a{border-spacing:1px}"},
      {"a{overflow:hidden Hidden}", "a{overflow:hidden}"},
      {"a{background-repeat:repeat no-repeat}", "a{background-repeat:repeat-x}"},
      {"a{background-repeat:no-repeat repeat}", "a{background-repeat:repeat-y}"},
      {"a{font-weight:bold}", "a{font-weight:700}"},
      {"a{font-weight:Normal}", "a{font-weight:400}"},
      {"a{margin:initial}", "a{margin:0}"},
      {"a{z-index:initial}", "a{z-index:auto}"},
      {"a{color:initial}", "a{color:initial}"},
      {"a{opacity:initial!important}", "a{opacity:1!important}"},
      {"a{width: initial }", "a{width:auto}"},
      {"a{background-position:initial}", "a{background-position:0%0%}"},
      {"a{opacity:50%}", "a{opacity:.5}"},
      {"a{opacity:55%}", "a{opacity:55%}"},
      {"a{width:50%}", "a{width:50%}"},
  });
}

// A CSS-wide keyword beside other items makes a declaration that the browser
// drops: no rewrite may make it valid.
TEST(CssMinifier, InvalidDeclarationsWithWideKeywordsStay) {
  check({
      {"a{width:10px;width:initial white}", "a{width:10px;width:initial white}"},
      {"a{overflow:inherit inherit}", "a{overflow:inherit inherit}"},
      {"a{margin-block:initial initial}", "a{margin-block:initial initial}"},
      {"a{display:inherit block flow}", "a{display:inherit block flow}"},
      {"a{font-weight:bold unset}", "a{font-weight:bold unset}"},
      {"a{background-repeat:revert revert}", "a{background-repeat:revert revert}"},
      // Not a CSS-wide keyword.
      {"a{cursor:default;overflow:default default}", "a{cursor:default;overflow:default}"},
  });
}

// A box value of five or more items is left as written: the reduction reads
// four positions and would drop the rest.
TEST(CssMinifier, LongBoxValuesStay) {
  check({
      {"a{border-image-slice:1 1 1 1 fill}", "a{border-image-slice:1 1 1 1 fill}"},
      {"a{border-image-slice:10% 10% 10% 10%}", "a{border-image-slice:10%}"},
      {"a{border-image-slice:10% 10% 10% 10% fill}", "a{border-image-slice:10%10%10%10%fill}"},
  });
}

TEST(CssMinifier, AnimationNames) {
  check({
      {"@keyframes \"foo\"{to{top:0}}", "@keyframes foo{to{top:0}}"},
      {"@keyframes \"none\"{to{top:0}}", "@keyframes\"none\"{to{top:0}}"},
      // Keyframes names are case-sensitive: the name keeps its case.
      {"a{animation-name:\"Foo\"}", "a{animation-name:Foo}"},
      {"a{animation:\"Foo\" 1s}", "a{animation:Foo 1s}"},
      {"a{animation:\"ease\" 1s}", "a{animation:\"ease\"1s}"},
  });
}

TEST(CssMinifier, Selectors) {
  check({
      // Only HTML elements of HTML documents match whatever the case.
      {"DIV.Foo > SPAN{top:0}", "DIV.Foo>SPAN{top:0}"},
      {"foreignObject{color:red} linearGradient stop{color:red} textPath{fill:red}",
       "foreignObject,linearGradient stop{color:red}textPath{fill:red}"},
      {"*.a{top:0}", ".a{top:0}"},
      {"*|*.a{top:0}", "*|*.a{top:0}"},
      {"*{top:0}", "*{top:0}"},
      {":not(*.a){top:0}", ":not(*.a){top:0}"},
      {"[data-x='value']{top:0}", "[data-x=value]{top:0}"},
      {"[data-x='1a']{top:0}", "[data-x=\"1a\"]{top:0}"},
      {"[data-x='a b']{top:0}", "[data-x=\"a b\"]{top:0}"},
      {"a::BEFORE{top:0}", "a:before{top:0}"},
      {"a::selection{top:0}", "a::selection{top:0}"},
      {"li:nth-child(1){top:0}", "li:first-child{top:0}"},
      {"li:nth-child(2n+1){top:0}", "li:nth-child(odd){top:0}"},
      {"li:nth-child(EVEN){top:0}", "li:nth-child(2n){top:0}"},
      {"a,b,a{top:0}", "a,b{top:0}"},
      {":is(.a,.b,.a){top:0}", ":is(.a,.b){top:0}"},
  });
}

TEST(CssMinifier, CalcSums) {
  check({
      {"a{width:calc(1px + 2px)}", "a{width:3px}"},
      {"a{width:calc(0.1px + 0.2px)}", "a{width:calc(.1px + .2px)}"},
      {"a{width:calc(1px / 4)}", "a{width:.25px}"},
      {"a{width:calc(6px / 3)}", "a{width:2px}"},
      {"a{width:calc(1px / 3)}", "a{width:calc(1px/3)}"},
      {"a{width:calc(1cm + 1mm)}", "a{width:11mm}"},
      {"a{width:calc(1in + 1px)}", "a{width:97px}"},
      {"a{width:calc(100% - 10px)}", "a{width:calc(100% - 10px)}"},
      {"a{width:calc(100% - (10px + 5px))}", "a{width:calc(100% - 15px)}"},
      {"a{width:calc(2 * (1px + 2%))}", "a{width:calc(4% + 2px)}"},
      {"a{width:calc(var(--a) + 1px)}", "a{width:calc(1px + var(--a))}"},
      {"a{width:calc(10px)}", "a{width:10px}"},
      {"a{width:calc(var(--x))}", "a{width:calc(var(--x))}"},
      {"a{width:calc(1px / 0)}", "a{width:calc(1px/0)}"},
      // Minus infinity.
      {"a{width:calc(1px / -0)}", "a{width:calc(1px/-0)}"},
      {"a{width:calc(1px / (-0))}", "a{width:calc(1px/-0)}"},
      {"@supports(width:calc(1px + 2px)){a{top:0}}", "@supports(width:calc(1px + 2px)){a{top:0}}"},
  });
}

// calc() clamps what a bare value out of the property's range makes
// invalid, and rounds where an integer is asked: it stays around such values.
TEST(CssMinifier, OneValueCalcKeepsItsRange) {
  check({
      {"a{width:calc(-6px)}", "a{width:calc(-6px)}"},
      {"a{margin:calc(-6px)}", "a{margin:-6px}"},
      {"a{z-index:calc(1.5)}", "a{z-index:calc(1.5)}"},
      {"a{z-index:calc(3)}", "a{z-index:3}"},
      {"a{-webkit-animation-iteration-count:calc(2);-webkit-flex-grow:calc(1.5)}",
       "a{-webkit-animation-iteration-count:2;-webkit-flex-grow:1.5}"},
      {"a{counter-reset:c calc(1.5)}", "a{counter-reset:c calc(1.5)}"},
      {"a{border:calc(-1.5vw) dashed}", "a{border:calc(-1.5vw)dashed}"},
      {"a{width:calc(0)}", "a{width:calc(0)}"},
      {"a{line-height:calc(0)}", "a{line-height:0}"},
      {"a{font-size:calc(.5ex)}", "a{font-size:calc(.5ex)}"},
      {"a{font-size:calc(10px)}", "a{font-size:10px}"},
      {"a{width:max(calc(-5px),1px)}", "a{width:max(-5px,1px)}"},
      {"a{transform:translate(calc(-5px))}", "a{transform:translate(-5px)}"},
      {"a{width:calc(min(1px,2px))}", "a{width:min(1px,2px)}"},
  });
}

TEST(CssMinifier, ComponentValues) {
  check({
      {"a{transition-timing-function:cubic-bezier(0.25, 0.1, 0.25, 1)}",
       "a{transition-timing-function:ease}"},
      // 1.0 prints as 1: the rewrite must not wait for a second run.
      {"a{transition-timing-function:cubic-bezier(.25,.1,.25,1.0)}",
       "a{transition-timing-function:ease}"},
      {"a{transition-timing-function:cubic-bezier(0.0,0.0,1.0,1.0)}",
       "a{transition-timing-function:linear}"},
      {"a{transition-timing-function:cubic-bezier(0,0.58,1,1)}",
       "a{transition-timing-function:cubic-bezier(0,.58,1,1)}"},
      {"a{animation-timing-function:steps(1, end)}", "a{animation-timing-function:step-end}"},
      {"a{animation-timing-function:steps(4, end)}", "a{animation-timing-function:steps(4)}"},
      {"a{transform:translate(0, 10px)}", "a{transform:translatey(10px)}"},
      {"a{transform:translate(10px, 0)}", "a{transform:translate(10px)}"},
      {"a{transform:scale(2, 2)}", "a{transform:scale(2)}"},
      {"a{transform:scale(1.5, 1)}", "a{transform:scalex(1.5)}"},
      {"a{transform:rotate3d(0, 0, 1, 45deg)}", "a{transform:rotate(45deg)}"},
      {"a{transform:rotate(0deg)}", "a{transform:rotate(0)}"},
      {"a{transform:rotate(0.25turn)}", "a{transform:rotate(90deg)}"},
      {"a{transition:opacity 0.05s}", "a{transition:opacity 50ms}"},
      {"a{transition-duration:250ms}", "a{transition-duration:.25s}"},
      {"a{background:url('a.png')}", "a{background:url(a.png)}"},
      {"@import url(a.css);", "@import\"a.css\";"},
      {"@font-face{unicode-range:U+0000-00FF}", "@font-face{unicode-range:u+??}"},
      {"@keyframes k{from{top:0}100%{top:1px}}", "@keyframes k{0%{top:0}to{top:1px}}"},
  });
}

TEST(CssMinifier, TimesFrequenciesKeyframesRangesUrls) {
  check({
      {"a{transition-duration:0.1s}", "a{transition-duration:.1s}"},
      {"a{transition-duration:100ms}", "a{transition-duration:.1s}"},
      {"a{transition-duration:0ms}", "a{transition-duration:0s}"},
      {"a{transition-duration:99ms}", "a{transition-duration:99ms}"},
      {"@keyframes k{FROM{top:0}TO{top:1px}}", "@keyframes k{0%{top:0}to{top:1px}}"},
      {"@font-face{unicode-range:U+0-7F}", "@font-face{unicode-range:u+0-7f}"},
      {"@font-face{unicode-range:U+0000}", "@font-face{unicode-range:u+0}"},
      {"@font-face{unicode-range:U+10-1F}", "@font-face{unicode-range:u+1?}"},
      {"@font-face{unicode-range:U+0-FF}", "@font-face{unicode-range:u+0-ff}"},
      {"a{background:url('a b c.png')}", "a{background:url(\"a b c.png\")}"},
      {"a{background:URL('x')}", "a{background:url(x)}"},
      {"@import url(a.css) layer(x);", "@import\"a.css\"layer(x);"},
      {"a{transform:rotatez(10deg)}", "a{transform:rotate(10deg)}"},
      {"a{transform:skew(10deg, 0)}", "a{transform:skewx(10deg)}"},
      {"a{transform:translate(0px, 10px)}", "a{transform:translatey(10px)}"},
      {"a{transform:translate(0deg)}", "a{transform:translate(0deg)}"},
      {"a{transform:matrix3d(1,0,0,0,0,1,0,0,0,0,1,0,5,6,0,1)}",
       "a{transform:matrix(1,0,0,1,5,6)}"},
      {"a{transform:rotate(1turn)}", "a{transform:rotate(360deg)}"},
      {"a{transform:rotate(1rad)}", "a{transform:rotate(1rad)}"},
      {"@keyframes k{to{transform:rotate(0.25turn)}}",
       "@keyframes k{to{transform:rotate(.25turn)}}"},
      {"a{animation-timing-function:steps(4, jump-start)}",
       "a{animation-timing-function:steps(4,start)}"},
      {"a{animation-timing-function:steps(1, start)}", "a{animation-timing-function:step-start}"},
      {"a{transition-timing-function:cubic-bezier(0, 0, 1, 1)}",
       "a{transition-timing-function:linear}"},
  });
}

TEST(CssMinifier, MediaAndSupports) {
  check({
      {"@media((min-width: 10px)){a{top:0}}", "@media(min-width:10px){a{top:0}}"},
      {"@media(min-width: 0px){a{top:0}}", "@media(min-width:0){a{top:0}}"},
      {"@media print, screen, print{a{top:0}}", "@media print,screen{a{top:0}}"},
      {"@media(min-width: calc(600px)){a{top:0}}", "@media(min-width:600px){a{top:0}}"},
      {"@media(width = 600px){a{top:0}}", "@media(width:600px){a{top:0}}"},
      {"@supports((display: grid)){a{top:0}}", "@supports(display:grid){a{top:0}}"},
      {"@media (min-color: 1){a{top:0}}", "@media(color){a{top:0}}"},
      {"@media (a) and ((b) and (c)){a{top:0}}", "@media(a)and (b)and (c){a{top:0}}"},
      {"@supports(margin: 0px){a{top:0}}", "@supports(margin:0px){a{top:0}}"},
  });
}

TEST(CssMinifier, Charset) {
  check({
      {"@charset \"UTF-8\";a{top:0}", "a{top:0}"},
      {"@charset \"utf-8\";a{content:\"\xc3\xa9\"}", "@charset \"utf-8\";a{content:\"\xc3\xa9\"}"},
      {"@charset \"utf-16\";a{top:0}", "@charset \"utf-16\";a{top:0}"},
      {"", ""},
      // The rule comes first once the empty rule before it is gone.
      {"a{}@charset \"utf-8\";b{top:0}", "b{top:0}"},
      {"a{}@charset \"utf-8\";b{content:\"\xc3\xa9\"}",
       "@charset \"utf-8\";b{content:\"\xc3\xa9\"}"},
      // Non-ASCII text in a selector, a property name and a unit.
      {"@charset \"utf-8\";.\xc3\xa9{top:0}", "@charset \"utf-8\";.\xc3\xa9{top:0}"},
      {"@charset \"utf-8\";a{--\xc3\xa9:1}", "@charset \"utf-8\";a{--\xc3\xa9:1}"},
      {"@charset \"utf-8\";a{width:1\xc3\xa9m}", "@charset \"utf-8\";a{width:1\xc3\xa9m}"},
  });
}

// What a second run would still change is done in the first: each print is
// its own minified form.
TEST(CssMinifier, OneRunIsFinal) {
  const Case cases[] = {
      {"a{x:1e3Hz}", "a{x:1khz}"},
      {"a{x:150MS;y:.05S}", "a{x:.15s;y:50ms}"},
      {"a{x:calc(.5in + 0kHz)}", "a{x:calc(0hz + .5in)}"},
      {"a{x:max(-1cm,1px);y:-.1cm}", "a{x:max(-1cm,1px);y:-1mm}"},
      {"a{x:calc(50ms + 50ms)}", "a{x:.1s}"},
      {"a{x:calc(1346 / 25.4 / 101.6 * 299x)}", "a{x:155.95123690247382x}"},
      // Units change on the decimal digits, not on a rounded product.
      {"a{x:.00371s;y:.07khz;z:123.456ms}", "a{x:3.71ms;y:70hz;z:.123456s}"},
      {"@media PRINT,print{a{top:0}}@media print{b{top:0}}", "@media print{a,b{top:0}}"},
      {"a{transform:translate(1px, 0.0)}", "a{transform:translate(1px)}"},
      {"a{font-weight:initial}", "a{font-weight:400}"},
      {"a{border-style:cubic-bezier(.25,.1,.25,1) ease}", "a{border-style:ease}"},
      {"a{x:rgb(255,0,0) \"a\";y:rgb(255,0,0) .5s}", "a{x:red\"a\";y:red.5s}"},
      // Broken input prints as what reads back the same: a bad string and
      // a lone backslash keep the line break that ends them, white space
      // at the end of a list goes whatever stands between its tokens, and
      // a keyframe rule with an invalid selector keeps its block.
      {"a{a:\"\n}", "a{a:\"\n}"},
      {"a{a:\"x\n  b}", "a{a:\"x\n b}"},
      {"a{t:'\n", "a{t:'\n}"},
      {"a{color:red;b:url(x y", "a{color:red;b:url(x y)}"},
      // -1 as a percentage is -100%, which is -1 again.
      {"a{x:rgb(.5%,1,0,-1);y:rgba(0,0,0,-.5)}", "a{x:rgb(.5%,1,0,-1);y:rgba(0,0,0,0)}"},
      {"a{b:url(x\\", "a{b:url(x)}"},
      {"{\\", "{\\\n}"},
      {"a{b:c\\\n}", "a{b:c\\\n}"},
      {"[}\n/**/\n", "[}]"},
      {"@keyframes x { from { color: blue } t { color: red } }",
       "@keyframes x{0%{color:#00f}t {color:red}}"},
      {"@keyframes none2{D 100% to{color:red}}", "@keyframes none2{D 100% to{color:red}}"},
      {"@keyframes x{from foo{top:0}}", "@keyframes x{from foo{top:0}}"},
  };
  for (const Case& c : cases) {
    std::string once = minified(c.in);
    EXPECT_EQ(once, c.out) << c.in;
    EXPECT_EQ(minified(once), once) << c.in;
  }
}

// A deep sum is simplified in rounds: the rounds reuse the spans the first
// one made (a compilation has 65,536 of them), so what one rebuild fits in
// still minifies.
TEST(CssMinifier, DeepCalcRoundsFitTheSpans) {
  std::string deep = "a{width:calc(";
  for (int i = 0; i < 16000; ++i) deep += "1px - (var(--a) * 2 + ";
  deep += "1px";
  deep += std::string(16000, ')');
  deep += ")}";
  std::string once = minified(deep);
  EXPECT_EQ(once.rfind("a{width:calc(1px - 2*var(--a) + 2*var(--a)", 0), 0u) << once.substr(0, 80);
}

// The frameworks the CSS tests read: every minified print parses without
// errors and prints back to itself, and minifying it again changes nothing.
TEST(CssMinifier, RealStylesheetsAreIdempotent) {
  auto nm = quarn::testing::node_modules();
  if (!std::filesystem::exists(nm / "bootstrap"))
    QUARN_SKIP_WITHOUT_INPUT() << "node_modules is absent";
  const char* files[] = {
      "bootstrap/dist/css/bootstrap.css",
      "bulma/css/bulma.css",
      "animate.css/animate.css",
      "normalize.css/normalize.css",
      "@fortawesome/fontawesome-free/css/all.css",
      "tailwindcss/preflight.css",
  };
  for (const char* name : files) {
    std::ifstream in(nm / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string once = minified(ss.str());
    ASSERT_NE(once, "<parse error>") << name;
    std::string twice = minified(once);
    size_t at = 0;
    while (at < once.size() && at < twice.size() && once[at] == twice[at]) ++at;
    EXPECT_EQ(at, once.size()) << name << ": first difference near\n"
                               << once.substr(at > 80 ? at - 80 : 0, 160) << "\nagain:\n"
                               << twice.substr(at > 80 ? at - 80 : 0, 160);
    EXPECT_EQ(twice.size(), once.size()) << name;
  }
}

}  // namespace
}  // namespace quarn::css
