// At-rule preludes by name, keyframes names and selectors, page selectors.
#include "quarn/common/scoped_assign.h"
#include "quarn/css/parser/parser.h"

namespace quarn::css {

namespace {

Error expected(Span s, const char* text) {
  return new_error(s, ErrorKind::Expected, text);
}

// The match is exact and case-sensitive, so parse_at_rule_prelude needs its name in lower case:
// "Media" would match no branch there and end in the Ignore error.
bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  for (auto n : names)
    if (name == n) return true;
  return false;
}

bool is_page_margin(std::string_view n) {
  return one_of(n, {"top-left-corner", "top-left", "top-center", "top-right", "top-right-corner",
                    "bottom-left-corner", "bottom-left", "bottom-center", "bottom-right",
                    "bottom-right-corner", "left-top", "left-middle", "left-bottom", "right-top",
                    "right-middle", "right-bottom"});
}

bool is_feature_value_block(std::string_view n) {
  return one_of(n, {"stylistic", "historical-forms", "styleset", "character-variant", "swash",
                    "ornaments", "annotation"});
}

}  // namespace

// Picks the grammar by name and returns the parsed prelude, or an empty optional when the rule has
// none, as with a bare "@media {". End of input stands for the point where the prelude stops,
// which is why the checks ask is_eof() and do not look for a brace. Errors from the sub-parsers
// leave through QUARN_TRY.
PResult<std::optional<AtRulePrelude>> Parser::parse_at_rule_prelude(std::string_view name) {
  using Out = std::optional<AtRulePrelude>;
  // Whitespace alone still counts as no prelude. One more token, as the x in "@font-face x", is an
  // error placed on that token.
  auto no_prelude_allowed = [&]() -> PResult<Out> {
    skip_ws();
    if (!is_eof()) return Err{expected(cur_span(), "'{' token")};
    return Out();
  };
  if (one_of(name, {"font-face", "viewport", "-ms-viewport", "-o-viewport", "starting-style"}))
    return no_prelude_allowed();
  // Margin names count only while the page flag is set. Without it "top-left" falls through the
  // whole chain below and gets Ignore. The feature value names depend on their own flag in the
  // same way.
  if (ctx.in_page_at_rule && is_page_margin(name)) return no_prelude_allowed();
  if (ctx.in_font_feature_values_at_rule && is_feature_value_block(name))
    return no_prelude_allowed();
  if (name == "value" && config.css_modules) {
    Span s = cur_span();
    QUARN_TRY(consume_component_value());
    // ValueAtRule is recorded, not returned. The returned kind is Ignore, the same as for an
    // unknown name, so the recorded error is what tells the two apart.
    record(new_error(s, ErrorKind::ValueAtRule));
    skip_ws();
    return Err{new_error(Span(), ErrorKind::Ignore)};
  }

  skip_ws();
  Out prelude;
  if (name == "charset") {
    prelude = AtRulePrelude::make_charset_prelude(QUARN_TRY(parse_str()));
  } else if (name == "property") {
    prelude = AtRulePrelude(QUARN_TRY(parse_custom_property_name()));
  } else if (name == "counter-style") {
    prelude = AtRulePrelude(QUARN_TRY(parse_custom_ident()));
  } else if (name == "color-profile") {
    auto* t = cur();
    if (!t) return Err{eof_error()};
    if (t->token.kind != TokenKind::Ident) return Err{expected(t->span, "ident token")};
    std::string_view v = t->token.value.str();
    // The length test comes first so that a one-letter ident is not indexed past its end. "--swop"
    // goes to parse_dashed_ident and "device-cmyk" to parse_ident.
    if (v.size() >= 2 && v[0] == '-' && v[1] == '-')
      prelude = AtRulePrelude(ColorProfileName(QUARN_TRY(parse_dashed_ident())));
    else
      prelude = AtRulePrelude(ColorProfileName(QUARN_TRY(parse_ident())));
  } else if (name == "document" || name == "-moz-document") {
    BytePos start = cur() ? cur()->span.lo : last_pos();
    DocumentPrelude d;
    // The first function is parsed outside the loop, so an empty prelude fails here. Inside the
    // loop a comma commits to one more function, so "url(a)," fails as well.
    d.matching_functions.push_back(QUARN_TRY(parse_document_matching_function()));
    for (;;) {
      skip_ws();
      if (!cur_is(TokenKind::Comma)) break;
      bump();
      skip_ws();
      d.matching_functions.push_back(QUARN_TRY(parse_document_matching_function()));
    }
    d.span = Span(start, last_pos());
    prelude = AtRulePrelude(std::move(d));
  } else if (name == "font-palette-values") {
    prelude = AtRulePrelude::make_font_palette_values_prelude(QUARN_TRY(parse_dashed_ident()));
  } else if (name == "font-feature-values") {
    prelude = AtRulePrelude(QUARN_TRY(parse_font_feature_values_prelude()));
  } else if (name == "nest") {
    prelude = AtRulePrelude::make_nest_prelude(QUARN_TRY(parse_selector_list()));
  } else if (one_of(name, {"keyframes", "-webkit-keyframes", "-moz-keyframes", "-o-keyframes",
                           "-ms-keyframes"})) {
    prelude = AtRulePrelude(QUARN_TRY(parse_keyframes_name()));
  } else if (name == "import") {
    BytePos start = cur() ? cur()->span.lo : last_pos();
    // The order is fixed: href, then layer, then conditions. In '"a.css" layer(base)
    // supports(display: grid) screen' the string becomes href, layer(base) the layer name, and the
    // rest goes to parse_import_conditions.
    ImportPrelude ip;
    auto* t = cur();
    if (!t) return Err{eof_error()};
    if (t->token.kind == TokenKind::Function || t->token.kind == TokenKind::Url)
      ip.href = ImportHref(QUARN_TRY(parse_url()));
    else if (t->token.kind == TokenKind::String)
      ip.href = ImportHref(QUARN_TRY(parse_str()));
    else
      return Err{expected(t->span, "string, url or function token")};
    skip_ws();
    if (auto* l = cur()) {
      // An ident other than "layer", such as "screen", is left unread here and becomes the start
      // of the conditions.
      if (l->token.kind == TokenKind::Ident &&
          eq_ignore_ascii_case(l->token.value.str(), "layer")) {
        ip.layer_name = ImportLayerName(QUARN_TRY(parse_ident()));
        skip_ws();
      } else if (l->token.kind == TokenKind::Function &&
                 eq_ignore_ascii_case(l->token.value.str(), "layer")) {
        ScopedAssign g(ctx);
        // The flag has to be set before parse_function runs, because that call reads the arguments
        // of layer().
        ctx.in_import_at_rule = true;
        ip.layer_name = ImportLayerName(QUARN_TRY(parse_function()));
      }
      skip_ws();
      // Without this test a plain import would carry an empty conditions object, since
      // parse_import_conditions succeeds on empty input.
      if (!is_eof())
        ip.import_conditions = Box<ImportConditions>(QUARN_TRY(parse_import_conditions()));
    }
    ip.span = Span(start, last_pos());
    prelude = AtRulePrelude(std::move(ip));
  } else if (name == "namespace") {
    BytePos start = cur() ? cur()->span.lo : last_pos();
    NamespacePrelude np;
    // A leading ident is taken as the prefix. "svg url(x)" sets prefix to svg and uri to url(x),
    // while "svg" alone ends in eof_error because the uri is required.
    if (cur_is(TokenKind::Ident)) {
      np.prefix = QUARN_TRY(parse_ident());
      skip_ws();
    }
    auto* t = cur();
    if (!t) return Err{eof_error()};
    if (t->token.kind == TokenKind::Function || t->token.kind == TokenKind::Url)
      np.uri = NamespacePreludeUri(QUARN_TRY(parse_url()));
    else if (t->token.kind == TokenKind::String)
      np.uri = NamespacePreludeUri(QUARN_TRY(parse_str()));
    else
      return Err{expected(t->span, "string, url or function tokens")};
    np.span = Span(start, last_pos());
    prelude = AtRulePrelude(std::move(np));
  } else if (name == "media") {
    // The list parser starts by parsing one query without looking for the end, so an empty prelude
    // has to be answered before the call. The page branch does the same.
    if (is_eof()) return Out();
    prelude = AtRulePrelude(QUARN_TRY(parse_media_query_list()));
  } else if (name == "supports") {
    prelude = AtRulePrelude::make_supports_prelude(QUARN_TRY(parse_supports_condition()));
  } else if (name == "page") {
    if (is_eof()) return Out();
    prelude = AtRulePrelude(QUARN_TRY(parse_page_selector_list()));
  } else if (name == "layer") {
    // With no ident here prelude stays empty, which is the unnamed "@layer {" form. "base.reset"
    // gives a single name and "base, theme" a LayerNameList.
    if (cur_is(TokenKind::Ident)) {
      LayerName first = QUARN_TRY(parse_layer_name());
      Vec<LayerName> names;
      names.push_back(std::move(first));
      for (;;) {
        skip_ws();
        if (!cur_is(TokenKind::Comma)) break;
        bump();
        skip_ws();
        names.push_back(QUARN_TRY(parse_layer_name()));
      }
      if (names.size() == 1) {
        prelude = AtRulePrelude(LayerPrelude::make_name(std::move(names[0])));
      } else {
        LayerNameList list;
        // The span reads names, so it has to be built before names is moved into the list.
        list.span = Span(names.front().span.lo, names.back().span.hi);
        list.name_list = std::move(names);
        prelude = AtRulePrelude(LayerPrelude(std::move(list)));
      }
    }
  } else if (name == "container") {
    BytePos start = cur() ? cur()->span.lo : last_pos();
    ContainerCondition cc;
    auto* t = cur();
    // A leading ident is the container's name unless it is "not", which belongs to the query.
    // "sidebar (width > 400px)" has a name, "not (width > 400px)" has none.
    if (t && t->token.kind == TokenKind::Ident &&
        !eq_ignore_ascii_case(t->token.value.str(), "not")) {
      cc.name = ContainerName(QUARN_TRY(parse_custom_ident()));
      skip_ws();
    }
    cc.query = QUARN_TRY(parse_container_query());
    cc.span = Span(start, cc.query.span.hi);
    prelude = AtRulePrelude(std::move(cc));
  } else if (name == "custom-media") {
    BytePos start = cur() ? cur()->span.lo : last_pos();
    CustomMediaQuery q;
    q.name = QUARN_TRY(parse_extension_name());
    skip_ws();
    auto* t = cur();
    if (!t) return Err{eof_error()};
    // A leading "true" or "false" is kept as a plain ident. Without this test it would be handed
    // to parse_media_query_list.
    if (t->token.kind == TokenKind::Ident && (eq_ignore_ascii_case(t->token.value.str(), "true") ||
                                              eq_ignore_ascii_case(t->token.value.str(), "false")))
      q.media = CustomMediaQueryMediaType(QUARN_TRY(parse_ident()));
    else
      q.media = CustomMediaQueryMediaType(QUARN_TRY(parse_media_query_list()));
    q.span = Span(start, last_pos());
    prelude = AtRulePrelude(std::move(q));
  } else if (name == "scope") {
    prelude = AtRulePrelude(QUARN_TRY(parse_scope_range()));
  } else {
    return Err{new_error(Span(), ErrorKind::Ignore)};
  }
  skip_ws();
  // A branch stops at the first token it does not use, and this check turns the rest into an
  // error: in '@charset "utf-8" x' the x is reported. The empty returns for media and page skip it
  // because they have already seen the end of input.
  if (!is_eof())
    return Err{new_error(cur_span(), ErrorKind::Unexpected, "tokens in at-rule prelude")};
  return prelude;
}

