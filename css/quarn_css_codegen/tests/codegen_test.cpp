/*
 * Checks the CSS printer against exact expected text, both through whole stylesheets and by
 * calling the number, colour, string, url and unit helpers and the text writer directly. The
 * stylesheet tests go through print, which parses, prints and adds the first parse error after " |
 * ", so one expected string covers both the output and the error recovery. Minified output is the
 * default there; the readable form is asked for with false.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quarn/css/codegen/codegen.h"
#include "quarn/css/parser/parser.h"

namespace quarn::css {
namespace {

// The sheet is declared after the arena and its scope, so it is destroyed before them, and only an
// owned string leaves the function.
std::string print(std::string_view text, bool minify = true) {
  Arena arena;
  ArenaScope scope(arena);
  std::vector<Error> errors;
  // Positions start at 1 because the writer takes 0 to mean no position.
  auto sheet =
      parse_stylesheet_text(text, BytePos(1), ParserConfig{true, false, true, false}, errors);
  // A parse that yields no sheet gives only "error: ..."; one that recovers still prints its
  // sheet, with the error added at the end.
  if (!sheet) return "error: " + error_message(sheet.error());
  std::string out = print_stylesheet(*sheet, minify);
  if (!errors.empty()) out += " | " + error_message(errors[0]);
  return out;
}

struct Case {
  const char* input;
  const char* output;
};

// Many rows pin where a space may go. "and (" keeps its space because "and(" would read as a
// function, while ")and" needs none. "x .5" closes up to "x.5" since a point cannot continue a
// name, but "x -.5" stays apart since a hyphen can.
TEST(CssCodegen, MinifiedForms) {
  const Case cases[] = {
      {"a { color : red ; }", "a{color:red}"},
      {"a { color: red; width: 1px; }", "a{color:red;width:1px}"},
      {"a { b: c; d { e: f } }", "a{b:c;d{e:f}}"},
      {"@import \"a.css\";", "@import\"a.css\";"},
      {"@import url(a.css) screen;", "@import url(a.css)screen;"},
      {"@media screen and (min-width: 100px) {}", "@media screen and (min-width:100px){}"},
      {"@media (a) and (b) {}", "@media(a)and (b){}"},
      {"@supports (display: flex) {}", "@supports(display:flex){}"},
      {"@supports not (display: flex) {}", "@supports not (display:flex){}"},
      {"@font-face { src: url(a.woff) }", "@font-face{src:url(a.woff)}"},
      {"@page :first { margin: 1cm }", "@page:first{margin:1cm}"},
      {"@layer a.b, c;", "@layer a.b,c;"},
      {"@import \"a.css\" layer();",
       "@import\"a.css\"layer; | Expected layer function inside @import expected to have exactly "
       "one ident argument"},
      {"@KEYFRAMES x { FROM { top: 0 } 50% { top: 1px } }",
       "@keyframes x{from{top:0}50%{top:1px}}"},
      {"a { --x: ; }", "a{--x: }"},
      {"a { --x:  1  2 ; }", "a{--x:1  2}"},
      {"a { COLOR: red !IMPORTANT }", "a{color:red!important}"},
      // Element names as written: SVG's camel-case names match by case.
      {"A > B + C ~ D E, F {}", "A>B+C~D E,F{}"},
      {"foreignObject, textPath {}", "foreignObject,textPath{}"},
      {"a::BEFORE:HOVER {}", "a::before:hover{}"},
      {"[a = \"b\" i], [a=b i] {}", "[a=\"b\"i],[a=b i]{}"},
      {":nth-child(2n + 1), :nth-child(-n+3), :nth-child( 2n+0 ), :nth-child(5), :nth-child(odd) "
       "{}",
       ":nth-child(2n+1),:nth-child(-n+3),:nth-child(2n+0),:nth-child(5),:nth-child(odd){}"},
      {":lang(en, fr) {}", ":lang(en,fr){}"},
      {"a { b: 0.5 1000 0.0001 0.005 -0.5 1.50 }", "a{b:.5 1000 1e-4 .005 -.5 1.5}"},
      {"a { b: 1.0e3 }", "a{b:1e3}"},
      {"a { b: x .5; c: x -0.5 }", "a{b:x.5;c:x -.5}"},
      {"a { b: #FFFFFF #aabbccdd #abc }", "a{b:#FFF#abcd#abc}"},
      {"a { b: 'it''s' \"a'b\" 'a\"b\"c' }", "a{b:\"it\"\"s\"\"a'b\"'a\"b\"c'}"},
      {"a { b: calc(1px + 2px * 3) }", "a{b:calc(1px + 2px*3)}"},
      {"a { b: rgb(1 2 3) red }", "a{b:rgb(1 2 3)red}"},
      {"a { b: 12PX 90DEG }", "a{b:12px 90deg}"},
      {"a { b: U+0025-00FF }", "a{b:u+0025-00FF}"},
      {"a { b: url( a.png ) }", "a{b:url(a.png)}"},
      {"a { b: url('x y') }", "a{b:url(\"x y\")}"},
      {"a { b: 1px/2px 16/9 }", "a{b:1px/2px 16/9}"},
      {"a { b: a (c) }", "a{b:a (c)}"},
      {"@media (400px <= width <= 700px) {}", "@media(400px<=width<=700px){}"},
      {"@container card (width > 400px) {}", "@container card (width>400px){}"},
      {".a { @media print { color: red } }", ".a{@media print{color:red}}"},
      {"@unknown  foo  { bar }", "@unknown  foo  { bar }"},
      {"a { b: \\31 a }", "a{b:\\31 a}"},
      {"a { b: 1e3x }", "a{b:1e3x}"},
      {"a{b:1\\65 3}", "a{b:1e\\33 }"},
  };
  // In the last row \65 is the letter e, so the unit is "e3"; its digit has to come out escaped or
  // 1e3 would read back as a plain number. The streamed input names the row that failed, and the
  // loop carries on with the others.
  for (const auto& c : cases) EXPECT_EQ(print(c.input), c.output) << c.input;
}

// What a comment kept apart stays apart; names, numbers and colour functions
// print what they hold; and printing the print changes nothing.
TEST(CssCodegen, PrintsWhatWasRead) {
  // The number rows show the limits of a double: twenty nines round to 1e20, and -1e-400
  // underflows to negative zero. A plain negative zero prints as 0, while one with a unit or
  // percent sign keeps its minus.
  const Case cases[] = {
      {"a { --x: 1/**/2; --w: 1/**/px; --y: a/**/(b); --z: #a/**/b -/**/- 1/**/.5 }",
       "a{--x:1/**/2;--w:1/**/px;--y:a/**/(b);--z:#a/**/b -/**/- 1/**/.5}"},
      {"a { --x: [a/**/b] f(a/**/b) a(b) 1 2 }", "a{--x:[a/**/b] f(a/**/b) a(b) 1 2}"},
      {"@foo a/**/b;", "@foo a/**/b;"},
      {"@property --a\\ b { syntax: '*' }", "@property --a\\ b{syntax:\"*\"}"},
      {"a { color: rgb(0 0 0 0) }", "a{color:rgb(0 0 0 0)} | Unexpected tokens in color function"},
      {"a { color: rgb(0 0 0 / 0 0) }",
       "a{color:rgb(0 0 0 / 0 0)} | Unexpected tokens in color function"},
      {"a { z-index: 99999999999999999999; b: -99999999999999999999 }", "a{z-index:1e20;b:-1e20}"},
      {"a { b: -0.0 -0e0 -.0 -1e-400 -0.0px -.0% }", "a{b:0 0 0 0 -0px -0%}"},
      {".a { div& {} .x&.y {} div & {} &div {} }", ".a{div&{}&.x.y{}div &{}div&{}}"},
      {"a::part(button cancel), a::part( x ) {}", "a::part(button cancel),a::part(x){}"},
      // Tokens no value node stands for keep their function or block as written.
      {"img { aspect-ratio: attr(width type(<number>)) / 2 }",
       "img{aspect-ratio:attr(width type(<number>))/2}"},
      // A bracket group inside such a function keeps its own spacing.
      {"a { x: f([a|b] <c>) g(<a> [b c] | d) }", "a{x:f([a|b] <c>)g(<a> [b c] | d)}"},
      {"a { width: attr(data-x type(<length> | <percentage>), 0px) }",
       "a{width:attr(data-x type(<length> | <percentage>),0px)}"},
      {"a { b: var(--x, a + b); c: foo(a - b) (a ! b); d: f(x=1) g(@x) }",
       "a{b:var(--x, a + b);c:foo(a - b)(a ! b);d:f(x=1)g(@x)}"},
      {"a { --y: attr(w type(<number>)) }", "a{--y:attr(w type(<number>))}"},
      {"@supports (width: attr(w type(<number>))) { a { b: c } }",
       "@supports(width:attr(w type(<number>))){a{b:c}}"},
      // A string the file ends in is closed: what follows it in the print
      // (the parenthesis that closes the function) stays out of it.
      {"b('){}", "b('){}') | Unterminated string"},
      {"a{--x:f('y\\", "a{--x:f('y')} | Unterminated string"},
      {"a{--x:f('y\\'", "a{--x:f('y\\'')} | Unterminated string"},
      // Values a grammar read in a parenthesised group are spaced as in a
      // value list.
      {"a { b: (a b) (1 2) (1, 2) (a / b) (x (y z) w) }", "a{b:(a b)(1 2)(1,2)(a/b)(x (y z)w)}"},
      {"@keyframes k { x { margin: 0 0 } }",
       "@keyframes k{x {margin:0 0}} | Expected 'from' or 'to' idents"},
      // A bad string and a lone backslash end at a line break: they keep one.
      {"a { b: \"x\n c }", "a{b:\"x\n c} | Unexpected bad string in declaration value"},
      {"a { b: c\\\n}", "a{b:c\\\n} | Expected Declaration value"},
      // Colours are spaced as the identifiers and hashes they print as.
      {"a { b: #f00 'x' #f00 .5s red .5s }", "a{b:#f00\"x\"#f00.5s red.5s}"},
  };
  for (const auto& c : cases) {
    std::string once = print(c.input);
    EXPECT_EQ(once, c.output) << c.input;
    // An error message after " | " is not CSS and cannot be parsed again, so rows holding that
    // mark are checked for their output only.
    if (once.find(" | ") == std::string::npos) {
      EXPECT_EQ(print(once), once) << c.input;
    }
  }
  // Readable printing keeps the digits as they were written, where the minified row above rounds
  // them to 1e20.
  EXPECT_EQ(print("a { z-index: 99999999999999999999 }", false),
            "a {\n  z-index: 99999999999999999999;\n}\n");
}

