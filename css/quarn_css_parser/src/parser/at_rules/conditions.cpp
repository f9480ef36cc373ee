// Media queries, supports conditions and container queries.
#include "quarn/common/scoped_assign.h"
#include "quarn/css/parser/parser.h"

namespace quarn::css {

namespace {

Error expected(Span s, const char* text) {
  return new_error(s, ErrorKind::Expected, text);
}

// A mismatch consumes nothing. `text` names the wanted token in the error.
PResult<Unit> expect_token(Parser& p, TokenKind k, const char* text) {
  if (!p.cur_is(k)) return Err{new_error(p.cur_span(), ErrorKind::ExpectedButGot, text)};
  p.bump();
  return ok();
}

// Reads one operand of a feature: an ident, a math function, a number, a ratio or a dimension.
// Other functions leave the switch for the error at the end, with nothing consumed, so t is still
// the current token there.
template <class Value>
PResult<Value> parse_feature_value(Parser& p) {
  auto* t = p.cur();
  if (!t) return Err{p.eof_error()};
  switch (t->token.kind) {
    case TokenKind::Ident:
      return Value(QUARN_TRY(p.parse_ident()));
    case TokenKind::Function:
      if (is_math_function(t->token.value.str())) return Value(QUARN_TRY(p.parse_function()));
      break;
    case TokenKind::Number: {
      Number n = QUARN_TRY(p.parse_number());
      p.skip_ws();
      // A slash after the number makes a ratio: 16 / 9 becomes a Ratio of 16 and 9 whose span
      // covers both. The part after the slash has to be a plain number, not a math function.
      if (p.cur_is_delim('/')) {
        p.bump();
        p.skip_ws();
        Number d = QUARN_TRY(p.parse_number());
        BytePos lo = n.span.lo;
        return Value(Ratio{Span(lo, p.last_pos()), std::move(n), std::move(d)});
      }
      return Value(std::move(n));
    }
    case TokenKind::Dimension:
      return Value(QUARN_TRY(p.parse_dimension()));
    default:
      break;
  }
  return Err{expected(t->span, "number, ident, dimension or function token")};
}

// Reads `<`, `<=`, `>`, `>=` or `=` after its first character was consumed.
template <class Cmp>
Cmp read_comparison(Parser& p, uint32_t first) {
  if (first == '=') return Cmp::Equal;
  // Checked without skipping whitespace first, so "< =" is not joined into one operator.
  bool eq = p.cur_is_delim('=');
  if (eq) p.bump();
  if (first == '<') return eq ? Cmp::LessOrEqual : Cmp::Less;
  return eq ? Cmp::GreaterOrEqual : Cmp::Greater;
}

template <class Cmp>
bool is_less(Cmp c) {
  return c == Cmp::Less || c == Cmp::LessOrEqual;
}
template <class Cmp>
bool is_greater(Cmp c) {
  return c == Cmp::Greater || c == Cmp::GreaterOrEqual;
}

// Media features and container size features share one grammar.
template <class Feature, class Plain, class Boolean, class Range, class Interval, class Name,
          class Value, class Cmp, bool kExtension>
PResult<Feature> parse_feature(Parser& p) {
  // The token after the first value decides the shape: a colon gives Plain, a closing parenthesis
  // Boolean, a comparison Range or, with a second comparison, Interval. A failure leaves the input
  // part-way through, so a caller that wants to try another reading must restore it.
  Span open = p.cur_span();
  QUARN_TRY(expect_token(p, TokenKind::LParen, "\"(\""));
  p.skip_ws();
  if (p.is_eof()) return Err{p.eof_error()};
  // To be called once the closing parenthesis is consumed, since the node's span ends at last_pos.
  auto finish = [&](auto node) -> PResult<Feature> {
    node.span = Span(open.lo, p.last_pos());
    return Feature(std::move(node));
  };
  // Compiled in for media features and not for size features. It must run before
  // parse_feature_value, which would read a name such as --wide as a plain ident.
  if constexpr (kExtension) {
    auto* t = p.cur();
    std::string_view v = t->token.value.str();
    if (t->token.kind == TokenKind::Ident && v.size() >= 2 && v[0] == '-' && v[1] == '-') {
      ExtensionName n = QUARN_TRY(p.parse_extension_name());
      p.skip_ws();
      QUARN_TRY(expect_token(p, TokenKind::RParen, "\")\""));
      Boolean b;
      b.name = Name(std::move(n));
      return finish(std::move(b));
    }
  }
  Value left = QUARN_TRY(parse_feature_value<Value>(p));
  p.skip_ws();
  auto* t = p.cur();
  if (!t) return Err{p.eof_error()};
  Error ident_error = expected(open, "identifier value");
  if (t->token.kind == TokenKind::Colon) {
    p.bump();
    p.skip_ws();
    // left was read as any kind of value, and the colon now shows that it is the name, so (5: 3)
    // is refused here.
    if (!left.is_ident()) return Err{ident_error};
    Value value = QUARN_TRY(parse_feature_value<Value>(p));
    p.skip_ws();
    QUARN_TRY(expect_token(p, TokenKind::RParen, "\")\""));
    Plain plain;
    plain.name = Name(std::move(left.ident()));
    plain.value = std::move(value);
    return finish(std::move(plain));
  }
  if (t->token.kind == TokenKind::RParen) {
    p.bump();
    if (!left.is_ident()) return Err{ident_error};
    Boolean b;
    b.name = Name(std::move(left.ident()));
    return finish(std::move(b));
  }
  if (t->token.is_delim('<') || t->token.is_delim('=') || t->token.is_delim('>')) {
    uint32_t first = p.bump()->token.delim;
    Cmp c1 = read_comparison<Cmp>(p, first);
    p.skip_ws();
    Value center = QUARN_TRY(parse_feature_value<Value>(p));
    p.skip_ws();
    // With one comparison both sides are kept as written and neither is checked to be a name:
    // (width >= 600px) and (600px <= width) both become a Range.
    if (p.cur_is(TokenKind::RParen)) {
      p.bump();
      Range r;
      r.left = std::move(left);
      r.comparison = c1;
      r.right = std::move(center);
      return finish(std::move(r));
    }
    // The second operator may start with "<" or ">" but not with "=". The null test covers input
    // that ends after the middle value.
    auto second = p.bump();
    if (!second || !(second->token.is_delim('<') || second->token.is_delim('>')))
      return Err{expected(open, "'>' or '<' operators")};
    Cmp c2 = read_comparison<Cmp>(p, second->token.delim);
    p.skip_ws();
    Value right = QUARN_TRY(parse_feature_value<Value>(p));
    p.skip_ws();
    QUARN_TRY(expect_token(p, TokenKind::RParen, "\")\""));
    if (!center.is_ident()) return Err{ident_error};
    // (400px <= width < 700px) passes, as both operators point the same way and strictness may
    // differ. (400px < width > 700px) fails, and so does a first "=", which is neither less nor
    // greater.
    bool same = (is_less(c1) && is_less(c2)) || (is_greater(c1) && is_greater(c2));
    if (!same)
      return Err{
          expected(open, "left comparison operator should be equal right comparison operator")};
    Interval iv;
    iv.left = std::move(left);
    iv.left_comparison = c1;
    iv.name = Name(std::move(center.ident()));
    iv.right_comparison = c2;
    iv.right = std::move(right);
    return finish(std::move(iv));
  }
  return Err{ident_error};
}

}  // namespace

// ---------------------------------------------------------------- media

PResult<MediaQuery> Parser::parse_media_query() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  BufferState snap = buffer_state();
  bool saw_not = cur_is_ident("not");
  MediaQuery q;
  if (saw_not || cur_is_ident("only")) {
    q.modifier = QUARN_TRY(parse_ident());
    skip_ws();
  }
  if (!cur_is(TokenKind::Ident)) {
    // "not" can modify a media type, as in not screen, or negate a condition, as in not (color).
    // No ident after it means the second, so the input goes back to let parse_media_condition read
    // the "not" itself.
    if (saw_not) input_reset(snap);
    q.modifier.reset();
    MediaCondition c = QUARN_TRY(parse_media_condition());
    q.span = Span(start, c.span.hi);
    q.condition = MediaConditionType(std::move(c));
    return q;
  }
  // These words have a role in the query grammar and cannot name a media type. The check comes
  // first because parse_ident would take them as idents.
  for (auto kw : {"not", "and", "or", "only", "layer"})
    if (cur_is_ident(kw))
      return Err{expected(cur_span(),
                          "ident (exclude the keywords 'only', 'not', 'and', 'or' and 'layer')")};
  Ident type = QUARN_TRY(parse_ident());
  // Saved before type is moved and before whitespace is skipped, so the query's span ends at its
  // last real part.
  BytePos end = type.span.hi;
  q.media_type = MediaType(std::move(type));
  skip_ws();
  if (cur_is_ident("and")) {
    q.keyword = QUARN_TRY(parse_ident());
    skip_ws();
    // After a media type "or" may not join conditions, hence the variant that does not read it.
    MediaConditionWithoutOr c = QUARN_TRY(parse_media_condition_without_or());
    end = c.span.hi;
    q.condition = MediaConditionType(std::move(c));
  }
  q.span = Span(start, end);
  return q;
}

