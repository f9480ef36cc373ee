// The compressor's walk: the visiting order, the context flags and the text
// test; the rewrites themselves live in the other files of this folder.
#include <cstring>
#include <string>

#include "fingerprint.h"
#include "quarn/common/stack_guard.h"
#include "quarn/css/utils/utils.h"
#include "util.h"
#include "walk.h"

namespace quarn::css {

namespace {

constexpr uint32_t kPrefetchAhead = 2;
constexpr uintptr_t kPrefetchLimit = 16384;

// Saves the five context flags and writes them back on every way out.
class ContextSave {
 public:
  explicit ContextSave(Compressor& c)
      : c_(c),
        calc_(c.in_calc_sum),
        logical_(c.in_logical_pseudo_class),
        transform_(c.in_transform_function),
        keyframe_(c.in_keyframe_block),
        alpha_(c.keep_alpha_percentage),
        zero_(c.keep_zero_lengths),
        color_(c.in_color_property),
        custom_(c.in_custom_property),
        in_function_(c.in_function),
        property_(c.property),
        function_(c.function) {}
  ~ContextSave() {
    c_.in_calc_sum = calc_;
    c_.in_logical_pseudo_class = logical_;
    c_.in_transform_function = transform_;
    c_.in_keyframe_block = keyframe_;
    c_.keep_alpha_percentage = alpha_;
    c_.keep_zero_lengths = zero_;
    c_.in_color_property = color_;
    c_.in_custom_property = custom_;
    c_.in_function = in_function_;
    c_.property = property_;
    c_.function = function_;
  }
  ContextSave(const ContextSave&) = delete;
  ContextSave& operator=(const ContextSave&) = delete;

