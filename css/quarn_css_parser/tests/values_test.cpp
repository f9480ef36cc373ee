/*
 * Checks the parse methods for single values and for lists of them. A test hands a short text to
 * values(), which reads it to the end as typed component values, or to one(), which runs one
 * chosen method, and compares the returned text. That text starts with the tree, or with error: if
 * the parse itself failed, and ends with the errors that were recorded while parsing went on.
 * Spans and raw fields do not appear in it, so tests that need them build a Parser and inspect the
 * node.
 */
#include <gtest/gtest.h>

#include "css_test_util.h"

namespace quarn::css {
namespace {

using testing::parse_value;

// All typed component values of `text`, as the declaration-value re-parse reads them.
std::string values(std::string_view text, ParserConfig config = {}) {
  // The first value that cannot be parsed ends the loop and the whole result becomes that error,
  // without the values already read. Errors that are only recorded leave the list intact and are
  // appended to it.
  return parse_value(
      text,
      [](Parser& p) -> PResult<ListOfComponentValues> {
        Vec<ComponentValue> out;
        for (;;) {
          // White space is skipped before the check for the end, so trailing blanks are not
          // mistaken for another value, and blanks between values leave no trace in the list.
          p.skip_ws();
          if (p.is_eof()) break;
          out.push_back(QUARN_TRY(p.parse_component_value()));
        }
        return create_list_of_component_values(std::move(out));
      },
      config);
}

// Runs op once with the default options. A test that needs other options goes through values() or
// sets up its own parser.
template <class F>
std::string one(std::string_view text, F&& op) {
  return parse_value(text, op);
}

struct Case {
  const char* input;
  const char* dump;
};

TEST(CssValues, Identifiers) {
  auto dashed = [](Parser& p) { return p.parse_dashed_ident(); };
  auto custom = [](Parser& p) { return p.parse_custom_ident(); };
  auto prop = [](Parser& p) { return p.parse_custom_property_name(); };
  // A dashed ident is stored without its two dashes, while a custom property name, checked further
  // down, keeps them. The two methods also word the error for a bare -- differently.
  EXPECT_EQ(one("--a", dashed), "(DashedIdent value=\"a\")");
  EXPECT_EQ(one("-x", dashed), "error: Expected '--' at the start of dashed-ident");
  EXPECT_EQ(one("--", dashed), "error: Expected dashed-ident must be at least 3 characters");
  EXPECT_EQ(one("--", prop),
            "error: Expected valid dashed, '--' is not valid custom property name");
  EXPECT_EQ(one("--a", prop), "(CustomPropertyName value=\"--a\")");
  // Keywords are compared in any letter case and after escapes are resolved: \69 is the letter i,
  // so the last entry is inherit. Only the first 39 characters are compared, because the message
  // ends with the word that was found.
  for (const char* bad : {"INHERIT", "Default", "\\69nherit"})
    EXPECT_EQ(one(bad, custom).substr(0, 39), "error: The CSS-wide keywords are not va") << bad;
  // Unlike the words above, revert-layer is accepted as a custom ident.
  EXPECT_EQ(one("revert-layer", custom), "(CustomIdent value=\"revert-layer\")");
  EXPECT_EQ(one("12", [](Parser& p) { return p.parse_ident(); }), "error: Expected Ident");
}

TEST(CssValues, Urls) {
  auto url = [](Parser& p) { return p.parse_url(); };
  // Without quotes the lexer delivers the url as one token, which gives a raw value. With quotes
  // it arrives as a function, which gives a string value and a list of modifiers, even if that
  // list is empty. The name is printed in lower case although the source has URL.
  EXPECT_EQ(one("URL(a.png)", url),
            "(Url name=(Ident value=\"url\") value=Raw:(UrlValueRaw value=\"a.png\"))");
  EXPECT_EQ(one("url('a.png')", url),
            "(Url name=(Ident value=\"url\") value=(Str value=\"a.png\") modifiers=[])");
  EXPECT_EQ(one("src('a.woff' format('woff') tech(x))", url),
            "(Url name=(Ident value=\"src\") value=(Str value=\"a.woff\") modifiers=[(Function "
            "name=(Ident "
            "value=\"format\") value=[(Str value=\"woff\")]), (Function name=(Ident "
            "value=\"tech\") value=[(Ident "
            "value=\"x\")])])");
  // The string may be missing from src(). The ident is then read as a modifier and the node has no
  // value.
  EXPECT_EQ(one("src(foo)", url),
            "(Url name=(Ident value=\"src\") modifiers=[(Ident value=\"foo\")])");
  // What follows the string must be an ident or a function, so a dimension is refused.
  EXPECT_EQ(one("url('a' 12px)", url), "error: Expected ident or function");
  EXPECT_EQ(one("image('a.png')", url), "error: Expected 'url' or 'src' name of a function token");
  // Spans: the raw value sits between the parentheses, the name covers its letters.
  Arena arena;
  ArenaScope scope(arena);
  Parser p("url(  a  )", BytePos(1), ParserConfig{});
  auto u = p.parse_url();
  ASSERT_TRUE(u);
  // Counting from 1, the letters of url take positions 1 to 3 and the parenthesis 4, so the name
  // is 1 to 4 with the end excluded. The raw part runs from 5 up to the closing parenthesis at 10
  // and includes the blanks; only the value is trimmed.
  EXPECT_EQ(u->name.span, Span(1, 4));
  EXPECT_EQ((*u->value)->raw().span, Span(5, 10));
  EXPECT_EQ((*u->value)->raw().value, "a");
  EXPECT_EQ(*(*u->value)->raw().raw, "  a  ");
}

TEST(CssValues, NumbersAndDimensions) {
  // A number on its own becomes an integer or a number depending on how it is written, but inside
  // a dimension it is a plain number node. The unit chooses the node type in any letter case.
  // Known units keep their spelling, as PX does, while an unknown one is stored in lower case, so
  // 10Foo has the unit foo.
  const Case cases[] = {
      {"1 2.5 3",
       "(ListOfComponentValues children=[(Integer value=1), (Number value=2.5), (Integer "
       "value=3)])"},
      // Beyond 64 bits an integer is the number it is, not saturated.
      {"1234567890123456789012345678901",
       "(ListOfComponentValues children=[(Number value=1.2345678901234568e+30)])"},
      {"10PX 1Q 2mozmm",
       "(ListOfComponentValues children=[(Length value=(Number value=10) unit=(Ident "
       "value=\"PX\")), (Length value=(Number value=1) unit=(Ident value=\"Q\")), (Length "
       "value=(Number value=2) unit=(Ident value=\"mozmm\"))])"},
      {"1x 3dpcm 1fr 5MS 90DEG 1kHz",
       "(ListOfComponentValues children=[(Resolution value=(Number value=1) unit=(Ident "
       "value=\"x\")), "
       "(Resolution value=(Number value=3) unit=(Ident value=\"dpcm\")), (Flex value=(Number "
       "value=1) "
       "unit=(Ident value=\"fr\")), (Time value=(Number value=5) unit=(Ident value=\"MS\")), "
       "(Angle "
       "value=(Number value=90) unit=(Ident value=\"DEG\")), (Frequency value=(Number value=1) "
       "unit=(Ident "
       "value=\"kHz\"))])"},
      {"10Foo 1cqw",
       "(ListOfComponentValues children=[(UnknownDimension value=(Number value=10) unit=(Ident "
       "value=\"foo\")), (UnknownDimension value=(Number value=1) unit=(Ident value=\"cqw\"))])"},
      {"50% , /",
       "(ListOfComponentValues children=[(Percentage value=(Number value=50)), (Delimiter "
       "value=,), (Delimiter value=/)])"},
  };
  for (const auto& c : cases) EXPECT_EQ(values(c.input), c.dump) << c.input;
  // A percentage is not accepted where a number is asked for, although both start with the same
  // digits.
  EXPECT_EQ(one("5%", [](Parser& p) { return p.parse_number(); }), "error: Expected a number");
  EXPECT_EQ(one("", [](Parser& p) { return p.parse_alpha_value(); }),
            "error: Expected percentage or number token");
  // The length 10px is a valid dimension, so the error names the units an angle may have.
  EXPECT_EQ(one("10px", [](Parser& p) { return p.parse_angle(); }),
            "error: Expected 'deg', 'grad', 'rad' or 'turn' units");
  EXPECT_EQ(one("*", [](Parser& p) { return p.parse_delimiter(); }),
            "error: Expected ',', '/' or ';' delim token");
  // A unit written with an escape: the number ends where the raw unit starts.
  Arena arena;
  ArenaScope scope(arena);
  Parser p("2\\70 x", BytePos(1), ParserConfig{});
  auto d = p.parse_dimension();
  ASSERT_TRUE(d);
  // The text is six bytes long: the digit 2, then the escape \70 with the blank that ends it, then
  // x. The number covers position 1 and the unit 2 to 6, though the unit is just px once the
  // escape is resolved.
  EXPECT_EQ(d->length().value.span, Span(1, 2));
  EXPECT_EQ(d->length().unit.span, Span(2, 7));
  // Container units are lengths inside @container only.
  Parser q("1cqw", BytePos(1), ParserConfig{});
  // The flag must be set before the value is parsed. Without it the same 1cqw is an unknown
  // dimension, as in the table above.
  q.ctx.in_container_at_rule = true;
  auto c = q.parse_dimension();
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->is_length());
}

TEST(CssValues, Colours) {
  // Colour names stay plain idents and colour functions stay functions, with commas and slashes
  // kept as delimiter nodes. Hex colours are stored without the hash sign and in their own letter
  // case, and their number of digits is not checked, so #12345 and #1 pass.
  const Case cases[] = {
      {"currentColor ButtonFace",
       "(ListOfComponentValues children=[(Ident value=\"currentColor\"), (Ident "
       "value=\"ButtonFace\")])"},
      {"#fff #FFFFFF #12345 #1",
       "(ListOfComponentValues children=[(HexColor value=\"fff\"), "
       "(HexColor value=\"FFFFFF\"), (HexColor value=\"12345\"), "
       "(HexColor value=\"1\")])"},
      {"rgb(255, 0, 0)",
       "(ListOfComponentValues children=[(Function name=(Ident value=\"rgb\") "
       "value=[(Number value=255), (Delimiter value=,), (Number value=0), (Delimiter value=,), "
       "(Number value=0)])])"},
      {"rgb(255 0 0 / 50%)",
       "(ListOfComponentValues children=[(Function name=(Ident value=\"rgb\") "
       "value=[(Number value=255), (Number value=0), (Number value=0), (Delimiter value=/), "
       "(Percentage value=(Number value=50))])])"},
      {"hsl(120deg 50% 50%)",
       "(ListOfComponentValues children=[(Function name=(Ident value=\"hsl\") "
       "value=[(Angle value=(Number value=120) unit=(Ident value=\"deg\")), (Percentage "
       "value=(Number "
       "value=50)), (Percentage value=(Number value=50))])])"},
      {"device-cmyk(0 0.5 1 0 / 0.5)",
       "(ListOfComponentValues children=[(Function name=(Ident value=\"device-cmyk\") "
       "value=[(Number "
       "value=0), (Number value=0.5), (Number value=1), (Number value=0), (Delimiter value=/), "
       "(Number value=0.5)])])"},
      {"color(display-p3 1 0 0)",
       "(ListOfComponentValues children=[(Function name=(Ident value=\"color\") "
       "value=[(Ident value=\"display-p3\"), (Number value=1), (Number value=0), (Number "
       "value=0)])])"},
  };
  for (const auto& c : cases) EXPECT_EQ(values(c.input), c.dump) << c.input;
  // Argument errors are recorded; the function keeps its arguments as read.
  struct ErrCase {
    const char* input;
    const char* errors;
  };
  // With commas, none is refused in rgb() but accepted in hsl(). The single var() in rgba() passes
  // because it may stand for several channels, and a custom space in color() takes any number of
  // values. In #ggg the digits are not hexadecimal, which fails the whole parse instead of
  // recording an error.
  const ErrCase errs[] = {
      {"rgb(none, 0, 0)", "Expected comma token"},
      {"rgb(0, none, 0)",
       "Expected percentage, number, function (math functions) or ident (with 'none' value) token"},
      {"hsl(0, none, 50%)", ""},
      {"rgb(from red r g b)", "Expected 'none' value of an ident token"},
      {"rgba(var(--rgb), 0.5)", ""},
      {"hsl(120deg 50 50%)",
       "Expected percentage, function (math functions) or ident (with 'none' value) token"},
      {"lab(50% 40 -20 / 0.5) oklch(0.7 0.1 200 / none) lab(50% 40)", ""},
      {"hwb(120 10 10%)",
       "Expected percentage, functions (math functions) or ident (with 'none' value) token"},
      {"device-cmyk(0 0 0 0 / none)",
       "Expected percentage, number, functions (math functions) or ident (with 'none' value) "
       "token"},
      {"device-cmyk(from red 0 0 0)", "Expected number, function or percentage token"},
      {"color(xyz 50% 0 0)",
       "Expected percentage, function (math functions) or ident (with 'none' value) token"},
      {"color(--mine 1 2 3 4 5)", ""},
      {"color(1 0 0)", "Expected ident token"},
      {"#ggg",
       "error: Expected hash, ident (with named color, system color, 'transparent' or "
       "'currentColor' value) or function (with color function name) token"},
  };
  for (const auto& c : errs) {
    std::string got = values(c.input);
    auto bar = got.find(" | ");
    std::string recorded = bar == std::string::npos ? "" : got.substr(bar + 3);
    // A failed parse is compared as a whole, with its prefix. In the other cases the tree is left
    // out and just the recorded errors are compared.
    if (got.rfind("error: ", 0) == 0)
      EXPECT_EQ(got, c.errors) << c.input;
    else
      EXPECT_EQ(recorded, c.errors) << c.input;
  }
  // What follows the channels is no part of the colour: the function stays
  // as written, with the error, never losing `/ 0.5`.
  std::string got = values("rgb(1, 2, 3 / 0.5)");
  // White space tokens between the arguments show that the function fell back to its raw form:
  // typed arguments, as in the table above, have none.
  EXPECT_NE(got.find("(Token Delim(\"/\")), (Token WhiteSpace(\" \")), (Token Number(num 0.5"),
            std::string::npos)
      << got;
  EXPECT_NE(got.find(" | Unexpected tokens in color function"), std::string::npos) << got;
}

TEST(CssValues, MathFunctions) {
  // Even a single operand is wrapped twice, as a product inside a sum, so code that reads these
  // trees meets the same layers for 7 as for a longer expression.
  const Case cases[] = {
      {"calc(1px + 2px)",
       "(ListOfComponentValues children=[(Function name=(Ident value=\"calc\") value=[(CalcSum "
       "expressions=[Product:(CalcProduct "
       "expressions=[Value:(Length value=(Number value=1) unit=(Ident value=\"px\"))]), "
       "Operator:(CalcOperator value=+), "
       "Product:(CalcProduct expressions=[Value:(Length value=(Number value=2) unit=(Ident "
       "value=\"px\"))])])])])"},
      {"mod(7, 3 4)",
       "(ListOfComponentValues children=[(Function name=(Ident value=\"mod\") value=[(CalcSum "
       "expressions=[Product:(CalcProduct "
       "expressions=[Value:(Number value=7)])]), (Delimiter value=,), (CalcSum "
       "expressions=[Product:(CalcProduct "
       "expressions=[Value:(Number value=3)])])])])"},
  };
  for (const auto& c : cases) EXPECT_EQ(values(c.input), c.dump) << c.input;
  struct ErrCase {
    const char* input;
    const char* errors;
  };
  // In calc(1px +2px) the sign belongs to the second number, so two values stand side by side with
  // no operator between them. Names of functions and constants are matched in any letter case. The
  // strategy of round() and the base of log() may be left out, min() takes more than two
  // arguments, and clamp() needs its third.
  const ErrCase errs[] = {
      {"CALC(1px)", ""},
      {"calc(1px +2px)", "Unexpected value"},
      {"calc(2 * (1px + 3px))", ""},
      {"calc(PI * 2) calc(NaN) calc(var(--a) * 2)", ""},
      {"calc(foo)", "Expected 'e', 'pi', 'infinity', '-infinity' or 'NaN', ident tokens"},
      {"calc((1px 2px))", "Expected \")\""},
      {"calc()", "Unexpected end of file"},
      {"calc(1px +)", "Unexpected end of file"},
      {"calc(* 2)",
       "Expected 'number', 'dimension', 'percentage', 'ident', '(' or 'function' tokens"},
      {"min(1px, 2px, 3px)", ""},
      {"min(1px 2px)", "Unexpected value"},
      {"clamp(1px, 2px)", "Expected ',' delim token"},
      {"round(up, 1.5, 1) round(1.5, 1)", ""},
      {"round(1.5)", "Expected ',' delim token"},
      {"round(pi, 1)", "Expected ',' delim token"},
      {"log(8) log(8, 2)", ""},
  };
  for (const auto& c : errs) {
    std::string got = values(c.input);
    auto bar = got.find(" | ");
    // Errors inside a math function are recorded and do not fail the parse, so only the text after
    // the separator is compared.
    EXPECT_EQ(bar == std::string::npos ? "" : got.substr(bar + 3), c.errors) << c.input;
  }
  EXPECT_TRUE(is_math_function("CALC"));
  // A vendor prefix is accepted in any letter case, but the rest must match as a whole, so
  // calc-size below is no math function.
  EXPECT_TRUE(is_math_function("-WEBKIT-CALC"));
  EXPECT_FALSE(is_math_function("calc-size"));
  EXPECT_FALSE(is_math_function("var"));
}

TEST(CssValues, FunctionArguments) {
  // The arguments of var() are kept as tokens, white space included, and are not parsed into typed
  // values.
  EXPECT_EQ(values("var(--x, a + b)"),
            "(ListOfComponentValues children=[(Function name=(Ident value=\"var\") value=[(Token "
            "Ident(\"--x\" raw=\"--x\")), "
            "(Token Comma), (Token WhiteSpace(\" \")), (Token Ident(\"a\" raw=\"a\")), (Token "
            "WhiteSpace(\" \")), "
            "(Token Delim(\"+\")), (Token WhiteSpace(\" \")), (Token Ident(\"b\" raw=\"b\"))])])");
  // Delimiters the grammar has no node for keep the innermost function as
  // written, with no error; the functions around it are read.
  EXPECT_EQ(values("attr(width type(<number>))"),
            "(ListOfComponentValues children=[(Function name=(Ident value=\"attr\") "
            "value=[(Ident value=\"width\"), (Function name=(Ident value=\"type\") "
            "value=[(Token Delim(\"<\")), (Token Ident(\"number\" raw=\"number\")), (Token "
            "Delim(\">\"))])])])");
  // These inputs check only that nothing is recorded: an at-keyword, an exclamation mark,
  // comparison signs and HTML comment marks are all tolerated inside functions and blocks.
  for (const char* kept : {"attr(data-x type(<length> | <percentage>), 0px)", "f(@x)", "[a ! b]",
                           "(a < b)", "f(<!-- -->)"})
    EXPECT_EQ(values(kept).find(" | "), std::string::npos) << kept;
  // A closer without an opener is not tolerated in the same way: inside a function it is recorded,
  // while on its own at the top level, further down, it fails the parse.
  EXPECT_NE(values("f(a ])").find(" | Expected Declaration value"), std::string::npos);
  ParserConfig ie;
  // With this option the equals sign is accepted between arguments, so they are typed and 50 is an
  // integer node. Without it, in the next check, the same text stays as raw tokens, blanks and
  // all.
  ie.legacy_ie = true;
  EXPECT_EQ(values("alpha(opacity=50)", ie),
            "(ListOfComponentValues children=[(Function name=(Ident value=\"alpha\") value=[(Ident "
            "value=\"opacity\"), "
            "(Token Delim(\"=\")), (Integer value=50)])])");
  EXPECT_EQ(values("alpha(opacity=50)"),
            "(ListOfComponentValues children=[(Function name=(Ident value=\"alpha\") "
            "value=[(Token Ident(\"opacity\" raw=\"opacity\")), (Token Delim(\"=\")), (Token "
            "Number(int 50 raw=\"50\"))])])");
  // A colon between arguments is kept as a token, but unlike an unsupported delimiter it does not
  // stop the idents around it from being typed.
  EXPECT_EQ(values("foo(a:b)"),
            "(ListOfComponentValues children=[(Function name=(Ident value=\"foo\") value=[(Ident "
            "value=\"a\"), (Token "
            "Colon), (Ident value=\"b\")])])");
  // The argument of element() is read as an ID selector, where a hash elsewhere in a value would
  // be a colour. Empty parentheses are accepted too.
  EXPECT_EQ(values("element(#main) element()"),
            "(ListOfComponentValues children=[(Function name=(Ident value=\"element\") "
            "value=[(IdSelector text=(Ident "
            "value=\"main\"))]), (Function name=(Ident value=\"element\"))])");
  // Blocks are typed at each level: the length and the inner block are nodes, not tokens.
  EXPECT_EQ(values("(1px [a])"),
            "(ListOfComponentValues children=[(SimpleBlock name=(Token LParen) value=[(Length "
            "value=(Number "
            "value=1) unit=(Ident value=\"px\")), (SimpleBlock name=(Token LBracket) value=[(Ident "
            "value=\"a\")])])])");
  EXPECT_EQ(values("}"), "error: Expected Declaration value");
  // Function names starting with -- keep their arguments as read.
  EXPECT_EQ(values("--f(1)"),
            "(ListOfComponentValues children=[(Function name=(DashedIdent value=\"f\") "
            "value=[(Token Number(int 1 raw=\"1\"))])])");
}

TEST(CssValues, UnicodeRanges) {
  // Skips leading blanks and then runs the range method alone, so these cases do not depend on how
  // component values are told apart.
  auto ur = [](std::string_view text) {
    return parse_value(text, [](Parser& p) -> PResult<UnicodeRange> {
      p.skip_ws();
      return p.parse_unicode_range();
    });
  };
  // The lexer has no token for ranges, so u+0025-00ff arrives as an ident, a number and a
  // dimension, and the range has to be put together from their raw text. In u+1e3 the lexer sees
  // the number 1000, but the range must start at the digits 1e3. Leading zeros, letter case and
  // question marks are kept as written. Each end takes one to six digits or question marks, so
  // seven are refused, as is the end in u+0-z, which has none.
  const Case cases[] = {
      {"u+0025-00ff", "(UnicodeRange start=\"0025\" end=\"00ff\")"},
      {"U+A5", "(UnicodeRange start=\"A5\")"},
      {"u+4??", "(UnicodeRange start=\"4??\")"},
      {"u+0-7F", "(UnicodeRange start=\"0\" end=\"7F\")"},
      {"u+1e3", "(UnicodeRange start=\"1e3\")"},
      {"u+???????",
       "error: Expected valid length (minimum 1 or maximum 6 hex digits) in the start of unicode "
       "range"},
      {"u+0-z",
       "error: Expected valid length (minimum 1 or maximum 6 hex digits) in the end of unicode "
       "range"},
      {"u+00g5", "error: Expected '-' between start and end in unicode range"},
      {"u+1234567",
       "error: Expected valid length (minimum 1 or maximum 6 hex digits) in the start of unicode "
       "range"},
      {"u+", "error: Unexpected end of file"},
  };
  for (const auto& c : cases) EXPECT_EQ(ur(c.input), c.dump) << c.input;
  // The lone hyphen-minus after a range is left for the caller.
  EXPECT_EQ(values("u+0025- "), "error: Expected Declaration value");
}

TEST(CssValues, AnyValueStopsAtAnUnbalancedCloser) {
  // Puts a marker behind the consumed tokens and adds the token the parser then stands on. The
  // dump thus shows where reading stopped and that the closer was left for the caller. The marker
  // is an ident node while source words are tokens, so the two cannot be confused.
  auto any = [](std::string_view text) {
    return parse_value(text, [](Parser& p) -> PResult<ListOfComponentValues> {
      Vec<ComponentValue> out;
      for (auto& t : p.consume_any_value()) out.push_back(ComponentValue(t));
      out.push_back(ComponentValue(Ident{Span(), Atom("STOP"), None}));
      // There is no current token if the input was consumed to its end, and the marker is then the
      // last entry.
      if (auto* t = p.cur()) out.push_back(ComponentValue(*t));
      return create_list_of_component_values(std::move(out));
    });
  };
  // The pair around b is balanced and is passed over, appearing as flat tokens and not as a block.
  // The square bracket has no opener, so reading stops in front of it and c is not reached.
  EXPECT_EQ(any("a (b) ] c"),
            "(ListOfComponentValues children=[(Token Ident(\"a\" raw=\"a\")), (Token WhiteSpace(\" "
            "\")), (Token LParen), "
            "(Token Ident(\"b\" raw=\"b\")), (Token RParen), (Token WhiteSpace(\" \")), (Ident "
            "value=\"STOP\"), (Token RBracket)])");
}

}  // namespace
}  // namespace quarn::css