// Spaces and newlines are pinned exactly: two spaces for each level, a newline after the last
// rule, "{}" for an empty block, and no space before the brace of "@font-face", which has no
// prelude.
TEST(CssCodegen, ReadableForms) {
  EXPECT_EQ(print("a{color:red}", false), "a {\n  color: red;\n}\n");
  EXPECT_EQ(print("a,b{}", false), "a, \nb {}\n");
  EXPECT_EQ(print("a>b{c:d!important}", false), "a > b {\n  c: d !important;\n}\n");
  EXPECT_EQ(print("@media screen{a{b:c}}", false), "@media screen {\n  a {\n    b: c;\n  }\n}\n");
  EXPECT_EQ(print(":lang(en,fr){}", false), ":lang(en, fr) {}\n");
  EXPECT_EQ(print("@font-face{a:b}", false), "@font-face{\n  a: b;\n}\n");
  EXPECT_EQ(print("img{aspect-ratio:attr(width type(<number>))/2}", false),
            "img {\n  aspect-ratio: attr(width type(<number>)) / 2;\n}\n");
}

// The pairs 100 and 1000, and 0.005 and 0.0001, sit on either side of the point where an exponent
// takes over. Results are compared as text, so "-0" and "0" count as different.
TEST(CssCodegen, Serialisation) {
  const std::pair<double, const char*> numbers[] = {
      {0.5, ".5"},     {-0.5, "-.5"},  {0, "0"},       {-0.0, "-0"},     {1, "1"},
      {100, "100"},    {1000, "1e3"},  {1500, "1500"}, {0.0001, "1e-4"}, {0.00012, "12e-5"},
      {0.005, ".005"}, {1e21, "1e21"}, {1.5, "1.5"},   {-25000, "-25e3"}};
  for (auto [v, want] : numbers) EXPECT_EQ(minify_number(v), want) << v;
  EXPECT_EQ(format_number(0.5), "0.5");
  // The unminified form writes every digit of a finite number; only infinity gets an exponent.
  EXPECT_EQ(format_number(1e21), "1000000000000000000000");
  EXPECT_EQ(format_number(HUGE_VAL), "1e999");
  EXPECT_EQ(minify_hex_digits("ffffff"), "fff");
  EXPECT_EQ(minify_hex_digits("FFFFFF"), "FFF");
  // Alpha decides these four: 80 is not a pair, so all eight digits stay; 88 shortens to one
  // digit; ff disappears; and FF is only shortened, because the opaque test looks for lower case.
  EXPECT_EQ(minify_hex_digits("aabbcc80"), "aabbcc80");
  EXPECT_EQ(minify_hex_digits("aabbcc88"), "abc8");
  EXPECT_EQ(minify_hex_digits("aabbccff"), "abc");
  EXPECT_EQ(minify_hex_digits("aabbccFF"), "abcF");
  EXPECT_EQ(minify_hex_digits("abc"), "abc");
  EXPECT_EQ(serialize_string_minified("it's"), "\"it's\"");
  // Two double quotes against one single quote choose single quotes outside, leaving one escape
  // instead of two. With equal counts, as in the empty string below, double quotes win.
  EXPECT_EQ(serialize_string_minified("\"a\"'"), "'\"a\"\\''");
  EXPECT_EQ(serialize_string_minified(""), "\"\"");
  EXPECT_EQ(serialize_string("a\nb"), "\"a\\a b\"");
  // The explicit length is needed: a view built from the bare literal would stop at the null and
  // be empty.
  EXPECT_EQ(serialize_string(std::string_view("\0", 1)), "\"\xEF\xBF\xBD\"");
  EXPECT_EQ(serialize_url_value("a b"), "a\\ b");
  EXPECT_EQ(serialize_url_value("a(b"), "a\\(b");
  EXPECT_EQ(serialize_url_value("\t"), "\\9 ");
  // Scratch space for units that need escapes. A returned view may point into it, so each result
  // is compared before the next call can overwrite it.
  std::string st;
  EXPECT_EQ(serialize_dimension_unit("px", st), "px");
  EXPECT_EQ(serialize_dimension_unit("e3", st), "e\\33 ");
  EXPECT_EQ(serialize_dimension_unit("e", st), "e");
  EXPECT_EQ(serialize_dimension_unit("ex", st), "ex");
}