 private:
  Compressor& c_;
  bool calc_, logical_, transform_, keyframe_, alpha_, zero_, color_, custom_, in_function_;
  Atom property_, function_;
};

bool is_charset_utf8(const Rule& rule) {
  if (!rule.is_at_rule()) return false;
  const AtRule& at = rule.at_rule();
  if (!at.prelude || !at.prelude->is_charset_prelude()) return false;
  return eq_ascii_ci(at.prelude->charset_prelude().value.str(), "utf-8");
}

bool is_transform_angle_function(std::string_view n) {
  return n == "rotate" || n == "skew" || n == "skewx" || n == "skewy" || n == "rotate3d" ||
         n == "rotatex" || n == "rotatey" || n == "rotatez";
}

bool is_logical_pseudo_class(std::string_view n) {
  return n == "not" || n == "is" || n == "where" || n == "matches" || n == "-moz-any" ||
         n == "-webkit-any";
}

void lower_ident(Ident& id) {
  Atom lower = lower_atom(id.value);
  id.value = lower;
  id.raw.reset();
}

void remove_universal_selector(Compressor& c, CompoundSelector& n) {
  if (c.in_logical_pseudo_class || n.subclass_selectors.empty() || !n.type_selector) return;
  if (n.type_selector->is_universal() && !n.type_selector->universal().prefix)
    n.type_selector.reset();
}

// A string an attribute value may drop its quotes for.
bool is_plain_ident(std::string_view s) {
  if (s.empty() || s == "-") return false;
  auto digit = [](unsigned char ch) { return ch >= '0' && ch <= '9'; };
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char ch = s[i];
    bool ok =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || digit(ch) || ch == '_' || ch == '-';
    if (ch >= 0x80) {
      // U+0080 to U+009F are written C2 80 .. C2 9F.
      ok = !(ch == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0);
      while (i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) ++i;
    }
    if (!ok) return false;
  }
  if (digit(s[0])) return false;
  if (s[0] == '-' && s.size() > 1 && digit(s[1])) return false;
  return true;
}

bool is_color_function(std::string_view n) {
  return n == "rgb" || n == "rgba" || n == "hsl" || n == "hsla" || n == "hwb";
}

// Colour functions and named colours the parser left untyped become colours,
// so the colour rewrite reaches them. "transparent" is shortest as it is.
void promote_color(Compressor& c, ComponentValue& n) {
  if (n.is_function() && is_color_function(function_name(n.function()))) {
    Color color(AbsoluteColorBase::make_function(std::move(n.function())));
    compress_color(c, color);
    n = ComponentValue(std::move(color));
  } else if (c.in_color_property && n.is_ident()) {
    Atom lower = lower_atom(n.ident().value);
    if (lower.str() == "transparent" || !lookup_named_color(lower)) return;
    Color color(AbsoluteColorBase::make_named_color_or_transparent(std::move(n.ident())));
    compress_color(c, color);
    n = ComponentValue(std::move(color));
  }
}

template <class Paren>
void unwrap_lone_condition(Paren& n);

template <>
void unwrap_lone_condition(MediaInParens& n) {
  if (!n.is_media_condition()) return;
  MediaCondition& inner = n.media_condition();
  if (inner.conditions.size() != 1 || !inner.conditions[0].is_media_in_parens()) return;
  MediaInParens copy = clone(inner.conditions[0].media_in_parens());
  n = std::move(copy);
}

template <>
void unwrap_lone_condition(SupportsInParens& n) {
  if (!n.is_supports_condition()) return;
  SupportsCondition& inner = n.supports_condition();
  if (inner.conditions.size() != 1 || !inner.conditions[0].is_supports_in_parens()) return;
  SupportsInParens copy = clone(inner.conditions[0].supports_in_parens());
  n = std::move(copy);
}

template <class Value>
void zero_feature_value(Value& v) {
  if (!v.is_dimension() || !v.dimension().is_length()) return;
  const Length& l = v.dimension().length();
  if (l.value.value != 0.0) return;
  v = Value(make_number(l.span, 0));
}

bool is_ws(const ComponentValue& v) {
  return v.is_preserved_token() && v.preserved_token().token.kind == TokenKind::WhiteSpace;
}

bool is_separator(const ComponentValue& v) {
  if (v.is_delimiter()) return v.delimiter().value != DelimiterValue::Slash;
  if (!v.is_preserved_token()) return false;
  TokenKind k = v.preserved_token().token.kind;
  return k == TokenKind::Comma || k == TokenKind::Semi;
}

// White space kept as tokens: one space, none at the ends of the list or
// beside a comma or semicolon (a custom property's value keeps those).
void squeeze_white_space(Vec<ComponentValue>& list, bool keep_beside_separators) {
  bool any = false;
  for (auto& v : list)
    if (is_ws(v)) any = true;
  if (!any) return;
  // In place: `w` items are kept so far, the last of them at w - 1. A run
  // of white space is judged by what stands around the whole run, so the
  // result is what a second squeeze leaves too.
  uint32_t w = 0;
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (!is_ws(list[i])) {
      if (w != i) list[w] = std::move(list[i]);
      ++w;
      continue;
    }
    uint32_t end = i + 1;
    while (end < list.size() && is_ws(list[end])) ++end;
    bool first = w == 0, last = end == list.size();
    bool beside = (w > 0 && is_separator(list[w - 1])) || (!last && is_separator(list[end]));
    bool keep = keep_beside_separators || !(first || last || beside);
    if (keep) {
      Token& t = list[i].preserved_token().token;
      if (t.value.str() != " ") t.value = Atom(" ");
      if (w != i) list[w] = std::move(list[i]);
      ++w;
    }
    i = end - 1;
  }
  list.truncate(w);
}

// The end of a qualified rule's tree in the arena: the parser makes nodes
// in reading order, a block's list after its items.
template <class T>
uintptr_t rule_tree_end(const T& item) {
  const QualifiedRule* q = item.get_qualified_rule();
  if (!q) return 0;
  return reinterpret_cast<uintptr_t>(q->block.value.begin() + q->block.value.size());
}