// Reads dotted parts, so "base.reset" gives the two idents base and reset. Whitespace is not
// skipped between them: "base .reset" ends after base, and the dot is left for the caller, whose
// check for leftover tokens reports it.
PResult<LayerName> Parser::parse_layer_name() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  LayerName n;
  while (cur_is(TokenKind::Ident)) {
    n.name.push_back(QUARN_TRY(parse_ident()));
    if (cur_is_delim('.')) bump();
  }
  n.span = Span(start, last_pos());
  return n;
}

PResult<ExtensionName> Parser::parse_extension_name() {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::Ident) return Err{expected(cur_span(), "indent token")};
  // The token is consumed before the "--" test, so a name such as "foo" is already read when its
  // error is returned. A token of another kind stays unread. The stored value keeps its two
  // dashes.
  TokenAndSpan tok = *bump();
  std::string_view v = tok.token.value.str();
  if (v.size() < 2 || v[0] != '-' || v[1] != '-')
    return Err{expected(tok.span, "Extension name should start with '--'")};
  return ExtensionName{tok.span, tok.token.value, tok.token.raw};
}

PResult<MediaQueryList> Parser::parse_media_query_list() {
  MediaQueryList list;
  list.queries.push_back(QUARN_TRY(parse_media_query()));
  for (;;) {
    skip_ws();
    if (!cur_is(TokenKind::Comma)) break;
    bump();
    skip_ws();
    list.queries.push_back(QUARN_TRY(parse_media_query()));
  }
  // Built from the first and last query, so whitespace skipped before the loop ended is not
  // counted. front() and back() are valid because one query was pushed before the loop.
  list.span = Span(list.queries.front().span.lo, list.queries.back().span.hi);
  return list;
}

