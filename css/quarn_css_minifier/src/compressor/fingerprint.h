/*
 * Condenses syntax tree nodes into 64-bit hashes and uses them to find repeated list items. Each
 * overload starts from a seed or a node's kind and folds in selected fields through mix, calling
 * the overloads of its children. A field may be left out, which costs only extra full comparisons,
 * but a field that equality ignores must never be mixed in, or equal nodes would get different
 * hashes. For component values a depth is passed down to limit nesting. repeated_positions
 * combines the hashes with an equality test supplied by the caller.
 */
#pragma once
// Fingerprints over the fields that span-ignoring equality compares: equal
// nodes have equal fingerprints, so the removal of repeated items compares
// in full only the items whose fingerprints meet, and long lists stay fast.

#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "quarn/css/ast/ast.h"

namespace quarn::css {

// A selector's fingerprint: equal
// selectors have equal fingerprints, so only a match needs the full test.
inline uint64_t mix(uint64_t h, uint64_t v) {
  // Unsigned multiplication wraps, which is well defined. Because each step multiplies before the
  // next value comes in, the order of the values counts, so `.a.b` and `.b.a` normally get
  // different results.
  return (h ^ v) * 0x100000001b3ULL;
}

// Equal atoms are one entry: the entry's address stands for the text, so a
// print reads no atom's entry (those of class names are rarely in the cache).
static_assert(std::is_trivially_copyable_v<Atom> && sizeof(Atom) == sizeof(uint64_t));
// The result depends on where the entry lives in memory, so it can differ between runs. It must
// not be stored or decide the order of output.
inline uint64_t atom_print(Atom a) {
  return std::bit_cast<uint64_t>(a);
}

// Covers names and kinds only. `:not(.a)` and `:not(.b)` share a fingerprint, as do `[x=a]` and
// `[x=b]`, and the full comparison has to separate them.
inline uint64_t fingerprint(const CompoundSelector& c) {
  uint64_t h = mix(0xcbf29ce484222325ULL, c.nesting_selector ? 1 : 2);
  if (c.type_selector) {
    if (c.type_selector->is_tag_name())
      h = mix(h, atom_print(c.type_selector->tag_name().name.value.value));
    else
      h = mix(h, 3);
  }
  for (const auto& sub : c.subclass_selectors) {
    // The kind goes in before the name, so that `.a` and `#a`, which have the same text, don't
    // come out alike.
    h = mix(h, static_cast<uint64_t>(sub.kind) + 10);
    if (sub.is_id()) h = mix(h, atom_print(sub.id().text.value));
    if (sub.is_class()) h = mix(h, atom_print(sub.class_().text.value));
    if (sub.is_attribute()) h = mix(h, atom_print(sub.attribute().name.value.value));
    if (sub.is_pseudo_class()) h = mix(h, atom_print(sub.pseudo_class().name.value));
    if (sub.is_pseudo_element()) h = mix(h, atom_print(sub.pseudo_element().name.value));
  }
  return h;
}

// Mixes compounds and combinators in source order, so `a b` and `b a` normally differ. The offset
// of 100 sets combinator codes apart from the small tags used elsewhere.
inline uint64_t fingerprint(const ComplexSelector& c) {
  uint64_t h = 0x84222325cbf29ce4ULL;
  for (const auto& part : c.children)
    h = part.is_compound_selector() ? mix(h, fingerprint(part.compound_selector()))
                                    : mix(h, static_cast<uint64_t>(part.combinator().value) + 100);
  return h;
}

inline uint64_t fingerprint(const RelativeSelector& r) {
  uint64_t h = fingerprint(r.selector);
  // A missing combinator adds nothing, so the result is then simply that of the selector inside.
  return r.combinator ? mix(h, static_cast<uint64_t>(r.combinator->value) + 200) : h;
}

inline uint64_t fingerprint(const ForgivingComplexSelector& f) {
  // Every entry that didn't parse as a selector gets the same constant, and telling two of them
  // apart is left to the full comparison.
  return f.is_complex_selector() ? fingerprint(f.complex_selector()) : 7;
}

inline uint64_t fingerprint(const ForgivingRelativeSelector& f) {
  return f.is_relative_selector() ? fingerprint(f.relative_selector()) : 7;
}

// Media queries and conditions: the kinds, feature names and numbers.
inline uint64_t number_bits(double v) {
  uint64_t b = 0;
  static_assert(sizeof b == sizeof v);
  __builtin_memcpy(&b, &v, sizeof b);
  return v == 0 ? 0 : b;  // -0 equals 0
}

// Units are left out, so `1px` and `1em` share a fingerprint. Dimensions other than lengths and
// resolutions, and values of the kinds not handled here, add only their kind.
inline uint64_t fingerprint(const MediaFeatureValue& v) {
  uint64_t h = mix(0x51, static_cast<uint64_t>(v.kind));
  if (v.is_number()) h = mix(h, number_bits(v.number().value));
  if (v.is_dimension()) {
    const Dimension& d = v.dimension();
    const Number* n = d.is_length()       ? &d.get_length()->value
                      : d.is_resolution() ? &d.get_resolution()->value
                                          : nullptr;
    if (n) h = mix(h, number_bits(n->value));
  }
  if (v.is_ident()) h = mix(h, atom_print(v.ident().value));
  return h;
}

inline uint64_t fingerprint(const MediaFeatureName& n) {
  return n.is_ident() ? atom_print(n.ident().value) : 0x77;
}

// Plain and boolean features add their name, and plain ones their value; the other kinds of
// feature are told apart by kind alone.
inline uint64_t fingerprint(const MediaFeature& f) {
  uint64_t h = mix(0x61, static_cast<uint64_t>(f.kind));
  if (f.is_plain()) h = mix(mix(h, fingerprint(f.plain().name)), fingerprint(f.plain().value));
  if (f.is_boolean()) h = mix(h, fingerprint(f.boolean().name));
  return h;
}

inline uint64_t fingerprint(const MediaInParens& p) {
  uint64_t h = mix(0x71, static_cast<uint64_t>(p.kind));
  if (p.is_feature()) h = mix(h, fingerprint(p.feature()));
  // A nested condition counts by its number of parts, which avoids a recursion into it.
  if (p.is_media_condition()) h = mix(h, p.media_condition().conditions.size());
  return h;
}

inline uint64_t fingerprint(const SupportsInParens& p) {
  return mix(0x81, static_cast<uint64_t>(p.kind));
}

// Reads modifier, media type and conditions in that order, and each part that is absent adds
// nothing.
inline uint64_t fingerprint(const MediaQuery& q) {
  uint64_t h = 0x91;
  if (q.modifier) h = mix(h, atom_print(q.modifier->value));
  if (q.media_type && q.media_type->is_ident()) h = mix(h, atom_print(q.media_type->ident().value));
  if (q.condition) {
    h = mix(h, static_cast<uint64_t>(q.condition->kind) + 5);
    // Finds the parenthesised part within an `and`, `or` or `not`. The written return type
    // matters: a deduced one would return a copy of the node. The two lists below have different
    // element types, and the `requires` test leaves out the `or` branch for the type that has no
    // or_().
    auto element = [](const auto& e) -> const MediaInParens& {
      if (e.is_not()) return e.not_().condition;
      if (e.is_and()) return e.and_().condition;
      if constexpr (requires { e.or_(); })
        if (e.is_or()) return e.or_().condition;
      return e.media_in_parens();
    };
    if (q.condition->is_all())
      for (const auto& e : q.condition->all().conditions)
        h = mix(mix(h, static_cast<uint64_t>(e.kind)), fingerprint(element(e)));
    else
      for (const auto& e : q.condition->without_or().conditions)
        h = mix(mix(h, static_cast<uint64_t>(e.kind)), fingerprint(element(e)));
  }
  return h;
}

// Component values: a walk bounded in depth and in items per list, so that
// one fingerprint costs at most a few hundred nodes however large the value.
// Rule merging compares the blocks and preludes of neighbours by these first.
inline uint64_t number_print(double v) {
  // NaN has many bit patterns, so all of them are mapped to one; number_bits alone would give
  // equal NaNs different prints.
  return v != v ? 0x7ff8000000000000ULL : number_bits(v);  // all NaNs are equal
}

// Picks the field that carries the content for each kind of token: text, raw text, delimiter or
// number. Kinds without a case, such as punctuation, are described by the kind alone.
inline uint64_t fingerprint(const Token& t) {
  uint64_t h = mix(0xb1, static_cast<uint64_t>(t.kind));
  switch (t.kind) {
    case TokenKind::Ident:
    case TokenKind::Function:
    case TokenKind::AtKeyword:
    case TokenKind::String:
    case TokenKind::Url:
    case TokenKind::WhiteSpace:
    case TokenKind::Hash:
      return mix(h, atom_print(t.value));
    case TokenKind::BadString:
    case TokenKind::BadUrl:
      return mix(h, atom_print(t.raw));
    case TokenKind::Delim:
      return mix(h, t.delim);
    case TokenKind::Number:
    case TokenKind::Percentage:
      return mix(h, number_print(t.number));
    case TokenKind::Dimension:
      return mix(mix(h, number_print(t.number)), atom_print(t.value));
    default:
      return h;
  }
}

// Raising either limit separates more values but makes each fingerprint dearer; results stay
// correct with any limit, since equal values are cut off at the same place.
inline constexpr int kValuePrintDepth = 6;
inline constexpr uint32_t kValuePrintItems = 48;

// Declared early because lists and values call each other.
uint64_t fingerprint_value(const ComponentValue& v, int depth);

// The full length goes in first, even if items are skipped. Lists of 50 and 60 items can thus
// differ, but two lists of 50 that differ only in the last item share a fingerprint. At depth 0
// only the length counts.
inline uint64_t fingerprint_values(const Vec<ComponentValue>& list, int depth) {
  uint64_t h = mix(0xc1, list.size());
  if (depth <= 0) return h;
  uint32_t n = list.size() < kValuePrintItems ? list.size() : kValuePrintItems;
  for (uint32_t i = 0; i < n; ++i) h = mix(h, fingerprint_value(list[i], depth - 1));
  return h;
}

template <class D>
uint64_t dimension_print(const D* d) {
  // A null pointer gives 0 instead of a crash, so callers can pass a getter's result directly.
  return d ? mix(number_print(d->value.value), atom_print(d->unit.value)) : 0;
}

inline uint64_t fingerprint(const Dimension& d) {
  uint64_t h = mix(0xd1, static_cast<uint64_t>(d.kind));
  switch (d.kind) {
    case Dimension::Kind::Length:
      return mix(h, dimension_print(d.get_length()));
    case Dimension::Kind::Angle:
      return mix(h, dimension_print(d.get_angle()));
    case Dimension::Kind::Time:
      return mix(h, dimension_print(d.get_time()));
    case Dimension::Kind::Frequency:
      return mix(h, dimension_print(d.get_frequency()));
    case Dimension::Kind::Resolution:
      return mix(h, dimension_print(d.get_resolution()));
    case Dimension::Kind::Flex:
      return mix(h, dimension_print(d.get_flex()));
    case Dimension::Kind::UnknownDimension:
      return mix(h, dimension_print(d.get_unknown_dimension()));
  }
  return h;
}

// The extra mix keeps a dashed name apart from a plain identifier with the same text.
inline uint64_t fingerprint(const Function& f, int depth) {
  const FunctionName& n = f.name;
  uint64_t h =
      n.is_ident() ? atom_print(n.ident().value) : mix(atom_print(n.dashed_ident().value), 1);
  return mix(h, fingerprint_values(f.value, depth));
}

// Sums and values refer to each other: a value can hold a nested sum, whose factors are values
// again.
inline uint64_t fingerprint(const CalcSum& sum, int depth);

inline uint64_t fingerprint(const CalcValue& v, int depth) {
  uint64_t h = mix(0x111, static_cast<uint64_t>(v.kind));
  if (const Number* n = v.get_number()) return mix(h, number_print(n->value));
  if (const Dimension* d = v.get_dimension()) return mix(h, fingerprint(*d));
  if (const Percentage* p = v.get_percentage()) return mix(h, number_print(p->value.value));
  if (const Ident* c = v.get_constant()) return mix(h, atom_print(c->value));
  // Numbers, dimensions, percentages and constants were handled above, so they count even when no
  // depth is left; only nested sums and functions are cut off.
  if (depth <= 0) return h;
  if (const CalcSum* s = v.get_sum()) return mix(h, fingerprint(*s, depth - 1));
  if (const Function* f = v.get_function()) return mix(h, fingerprint(*f, depth - 1));
  return h;
}

// Operators alternate with products, and the offsets 1, 16 and 32 keep a sum's operators, the
// product lengths and the factors' operators from sharing codes. In `1px + 2px` the two products
// each add 17 before their factor.
inline uint64_t fingerprint(const CalcSum& sum, int depth) {
  uint64_t h = mix(0x121, sum.expressions.size());
  for (const auto& item : sum.expressions) {
    if (const CalcOperator* op = item.get_operator()) {
      h = mix(h, static_cast<uint64_t>(op->value) + 1);
      continue;
    }
    const CalcProduct& p = *item.get_product();
    h = mix(h, p.expressions.size() + 16);
    for (const auto& factor : p.expressions) {
      if (const CalcOperator* op = factor.get_operator())
        h = mix(h, static_cast<uint64_t>(op->value) + 32);
      else
        h = mix(h, fingerprint(*factor.get_value(), depth));
    }
  }
  return h;
}

// The default depth is the usual starting point for comparing whole blocks; nested calls pass on
// what is left.
inline uint64_t fingerprint(const SimpleBlock& b, int depth = kValuePrintDepth) {
  return mix(fingerprint(b.name.token), fingerprint_values(b.value, depth));
}

// Dispatches on the kind, which is mixed in first. A kind without a case still gives equal results
// for equal values, just coarser ones, so a new kind works before it has a case of its own.
inline uint64_t fingerprint_value(const ComponentValue& v, int depth) {
  using K = ComponentValue::Kind;
  uint64_t h = mix(0xe1, static_cast<uint64_t>(v.kind));
  switch (v.kind) {
    case K::PreservedToken:
      return mix(h, fingerprint(v.get_preserved_token()->token));
    case K::Function:
      return mix(h, fingerprint(*v.get_function(), depth));
    case K::CalcSum:
      return mix(h, fingerprint(*v.get_calc_sum(), depth));
    case K::SimpleBlock:
      return mix(h, fingerprint(*v.get_simple_block(), depth));
    case K::Declaration: {
      const Declaration& d = *v.get_declaration();
      const DeclarationName& n = d.name;
      h = mix(h, n.is_ident() ? atom_print(n.ident().value)
                              : mix(atom_print(n.dashed_ident().value), 1));
      h = mix(h, d.important ? 1 : 2);
      return mix(h, fingerprint_values(d.value, depth));
    }
    case K::QualifiedRule: {
      const QualifiedRule& r = *v.get_qualified_rule();
      // Of the prelude only the kind is used, so two nested rules with the same block but
      // different selectors can share a fingerprint.
      return mix(mix(h, static_cast<uint64_t>(r.prelude.kind)), fingerprint(r.block, depth));
    }
    case K::AtRule: {
      const AtRule& r = *v.get_at_rule();
      // The at-rule's prelude isn't mixed in: two `@media` rules with equal blocks look alike here
      // whatever their queries say.
      h = mix(h, r.name.is_ident() ? atom_print(r.name.ident().value) : 3);
      return r.block ? mix(h, fingerprint(*r.block, depth)) : h;
    }
    case K::Ident:
      return mix(h, atom_print(v.get_ident()->value));
    case K::DashedIdent:
      return mix(h, atom_print(v.get_dashed_ident()->value));
    case K::Str:
      return mix(h, atom_print(v.get_str()->value));
    case K::Integer:
      return mix(h, static_cast<uint64_t>(v.get_integer()->value));
    case K::Number:
      return mix(h, number_print(v.get_number()->value));
    case K::Percentage:
      return mix(h, number_print(v.get_percentage()->value.value));
    case K::Dimension:
      return mix(h, fingerprint(*v.get_dimension()));
    case K::Delimiter:
      return mix(h, static_cast<uint64_t>(v.get_delimiter()->value));
    default:
      return h;
  }
}

// Hashes a selector list by its length and each selector in order. Any other kind of prelude is
// represented by its kind.
inline uint64_t fingerprint(const QualifiedRulePrelude& p) {
  uint64_t h = mix(0xf1, static_cast<uint64_t>(p.kind));
  if (const SelectorList* l = p.get_selector_list()) {
    h = mix(h, l->children.size());
    for (const auto& c : l->children) h = mix(h, fingerprint(c));
  } else if (const RelativeSelectorList* l = p.get_relative_selector_list()) {
    h = mix(h, l->children.size());
    for (const auto& c : l->children) h = mix(h, fingerprint(c));
  }
  return h;
}

// The positions of the items that repeat an earlier one (first occurrences
// stay), in increasing order.
template <class T, class Same>
std::vector<uint32_t> repeated_positions(const Vec<T>& list, Same same) {
  // Requires that items which `same` calls equal have equal fingerprints; otherwise a repeat would
  // be missed. For the items a, b, a, a the result is 2, 3.
  std::vector<uint32_t> marked;
  constexpr uint32_t kShort = 16;
  if (list.size() <= kShort) {
    // A short list compares prints pairwise, without a table.
    uint64_t prints[kShort];
    bool repeat[kShort];
    for (uint32_t j = 0; j < list.size(); ++j) {
      prints[j] = fingerprint(list[j]);
      repeat[j] = false;
      // An item already marked as a repeat is skipped, because its first occurrence stands earlier
      // in the list and is compared too. The arrays need no initial values, as only positions
      // below j are read.
      for (uint32_t i = 0; i < j; ++i)
        if (!repeat[i] && prints[i] == prints[j] && same(list[i], list[j])) {
          repeat[j] = true;
          marked.push_back(j);
          break;
        }
    }
    return marked;
  }
  // Maps a fingerprint to the positions of first occurrences that have it. Different items may
  // share a bucket, which is why `same` still decides.
  absl::flat_hash_map<uint64_t, std::vector<uint32_t>> seen;
  for (uint32_t j = 0; j < list.size(); ++j) {
    // The reference holds only for this round: an insertion in a later round may rehash the table
    // and move its entries.
    auto& bucket = seen[fingerprint(list[j])];
    bool repeat = false;
    for (uint32_t i : bucket)
      if (same(list[i], list[j])) {
        repeat = true;
        break;
      }
    if (repeat)
      marked.push_back(j);
    else
      bucket.push_back(j);
  }
  return marked;
}

}  // namespace quarn::css