// A rule's tree lies between the end of the tree before it and its own end:
// that range is fetched into the cache a few rules ahead of the walk, which
// otherwise waits for memory at nearly every node of a large stylesheet.
template <class T>
void prefetch_item(const Vec<T>& list, uint32_t j) {
  if (j == 0 || j >= list.size()) return;
  uintptr_t a = rule_tree_end(list[j - 1]), b = rule_tree_end(list[j]);
  if (a == 0 || b <= a || b - a > kPrefetchLimit) return;
  for (uintptr_t p = a; p < b; p += 64) __builtin_prefetch(reinterpret_cast<const void*>(p));
}

// The prefixes of the @namespace rules a browser reads: those before every
// rule other than @charset, @import, @layer statements and @namespace. A
// rule the browser would drop as invalid may stand before one; its prefix
// then counts as undeclared, which only keeps selectors apart.
std::vector<Atom> namespace_prefixes(const Vec<Rule>& rules) {
  std::vector<Atom> out;
  for (const auto& rule : rules) {
    if (!rule.is_at_rule()) return out;
    const AtRule& at = rule.at_rule();
    if (!at.name.is_ident() || at.block) return out;
    std::string name = ascii_lower(at.name.ident().value.str());
    if (name == "namespace") {
      if (at.prelude && at.prelude->is_namespace_prelude() &&
          at.prelude->namespace_prelude().prefix)
        out.push_back(at.prelude->namespace_prelude().prefix->value);
    } else if (name != "charset" && name != "import" && name != "layer") {
      return out;
    }
  }
  return out;
}

}  // namespace

void minify(Stylesheet& sheet) {
  CompressorWalk walk;
  walk.visit_mut_stylesheet(sheet);
}

void CompressorWalk::visit_mut_stylesheet(Stylesheet& n) {
  // The text test only decides whether a leading @charset "utf-8" may go:
  // without one among the top-level rules there is nothing to look for.
  bool has_charset = false;
  for (const auto& rule : n.rules) has_charset = has_charset || is_charset_utf8(rule);
  if (!has_charset) c.non_ascii_seen = true;
  declared_prefixes = namespace_prefixes(n.rules);
  size_t prints_from = rule_prints.size();
  for (uint32_t i = 0; i < n.rules.size(); ++i) {
    prefetch_item(n.rules, i + kPrefetchAhead);
    visit_mut_rule(n.rules[i]);
  }
  compress_rule_list(*this, n.rules, prints_from);
  rule_prints.resize(prints_from);
  if (!c.non_ascii_seen && !n.rules.empty() && is_charset_utf8(n.rules[0])) n.rules.remove(0);
}

void CompressorWalk::visit_mut_qualified_rule(QualifiedRule& n) {
  ensure_sufficient_stack([&] { VisitMut::visit_mut_qualified_rule(n); });
  rule_prints.push_back({&n, fingerprint(n.block), fingerprint(n.prelude),
                         blocks_selector_join(n.prelude, declared_prefixes)});
}

void CompressorWalk::visit_mut_at_rule(AtRule& n) {
  if (n.name.is_ident()) lower_ident(n.name.ident());
  ensure_sufficient_stack([&] { VisitMut::visit_mut_at_rule(n); });
  compress_keyframes_name(n);
}

void CompressorWalk::visit_mut_simple_block(SimpleBlock& n) {
  size_t prints_from = rule_prints.size();
  visit_mut_token_and_span(n.name);
  for (uint32_t i = 0; i < n.value.size(); ++i) {
    prefetch_item(n.value, i + kPrefetchAhead);
    visit_mut_component_value(n.value[i]);
  }
  if (!c.in_custom_property) squeeze_white_space(n.value, false);
  compress_component_value_list(*this, n.value, prints_from);
  rule_prints.resize(prints_from);
}

void CompressorWalk::visit_mut_keyframe_block(KeyframeBlock& n) {
  ContextSave save(c);
  c.in_keyframe_block = true;
  for (auto& sel : n.prelude) compress_keyframe_selector(c, sel);
  visit_mut_simple_block(n.block);
}

