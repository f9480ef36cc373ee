/*
 * Checks the parsing of whole stylesheets by comparing text. sheet() parses a string in an arena
 * of its own and renders the tree followed by the recorded errors, and errors_of() cuts out the
 * error part. Tests of structure look for fragments of the dump, while tests of errors compare the
 * complete error text, so an empty expectation means that nothing was recorded. Two tests drive
 * Parser directly instead: one saves and restores its read position, the other compares two ways
 * of reading blocks.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "css_test_util.h"

namespace quarn::css {
namespace {

// Starts from the default options and switches on two. Tests that need css_modules take this
// result and add it, so that the rest of their setup stays equal to the other tests.
ParserConfig minify_config() {
  ParserConfig c;
  c.allow_line_comments = true;
  c.ident_nested_rules = true;
  return c;
}

// The stylesheet's dump, then " | " and the recorded errors in order.
std::string sheet(std::string_view text, ParserConfig config = minify_config()) {
  // The dump is finished before the arena and its scope end, so the returned string depends on
  // neither.
  Arena arena;
  ArenaScope scope(arena);
  std::vector<Error> errors;
  auto r = parse_stylesheet_text(text, BytePos(1), config, errors);
  std::string out = r ? dump_to_string(r.value()) : "error: " + error_message(r.error());
  std::string e = testing::errors_text(errors);
  if (!e.empty()) out += " | " + e;
  return out;
}

// The cut is made at the first separator, so an input whose tree would print that same text inside
// a value cannot be used here. A parse that fails without recording anything has no separator
// either and gives an empty string, so this function speaks of recorded errors only.
std::string errors_of(std::string_view text, ParserConfig config = minify_config()) {
  std::string s = sheet(text, config);
  auto bar = s.find(" | ");
  return bar == std::string::npos ? "" : s.substr(bar + 3);
}

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

TEST(CssStylesheet, RulesAndDeclarations) {
  // Empty input is a valid stylesheet: it has no rules and records no error.
  EXPECT_EQ(sheet(""), "(Stylesheet)");
  EXPECT_EQ(
      sheet("a{color:red}"),
      "(Stylesheet rules=[(QualifiedRule prelude=(SelectorList children=[(ComplexSelector "
      "children=[(CompoundSelector type_selector=TagName:(TagNameSelector name=(WqName "
      "value=(Ident "
      "value=\"a\"))))])]) block=(SimpleBlock name=(Token LBrace) value=[(Declaration name=(Ident "
      "value=\"color\") value=[(Ident value=\"red\")])]))])");
  // One rule whose prelude keeps its tokens, with the selector error recorded.
  std::string semi = sheet("a; b {}");
  EXPECT_TRUE(
      contains(semi,
               "prelude=(ListOfComponentValues children=[(Token Ident(\"a\" raw=\"a\")), (Token "
               "Semi), (Token WhiteSpace(\" \")), (Token Ident(\"b\" raw=\"b\")), (Token "
               "WhiteSpace(\" \"))])"))
      << semi;
  // The semicolon does not end the rule at this level. Everything before the brace is one prelude,
  // which then fails as a selector, and that is the single error.
  EXPECT_EQ(errors_of("a; b {}"), "Invalid selector");
  std::string imp = sheet("a { color: red !IMPORTANT }");
  // The flag is recognised in any letter case but the tree keeps the spelling of the source. It
  // becomes a field of its own, leaving only red in the value.
  EXPECT_TRUE(contains(
      imp,
      "value=[(Ident value=\"red\")] important=(ImportantFlag value=(Ident value=\"IMPORTANT\"))"))
      << imp;
  // One flag at the end is taken off the value. With a second flag, or with a word other than
  // important, an exclamation mark remains in the value and is reported.
  EXPECT_EQ(errors_of("a{b:c !important !important}"), "Unexpected '!' in declaration value");
  EXPECT_EQ(errors_of("a{b:c ! foo}"), "Unexpected '!' in declaration value");
  // The newline turns the string into a bad string token. Both the parser's error about that token
  // and the lexer's error about the newline are kept, and the comparison fixes their order.
  EXPECT_EQ(errors_of("a{b:'x\n}"),
            "Unexpected bad string in declaration value; Newline in string");
  // Custom properties keep their values as read.
  EXPECT_TRUE(contains(sheet("a{--x: { a: b } }"),
                       "(Declaration name=(DashedIdent value=\"x\") value=[(SimpleBlock"));
  // Two dashes with no name after them are refused, since a dashed name needs at least three
  // characters.
  EXPECT_EQ(errors_of("a{--: 1}"), "Expected dashed-ident must be at least 3 characters");
}

TEST(CssStylesheet, BlockContentsAndNesting) {
  // Declarations and nested rules in source order: a declaration after a
  // nested rule follows it in the cascade.
  for (const char* text : {".a { color: red; &:hover { color: blue } width: 1px }",
                           ".a { color: red; @media print { color: blue } width: 1px }"}) {
    std::string s = sheet(text);
    // Offsets in the dump stand in for source order. The search returns the first hit, which is
    // the outer color: red, as the nested color: blue is printed later.
    auto first = s.find("Declaration name=(Ident value=\"color\")");
    auto second = s.find("Declaration name=(Ident value=\"width\")");
    // The first input nests a style rule, which is printed with a relative selector list. The
    // second nests @media and has no such list, so the at-rule node marks the nested position
    // instead.
    auto nested = s.find(
        s.find("RelativeSelectorList") != std::string::npos ? "RelativeSelectorList" : "AtRule");
    EXPECT_TRUE(first < nested && nested < second) << s;
  }
  // The text b:hover could also begin a declaration named b. The relative selector list in the
  // tree shows that it was read as a nested rule.
  EXPECT_TRUE(contains(sheet("a { b:hover { c: d } }"), "RelativeSelectorList"));
  // A dimension starts neither a declaration nor a rule, so 1px is reported twice, while the valid
  // b: c after it adds no error.
  EXPECT_EQ(errors_of("a { 1px; b: c }"), "Expected '{'; Unexpected token");
  // @media in a style block holds declarations; @layer holds rules.
  EXPECT_TRUE(contains(
      sheet(".a { @media (min-width: 1px) { color: red } }"),
      "block=(SimpleBlock name=(Token LBrace) value=[(Declaration name=(Ident value=\"color\")"));
  std::string layer = sheet(".a { @layer x { color: red } }");
  EXPECT_TRUE(contains(layer, "(AtRule name=(Ident value=\"layer\")")) << layer;
  EXPECT_FALSE(contains(layer, "(Declaration name=(Ident value=\"color\")")) << layer;
  EXPECT_EQ(errors_of("@font-face { f(x) }"), "Expected whitespace, ';', '@', ident or EOF");
}

TEST(CssStylesheet, AtRules) {
  // At-rule and function names are matched in any letter case. The dump still shows LAYER as
  // written, which the fragment below relies on.
  std::string imp = sheet("@IMPORT url(a.css) LAYER(base) supports(display: grid) screen;");
  EXPECT_TRUE(contains(imp, "ImportPrelude href=(Url")) << imp;
  EXPECT_TRUE(contains(imp,
                       "layer_name=(Function name=(Ident value=\"LAYER\") value=[(LayerName "
                       "name=[(Ident value=\"base\")])])"))
      << imp;
  EXPECT_TRUE(contains(imp,
                       "supports=(Function name=(Ident value=\"supports\") value=[(Declaration "
                       "name=(Ident value=\"display\")"))
      << imp;
  EXPECT_TRUE(contains(
      imp, "media=(MediaQueryList queries=[(MediaQuery media_type=(Ident value=\"screen\"))])"))
      << imp;
  // The fragments above would also be found in a tree that came with errors, so the same text is
  // checked once more for having none.
  EXPECT_EQ(errors_of("@IMPORT url(a.css) LAYER(base) supports(display: grid) screen;"), "");
  // A dot joins parts of one name and a comma starts the next, so a.b, c is two names, the first
  // with two parts.
  EXPECT_TRUE(contains(sheet("@layer a.b, c;"),
                       "NameList:(LayerNameList name_list=[(LayerName name=[(Ident value=\"a\"), "
                       "(Ident value=\"b\")]), "
                       "(LayerName name=[(Ident value=\"c\")])])"));
  // Only the statement form ending in a semicolon may list several layer names. With a block there
  // may be one, and a statement needs at least one.
  EXPECT_EQ(errors_of("@layer a, b {}"), "Expected only one name");
  EXPECT_EQ(errors_of("@layer;"), "Expected at least one name");
  EXPECT_EQ(errors_of("@layer 1;"), "Unexpected tokens in at-rule prelude");
  EXPECT_EQ(errors_of("@import;"), "Unexpected end of file");
  EXPECT_EQ(errors_of("@import 12;"), "Expected string, url or function token");
  // A lone ident is taken as the namespace prefix, so the error is about the missing address after
  // it, not about svg.
  EXPECT_EQ(errors_of("@namespace svg;"), "Unexpected end of file");
  EXPECT_EQ(errors_of("@font-face x {}"), "Expected '{' token");
  EXPECT_EQ(errors_of("@charset \"utf-8\" { }"), "Unexpected '{' token");
  // Outside @page this name has no special meaning and any prelude is accepted. Inside @page, on
  // the next line, it is a margin rule, which must go straight to its block.
  EXPECT_EQ(errors_of("@top-left x {}"), "");
  EXPECT_EQ(errors_of("@page { @top-left x {} }"), "Expected '{' token");
  EXPECT_EQ(errors_of("@custom-media narrow (max-width: 30em);"),
            "Expected Extension name should start with '--'");
  // Both limits of @scope must be in parentheses. The combined case below shows that each of the
  // two may be left out, as may both.
  EXPECT_EQ(errors_of("@scope .a {}"), "Invalid @scope at-rule");
  EXPECT_EQ(errors_of("@scope to .b {}"), "Expected \"(\"");
  EXPECT_EQ(errors_of("@scope (.a) to (.b) {} @scope (.a) {} @scope to (.b) {} @scope {}"), "");
  // An unknown at-rule is kept without an error, whatever its prelude and block hold.
  EXPECT_EQ(errors_of("@unrecognised a b c { d }"), "");
  EXPECT_EQ(errors_of("@media"), "Unexpected end of file, but expected ';' or '{'");
  EXPECT_TRUE(contains(sheet("@container card (min-width: 400px) {}"),
                       "name=(CustomIdent value=\"card\")"));
  // The word not belongs to the condition, so it must not be taken as the container name the way
  // card is above.
  EXPECT_FALSE(contains(sheet("@container not (min-width: 400px) {}"), "CustomIdent"));
  // A dashed at-rule name is kept without its dashes, and the prelude stays a plain list of
  // component values because no grammar is known for it.
  EXPECT_TRUE(
      contains(sheet("@--custom foo { bar }"),
               "(AtRule name=(DashedIdent value=\"custom\") prelude=(ListOfComponentValues"));
}

TEST(CssStylesheet, Keyframes) {
  std::string k =
      sheet("@keyframes fade { from { opacity: 0 } 50%, 75% { opacity: .5 } TO { opacity: 1 } }");
  EXPECT_TRUE(contains(k, "prelude=[(Ident value=\"from\")]")) << k;
  // Selectors separated by a comma share one block, so 50% and 75% are two entries of the same
  // prelude.
  EXPECT_TRUE(contains(
      k, "prelude=[(Percentage value=(Number value=50)), (Percentage value=(Number value=75))]"))
      << k;
  EXPECT_TRUE(contains(k, "prelude=[(Ident value=\"TO\")]")) << k;
  EXPECT_EQ(
      errors_of(
          "@keyframes fade { from { opacity: 0 } 50%, 75% { opacity: .5 } TO { opacity: 1 } }"),
      "");
  // As an unquoted name, none is refused with the same message as the CSS-wide keywords.
  EXPECT_EQ(errors_of("@keyframes none { }"),
            "The CSS-wide keywords are not valid custom ident, found 'none'");
  EXPECT_EQ(errors_of("@keyframes 12 { }"), "Expected ident or string");
  // Only the at-rule is reported. The from block after it is read as usual and adds no error.
  EXPECT_EQ(errors_of("@keyframes x { @media print { } from { top: 0 } }"),
            "Unexpected at-rules are not allowed here");
  EXPECT_EQ(errors_of("@keyframes x { middle { top: 0 } }"), "Expected 'from' or 'to' idents");
  // A rule with an invalid selector stays whole, its block included, so that
  // it still reads as one invalid rule; so does one with more after its
  // selectors.
  std::string bad = sheet("@keyframes x { middle { top: 0 } to { top: 1px } }");
  // The kept list holds the prelude tokens followed by the block, and the block's contents are
  // already parsed into a declaration. The valid to rule after it is unaffected, as the check
  // below shows.
  EXPECT_TRUE(contains(bad,
                       "(ListOfComponentValues children=[(Token Ident(\"middle\" raw=\"middle\")), "
                       "(Token WhiteSpace(\" \")), (SimpleBlock name=(Token LBrace) "
                       "value=[(Declaration name=(Ident value=\"top\")"))
      << bad;
  EXPECT_TRUE(contains(bad, "(KeyframeBlock prelude=[(Ident value=\"to\")]")) << bad;
  std::string more = sheet("@keyframes x { from foo { top: 0 } }");
  // Here from alone would be a valid selector, but foo after it prevents a keyframe block from
  // being built at all.
  EXPECT_FALSE(contains(more, "KeyframeBlock")) << more;
  EXPECT_EQ(errors_of("@keyframes x { from foo { top: 0 } }"), "Invalid selector");
  ParserConfig modules = minify_config();
  modules.css_modules = true;
  // With css_modules on, a scoped name may be written as a function around the name or as a prefix
  // before it, and each form has its own node. The last check of this test shows that without the
  // option the same text is no valid name.
  EXPECT_TRUE(contains(sheet("@keyframes :local(fade) { }", modules), "PseudoFunction"));
  EXPECT_TRUE(contains(sheet("@keyframes :global fade { }", modules), "PseudoPrefix"));
  EXPECT_EQ(errors_of("@keyframes :local(fade) { }"), "Expected ident or string");
}

TEST(CssStylesheet, Pages) {
  // A page selector may be a name, a pseudo-class in any letter case, several pseudo-classes in a
  // row, or nothing at all.
  EXPECT_EQ(errors_of("@page { margin: 1cm } @page :first { } @page wide:left, narrow:RIGHT { } "
                      "@page :first:left {}"),
            "");
  EXPECT_EQ(errors_of("@page :foo { }"), "Expected 'left', 'right', 'first' or 'blank' ident");
  // No white space may stand between the colon and the name, so this gives the same error as an
  // unknown name.
  EXPECT_EQ(errors_of("@page : left { }"), "Expected 'left', 'right', 'first' or 'blank' ident");
  EXPECT_EQ(errors_of("@page a b { }"), "Unexpected tokens in at-rule prelude");
  // Margin rules inside @page hold declarations directly in their block.
  EXPECT_TRUE(contains(sheet("@page { @top-center { content: \"x\" } }"),
                       "(AtRule name=(Ident value=\"top-center\") block=(SimpleBlock name=(Token "
                       "LBrace) value=[(Declaration"));
}

// Media queries, supports conditions and container queries: the errors they
// record (a failed prelude keeps its tokens).
TEST(CssStylesheet, Conditions) {
  struct Case {
    const char* input;
    const char* errors;
  };
  // A feature that cannot be read as such is tried as general enclosed content, whose first item
  // must be an ident; that is why several bad ranges give the same message. In (400px > width <
  // 700px) the comparisons point in opposite directions, so the range fails, and 400px is no
  // ident, so the fallback fails too. After a media type only and may join conditions, and not
  // takes a single condition in @supports; whatever follows is reported as left over in the
  // prelude.
  const Case cases[] = {
      {"@media screen, print and (color) {}", ""},
      {"@media not screen and (color) {}", ""},
      {"@media NOT Screen AND (color) {}", ""},
      {"@media (400px <= width <= 700px) {}", ""},
      {"@media (400px > width < 700px) {}",
       "Expected ident at first position in <general-enclosed>"},
      {"@media (400px = width < 700px) {}",
       "Expected ident at first position in <general-enclosed>"},
      {"@media (width < 400px > 300px) {}", ""},
      {"@media (width < = 400px) {}", ""},
      {"@media (--narrow) {}", ""},
      {"@media (aspect-ratio: 16 / 9) {}", ""},
      {"@media and {}",
       "Expected ident (exclude the keywords 'only', 'not', 'and', 'or' and 'layer')"},
      {"@media not {}", "Unexpected end of file"},
      {"@media screen and {}", "Unexpected end of file"},
      {"@media () {}", "Expected ident at first position in <general-enclosed>"},
      {"@media screen and (a) or (b) {}", "Unexpected tokens in at-rule prelude"},
      {"@supports (display: flex) and (gap: 1px) {}", ""},
      {"@supports not (display: flex) {}", ""},
      {"@supports selector(a > b) {}", ""},
      {"@supports (1px) {}", "Expected ident at first position in <general-enclosed>"},
      {"@supports not (a: b) or (c: d) {}", "Unexpected tokens in at-rule prelude"},
      {"@container (width > 400px) and (orientation) {}", ""},
      {"@container ((width > 400px)) {}", ""},
      {"@container (400px) {}", "Expected ident at first position in <general-enclosed>"},
      {"@container style(--theme: dark) {}", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(errors_of(c.input), c.errors) << c.input;
  std::string range = sheet("@media (width >= 600px) {}");
  // One comparison gives a plain range with a left and a right side. Two, as in the next check,
  // give an interval node.
  EXPECT_TRUE(contains(
      range, "(MediaFeatureRange left=(Ident value=\"width\") comparison=>= right=(Length"))
      << range;
  EXPECT_TRUE(contains(sheet("@media (400px <= width <= 700px) {}"), "MediaFeatureRangeInterval"));
  // A percentage is not accepted as a feature value, but the content starts with an ident, so the
  // fallback succeeds and keeps the parentheses as a simple block without an error.
  EXPECT_TRUE(
      contains(sheet("@media (width: 50%) {}"), "conditions=[(SimpleBlock name=(Token LParen)"));
  // Extra parentheses are not dropped: they give a condition nested in a condition.
  EXPECT_TRUE(contains(sheet("@supports ((display: flex)) {}"),
                       "(SupportsCondition conditions=[(SupportsCondition"));
}

TEST(CssStylesheet, Selectors) {
  struct Case {
    const char* input;
    const char* errors;
  };
  // In a||b the first bar is read as the end of a namespace prefix, and the second is then no
  // valid name; after a class, as in .a||b, the same bars are a combinator. The lists in :is() and
  // :where() put up with an invalid or empty entry, while :not() reports one. Parts of one item
  // must touch: a blank after the colon of a pseudo-class or inside ~= is an error. The names in
  // ::part() are separated by white space, so a comma is refused.
  const Case cases[] = {
      {"a>b, a > b, a  b, .a||b, ns|a, *|a, |a, ns|*, *|*, |* {}", ""},
      {"a||b {}", "Expected ident, '*' or '|' delim tokens"},
      {"a| {}", "Expected ident, '*' or '|' delim tokens"},
      {"& {} &.x {} a& {} .x&.y {}", ""},
      {"a, {}", "Invalid selector"},
      {"#1a {}", "Unexpected characters in ID selector"},
      {"[a], [ a ], [a=b], [a = \"b\" i], [a|=b], [ns|a=b], [*|a], [|a], [a=b q] {}", ""},
      {"[a=] {}", "Invalid attribute matcher value"},
      {"[a x] {}", "Invalid attribute matcher"},
      {"[a=b c d] {}", "Expected \"]\""},
      {"[a ~ = b] {}", "Expected \"=\""},
      {".a, 1x, .b {}", "Invalid selector"},
      {":is(.a, 1x) {} :where(, .a) {}", ""},
      {":hover, :HOVER, :NOT(.a), :not(.a, .b), :has(> img), :unknown(a b [c]) {}", ""},
      {": hover {}", "Expected function or ident tokens"},
      {":not(.a, ) {}", "Invalid selector"},
      {":nth-child(2n+1 of .x), :nth-of-type(odd foo .x), :nth-child(-n+3), :nth-child(2n - 1), "
       ":nth-child(n- 5) {}",
       ""},
      {":nth-child(+ n) {}", "Invalid An+B microsyntax"},
      {":nth-child(3x) {}", "Expected 'n' character in Ident"},
      {":nth-child(n-) {}", "Invalid An+B microsyntax"},
      {":nth-child(n + a) {}", "Expected Num"},
      {":lang(en, \"fr\"), :dir(rtl) {}", ""},
      {":lang() {}", "Expected ident or str tokens"},
      {"::before, ::SLOTTED(span), a::before:hover::after {}", ""},
      {"::part(a b) {} ::part( a  b c ) {}", ""},
      {"::part(a, b) {}", "Expected \")\""},
      {"::part() {}", "Expected Ident"},
      {"::highlight(1) {}", "Expected ident token"},
  };
  for (const auto& c : cases) EXPECT_EQ(errors_of(c.input), c.errors) << c.input;
  std::string pe = sheet("a::before.b {}");
  EXPECT_TRUE(contains(pe, "PseudoElement:(PseudoElementSelector name=(Ident value=\"before\"))])"))
      << pe;
  // A class cannot join the compound that ends in the pseudo-element, so .b starts a new one. The
  // two are linked by a descendant combinator although the source has no blank there.
  EXPECT_TRUE(contains(pe, "(Combinator value= ), (CompoundSelector subclass_selectors=[Class:"))
      << pe;
  // Cuts the notation node out of the dump. It holds only numbers, so the first closing
  // parenthesis after its start is its own. If there is no such node the whole dump is returned,
  // which makes the failed comparison show what was parsed.
  auto anb = [](const char* sel) {
    std::string s = sheet(std::string(":nth-child(") + sel + ") {}");
    auto at = s.find("(AnPlusBNotation");
    return at == std::string::npos ? s : s.substr(at, s.find(')', at) - at + 1);
  };
  // Equal notations reach the parser as quite different tokens: -n+3 is an ident and a signed
  // number, 2n - 1 is a dimension, a delimiter and a number, and 2n-1 is a single dimension with
  // the unit n-1. A bare n counts as 1, and a part that is not written is missing from the node
  // instead of being 0.
  EXPECT_EQ(anb("-n+3"), "(AnPlusBNotation a=-1 b=3)");
  EXPECT_EQ(anb("2n - 1"), "(AnPlusBNotation a=2 b=-1)");
  EXPECT_EQ(anb("n- 5"), "(AnPlusBNotation a=1 b=-5)");
  EXPECT_EQ(anb("2n-1"), "(AnPlusBNotation a=2 b=-1)");
  EXPECT_EQ(anb("+n"), "(AnPlusBNotation a=1)");
  EXPECT_EQ(anb("5"), "(AnPlusBNotation b=5)");
  EXPECT_EQ(anb("-n-4"), "(AnPlusBNotation a=-1 b=-4)");
  // The entry that :is() put up with is not lost: it is kept as raw tokens, beginning with the
  // blank after the comma.
  EXPECT_TRUE(
      contains(sheet(":is(.a, 1x) {}"), "(ListOfComponentValues children=[(Token WhiteSpace"));
}

// Inside :local() and :global() a compound may be empty; a token that no
// selector takes must still end the selector instead of being met forever.
TEST(CssStylesheet, ModuleScopeSelectors) {
  ParserConfig modules = minify_config();
  modules.css_modules = true;
  struct Case {
    const char* input;
    const char* errors;
  };
  // Empty parentheses are accepted here. A backquote or a dollar sign, which no selector takes,
  // makes the selector invalid with one error and parsing goes on.
  const Case cases[] = {
      {":local(.a) {} :global(.a .b > c) {} :local() {} .x :global(.y) {}", ""},
      {":local(a`b) {}", "Invalid selector"},
      // `:local(` is never closed, so the block is inside it.
      {":local(ck(await)`b {}",
       "Unexpected end of file, but expected ')'; Unexpected end of file, but expected '{'; "
       "Unexpected end of file, but expected ')'"},
      {":global(.a $) {}", "Invalid selector"},
  };
  for (const auto& c : cases) EXPECT_EQ(errors_of(c.input, modules), c.errors) << c.input;
}

// The end of input inside blocks, strings, comments and urls.
TEST(CssStylesheet, UnterminatedInput) {
  struct Case {
    const char* input;
    const char* errors;
  };
  // The end of input closes whatever is open, with an error for each level, innermost first: f(1
  // inside a block reports the missing parenthesis and then the missing brace. A string, url or
  // comment cut off by the end adds the lexer's own error. HTML comment marks around rules are
  // skipped without one.
  const Case cases[] = {
      {"a { color: red", "Unexpected end of file, but expected '}'"},
      {"a { b: 'x", "Unterminated string; Unexpected end of file, but expected '}'"},
      {"a { b: url(x", "Unterminated url; Unexpected end of file, but expected '}'"},
      {"a { b: c } /* x", "Unterminated block comment"},
      {"a { b: f(1",
       "Unexpected end of file, but expected ')'; Unexpected end of file, but expected '}'"},
      {"a", "Unexpected end of file, but expected '{'"},
      {"<!-- a {} -->", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(errors_of(c.input), c.errors) << c.input;
  // The rest of the input after a prelude cut off by the end becomes one list.
  std::string rest = sheet("a {} b c");
  // The text b c never reaches a brace, so it is no rule, yet its tokens stay in the tree after
  // the complete first rule.
  EXPECT_TRUE(contains(rest, "(ListOfComponentValues children=[(Token Ident(\"b\" raw=\"b\"))"))
      << rest;
}

TEST(CssStylesheet, SnapshotRestoresThePeekedToken) {
  Arena arena;
  ArenaScope scope(arena);
  Parser p("a b c", BytePos(1), ParserConfig{});
  ASSERT_TRUE(p.cur());
  // Two states are saved at the same position, this one before and the next one after a token has
  // been peeked. Restoring has to work for both.
  BufferState s = p.buffer_state();
  p.peek();
  BufferState with_peek = p.buffer_state();
  p.bump();
  p.bump();
  // The two bumps went past a and the blank, which is the token that had been peeked. Both must
  // come back, or the text collected below would lack a piece.
  p.input_reset(with_peek);
  std::string seen;
  while (auto t = p.bump()) seen += token_source_text(t->token);
  EXPECT_EQ(seen, "a b c");
  // The older state is still usable after the newer one was restored and the input was read to its
  // end.
  p.input_reset(s);
  EXPECT_EQ(p.cur()->token.value, "a");
  // Nothing had been consumed when the state was saved, so the last position is the start of the
  // input again.
  EXPECT_EQ(p.last_pos(), BytePos(1));
}

// A stylesheet read from its text reads rule blocks in place; read over its
// raw component values instead, every block is first read whole. Both give
// one tree and one set of errors (with their spans), also when a block is
// unclosed, a closer does not match or the lexer reports inside a block.
TEST(CssStylesheet, BlocksReadInPlaceMatchBlocksReadWhole) {
  // Returns the tree and the errors of one reading as text, so that the two ways can be compared
  // with a single check. The flag chooses whether the input is first gathered into component
  // values.
  auto read = [](std::string_view text, bool whole) {
    Arena arena;
    ArenaScope scope(arena);
    Parser outer(text, BytePos(1), minify_config());
    std::string out;
    if (whole) {
      Vec<ComponentValue> values;
      while (outer.cur()) {
        auto v = outer.consume_component_value();
        if (!v) return "raw error: " + error_message(v.error());
        values.push_back(std::move(v).value());
      }
      auto r = outer.parse_according_to_grammar(values, BytePos(1), [](Parser& p) {
        // parse_rule_list is called directly here, so the top-level flag has to be set by hand for
        // the result to match parse_stylesheet.
        p.ctx.is_top_level = true;
        return p.parse_rule_list();
      });
      // The rules are wrapped in a stylesheet so that both branches print the same outer node. The
      // dump shows no spans, so an empty one will do.
      out = r ? dump_to_string(Stylesheet{Span(), std::move(r).value()})
              : "error: " + error_message(r.error());
    } else {
      auto r = outer.parse_stylesheet();
      out = r ? dump_to_string(r.value()) : "error: " + error_message(r.error());
    }
    std::vector<std::string> errs;
    for (const auto& e : outer.errors) errs.push_back(error_debug(e));
    // Reading blocks whole can record the same errors in another order, so the order is taken out
    // before comparing.
    std::sort(errs.begin(), errs.end());
    for (const auto& e : errs) out += " | " + e;
    return out;
  };
  // Several inputs place a brace inside parentheses, square brackets or a function such as :foo(,
  // where it belongs to the prelude and does not open the rule's block. Others leave blocks,
  // strings or comments open, or add closers that match nothing, to check that both ways end each
  // block at the same place.
  const char* cases[] = {
      "@media screen { a { color: red } b { x: (} ) ; y: [ ) ] } }",
      "@layer x { @media print { c { d: e } } ) ] .q{r:s} }",
      "@media screen { a { b: \"unterminated\n } }",
      "@layer x { a { b: c }",
      "@media screen { @media print { @layer { a { b: c } }",
      "@media screen { a { b: c } /* unterminated comment",
      "@media s { a /*c*/> b /*d*/{ x: y /*e*/; z /*f*/: w } }",
      ".a { b: c; & .d /*x*/ { e: f } .g :hover { i: j } k: l; n:hover{o:p} q { r: s } }",
      "a ( { b: c } ) { d: e } a[x { b: c } ] { d: e } :foo( {) { a: b } } ) { c: d }",
      "@media q { a ( { b: c } ) { d: e } :foo( {) { a: b } a[x { b: c } }",
      "@supports (a:b) { x{y:z} } @container c (width > 1px) { a{b:c} } @scope (.a) { b{c:d} }",
      "@media x { a { b: url(x\"y); c{d:e} } }",
      "@media y { a { b: c !important; d: e ! important } }",
      "@media x { a { b: f( } } } a{b:c}",
      "@layer a { \\ @bad { } ] ) } ) @media { a { b: c }}} .a{b:c}",
      "@media x { a:is( .b, .c ) /*q*/ , d { e: f } @font-face { src: url(x) } }",
  };
  for (const char* text : cases) EXPECT_EQ(read(text, false), read(text, true)) << text;
}

}  // namespace
}  // namespace quarn::css