// Both parts are optional, but supports() has to come first. "supports(display: grid) screen"
// fills both fields, while "screen" alone leaves supports unset and gives media one query.
PResult<ImportConditions> Parser::parse_import_conditions() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  ImportConditions c;
  auto* t = cur();
  if (t && t->token.kind == TokenKind::Function &&
      eq_ignore_ascii_case(t->token.value.str(), "supports")) {
    ScopedAssign g(ctx);
    ctx.in_import_at_rule = true;
    c.supports = Box<Function>(QUARN_TRY(parse_function()));
  }
  skip_ws();
  if (!is_eof()) {
    c.media = Box<MediaQueryList>(QUARN_TRY(parse_media_query_list()));
    skip_ws();
  }
  c.span = Span(start, last_pos());
  return c;
}

PResult<DocumentPreludeMatchingFunction> Parser::parse_document_matching_function() {
  auto* t = cur();
  if (!t) return Err{eof_error()};
  // A url can arrive as one Url token or as a Function token named url or src, and parse_url takes
  // both shapes. Other functions, such as domain("a.example"), are kept as generic functions.
  if (t->token.kind == TokenKind::Url ||
      (t->token.kind == TokenKind::Function && (eq_ignore_ascii_case(t->token.value.str(), "url") ||
                                                eq_ignore_ascii_case(t->token.value.str(), "src"))))
    return DocumentPreludeMatchingFunction(QUARN_TRY(parse_url()));
  if (t->token.kind == TokenKind::Function)
    return DocumentPreludeMatchingFunction(QUARN_TRY(parse_function()));
  return Err{expected(t->span, "url or function")};
}