void CompressorWalk::visit_mut_declaration(Declaration& n) {
  if (c.in_supports_condition) {
    VisitMut::visit_mut_declaration(n);
    return;
  }
  PropertyFacts facts = compress_declaration(c, n);
  ContextSave save(c);
  c.property = n.name.is_ident() ? n.name.ident().value : Atom();
  c.function = Atom();
  c.in_function = false;
  if (n.name.is_dashed_ident()) {
    c.keep_zero_lengths = true;
    c.in_custom_property = true;
  } else {
    if (!facts.keeps_alpha_percentage) c.keep_alpha_percentage = false;
    c.in_color_property = facts.color;
    if (facts.keeps_zero_lengths) c.keep_zero_lengths = true;
  }
  VisitMut::visit_mut_declaration(n);
  squeeze_white_space(n.value, c.in_custom_property);
  // The values' own rewrites can make items equal that were not before
  // (a cubic-bezier() that is `ease`, a zero length that is 0): the value
  // list is rewritten again, as a second run would.
  if (facts.rewrites_value) compress_declaration(c, n);
}

void CompressorWalk::visit_mut_component_value(ComponentValue& n) {
  // Plain tokens (white space, commas, delimiters) are most values, and no
  // rewrite below applies to them: skip the stack check and the dispatch.
  if (n.is_preserved_token()) {
    visit_mut_token_and_span(n.preserved_token());
    return;
  }
  ensure_sufficient_stack([&] { VisitMut::visit_mut_component_value(n); });
  if (c.in_supports_condition) return;
  promote_color(c, n);
  compress_component_value(c, n);
}

void CompressorWalk::visit_mut_function(Function& n) {
  if (n.name.is_ident()) lower_ident(n.name.ident());
  {
    ContextSave save(c);
    c.in_function = true;
    c.function = n.name.is_ident() ? n.name.ident().value : Atom();
    if (n.name.is_ident() && is_transform_angle_function(n.name.ident().value.str()))
      c.in_transform_function = true;
    VisitMut::visit_mut_function(n);
  }
  if (!c.in_custom_property && !c.in_supports_condition) squeeze_white_space(n.value, false);
}

void CompressorWalk::visit_mut_calc_sum(CalcSum& n) {
  bool nested = nested_sum_;
  nested_sum_ = false;
  {
    ContextSave save(c);
    c.in_calc_sum = true;
    ensure_sufficient_stack([&] { VisitMut::visit_mut_calc_sum(n); });
  }
  nested_sum_ = nested;
  if (nested || c.in_supports_condition) return;
  n = simplify_calc_sum(n);
  // A second run would read the rebuilt sum: its folded values through the
  // unit rewrites, its new order through the simplifier. That run is made
  // here, until the sum stays as it is (a handful of rounds at most; each
  // leaves the arguments of functions alone, they are final already).
  std::string print = calc_print(n);
  for (int round = 0; round < 8; ++round) {
    rewrite_calc_units(n);
    n = simplify_calc_sum(n);
    std::string next = calc_print(n);
    if (next == print) break;
    print = std::move(next);
  }
}

void CompressorWalk::rewrite_calc_units(CalcSum& n) {
  ensure_sufficient_stack([&] {
    for (auto& item : n.expressions) {
      if (!item.is_product()) continue;
      for (auto& pi : item.product().expressions) {
        if (pi.is_operator()) continue;
        CalcValue& v = pi.value();
        if (v.is_dimension()) {
          visit_mut_dimension(v.dimension());
        } else if (v.is_sum()) {
          rewrite_calc_units(v.sum());
        } else if (v.is_function()) {
          Function& f = v.function();
          if (is_calc_name(function_name(f)) && f.value.size() == 1 && f.value[0].is_calc_sum())
            rewrite_calc_units(f.value[0].calc_sum());
        }
      }
    }
  });
}

void CompressorWalk::visit_mut_calc_value(CalcValue& n) {
  CalcSum* inner = nullptr;
  if (n.is_sum()) {
    inner = &n.sum();
  } else if (n.is_function()) {
    Function& f = n.function();
    if (f.name.is_ident()) lower_ident(f.name.ident());
    if (is_calc_name(function_name(f)) && f.value.size() == 1 && f.value[0].is_calc_sum())
      inner = &f.value[0].calc_sum();
  }
  if (!inner) {
    VisitMut::visit_mut_calc_value(n);
    return;
  }
  bool saved = nested_sum_;
  nested_sum_ = true;
  visit_mut_calc_sum(*inner);
  nested_sum_ = saved;
}