TEST(CssCodegen, WriterLinesAndPositions) {
  std::string out;
  std::vector<SourcePosition> positions;
  TextWriter w(out, &positions);
  // Nothing has been written yet, so this break adds neither a newline nor a line to the count.
  w.write_line_break();
  w.increase_indent();
  w.increase_indent();
  // Two indent levels put four spaces first, so source position 5 lands at column 4 and position 7
  // at column 6.
  w.write_text(Span(5, 7), "ab");
  w.write_text(Span(7, 8), "c");
  w.write_line_break();
  // The line is already at its start, so this second break has no effect.
  w.write_line_break();
  // "\r\n" counts as one break, so the line goes from 1 to 3 and "zz" leaves the column at 2.
  w.write_multiline_text(Span(10, 20), "x\r\ny\nzz");
  // Neither a reserved span nor an empty one is recorded: "q" and "r" move the column from 2 to 4
  // but add no positions.
  w.write_text(Span(0xFFFF0000u, 0xFFFF0001u), "q");
  w.write_text(Span(), "r");
  EXPECT_EQ(out, "    abc\n    x\r\ny\nzzqr");
  EXPECT_EQ(w.line(), 3u);
  EXPECT_EQ(w.column(), 4u);
  // An assert, so that a shorter vector stops the test before the indexing below reads past its
  // end.
  ASSERT_EQ(positions.size(), 5u);
  EXPECT_EQ(positions[0], (SourcePosition{5, 0, 4}));
  EXPECT_EQ(positions[1], (SourcePosition{7, 0, 6}));  // recorded once where two pieces meet
  EXPECT_EQ(positions[2], (SourcePosition{8, 0, 7}));
  EXPECT_EQ(positions[3], (SourcePosition{10, 1, 0}));  // before the indentation
  EXPECT_EQ(positions[4], (SourcePosition{20, 3, 2}));
}

// With 100000 nested functions, a parser, printer or destructor that used a stack frame for each
// level could run out of stack. The input is already in minified form, so the print must equal it,
// and a parse error would show up as added text.
TEST(CssCodegen, DeepTreesPrint) {
  std::string text = "a{b:";
  for (int i = 0; i < 100000; ++i) text += "f(";
  for (int i = 0; i < 100000; ++i) text += ")";
  text += "}";
  std::string out = print(text);
  EXPECT_EQ(out, text.substr(0, text.size()));
}

}  // namespace
}  // namespace quarn::css
