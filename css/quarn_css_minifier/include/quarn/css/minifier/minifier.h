#pragma once
// The CSS minifier: rewrites a parsed stylesheet in place into a shorter one
// with the same meaning. Nodes it makes come from the current CSS arena; calc()
// rebuilding takes fresh dummy spans, so the compilation's globals must be set.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "quarn/css/ast/ast.h"

namespace quarn::css {

void minify(Stylesheet& sheet);

// The compressor's context: the flags every rewrite may read.
struct Compressor {
  bool in_calc_sum = false;
  bool in_logical_pseudo_class = false;
  bool in_transform_function = false;
  bool in_keyframe_block = false;
  bool keep_alpha_percentage = true;
  bool non_ascii_seen = false;
  bool in_supports_condition = false;
  // Values of custom properties and of `flex` keep their zero lengths: a bare
  // 0 reads as a number there (in calc() through var(), or as a flex factor).
  bool keep_zero_lengths = false;
  // In the value of a property whose identifiers that name colours are
  // colours (the parser leaves them as identifiers).
  bool in_color_property = false;
  // In the value of a custom property, kept as tokens.
  bool in_custom_property = false;
  // The property whose value is visited (lower-cased; empty outside a
  // declaration) and the function whose arguments are (empty at the top of
  // the value): a calc() of one value keeps its clamping where a bare value
  // would be out of range, and both tell what the range is.
  Atom property;
  Atom function;
  bool in_function = false;

  void test_text(std::string_view text) {
    if (non_ascii_seen) return;
    // A word at a time: only the top bits of the bytes matter.
    const char* p = text.data();
    size_t n = text.size();
    uint64_t bits = 0;
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      bits |= w;
    }
    for (; n > 0; ++p, --n) bits |= static_cast<unsigned char>(*p);
    if (bits & 0x8080808080808080ULL) non_ascii_seen = true;
  }
};

// The rewrites, each on one node after its children were visited.
void compress_component_value(Compressor& c, ComponentValue& value);
void compress_length(Compressor& c, Length& length);
double convert_length(double value, std::string_view from, std::string_view to);
void compress_angle(Compressor& c, Angle& angle);
void compress_time(Compressor& c, Time& time);
void compress_frequency(Compressor& c, Frequency& frequency);
void compress_keyframe_selector(Compressor& c, KeyframeSelector& selector);
void compress_keyframes_name(AtRule& rule);
void compress_unicode_range(UnicodeRange& range);
void compress_import_href(ImportHref& href);
void compress_url(Compressor& c, Url& url);
void compress_color(Compressor& c, Color& color);
void compress_alpha_value(AlphaValue& alpha);
std::optional<Atom> short_color_name(uint32_t rgb);
// What a property's name tells the rewrites of its value.
struct PropertyFacts {
  bool color = false;  // identifiers that name colours are colours
  bool keeps_alpha_percentage = true;
  bool keeps_zero_lengths = false;
  bool rewrites_value = false;  // the name selects a rewrite of the value list
};
// Lower-cases the name and rewrites the value; the facts of the property.
PropertyFacts compress_declaration(Compressor& c, Declaration& decl);
void replace_initial_value(Declaration& decl, Span span);
bool is_css_wide_keyword(std::string_view text);
bool is_shorter_as_ident(std::string_view text);

// Selectors.
void dedupe_selector_list(SelectorList& list);
void dedupe_forgiving_selector_list(ForgivingSelectorList& list);
void dedupe_relative_selector_list(RelativeSelectorList& list);
void dedupe_forgiving_relative_selector_list(ForgivingRelativeSelectorList& list);
void compress_subclass_selector(SubclassSelector& selector);
void compress_an_plus_b(Compressor& c, AnPlusB& value);

// Media queries and supports conditions.
void dedupe_media_query_list(MediaQueryList& list);
void compress_media_condition(MediaCondition& cond);
void compress_media_condition_without_or(MediaConditionWithoutOr& cond);
void compress_supports_condition(SupportsCondition& cond);
void compress_media_feature(MediaFeature& feature);
void compress_media_feature_value(MediaFeatureValue& value);
std::optional<ComponentValue> calc_value_to_component_value(const CalcValue& value);

// calc(): the simplified sum; the terms are taken out of `sum`.
CalcSum simplify_calc_sum(CalcSum& sum);
unsigned decimal_places(double value);

}  // namespace quarn::css