namespace {

template <class F>
void dimension_print(std::string& out, const Dimension& d, F&& number) {
  auto put = [&](const auto& x) {
    number(x.value.value);
    out += x.unit.value.str();
  };
  switch (d.kind) {
    case Dimension::Kind::Length:
      return put(d.length());
    case Dimension::Kind::Angle:
      return put(d.angle());
    case Dimension::Kind::Time:
      return put(d.time());
    case Dimension::Kind::Frequency:
      return put(d.frequency());
    case Dimension::Kind::Resolution:
      return put(d.resolution());
    case Dimension::Kind::Flex:
      return put(d.flex());
    case Dimension::Kind::UnknownDimension:
      return put(d.unknown_dimension());
  }
}

// What a sum prints as, for telling whether a round changed it: operators,
// values with their numbers' bits and units, constants; a function by its
// name and its arguments' storage, which the rounds move but never change.
void append_calc_print(std::string& out, const CalcSum& n) {
  auto number = [&](double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    out += std::to_string(bits);
  };
  for (const auto& item : n.expressions) {
    if (item.is_operator()) {
      out += "+-*/"[static_cast<int>(item.operator_().value)];
      continue;
    }
    for (const auto& pi : item.product().expressions) {
      if (pi.is_operator()) {
        out += "+-*/"[static_cast<int>(pi.operator_().value)];
        continue;
      }
      const CalcValue& v = pi.value();
      switch (v.kind) {
        case CalcValue::Kind::Number:
          out += 'n';
          number(v.number().value);
          break;
        case CalcValue::Kind::Percentage:
          out += 'p';
          number(v.percentage().value.value);
          break;
        case CalcValue::Kind::Dimension:
          out += 'd';
          dimension_print(out, v.dimension(), number);
          break;
        case CalcValue::Kind::Constant:
          out += 'c';
          out += v.constant().value.str();
          break;
        case CalcValue::Kind::Sum:
          out += '(';
          ensure_sufficient_stack([&] { append_calc_print(out, v.sum()); });
          out += ')';
          break;
        case CalcValue::Kind::Function:
          out += 'f';
          out += function_name(v.function());
          out += std::to_string(reinterpret_cast<uintptr_t>(v.function().value.begin()));
          break;
      }
      out += ' ';
    }
  }
}

}  // namespace

std::string calc_print(const CalcSum& n) {
  std::string out;
  append_calc_print(out, n);
  return out;
}

void CompressorWalk::visit_mut_length(Length& n) {
  compress_length(c, n);
}
void CompressorWalk::visit_mut_angle(Angle& n) {
  compress_angle(c, n);
}
void CompressorWalk::visit_mut_time(Time& n) {
  compress_time(c, n);
}
void CompressorWalk::visit_mut_frequency(Frequency& n) {
  compress_frequency(c, n);
}
void CompressorWalk::visit_mut_resolution(Resolution& n) {
  c.test_text(n.unit.value.str());
}
void CompressorWalk::visit_mut_flex(Flex& n) {
  c.test_text(n.unit.value.str());
}
void CompressorWalk::visit_mut_unknown_dimension(UnknownDimension& n) {
  c.test_text(n.unit.value.str());
}

void CompressorWalk::visit_mut_url(Url& n) {
  lower_ident(n.name);
  VisitMut::visit_mut_url(n);
  compress_url(c, n);
}

void CompressorWalk::visit_mut_unicode_range(UnicodeRange& n) {
  compress_unicode_range(n);
}

void CompressorWalk::visit_mut_color(Color& n) {
  if (n.is_absolute_color_base() && n.absolute_color_base().is_hex_color()) {
    HexColor& hex = n.absolute_color_base().hex_color();
    Atom lower = lower_atom(hex.value);
    if (lower != hex.value) {
      hex.value = lower;
      hex.raw.reset();
    }
  }
  VisitMut::visit_mut_color(n);
  compress_color(c, n);
}

