// Media queries, supports conditions and container queries.
#include "quarn/common/scoped_assign.h"
#include "quarn/common/stack_guard.h"
#include "quarn/css/codegen/codegen.h"

namespace quarn::css {

namespace {
// Position for an opening parenthesis: a span from 5 to 20 gives 5 to 6. A dummy span stays dummy,
// which is what write_text uses for text without a position.
Span first_byte(Span s) {
  return s.is_dummy() ? Span() : Span(s.lo, s.lo + 1);
}
// Position for a closing parenthesis: a span from 5 to 20 gives 19 to 20. The test for zero keeps
// hi - 1 from going below the start of the position range.
Span last_byte(Span s) {
  return s.is_dummy() || s.hi.value == 0 ? Span() : Span(s.hi - 1, s.hi);
}
}  // namespace

void Emitter::emit_media_query_list(const MediaQueryList& n) {
  for (uint32_t i = 0; i < n.queries.size(); ++i) {
    if (i) comma_separator();
    emit_media_query(n.queries[i]);
  }
}

// Serves both the condition that may contain "or" and the one that may not. The items already
// stand in a flat list with their keyword attached, so they are printed in order with no nesting
// to work out.
template <class Cond>
void Emitter::emit_media_condition_items(const Cond& c) {
  for (uint32_t i = 0; i < c.conditions.size(); ++i) {
    // The gap before a keyword can go when minified, since the item before it ends in a bracket.
    // The space after the keyword must stay: "and(" would read back as the start of a function.
    // Two features minified give "(color)and (hover)".
    if (i) optional_space();
    const auto& item = c.conditions[i];
    if (auto* n = item.get_not()) {
      w_.write_text("not");
      w_.write_text(" ");
      emit_media_in_parens(n->condition);
    } else if (auto* a = item.get_and()) {
      w_.write_text("and");
      w_.write_text(" ");
      // Decided at compile time, because the item type of the other condition need not have get_or
      // at all; a plain if would have to compile for both.
      emit_media_in_parens(a->condition);
    } else if constexpr (std::is_same_v<Cond, MediaCondition>) {
      if (auto* o = item.get_or()) {
        w_.write_text("or");
        w_.write_text(" ");
        emit_media_in_parens(o->condition);
      } else {
        emit_media_in_parens(item.media_in_parens());
      }
    } else {
      emit_media_in_parens(item.media_in_parens());
    }
  }
}

void Emitter::emit_media_query(const MediaQuery& n) {
  // The modifier and the media type are keywords, so minifying lowers them: "ONLY SCREEN" becomes
  // "only screen". The flag is limited to each block so that it does not reach the condition
  // printed below.
  if (n.modifier) {
    ScopedAssign s(ctx_);
    ctx_.lowercase_idents = true;
    emit_ident(*n.modifier);
    w_.write_text(" ");
  }
  if (n.media_type) {
    ScopedAssign s(ctx_);
    ctx_.lowercase_idents = true;
    emit_ident(n.media_type->ident());
  }
  // These spaces stay when minified, or the media type and "and" would run together into one
  // identifier. A query that has only one of the two parts gets no "and".
  if (n.media_type && n.condition) {
    w_.write_text(" ");
    w_.write_text("and");
    w_.write_text(" ");
  }
  if (n.condition) {
    // The two forms hold different condition types, and the template is instantiated once for
    // each. After a media type, CSS allows only the form without "or".
    if (n.condition->is_all())
      emit_media_condition_items(n.condition->all());
    else
      emit_media_condition_items(n.condition->without_or());
  }
}

void Emitter::emit_media_feature_value(const MediaFeatureValue& v) {
  switch (v.kind) {
    case MediaFeatureValue::Kind::Number:
      emit_number(v.number());
      break;
    case MediaFeatureValue::Kind::Dimension:
      emit_dimension(v.dimension());
      break;
    case MediaFeatureValue::Kind::Ident:
      emit_ident(v.ident());
      break;
    // The second number is optional. A ratio such as 16/9 is written without spaces in both modes,
    // and a single number prints alone.
    case MediaFeatureValue::Kind::Ratio:
      emit_number(v.ratio().left);
      if (v.ratio().right) {
        w_.write_text("/");
        emit_number(*v.ratio().right);
      }
      break;
    case MediaFeatureValue::Kind::Function:
      emit_function(v.function());
      break;
  }
}

// The counterpart of emit_media_feature_value for the size features of container queries. The
// value types are distinct, so a change to how ratios print has to be made in both.
void Emitter::emit_size_feature_value(const SizeFeatureValue& v) {
  switch (v.kind) {
    case SizeFeatureValue::Kind::Number:
      emit_number(v.number());
      break;
    case SizeFeatureValue::Kind::Dimension:
      emit_dimension(v.dimension());
      break;
    case SizeFeatureValue::Kind::Ident:
      emit_ident(v.ident());
      break;
    case SizeFeatureValue::Kind::Ratio:
      emit_number(v.ratio().left);
      if (v.ratio().right) {
        w_.write_text("/");
        emit_number(*v.ratio().right);
      }
      break;
    case SizeFeatureValue::Kind::Function:
      emit_function(v.function());
      break;
  }
}

template <class Feature>
void Emitter::emit_feature(const Feature& f, bool size) {
  // The span is that of the whole feature with its parentheses, whose first and last bytes become
  // the positions of the brackets written here.
  Span span = span_of(f);
  // Only the name is lowered, and only for size features; the flag is back to its old state before
  // a value is printed. The compile-time test is needed because only MediaFeatureName has the
  // extension form.
  auto name = [&](const auto& n) {
    ScopedAssign s(ctx_);
    if (size) ctx_.lowercase_idents = true;
    if constexpr (std::is_same_v<std::decay_t<decltype(n)>, MediaFeatureName>) {
      if (n.is_ident())
        emit_ident(n.ident());
      else
        emit_custom_ident(n.extension_name().span, n.extension_name().value);
    } else {
      emit_ident(n.ident());
    }
  };
  auto value = [&](const auto& v) {
    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, MediaFeatureValue>)
      emit_media_feature_value(v);
    else
      emit_size_feature_value(v);
  };
  // A comparison is mapped to the span of the whole feature. An interval prints as "(400px <=
  // width <= 700px)" and, when minified, without the spaces around the signs.
  auto cmp = [&](auto c) {
    optional_space();
    w_.write_text(span, enum_text(c));
    optional_space();
  };
  w_.write_text(first_byte(span), "(");
  if (auto* p = f.get_plain()) {
    name(p->name);
    w_.write_text(":");
    optional_space();
    value(p->value);
  } else if (auto* b = f.get_boolean()) {
    name(b->name);
  } else if (auto* r = f.get_range()) {
    value(r->left);
    cmp(r->comparison);
    value(r->right);
  } else if (auto* iv = f.get_range_interval()) {
    value(iv->left);
    cmp(iv->left_comparison);
    name(iv->name);
    cmp(iv->right_comparison);
    value(iv->right);
  }
  w_.write_text(last_byte(span), ")");
}