// Builds a flat list: the first operand, then one MediaAnd or MediaOr per keyword, each with its
// own right operand. The first keyword fixes the loop, so in (a) and (b) or (c) reading stops
// before "or" and the rest is left to the caller.
PResult<MediaCondition> Parser::parse_media_condition() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  MediaCondition c;
  if (cur_is_ident("not")) {
    c.conditions.push_back(MediaConditionAllType(QUARN_TRY(parse_media_not())));
    c.span = Span(start, last_pos());
    return c;
  }
  c.conditions.push_back(MediaConditionAllType(QUARN_TRY(parse_media_in_parens())));
  BytePos end = last_pos();
  skip_ws();
  if (cur_is_ident("and")) {
    while (cur_is_ident("and")) {
      c.conditions.push_back(MediaConditionAllType(QUARN_TRY(parse_media_and())));
      // Taken before skip_ws so that the span leaves out whitespace after the last operand,
      // although the input has moved past it.
      end = last_pos();
      skip_ws();
    }
  } else if (cur_is_ident("or")) {
    while (cur_is_ident("or")) {
      BytePos ks = cur()->span.lo;
      MediaOr o;
      o.keyword = QUARN_TRY(parse_ident());
      skip_ws();
      o.condition = QUARN_TRY(parse_media_in_parens());
      o.span = Span(ks, last_pos());
      c.conditions.push_back(MediaConditionAllType(std::move(o)));
      end = last_pos();
      skip_ws();
    }
  }
  c.span = Span(start, end);
  return c;
}