void CompressorWalk::visit_mut_alpha_value(AlphaValue& n) {
  compress_alpha_value(n);
}

void CompressorWalk::visit_mut_import_prelude(ImportPrelude& n) {
  visit_mut_import_href(n.href);
  compress_import_href(n.href);
  if (n.layer_name) visit_mut_import_layer_name(*n.layer_name);
  if (n.import_conditions) visit_mut_import_conditions(**n.import_conditions);
}

// ---- the text test

void CompressorWalk::visit_mut_ident(Ident& n) {
  c.test_text(n.value.str());
}
void CompressorWalk::visit_mut_custom_ident(CustomIdent& n) {
  c.test_text(n.value.str());
}
void CompressorWalk::visit_mut_dashed_ident(DashedIdent& n) {
  c.test_text(n.value.str());
}
void CompressorWalk::visit_mut_custom_property_name(CustomPropertyName& n) {
  c.test_text(n.value.str());
}
void CompressorWalk::visit_mut_str(Str& n) {
  c.test_text(n.value.str());
}
// "0.5" and "-0.5" as ".5" and "-.5": the same number token, shorter.
void drop_leading_zero(Token& t) {
  std::string_view raw = t.raw.str();
  size_t sign = !raw.empty() && (raw[0] == '-' || raw[0] == '+') ? 1 : 0;
  if (raw.size() < sign + 3 || raw[sign] != '0' || raw[sign + 1] != '.') return;
  for (size_t i = sign + 2; i < raw.size(); ++i)
    if (raw[i] < '0' || raw[i] > '9') return;
  std::string out(raw.substr(0, sign));
  out += raw.substr(sign + 1);
  t.raw = Atom(out);
}

void CompressorWalk::visit_mut_token_and_span(TokenAndSpan& n) {
  if (c.in_custom_property && !c.in_supports_condition &&
      (n.token.kind == TokenKind::Number || n.token.kind == TokenKind::Percentage ||
       n.token.kind == TokenKind::Dimension))
    drop_leading_zero(n.token);
  switch (n.token.kind) {
    case TokenKind::Ident:
    case TokenKind::Function:
    case TokenKind::AtKeyword:
    case TokenKind::String:
    case TokenKind::Url:
    case TokenKind::Dimension:
      c.test_text(n.token.value.str());
      break;
    case TokenKind::BadString:
    case TokenKind::BadUrl:
      c.test_text(n.token.raw.str());
      break;
    default:
      break;
  }
}

// ---- media, container and supports

void CompressorWalk::visit_mut_media_query_list(MediaQueryList& n) {
  VisitMut::visit_mut_media_query_list(n);
  // Media types and modifiers print lower-cased: compared so too, `PRINT`
  // and `print` are one query, and equal preludes merge their rules now.
  for (auto& q : n.queries) {
    if (q.modifier) lower_ident(*q.modifier);
    if (q.media_type) lower_ident(q.media_type->ident());
  }
  dedupe_media_query_list(n);
}

void CompressorWalk::visit_mut_media_condition(MediaCondition& n) {
  ensure_sufficient_stack([&] { VisitMut::visit_mut_media_condition(n); });
  compress_media_condition(n);
}

void CompressorWalk::visit_mut_media_condition_without_or(MediaConditionWithoutOr& n) {
  ensure_sufficient_stack([&] { VisitMut::visit_mut_media_condition_without_or(n); });
  compress_media_condition_without_or(n);
}

void CompressorWalk::visit_mut_media_in_parens(MediaInParens& n) {
  VisitMut::visit_mut_media_in_parens(n);
  unwrap_lone_condition(n);
}

void CompressorWalk::visit_mut_media_feature(MediaFeature& n) {
  VisitMut::visit_mut_media_feature(n);
  compress_media_feature(n);
}