PResult<FontFeatureValuesPrelude> Parser::parse_font_feature_values_prelude() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  FontFeatureValuesPrelude p;
  // At least one family is required. "One, Two" gives two entries, and a comma with no family
  // after it is left to parse_font_family_name to judge.
  p.font_family.push_back(QUARN_TRY(parse_font_family_name()));
  for (;;) {
    skip_ws();
    if (!cur_is(TokenKind::Comma)) break;
    bump();
    skip_ws();
    p.font_family.push_back(QUARN_TRY(parse_font_family_name()));
  }
  p.span = Span(start, last_pos());
  return p;
}

// Accepts four forms: nothing, "(.card)", "(.card) to (.content)" and "to (.content)". The first
// returns with both ends unset, and the last sets scope_end alone.
PResult<ScopeRange> Parser::parse_scope_range() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  ScopeRange r;
  // Tests the current token as it stands and skips no whitespace, so the parser has to be on the
  // bracket when this is called.
  auto expect = [&](TokenKind k, const char* text) -> PResult<Unit> {
    if (!cur_is(k)) return Err{new_error(cur_span(), ErrorKind::ExpectedButGot, text)};
    bump();
    return ok();
  };
  auto* t = cur();
  if (!t) {
    r.span = Span(start, last_pos());
    return r;
  }
  bool to = false;
  if (t->token.kind == TokenKind::LParen) {
    bump();
    r.scope_start = QUARN_TRY(parse_forgiving_selector_list());
    QUARN_TRY(expect(TokenKind::RParen, "\")\""));
    skip_ws();
    // Only noted here and consumed below, so that both forms with an end share one path. If
    // something else follows ")", the range ends and that token is left for the caller.
    to = cur_is_ident("to");
  } else if (cur_is_ident("to")) {
    to = true;
  } else {
    return Err{new_error(t->span, ErrorKind::InvalidScopeAtRule)};
  }
  if (to) {
    bump();
    skip_ws();
    QUARN_TRY(expect(TokenKind::LParen, "\"(\""));
    r.scope_end = QUARN_TRY(parse_forgiving_selector_list());
    QUARN_TRY(expect(TokenKind::RParen, "\")\""));
  }
  r.span = Span(start, last_pos());
  return r;
}