// Both forms write their own brackets, so callers must not add a pair around them.
void Emitter::emit_general_enclosed(const GeneralEnclosed& n) {
  if (n.is_function())
    emit_function(n.function());
  else
    emit_simple_block(n.simple_block());
}

void Emitter::emit_media_in_parens(const MediaInParens& n) {
  // Nested conditions recurse through this method once for each level of parentheses, so the stack
  // check here covers a deeply nested query.
  ensure_sufficient_stack([&] {
    switch (n.kind) {
      case MediaInParens::Kind::MediaCondition: {
        const MediaCondition& c = n.media_condition();
        // The tree has no node for the parentheses around a nested condition. They are written
        // here, since the condition itself also prints bare at the top of a query.
        w_.write_text(first_byte(c.span), "(");
        emit_media_condition_items(c);
        w_.write_text(last_byte(c.span), ")");
        break;
      }
      case MediaInParens::Kind::Feature:
        emit_feature(n.feature(), false);
        break;
      case MediaInParens::Kind::GeneralEnclosed:
        emit_general_enclosed(n.general_enclosed());
        break;
    }
  });
}

// Follows the spacing of emit_media_condition_items: the gap before a keyword is optional, the one
// after it is not. Here a single item type covers "or" as well, so no template is needed.
void Emitter::emit_supports_condition(const SupportsCondition& n) {
  for (uint32_t i = 0; i < n.conditions.size(); ++i) {
    if (i) optional_space();
    const auto& item = n.conditions[i];
    switch (item.kind) {
      case SupportsConditionType::Kind::Not:
        w_.write_text("not");
        w_.write_text(" ");
        emit_supports_in_parens(item.not_().condition);
        break;
      case SupportsConditionType::Kind::And:
        w_.write_text("and");
        w_.write_text(" ");
        emit_supports_in_parens(item.and_().condition);
        break;
      case SupportsConditionType::Kind::Or:
        w_.write_text("or");
        w_.write_text(" ");
        emit_supports_in_parens(item.or_().condition);
        break;
      case SupportsConditionType::Kind::SupportsInParens:
        emit_supports_in_parens(item.supports_in_parens());
        break;
    }
  }
}