// Works as parse_media_condition does, except that "or" is not recognised and stays unread for the
// caller.
PResult<MediaConditionWithoutOr> Parser::parse_media_condition_without_or() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  MediaConditionWithoutOr c;
  if (cur_is_ident("not")) {
    c.conditions.push_back(MediaConditionWithoutOrType(QUARN_TRY(parse_media_not())));
    c.span = Span(start, last_pos());
    return c;
  }
  c.conditions.push_back(MediaConditionWithoutOrType(QUARN_TRY(parse_media_in_parens())));
  BytePos end = last_pos();
  skip_ws();
  while (cur_is_ident("and")) {
    c.conditions.push_back(MediaConditionWithoutOrType(QUARN_TRY(parse_media_and())));
    end = last_pos();
    skip_ws();
  }
  c.span = Span(start, end);
  return c;
}

PResult<MediaNot> Parser::parse_media_not() {
  if (is_eof()) return Err{eof_error()};
  if (!cur_is_ident("not")) return Err{expected(cur_span(), "ident (with 'not' value) token")};
  BytePos ks = cur()->span.lo;
  MediaNot n;
  n.keyword = QUARN_TRY(parse_ident());
  skip_ws();
  n.condition = QUARN_TRY(parse_media_in_parens());
  n.span = Span(ks, last_pos());
  return n;
}

// Covers the keyword and its right operand; the left one is the entry before it in the caller's
// list.
PResult<MediaAnd> Parser::parse_media_and() {
  if (is_eof()) return Err{eof_error()};
  if (!cur_is_ident("and")) return Err{expected(cur_span(), "ident (with 'and' value) token")};
  BytePos ks = cur()->span.lo;
  MediaAnd n;
  n.keyword = QUARN_TRY(parse_ident());
  skip_ws();
  n.condition = QUARN_TRY(parse_media_in_parens());
  n.span = Span(ks, last_pos());
  return n;
}

// Tries three readings of the same tokens, from the narrowest to the loosest: a feature, a nested
// condition, then general enclosed content. When all fail, the last one's error is returned.
// Nested parentheses recurse through parse_media_condition, which is why the body runs inside
// ensure_sufficient_stack.
PResult<MediaInParens> Parser::parse_media_in_parens() {
  return ensure_sufficient_stack([&]() -> PResult<MediaInParens> {
    BufferState snap = buffer_state();
    auto f = parse_media_feature();
    if (f) return MediaInParens(std::move(f).value());
    // In ((a) and (b)) the feature reading fails at the second "(" with the first already
    // consumed. Without the reset the nested reading would start one token late.
    input_reset(snap);
    auto nested = [&]() -> PResult<MediaCondition> {
      QUARN_TRY(expect_token(*this, TokenKind::LParen, "\"(\""));
      skip_ws();
      MediaCondition c = QUARN_TRY(parse_media_condition());
      skip_ws();
      QUARN_TRY(expect_token(*this, TokenKind::RParen, "\")\""));
      return c;
    }();
    if (nested) return MediaInParens(std::move(nested).value());
    input_reset(snap);
    return MediaInParens(QUARN_TRY(parse_general_enclosed()));
  });
}