// ---------------------------------------------------------------- keyframes

PResult<KeyframesName> Parser::parse_keyframes_name() {
  auto* t = cur();
  if (!t) return Err{eof_error()};
  if (t->token.kind == TokenKind::Ident) {
    CustomIdent id = QUARN_TRY(parse_custom_ident());
    // The keyword is refused in its ident form whatever its case. The quoted name "none" goes
    // through the string branch, which has no such check.
    if (eq_ignore_ascii_case(id.value.str(), "none"))
      return Err{error_invalid_custom_ident(id.span, id.value)};
    return KeyframesName(std::move(id));
  }
  if (t->token.kind == TokenKind::String) return KeyframesName(QUARN_TRY(parse_str()));
  // Handles ":local name" and ":local(name)", and the same with global, when css_modules is on.
  // With the option off, a colon ends in the error at the bottom.
  if (t->token.kind == TokenKind::Colon && config.css_modules) {
    BytePos start = t->span.lo;
    bump();
    auto* n = cur();
    if (!n) return Err{eof_error()};
    std::string_view v = n->token.value.str();
    bool local_global = eq_ignore_ascii_case(v, "local") || eq_ignore_ascii_case(v, "global");
    if (n->token.kind == TokenKind::Ident && local_global) {
      KeyframesPseudoPrefix p;
      p.pseudo = QUARN_TRY(parse_ident());
      if (cur_is(TokenKind::WhiteSpace)) skip_ws();
      // The recursive call puts the inner name through the same rules, so ":global none" is
      // refused just as "none" is.
      p.name = QUARN_TRY(parse_keyframes_name());
      p.span = Span(start, last_pos());
      return KeyframesName(std::move(p));
    }
    if (n->token.kind == TokenKind::Function && local_global) {
      // The function token is taken by hand because its content has to be parsed as a keyframes
      // name. That is also why the closing parenthesis has to be checked and consumed below.
      TokenAndSpan ft = *bump();
      KeyframesPseudoFunction p;
      p.pseudo = Ident{ft.span, ft.token.value, ft.token.raw};
      skip_ws();
      p.name = QUARN_TRY(parse_keyframes_name());
      skip_ws();
      if (!cur_is(TokenKind::RParen))
        return Err{new_error(cur_span(), ErrorKind::ExpectedButGot, "\")\"")};
      bump();
      p.span = Span(ft.span.lo, last_pos());
      return KeyframesName(std::move(p));
    }
    return Err{expected(cur_span(), "ident or function (local or scope) token")};
  }
  return Err{expected(t->span, "ident or string")};
}