void CompressorWalk::visit_mut_media_feature_value(MediaFeatureValue& n) {
  VisitMut::visit_mut_media_feature_value(n);
  compress_media_feature_value(n);
  zero_feature_value(n);
}

void CompressorWalk::visit_mut_size_feature_value(SizeFeatureValue& n) {
  VisitMut::visit_mut_size_feature_value(n);
  if (n.is_function() && is_calc_name(function_name(n.function()))) {
    // The same calc() unwrapping as for media features.
    MediaFeatureValue tmp(clone(n.function()));
    compress_media_feature_value(tmp);
    if (tmp.is_number())
      n = SizeFeatureValue(std::move(tmp.number()));
    else if (tmp.is_dimension())
      n = SizeFeatureValue(std::move(tmp.dimension()));
  }
  zero_feature_value(n);
}

void CompressorWalk::visit_mut_supports_condition(SupportsCondition& n) {
  {
    bool saved = c.in_supports_condition;
    c.in_supports_condition = true;
    ensure_sufficient_stack([&] { VisitMut::visit_mut_supports_condition(n); });
    c.in_supports_condition = saved;
  }
  compress_supports_condition(n);
}

void CompressorWalk::visit_mut_supports_in_parens(SupportsInParens& n) {
  VisitMut::visit_mut_supports_in_parens(n);
  unwrap_lone_condition(n);
}

// ---- selectors

void CompressorWalk::visit_mut_selector_list(SelectorList& n) {
  VisitMut::visit_mut_selector_list(n);
  dedupe_selector_list(n);
}

void CompressorWalk::visit_mut_forgiving_selector_list(ForgivingSelectorList& n) {
  VisitMut::visit_mut_forgiving_selector_list(n);
  dedupe_forgiving_selector_list(n);
}

void CompressorWalk::visit_mut_relative_selector_list(RelativeSelectorList& n) {
  VisitMut::visit_mut_relative_selector_list(n);
  dedupe_relative_selector_list(n);
}

void CompressorWalk::visit_mut_forgiving_relative_selector_list(ForgivingRelativeSelectorList& n) {
  VisitMut::visit_mut_forgiving_relative_selector_list(n);
  dedupe_forgiving_relative_selector_list(n);
}

void CompressorWalk::visit_mut_compound_selector(CompoundSelector& n) {
  // Element names keep their case: only HTML elements in HTML documents
  // match whatever the case, SVG's `foreignObject` or `linearGradient` and
  // every element of an XML document match as written.
  ensure_sufficient_stack([&] { VisitMut::visit_mut_compound_selector(n); });
  remove_universal_selector(c, n);
}

void CompressorWalk::visit_mut_subclass_selector(SubclassSelector& n) {
  if (n.is_pseudo_class()) lower_ident(n.pseudo_class().name);
  VisitMut::visit_mut_subclass_selector(n);
  compress_subclass_selector(n);
}

void CompressorWalk::visit_mut_attribute_selector(AttributeSelector& n) {
  VisitMut::visit_mut_attribute_selector(n);
  if (n.value && n.value->is_str()) {
    const Str& s = n.value->str();
    if (is_plain_ident(s.value.str())) {
      Ident id = make_ident(s.span, s.value.str());
      *n.value = AttributeValue(std::move(id));
    }
  }
}

void CompressorWalk::visit_mut_pseudo_class_selector(PseudoClassSelector& n) {
  if (is_logical_pseudo_class(ascii_lower(n.name.value.str()))) {
    lower_ident(n.name);
    ContextSave save(c);
    c.in_logical_pseudo_class = true;
    VisitMut::visit_mut_pseudo_class_selector(n);
  } else {
    VisitMut::visit_mut_pseudo_class_selector(n);
  }
}

void CompressorWalk::visit_mut_pseudo_element_selector(PseudoElementSelector& n) {
  lower_ident(n.name);
  VisitMut::visit_mut_pseudo_element_selector(n);
}

void CompressorWalk::visit_mut_an_plus_b(AnPlusB& n) {
  compress_an_plus_b(c, n);
}

}  // namespace quarn::css