PResult<MediaFeature> Parser::parse_media_feature() {
  return parse_feature<MediaFeature, MediaFeaturePlain, MediaFeatureBoolean, MediaFeatureRange,
                       MediaFeatureRangeInterval, MediaFeatureName, MediaFeatureValue,
                       MediaFeatureRangeComparison, true>(*this);
}

PResult<MediaFeatureValue> Parser::parse_media_feature_value() {
  return parse_feature_value<MediaFeatureValue>(*this);
}

// The loosest reading, used when the specific ones fail: a function, or a parenthesised block
// whose first content is an ident.
PResult<GeneralEnclosed> Parser::parse_general_enclosed() {
  auto* t = cur();
  if (!t) return Err{eof_error()};
  if (t->token.kind == TokenKind::Function) {
    ScopedAssign g(ctx);
    ctx.parse_structured = false;
    return GeneralEnclosed(QUARN_TRY(parse_function()));
  }
  if (t->token.kind == TokenKind::LParen) {
    SimpleBlock b = QUARN_TRY(parse_simple_block());
    const ComponentValue* first = nullptr;
    // Finds the first value that is not whitespace: ( foo 1) passes, (1 foo) is refused, and an
    // empty block leaves first null and is refused too. first points into b, so it is used before
    // b is moved.
    for (const auto& v : b.value) {
      if (v.is_preserved_token() && v.preserved_token().token.kind == TokenKind::WhiteSpace)
        continue;
      first = &v;
      break;
    }
    if (!first || !first->is_preserved_token() ||
        first->preserved_token().token.kind != TokenKind::Ident)
      return Err{expected(b.span, "ident at first position in <general-enclosed>")};
    return GeneralEnclosed(std::move(b));
  }
  return Err{expected(t->span, "function or '('")};
}

// ---------------------------------------------------------------- supports

PResult<SupportsCondition> Parser::parse_supports_condition() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  SupportsCondition c;
  // Reads a keyword and its operand for "not", "and" and "or" alike. It dereferences cur() at
  // once, so it may be called only after cur_is_ident has matched.
  auto step = [&](auto node) -> PResult<decltype(node)> {
    BytePos ks = cur()->span.lo;
    node.keyword = QUARN_TRY(parse_ident());
    skip_ws();
    node.condition = QUARN_TRY(parse_supports_in_parens());
    node.span = Span(ks, last_pos());
    return node;
  };
  if (cur_is_ident("not")) {
    c.conditions.push_back(SupportsConditionType(QUARN_TRY(step(SupportsNot{}))));
    c.span = Span(start, last_pos());
    return c;
  }
  c.conditions.push_back(SupportsConditionType(QUARN_TRY(parse_supports_in_parens())));
  BytePos end = last_pos();
  skip_ws();
  if (cur_is_ident("and")) {
    while (cur_is_ident("and")) {
      c.conditions.push_back(SupportsConditionType(QUARN_TRY(step(SupportsAnd{}))));
      end = last_pos();
      skip_ws();
    }
  } else if (cur_is_ident("or")) {
    while (cur_is_ident("or")) {
      c.conditions.push_back(SupportsConditionType(QUARN_TRY(step(SupportsOr{}))));
      end = last_pos();
      skip_ws();
    }
  }
  c.span = Span(start, end);
  return c;
}