void Emitter::emit_supports_in_parens(const SupportsInParens& n) {
  ensure_sufficient_stack([&] {
    switch (n.kind) {
      case SupportsInParens::Kind::SupportsCondition: {
        const SupportsCondition& c = n.supports_condition();
        w_.write_text(first_byte(c.span), "(");
        emit_supports_condition(c);
        w_.write_text(last_byte(c.span), ")");
        break;
      }
      case SupportsInParens::Kind::Feature:
        // A declaration writes neither parentheses nor a semicolon, so it can be reused here:
        // "(display: grid)" or, minified, "(display:grid)". The function form, such as
        // selector(a), brings its own parentheses.
        if (n.feature().is_declaration()) {
          const Declaration& d = n.feature().declaration();
          w_.write_text(first_byte(d.span), "(");
          emit_declaration(d);
          w_.write_text(last_byte(d.span), ")");
        } else {
          emit_function(n.feature().function());
        }
        break;
      case SupportsInParens::Kind::GeneralEnclosed:
        emit_general_enclosed(n.general_enclosed());
        break;
    }
  });
}

void Emitter::emit_container_query(const ContainerQuery& n) {
  for (uint32_t i = 0; i < n.queries.size(); ++i) {
    if (i) optional_space();
    const auto& item = n.queries[i];
    switch (item.kind) {
      case ContainerQueryType::Kind::Not:
        w_.write_text("not");
        w_.write_text(" ");
        emit_query_in_parens(item.not_().query);
        break;
      case ContainerQueryType::Kind::And:
        w_.write_text("and");
        w_.write_text(" ");
        emit_query_in_parens(item.and_().query);
        break;
      case ContainerQueryType::Kind::Or:
        w_.write_text("or");
        w_.write_text(" ");
        emit_query_in_parens(item.or_().query);
        break;
      case ContainerQueryType::Kind::QueryInParens:
        emit_query_in_parens(item.query_in_parens());
        break;
    }
  }
}

void Emitter::emit_query_in_parens(const QueryInParens& n) {
  // Guards the recursion through emit_container_query, which comes back here for each nested
  // level.
  ensure_sufficient_stack([&] {
    switch (n.kind) {
      case QueryInParens::Kind::ContainerQuery: {
        const ContainerQuery& q = n.container_query();
        w_.write_text(first_byte(q.span), "(");
        emit_container_query(q);
        w_.write_text(last_byte(q.span), ")");
        break;
      }
      case QueryInParens::Kind::SizeFeature:
        // Passing true lets minifying lower the feature name; the media query path passes false
        // and keeps the case of its names.
        emit_feature(n.size_feature(), true);
        break;
      case QueryInParens::Kind::GeneralEnclosed:
        emit_general_enclosed(n.general_enclosed());
        break;
    }
  });
}

}  // namespace quarn::css
