// Custom media substitution.
#include <optional>

#include "quarn/css/compat/compat.h"
#include "walk.h"

namespace quarn::css {

namespace {

// A reference is a bare feature with an extension name, as in `(--small)`. `(width)` is boolean
// too, but its name is an ordinary one.
bool is_reference(const MediaInParens& m) {
  return m.is_feature() && m.feature().is_boolean() &&
         m.feature().boolean().name.is_extension_name();
}

// Copies each part into the wider type that also allows `or`, so that the result can be wrapped in
// a MediaInParens.
MediaCondition to_full(const MediaConditionWithoutOr& c) {
  MediaCondition out;
  out.span = c.span;
  for (const auto& part : c.conditions) {
    switch (part.kind) {
      case MediaConditionWithoutOrType::Kind::Not:
        out.conditions.push_back(MediaConditionAllType(clone(part.not_())));
        break;
      case MediaConditionWithoutOrType::Kind::And:
        out.conditions.push_back(MediaConditionAllType(clone(part.and_())));
        break;
      case MediaConditionWithoutOrType::Kind::MediaInParens:
        out.conditions.push_back(MediaConditionAllType(clone(part.media_in_parens())));
        break;
    }
  }
  return out;
}

// Nothing when `m` is not a reference to a known definition.
std::optional<MediaInParens> resolve_custom_media(CompatCompiler& c, const MediaInParens& m) {
  if (!is_reference(m)) return std::nullopt;
  Atom name = m.feature().boolean().name.extension_name().value;
  const CustomMediaQuery* def = nullptr;
  for (const auto& d : c.custom_media_definitions)
    if (d.name.value == name) {
      def = &d;
      break;
    }
  // Boolean definitions (true, false) have no substitution: the reference stays.
  if (!def || !def->media.is_media_query_list()) return std::nullopt;
  // The definition's comma-separated queries become one condition joined with `or`: `(color),
  // (width)` gives `((color) or (width))`. A lone parenthesised condition is returned without a
  // second pair of parentheses.
  MediaCondition parts;
  const auto& queries = def->media.media_query_list().queries;
  for (uint32_t i = 0; i < queries.size(); ++i) {
    const MediaQuery& q = queries[i];
    // A modifier or media type can't stand inside parentheses, so it is parked on the compiler
    // until visit_mut_media_query moves it to the enclosing query.
    if (q.modifier || q.media_type) {
      c.pending_media_query_parts.set = true;
      c.pending_media_query_parts.modifier =
          q.modifier ? Option<Ident>(clone(*q.modifier)) : Option<Ident>();
      c.pending_media_query_parts.media_type =
          q.media_type ? Option<MediaType>(clone(*q.media_type)) : Option<MediaType>();
    }
    // A query with a type alone adds no part. If the definition has nothing else, the result is an
    // empty condition, which substitute() takes as a sign to drop the reference.
    if (!q.condition) continue;
    MediaInParens mip;
    bool without_or = q.condition->is_without_or();
    if (without_or) {
      const auto& wc = q.condition->without_or();
      if (i == 0 && wc.conditions.size() == 1 && wc.conditions[0].is_media_in_parens())
        mip = clone(wc.conditions[0].media_in_parens());
      else
        mip = MediaInParens(to_full(wc));
    } else {
      const auto& ac = q.condition->all();
      if (ac.conditions.size() == 1 && ac.conditions[0].is_media_in_parens())
        mip = clone(ac.conditions[0].media_in_parens());
      else
        mip = MediaInParens(clone(ac));
    }
    if (i == 0) {
      parts.conditions.push_back(MediaConditionAllType(std::move(mip)));
    } else {
      MediaOr o;
      o.condition = std::move(mip);
      parts.conditions.push_back(MediaConditionAllType(std::move(o)));
    }
  }
  if (parts.conditions.size() == 1 && parts.conditions[0].is_media_in_parens())
    return std::move(parts.conditions[0].media_in_parens());
  return MediaInParens(std::move(parts));
}

// Replaces references in place, including those under `not`, `and` and `or`; parts that don't
// resolve are kept as they are. The type without `or` has no get_or(), hence the `if constexpr`
// tests.
template <class Cond, class Part>
void substitute(CompatCompiler& c, Cond& cond) {
  bool removed_first = false;
  Vec<Part> kept;
  for (uint32_t i = 0; i < cond.conditions.size(); ++i) {
    Part& part = cond.conditions[i];
    MediaInParens* target = nullptr;
    if (auto* n = part.get_not()) target = &n->condition;
    if (auto* a = part.get_and()) target = &a->condition;
    if constexpr (std::is_same_v<Part, MediaConditionAllType>)
      if (auto* o = part.get_or()) target = &o->condition;
    if (auto* m = part.get_media_in_parens()) target = m;
    auto r = resolve_custom_media(c, *target);
    // With `--p` defined as `print`, the first part of `(--p) and (color)` disappears here, and
    // the type travels through the pending parts.
    if (r && r->is_media_condition() && r->media_condition().conditions.empty()) {
      if (i == 0) removed_first = true;
      continue;
    }
    if (r) *target = std::move(*r);
    kept.push_back(std::move(part));
  }
  // A condition can't begin with `and` or `or`, so the part that moved to the front is unwrapped:
  // `and (color)` becomes `(color)`.
  if (removed_first && !kept.empty()) {
    Part& first = kept[0];
    MediaInParens* inner = nullptr;
    if (auto* a = first.get_and()) inner = &a->condition;
    if constexpr (std::is_same_v<Part, MediaConditionAllType>)
      if (auto* o = first.get_or()) inner = &o->condition;
    if (inner) {
      // inner points into first, so its content is moved out before first is overwritten.
      MediaInParens moved = std::move(*inner);
      first = Part(std::move(moved));
    }
  }
  cond.conditions = std::move(kept);
}

}  // namespace

void substitute_custom_media(CompatCompiler& c, MediaCondition& cond) {
  substitute<MediaCondition, MediaConditionAllType>(c, cond);
}
void substitute_custom_media_without_or(CompatCompiler& c, MediaConditionWithoutOr& cond) {
  substitute<MediaConditionWithoutOr, MediaConditionWithoutOrType>(c, cond);
}

}  // namespace quarn::css