// Follows the scheme of parse_media_in_parens, but the first reading is a selector() function or a
// declaration in parentheses. Other functions fail both it and the nested reading and end in
// parse_general_enclosed.
PResult<SupportsInParens> Parser::parse_supports_in_parens() {
  return ensure_sufficient_stack([&]() -> PResult<SupportsInParens> {
    BufferState snap = buffer_state();
    auto feature = [&]() -> PResult<SupportsFeature> {
      auto* t = cur();
      if (!t) return Err{eof_error()};
      if (t->token.kind == TokenKind::Function &&
          eq_ignore_ascii_case(t->token.value.str(), "selector")) {
        ScopedAssign g(ctx);
        ctx.in_supports_selector = true;
        return SupportsFeature(QUARN_TRY(parse_function()));
      }
      if (t->token.kind == TokenKind::LParen) {
        bump();
        skip_ws();
        Vec<ComponentValue> values;
        BytePos vstart = cur() ? cur()->span.lo : last_pos();
        // Collects values up to the closing parenthesis, which stays unread for expect_token. The
        // end of the input stops the loop as well.
        while (cur() && !cur_is(TokenKind::RParen)) {
          auto v = consume_component_value();
          if (!v) return Err{expected(cur_span(), "declaration in parens")};
          values.push_back(std::move(v).value());
        }
        // The collected values are parsed again as one declaration. A failure here leads to the
        // reset and the nested reading below, which is how a condition in parentheses gets its
        // turn.
        auto d = reparse_as_declaration(values, vstart);
        if (!d) return Err{expected(cur_span(), "declaration in parens")};
        QUARN_TRY(expect_token(*this, TokenKind::RParen, "\")\""));
        return SupportsFeature(std::move(d).value());
      }
      return Err{expected(t->span, "'(' or 'function' token")};
    }();
    if (feature) return SupportsInParens(std::move(feature).value());
    input_reset(snap);
    auto nested = [&]() -> PResult<SupportsCondition> {
      QUARN_TRY(expect_token(*this, TokenKind::LParen, "\"(\""));
      skip_ws();
      SupportsCondition c = QUARN_TRY(parse_supports_condition());
      skip_ws();
      QUARN_TRY(expect_token(*this, TokenKind::RParen, "\")\""));
      return c;
    }();
    if (nested) return SupportsInParens(std::move(nested).value());
    input_reset(snap);
    return SupportsInParens(QUARN_TRY(parse_general_enclosed()));
  });
}

// ---------------------------------------------------------------- container

PResult<ContainerQuery> Parser::parse_container_query() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  ContainerQuery q;
  // The counterpart of step in parse_supports_condition, with the operand stored in `query`; here
  // too the current token must be the keyword.
  auto step = [&](auto node) -> PResult<decltype(node)> {
    BytePos ks = cur()->span.lo;
    node.keyword = QUARN_TRY(parse_ident());
    skip_ws();
    node.query = QUARN_TRY(parse_query_in_parens());
    node.span = Span(ks, last_pos());
    return node;
  };
  if (cur_is_ident("not")) {
    q.queries.push_back(ContainerQueryType(QUARN_TRY(step(ContainerQueryNot{}))));
    q.span = Span(start, last_pos());
    return q;
  }
  skip_ws();
  q.queries.push_back(ContainerQueryType(QUARN_TRY(parse_query_in_parens())));
  BytePos end = last_pos();
  skip_ws();
  if (cur_is_ident("and")) {
    while (cur_is_ident("and")) {
      q.queries.push_back(ContainerQueryType(QUARN_TRY(step(ContainerQueryAnd{}))));
      end = last_pos();
      skip_ws();
    }
  } else if (cur_is_ident("or")) {
    while (cur_is_ident("or")) {
      q.queries.push_back(ContainerQueryType(QUARN_TRY(step(ContainerQueryOr{}))));
      end = last_pos();
      skip_ws();
    }
  }
  q.span = Span(start, end);
  return q;
}

// Tries a size feature, a nested query and general enclosed content in turn, rewinding between
// them. It and parse_container_query call each other for each level of parentheses, so the stack
// is checked on each entry.
PResult<QueryInParens> Parser::parse_query_in_parens() {
  return ensure_sufficient_stack([&]() -> PResult<QueryInParens> {
    BufferState snap = buffer_state();
    auto f = parse_size_feature();
    if (f) return QueryInParens(std::move(f).value());
    input_reset(snap);
    auto nested = [&]() -> PResult<ContainerQuery> {
      QUARN_TRY(expect_token(*this, TokenKind::LParen, "\"(\""));
      ContainerQuery q = QUARN_TRY(parse_container_query());
      QUARN_TRY(expect_token(*this, TokenKind::RParen, "\")\""));
      return q;
    }();
    if (nested) return QueryInParens(std::move(nested).value());
    input_reset(snap);
    return QueryInParens(QUARN_TRY(parse_general_enclosed()));
  });
}

// Uses the same grammar as parse_media_feature; the final false leaves out the extension-name
// branch, so a name such as --wide gets no special handling.
PResult<SizeFeature> Parser::parse_size_feature() {
  return parse_feature<SizeFeature, SizeFeaturePlain, SizeFeatureBoolean, SizeFeatureRange,
                       SizeFeatureRangeInterval, SizeFeatureName, SizeFeatureValue,
                       SizeFeatureRangeComparison, false>(*this);
}

PResult<SizeFeatureValue> Parser::parse_size_feature_value() {
  return parse_feature_value<SizeFeatureValue>(*this);
}

}  // namespace quarn::css
