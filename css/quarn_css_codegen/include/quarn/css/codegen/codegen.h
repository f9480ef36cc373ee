/*
 * Declares the printer that walks a stylesheet from its rules down to single tokens and hands each
 * piece of text, often with its source span, to a text writer. print_stylesheet is the way in: it
 * sets up the output string, the writer and the emitter, then starts the walk. The emit methods
 * call one another along the shape of the tree and share one set of context flags, which a caller
 * changes around a child and puts back afterwards. The minify setting stays fixed for the
 * emitter's whole life, while the flags change from node to node.
 */
#pragma once
// The CSS code generator: prints a CSS tree minified or readable through a
// `TextWriter`, with source-map positions.

#include <string>
#include <string_view>
#include <vector>

#include "quarn/css/ast/ast.h"
#include "quarn/css/codegen/writer.h"

namespace quarn {
// Forward declarations are enough for the signatures below, but a caller of build_css_source_map
// needs the complete SourceMap, because it is returned by value.
class SourceFile;
namespace sourcemap {
struct SourceMap;
}
}  // namespace quarn

namespace quarn::css {

struct EmitterConfig {
  bool minify = false;
};

struct EmitContext {
  // Takes effect only together with minify; emit_ident reads it, while dashed and custom idents
  // ignore it and keep their case.
  bool lowercase_idents = false;
  // Set only while the unit after a number is printed, so that emit_ident passes its text through
  // serialize_dimension_unit.
  bool dimension_unit = false;
  bool single_line_selectors = false;
  // The values carry their own white space, so separate adds none; the empty comment that keeps
  // two tokens from merging is still written.
  bool in_component_value_list = false;
};

class Emitter {
 public:
  // The writer is held by reference and must outlive the emitter.
  Emitter(TextWriter& writer, EmitterConfig config) : w_(writer), config_(config) {}

  void emit_stylesheet(const Stylesheet& n);
  void emit_rule(const Rule& n);
  void emit_qualified_rule(const QualifiedRule& n);
  void emit_at_rule(const AtRule& n);
  void emit_simple_block(const SimpleBlock& n);
  void emit_declaration(const Declaration& n);
  void emit_keyframe_block(const KeyframeBlock& n);
  void emit_component_value(const ComponentValue& n);
  void emit_list_of_component_values(const Vec<ComponentValue>& values);
  void keep_apart(const ComponentValue& a, const ComponentValue& b);
  // What stands between two neighbouring values of a list.
  void separate(const ComponentValue& a, const ComponentValue& b);
  void emit_function(const Function& n);
  void emit_ident(const Ident& n);
  void emit_dashed_ident(const DashedIdent& n);
  void emit_custom_ident(Span span, Atom value);
  // With before_unit set, a minified zero goes through minify_number instead of being cut to a
  // plain 0.
  void emit_number(const Number& n, bool before_unit = false);
  void emit_percentage(const Percentage& n);
  void emit_dimension(const Dimension& n);
  void emit_str(const Str& n);
  void emit_url(const Url& n);
  void emit_color(const Color& n);
  void emit_token(const TokenAndSpan& t);
  void emit_calc_sum(const CalcSum& n);
  // conditions
  void emit_media_query_list(const MediaQueryList& n);
  void emit_media_query(const MediaQuery& n);
  void emit_media_in_parens(const MediaInParens& n);
  void emit_supports_condition(const SupportsCondition& n);
  void emit_supports_in_parens(const SupportsInParens& n);
  void emit_container_query(const ContainerQuery& n);
  void emit_query_in_parens(const QueryInParens& n);
  void emit_general_enclosed(const GeneralEnclosed& n);
  // selectors
  void emit_selector_list(const SelectorList& n);
  void emit_relative_selector_list(const RelativeSelectorList& n);
  void emit_forgiving_selector_list(const ForgivingSelectorList& n);
  void emit_complex_selector(const ComplexSelector& n);
  void emit_compound_selector(const CompoundSelector& n);
  void emit_relative_selector(const RelativeSelector& n);

 private:
  void optional_space();
  void comma_separator();
  void emit_prelude(const AtRulePrelude& p);
  void emit_import_prelude(const ImportPrelude& p);
  void emit_layer_name(const LayerName& n);
  void emit_keyframes_name(const KeyframesName& n);
  void emit_page_selector(const PageSelector& n);
  void emit_font_family_name(const FontFamilyName& n);
  // The bodies of these two templates stand in conditions.cpp, so a call from another source file
  // would not find them to instantiate.
  template <class Cond>
  void emit_media_condition_items(const Cond& c);
  template <class Feature>
  void emit_feature(const Feature& f, bool lower_names);
  void emit_media_feature_value(const MediaFeatureValue& v);
  void emit_size_feature_value(const SizeFeatureValue& v);
  void emit_wq_name(const WqName& n);
  void emit_namespace_prefix(const NamespacePrefix& p);
  void emit_subclass_selector(const SubclassSelector& n);
  void emit_pseudo_class_child(const PseudoClassSelectorChildren& c);
  void emit_an_plus_b(const AnPlusB& n);
  void emit_calc_value(const CalcValue& v);
  void emit_number_and_unit(const Number& value, const Ident& unit);

  TextWriter& w_;
  EmitterConfig config_;
  EmitContext ctx_;
  std::string scratch_;
};

// Serialisation of numbers, colours, strings, urls and units.
std::string format_number(double v);
std::string minify_number(double v);
std::string minify_hex_digits(std::string_view digits);
std::string serialize_string(std::string_view value);
std::string serialize_string_minified(std::string_view value);
std::string serialize_url_value(std::string_view value);
std::string_view serialize_dimension_unit(std::string_view unit, std::string& storage);

// The whole stylesheet as text.
std::string print_stylesheet(const Stylesheet& sheet, bool minify,
                             std::vector<SourcePosition>* positions = nullptr);

// A Source Map v3 document from positions of one source file; source columns
// are UTF-16 code units.
sourcemap::SourceMap build_css_source_map(const SourceFile& file,
                                          const std::vector<SourcePosition>& positions,
                                          std::string source_name, bool with_content);

}  // namespace quarn::css
