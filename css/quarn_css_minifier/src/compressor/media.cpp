// Media queries and supports conditions: repeated queries and conditions,
// nested lists spliced into the list around them, shorter media features.
#include <vector>

#include "fingerprint.h"
#include "util.h"

namespace quarn::css {

namespace {

// The keyword in front of an element. The head of an and/or list has none, so a list's kind is
// read from its second element: `(a) and (b)` holds None, then And.
enum class Conn { None, Not, And, Or };

// Per element type: its kind, its wrapped condition and how to rebuild one.
Conn conn(const MediaConditionAllType& e) {
  return e.is_not() ? Conn::Not : e.is_and() ? Conn::And : e.is_or() ? Conn::Or : Conn::None;
}
Conn conn(const MediaConditionWithoutOrType& e) {
  return e.is_not() ? Conn::Not : e.is_and() ? Conn::And : Conn::None;
}
Conn conn(const SupportsConditionType& e) {
  return e.is_not() ? Conn::Not : e.is_and() ? Conn::And : e.is_or() ? Conn::Or : Conn::None;
}

// Returns a reference into the element, so a caller can move the condition out of it. The `or`
// branch exists only for types that have or_().
template <class E>
auto& wrapped(E& e) {
  switch (conn(e)) {
    case Conn::Not:
      return e.not_().condition;
    case Conn::And:
      return e.and_().condition;
    case Conn::Or:
      if constexpr (requires { e.or_(); }) return e.or_().condition;
      break;
    default:
      break;
  }
  if constexpr (requires { e.media_in_parens(); })
    return e.media_in_parens();
  else
    return e.supports_in_parens();
}

MediaCondition* nested(MediaInParens& p) {
  return p.is_media_condition() ? &p.media_condition() : nullptr;
}
SupportsCondition* nested(SupportsInParens& p) {
  return p.is_supports_condition() ? &p.supports_condition() : nullptr;
}

// Only the condition is set; the span keeps its default, because the new keyword does not stand in
// the source.
template <class Node, class Paren>
Node make_keyworded(Paren paren) {
  Node n;
  n.condition = std::move(paren);
  return n;
}

// An element of the nested (full) media list as an element of list type E.
template <class E>
E convert(MediaConditionAllType&& e);
template <>
MediaConditionAllType convert(MediaConditionAllType&& e) {
  return std::move(e);
}
template <>
MediaConditionWithoutOrType convert(MediaConditionAllType&& e) {
  // The `or` case is missing because this element type has no such form. The splice reaches this
  // only with k equal to And, so the second nested element is an `and` too.
  if (e.is_not()) return MediaConditionWithoutOrType(std::move(e.not_()));
  if (e.is_and()) return MediaConditionWithoutOrType(std::move(e.and_()));
  if (e.is_media_in_parens()) return MediaConditionWithoutOrType(std::move(e.media_in_parens()));
  QUARN_UNREACHABLE();
}
// A nested supports list already has the element type of the list around it, so its elements pass
// through unchanged.
template <class E>
E convert(SupportsConditionType&& e) {
  return std::move(e);
}

template <class E, class Paren>
E make_conn(Conn k, Paren paren) {
  // Expects k to be And or Or. Anything but And becomes `or` in the first two branches, and the
  // last type can only build `and`.
  if constexpr (std::is_same_v<E, SupportsConditionType>) {
    if (k == Conn::And) return E(make_keyworded<SupportsAnd>(std::move(paren)));
    return E(make_keyworded<SupportsOr>(std::move(paren)));
  } else if constexpr (std::is_same_v<E, MediaConditionAllType>) {
    if (k == Conn::And) return E(make_keyworded<MediaAnd>(std::move(paren)));
    return E(make_keyworded<MediaOr>(std::move(paren)));
  } else {
    return E(make_keyworded<MediaAnd>(std::move(paren)));
  }
}

// A condition in parentheses holding a nested K-list.
template <class Paren>
bool is_paren_list(Paren& p, Conn k) {
  // At least two elements are needed, as a single one has no joining keyword to compare. With k as
  // And, `((b) and (c))` qualifies and `((b) or (c))` does not, since dropping those parentheses
  // would change the meaning.
  auto* inner = nested(p);
  if (!inner || inner->conditions.size() < 2) return false;
  return conn(inner->conditions[0]) == Conn::None && conn(inner->conditions[1]) == k;
}

template <class E>
bool same_element(E& a, E& b);

}  // namespace

inline uint64_t fingerprint(const MediaConditionAllType& e) {
  // The cast is there because wrapped() takes a non-const reference; the element is only read.
  auto& x = const_cast<MediaConditionAllType&>(e);
  return mix(static_cast<uint64_t>(conn(e)) + 1, fingerprint(wrapped(x)));
}
inline uint64_t fingerprint(const MediaConditionWithoutOrType& e) {
  auto& x = const_cast<MediaConditionWithoutOrType&>(e);
  return mix(static_cast<uint64_t>(conn(e)) + 1, fingerprint(wrapped(x)));
}
inline uint64_t fingerprint(const SupportsConditionType& e) {
  auto& x = const_cast<SupportsConditionType&>(e);
  return mix(static_cast<uint64_t>(conn(e)) + 1, fingerprint(wrapped(x)));
}

namespace {

template <class E>
bool same_element(E& a, E& b) {
  // The keyword counts as part of the element. In `(a) and (b) and (b)` the last two are equal,
  // while a head without a keyword does not equal a keyworded element.
  if (conn(a) != conn(b)) return false;
  return eq_ignore_span(wrapped(a), wrapped(b));
}

template <class E>
void compress_list(Vec<E>& list) {
  // Splicing.
  if (list.size() >= 2) {
    Conn k = conn(list[1]);
    if (k == Conn::And || k == Conn::Or) {
      bool any = false;
      for (auto& e : list) {
        // A `not` element is left alone: `not ((a) and (b))` is not the same as `not (a) and (b)`.
        Conn ek = conn(e);
        if ((ek == Conn::None || ek == k) && is_paren_list(wrapped(e), k)) any = true;
      }
      // The first pass only looks, so a list with nothing to splice is not rebuilt.
      if (any) {
        Vec<E> out;
        for (auto& e : list) {
          Conn ek = conn(e);
          if ((ek == Conn::None || ek == k) && is_paren_list(wrapped(e), k)) {
            // One level is opened per call. The elements taken out of the nested list are not
            // searched again for further lists.
            auto& inner = nested(wrapped(e))->conditions;
            for (uint32_t i = 0; i < inner.size(); ++i) {
              // The nested head has no keyword and takes over the one of the element it replaces.
              // `(x) and ((a) and (b))` becomes `(x)`, `and (a)`, `and (b)`. When the nested list
              // is itself the head, its first element stays without a keyword.
              if (i == 0 && ek == k)
                out.push_back(make_conn<E>(k, std::move(wrapped(inner[0]))));
              else
                out.push_back(convert<E>(std::move(inner[i])));
            }
          } else {
            out.push_back(std::move(e));
          }
        }
        list = std::move(out);
      }
    }
  }
  // Repeated conditions.
  if (list.size() < 2) return;
  // Runs after the splicing, so that a condition brought in from a nested list can be found as a
  // repeat of an outer one.
  std::vector<uint32_t> marked = repeated_positions(list, [](const E& a, const E& b) {
    return same_element(const_cast<E&>(a), const_cast<E&>(b));
  });
  if (marked.empty()) return;
  Vec<E> out;
  size_t m = 0;
  for (uint32_t i = 0; i < list.size(); ++i) {
    // The cursor moves on only at a match, so the marked positions must be in ascending order; one
    // out of order would stay in the list.
    if (m < marked.size() && marked[m] == i) {
      ++m;
      continue;
    }
    out.push_back(std::move(list[i]));
  }
  list = std::move(out);
}

// Presence is compared before content, so each dereference happens only when both sides hold a
// value. At the last line both conditions are present or both are absent.
bool same_query(const MediaQuery& a, const MediaQuery& b) {
  if (a.modifier.has_value() != b.modifier.has_value()) return false;
  if (a.modifier && !eq_ignore_span(*a.modifier, *b.modifier)) return false;
  if (a.media_type.has_value() != b.media_type.has_value()) return false;
  if (a.media_type && !eq_ignore_span(*a.media_type, *b.media_type)) return false;
  if (a.condition.has_value() != b.condition.has_value()) return false;
  return !a.condition || eq_ignore_span(*a.condition, *b.condition);
}

bool is_number_one(const MediaFeatureValue& v) {
  return v.is_number() && v.number().value == 1;
}

// These features hold integers, and without a value they match when the integer is not zero. That
// makes `color >= 1` the same test as `color`.
bool is_color_name(std::string_view n) {
  return n == "color" || n == "monochrome" || n == "color-index";
}

// The name may be a view into the feature about to be replaced, so the new feature must be
// complete before it is assigned.
MediaFeature boolean_feature(Span span, Span name_span, std::string_view name) {
  MediaFeatureBoolean b;
  b.span = span;
  b.name = MediaFeatureName(make_ident(name_span, name));
  return MediaFeature(std::move(b));
}

// Name and value are cloned because both still belong to the feature that the caller overwrites
// with the result.
MediaFeature plain_feature(Span span, const Ident& name, const MediaFeatureValue& value) {
  MediaFeaturePlain p;
  p.span = span;
  p.name = MediaFeatureName(clone(name));
  p.value = clone(value);
  return MediaFeature(std::move(p));
}

}  // namespace

// A query list matches when any one of its queries does, so a second `screen` in `screen, print,
// screen` adds nothing.
void dedupe_media_query_list(MediaQueryList& list) {
  auto& q = list.queries;
  if (q.size() < 2) return;
  std::vector<uint32_t> marked = repeated_positions(
      q, [](const MediaQuery& a, const MediaQuery& b) { return same_query(a, b); });
  if (marked.empty()) return;
  Vec<MediaQuery> out;
  size_t m = 0;
  for (uint32_t i = 0; i < q.size(); ++i) {
    if (m < marked.size() && marked[m] == i) {
      ++m;
      continue;
    }
    out.push_back(std::move(q[i]));
  }
  q = std::move(out);
}

void compress_media_condition(MediaCondition& c) {
  compress_list(c.conditions);
}
void compress_media_condition_without_or(MediaConditionWithoutOr& c) {
  compress_list(c.conditions);
}
void compress_supports_condition(SupportsCondition& c) {
  compress_list(c.conditions);
}

void compress_media_feature(MediaFeature& f) {
  if (f.is_plain()) {
    MediaFeaturePlain& p = f.plain();
    if (!p.name.is_ident() || !is_number_one(p.value)) return;
    std::string_view n = p.name.ident().value.str();
    // Dropping the four characters of `min-` leaves the plain name: `(min-color: 1)` becomes
    // `(color)`.
    if (n == "min-color" || n == "min-monochrome" || n == "min-color-index")
      f = boolean_feature(p.span, p.name.ident().span, n.substr(4));
    return;
  }
  if (!f.is_range()) return;
  MediaFeatureRange& r = f.range();
  // The left side is tried as the name first. If it is an identifier, the right side is taken as
  // the value even when that is an identifier too.
  if (r.left.is_ident()) {
    std::string_view n = r.left.ident().value.str();
    // `(color >= 1)` becomes `(color)`, and `(width = 600px)` becomes `(width: 600px)`. Other
    // comparisons stay ranges.
    if (is_color_name(n) && is_number_one(r.right) &&
        r.comparison == MediaFeatureRangeComparison::GreaterOrEqual)
      f = boolean_feature(r.span, r.left.ident().span, n);
    else if (r.comparison == MediaFeatureRangeComparison::Equal)
      f = plain_feature(r.span, r.left.ident(), r.right);
  } else if (r.right.is_ident()) {
    std::string_view n = r.right.ident().value.str();
    // The mirrored form has the value in front, so the comparison turns round: `(1 <= color)`
    // becomes `(color)`.
    if (is_color_name(n) && is_number_one(r.left) &&
        r.comparison == MediaFeatureRangeComparison::LessOrEqual)
      f = boolean_feature(r.span, r.right.ident().span, n);
    else if (r.comparison == MediaFeatureRangeComparison::Equal)
      f = plain_feature(r.span, r.right.ident(), r.left);
  }
}

// Clones, since the value still sits inside the calc() it comes from. Kinds not listed give
// nothing, and the caller then keeps the function.
std::optional<ComponentValue> calc_value_to_component_value(const CalcValue& v) {
  switch (v.kind) {
    case CalcValue::Kind::Number:
      return ComponentValue(clone(v.number()));
    case CalcValue::Kind::Dimension:
      return ComponentValue(clone(v.dimension()));
    case CalcValue::Kind::Percentage:
      return ComponentValue(clone(v.percentage()));
    case CalcValue::Kind::Function:
      return ComponentValue(clone(v.function()));
    default:
      return std::nullopt;
  }
}

void compress_media_feature_value(MediaFeatureValue& v) {
  if (!v.is_function()) return;
  Function& f = v.function();
  // Each level must hold exactly one item: `calc(600px)` unwraps to `600px`, while `calc(1px +
  // 2px)` has two expressions in its sum and stays.
  if (!is_calc_name(function_name(f)) || f.value.size() != 1 || !f.value[0].is_calc_sum()) return;
  CalcSum& sum = f.value[0].calc_sum();
  if (sum.expressions.size() != 1 || !sum.expressions[0].is_product()) return;
  CalcProduct& p = sum.expressions[0].product();
  if (p.expressions.size() != 1 || !p.expressions[0].is_value()) return;
  auto out = calc_value_to_component_value(p.expressions[0].value());
  if (!out) return;
  // A percentage matches none of these branches, so `calc(50%)` stays as it is.
  if (out->is_number())
    v = MediaFeatureValue(std::move(out->number()));
  else if (out->is_dimension())
    v = MediaFeatureValue(std::move(out->dimension()));
  else if (out->is_function())
    v = MediaFeatureValue(std::move(out->function()));
}

}  // namespace quarn::css