PResult<KeyframeSelector> Parser::parse_keyframe_selector() {
  auto* t = cur();
  if (!t) return Err{eof_error()};
  if (t->token.kind == TokenKind::Ident) {
    Ident id = QUARN_TRY(parse_ident());
    // The ident has been read by the time it is checked, so the error uses the span of id and not
    // that of the current token.
    if (!eq_ignore_ascii_case(id.value.str(), "from") &&
        !eq_ignore_ascii_case(id.value.str(), "to"))
      return Err{expected(id.span, "'from' or 'to' idents")};
    return KeyframeSelector(std::move(id));
  }
  if (t->token.kind == TokenKind::Percentage)
    return KeyframeSelector(QUARN_TRY(parse_percentage()));
  return Err{expected(t->span, "'from', 'to' or percentage")};
}

// ---------------------------------------------------------------- pages

PResult<PageSelectorList> Parser::parse_page_selector_list() {
  PageSelectorList l;
  l.selectors.push_back(QUARN_TRY(parse_page_selector()));
  for (;;) {
    skip_ws();
    if (!cur_is(TokenKind::Comma)) break;
    bump();
    skip_ws();
    l.selectors.push_back(QUARN_TRY(parse_page_selector()));
  }
  // Covers the first selector through the last. Whitespace skipped while looking for another comma
  // stays outside.
  l.span = Span(l.selectors.front().span.lo, l.selectors.back().span.hi);
  return l;
}

// Reads an optional page type followed by pseudos with no whitespace between them. In "toc :first"
// the selector ends after toc, and the colon is then a leftover token for the prelude check.
PResult<PageSelector> Parser::parse_page_selector() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  PageSelector s;
  if (cur_is(TokenKind::Ident)) {
    Ident id = QUARN_TRY(parse_ident());
    Span sp = id.span;
    s.page_type = PageSelectorType{sp, std::move(id)};
  }
  // pseudos is assigned only when a colon is present, so a bare "toc" leaves the field as it was
  // constructed.
  if (cur_is(TokenKind::Colon)) {
    Vec<PageSelectorPseudo> pseudos;
    while (cur_is(TokenKind::Colon)) {
      // Taken before the colon is consumed so that the span covers it. For "toc:first" starting at
      // 0, the colon is at 3 and the pseudo spans 3 to 9.
      BytePos cs = cur()->span.lo;
      bump();
      auto* t = cur();
      if (!t) return Err{eof_error()};
      std::string_view v = t->token.value.str();
      if (t->token.kind != TokenKind::Ident ||
          !(eq_ignore_ascii_case(v, "left") || eq_ignore_ascii_case(v, "right") ||
            eq_ignore_ascii_case(v, "first") || eq_ignore_ascii_case(v, "blank")))
        return Err{expected(t->span, "'left', 'right', 'first' or 'blank' ident")};
      Ident id = QUARN_TRY(parse_ident());
      pseudos.push_back(PageSelectorPseudo{Span(cs, last_pos()), std::move(id)});
    }
    s.pseudos = std::move(pseudos);
  }
  s.span = Span(start, last_pos());
  return s;
}

}  // namespace quarn::css
