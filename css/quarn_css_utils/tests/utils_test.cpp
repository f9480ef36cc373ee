/*
 * Exercises the CSS helpers that escape identifiers, rename parts of values and selectors in
 * place, look up named colors and convert color, alpha and angle numbers. Each test builds its own
 * inputs and shares no state with the others. The rename and conversion tests pin edge cases such
 * as letter case, nesting, clamping and rounding.
 */
#include <gtest/gtest.h>

#include <thread>

#include "quarn/css/utils/utils.h"

namespace quarn::css {
namespace {

TEST(CssUtils, SerializeIdent) {
  // A digit that would start the identifier, also after a single hyphen, becomes a hex escape: '1'
  // is U+0031, giving "\31 " whose space keeps the following 'a' from being read as another hex
  // digit. After "--" no escape is needed. The split literals stop C++ from taking the '1' into
  // \xA9.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"foo", "foo"},
      {"--x", "--x"},
      {"--1", "--1"},
      {"_1", "_1"},
      {"a1", "a1"},
      {"1a", "\\31 a"},
      {"-1a", "-\\31 a"},
      {"-", "\\2d "},
      {"a b", "a\\ b"},
      {"a.b", "a\\.b"},
      {"\t", "\\9 "},
      {"\x1f", "\\1f "},
      {"\x7f", "\\7f "},
      {"\xC3\xA9"
       "1!",
       "\xC3\xA9"
       "1\\!"},
      {"\xC3\xA9\xC3\xA8", "\xC3\xA9\xC3\xA8"},
  };
  for (auto [in, want] : cases) {
    std::string storage;
    EXPECT_EQ(serialize_ident(in, storage), want) << in;
  }
  std::string storage;
  // The explicit length keeps the NUL, which would otherwise end the string. It turns into U+FFFD
  // instead of an escape.
  EXPECT_EQ(serialize_ident(std::string_view("\0", 1), storage), "\xEF\xBF\xBD");
  // Unchanged input is returned as a view of the caller's bytes, so it must outlive the result.
  std::string_view plain = "foo";
  EXPECT_EQ(serialize_ident(plain, storage).data(), plain.data());  // no copy
}

TEST(CssUtils, Replacers) {
  Arena arena;
  ArenaScope scope(arena);
  Vec<ComponentValue> values;
  values.push_back(ComponentValue(Ident{Span(), Atom("FLEX"), Atom("FLEX")}));
  values.push_back(ComponentValue(Ident{Span(), Atom("flexbox"), None}));
  Function inner{Span(), FunctionName(Ident{Span(), Atom("calc"), None}), {}};
  Function outer{Span(), FunctionName(Ident{Span(), Atom("calc"), None}), {}};
  outer.value.push_back(ComponentValue(std::move(inner)));
  values.push_back(ComponentValue(std::move(outer)));
  // Matches whole identifiers and ignores case: "FLEX" changes, "flexbox" does not. The raw text
  // is cleared because it would still hold the old spelling.
  replace_ident(values, "flex", "-webkit-flex");
  EXPECT_EQ(values[0].ident().value, "-webkit-flex");
  EXPECT_FALSE(values[0].ident().raw.has_value());
  EXPECT_EQ(values[1].ident().value, "flexbox");
  // The rename also descends into function arguments.
  replace_function_name(values, "calc", "-webkit-calc");
  EXPECT_EQ(values[2].function().name.ident().value, "-webkit-calc");
  EXPECT_EQ(values[2].function().value[0].function().name.ident().value, "-webkit-calc");

  CompoundSelector c;
  c.subclass_selectors.push_back(
      SubclassSelector(PseudoClassSelector{Span(), Ident{Span(), Atom("Hover"), None}, None}));
  PseudoElementSelector pe{Span(3, 9), Ident{Span(5, 9), Atom("placeholder"), None}, {}};
  // Present but empty, so the last check shows that the conversion drops the children.
  pe.children = Vec<PseudoElementSelectorChildren>();
  c.subclass_selectors.push_back(SubclassSelector(std::move(pe)));
  // Unlike replace_ident, this match is case-sensitive.
  replace_pseudo_class_selector_name(c, "hover", "x");
  EXPECT_EQ(c.subclass_selectors[0].pseudo_class().name.value, "Hover");
  replace_pseudo_element_with_pseudo_class(c, "placeholder", "-moz-placeholder");
  ASSERT_TRUE(c.subclass_selectors[1].is_pseudo_class());
  EXPECT_EQ(c.subclass_selectors[1].pseudo_class().name.value, "-moz-placeholder");
  EXPECT_EQ(c.subclass_selectors[1].pseudo_class().span, Span(3, 9));
  EXPECT_FALSE(c.subclass_selectors[1].pseudo_class().children.has_value());
}

TEST(CssUtils, ConcurrentNamedColors) {
  EXPECT_EQ(named_color_count(), 148u);
  ASSERT_NE(lookup_named_color(Atom("red")), nullptr);
  EXPECT_EQ(lookup_named_color(Atom("red"))->rgb, (std::array<uint8_t, 3>{255, 0, 0}));
  // Names must already be in lower case.
  EXPECT_EQ(lookup_named_color(Atom("Red")), nullptr);
  EXPECT_EQ(lookup_named_color(Atom("transparent")), nullptr);
  EXPECT_EQ(lookup_named_color(Atom("rebeccapurple"))->hex, "663399");
  EXPECT_EQ(lookup_named_color(Atom("aliceblue"))->rgb, (std::array<uint8_t, 3>{240, 248, 255}));
  EXPECT_EQ(lookup_named_color(Atom("yellowgreen"))->rgb, (std::array<uint8_t, 3>{154, 205, 50}));
  for (auto [a, b] : {std::pair{"grey", "gray"},
                      {"aqua", "cyan"},
                      {"fuchsia", "magenta"},
                      {"darkslategrey", "darkslategray"}})
    EXPECT_EQ(lookup_named_color(Atom(a))->rgb, lookup_named_color(Atom(b))->rgb) << a;
  const NamedColor* seen = nullptr;
  std::thread t([&] { seen = lookup_named_color(Atom("black")); });
  t.join();
  // Compares addresses: both threads must get the same entry.
  EXPECT_EQ(seen, lookup_named_color(Atom("black")));
}

TEST(CssUtils, Conversions) {
  auto near = [](Rgb c, double r, double g, double b) {
    return std::abs(c.r - r) < 1e-9 && std::abs(c.g - g) < 1e-9 && std::abs(c.b - b) < 1e-9;
  };
  EXPECT_TRUE(near(hsl_to_rgb(0, 1, 0.5), 1, 0, 0));
  EXPECT_TRUE(near(hsl_to_rgb(120, 1, 0.25), 0, 0.5, 0));
  EXPECT_TRUE(near(hsl_to_rgb(10, 0, 0.3), 0.3, 0.3, 0.3));
  EXPECT_TRUE(near(hwb_to_rgb(0, 0, 0), 1, 0, 0));
  // Whiteness plus blackness is 1.2, over 1, so hue drops out and the gray is 0.6 / 1.2 = 0.5.
  EXPECT_TRUE(near(hwb_to_rgb(200, 0.6, 0.6), 0.5, 0.5, 0.5));
  EXPECT_EQ(unit_to_byte(0.5), 128);
  EXPECT_EQ(unit_to_byte(-0.2), 0);
  EXPECT_EQ(unit_to_byte(1.7), 255);
  EXPECT_EQ(round_alpha(0.5), 0.5);
  // Two decimals are enough when they give the same byte: 0.123 and 0.12 both give 31. But 0.333
  // gives 85 and 0.33 gives 84, so three decimals stay.
  EXPECT_EQ(round_alpha(0.123), 0.12);
  EXPECT_EQ(round_alpha(0.128), 0.13);
  EXPECT_EQ(round_alpha(0.333), 0.333);
  EXPECT_EQ(round_alpha(0.996), 0.996);
  // Short forms double each digit, so alpha "a" is 0xaa = 170.
  Rgba a = hex_to_rgba("f00a");
  EXPECT_EQ(a.r, 255);
  EXPECT_EQ(a.g, 0);
  EXPECT_DOUBLE_EQ(a.alpha, 170.0 / 255);
  Rgba b = hex_to_rgba("FF000080");
  EXPECT_EQ(b.r, 255);
  EXPECT_DOUBLE_EQ(b.alpha, 128.0 / 255);
  EXPECT_EQ(angle_to_degrees("turn", 1), 360);
  EXPECT_EQ(angle_to_degrees("grad", 100), 90);
  EXPECT_EQ(angle_to_degrees("DEG", 7), 7);
  EXPECT_THROW(angle_to_degrees("px", 1), InternalError);
}

}  // namespace
}  // namespace quarn::css
