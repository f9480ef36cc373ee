#pragma once
// Utilities shared by the CSS printer, minifier, prefixer and compatibility
// compiler: identifier serialisation, name replacers, the named-colour table
// and colour and angle conversions.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "quarn/common/atom.h"
#include "quarn/css/ast/ast.h"

namespace quarn::css {

// The text a CSS tokenizer reads back as the identifier `value`; returns the
// input itself (no copy) when nothing needs escaping.
std::string_view serialize_ident(std::string_view value, std::string& storage);

// Name replacers: walk `node` and rename what matches (see each).
template <class Node>
void replace_ident(Node& node, std::string_view from, std::string_view to);
template <class Node>
void replace_function_name(Node& node, std::string_view from, std::string_view to);
template <class Node>
void replace_pseudo_class_selector_name(Node& node, std::string_view from, std::string_view to);
template <class Node>
void replace_pseudo_element_selector_name(Node& node, std::string_view from, std::string_view to);
template <class Node>
void replace_pseudo_element_with_pseudo_class(Node& node, std::string_view from,
                                              std::string_view to);

struct NamedColor {
  std::string hex;
  std::array<uint8_t, 3> rgb;
};
// Looks a lower-case colour keyword up in the table of the 148 named colours;
// null for anything else. The table is built once, on first use.
const NamedColor* lookup_named_color(Atom name);
std::size_t named_color_count();

struct Rgb {
  double r, g, b;
};
Rgb hsl_to_rgb(double h, double s, double l);
Rgb hwb_to_rgb(double h, double w, double b);
Rgb scale_rgb_to_255(Rgb c);
uint8_t unit_to_byte(double x);
double round_alpha(double a);
struct Rgba {
  uint8_t r, g, b;
  double alpha;
};
Rgba hex_to_rgba(std::string_view digits);
double angle_to_degrees(std::string_view unit, double value);

}  // namespace quarn::css

#include "quarn/css/utils/replacers.inc"
