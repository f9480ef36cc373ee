// Selector lists, complex and compound selectors, pseudo-classes,
// pseudo-elements and An+B.
#include <cmath>
#include <limits>

#include "quarn/common/scoped_assign.h"
#include "quarn/css/parser/parser.h"

namespace quarn::css {

namespace {

Error expected(Span s, const char* text) {
  return new_error(s, ErrorKind::Expected, text);
}

// Folds A to Z only, so 'N' (78) becomes 'n' (110) and other bytes, those of non-ASCII text
// included, pass through unchanged. Functional pseudo names are matched against lowercase
// literals, which lets `:NOT(` and `:not(` take the same branch.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Truncates toward zero and saturates: 2.9 gives 2, 3e10 gives 2147483647, and NaN gives 0. The
// range checks have to come before the cast, because converting an out-of-range double to an
// integer is undefined behaviour in C++.
int32_t to_i32(double v) {
  if (std::isnan(v)) return 0;
  double t = std::trunc(v);
  if (t >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (t <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

// Shared loop behind the five list parsers: one element, then one more for each comma. A list
// therefore holds at least one element, and a trailing comma fails unless the element parser
// accepts what follows it. The first element that fails ends the list with its error.
template <class List, class Elem, class F>
PResult<List> parse_list(Parser& p, F&& element, bool forgiving) {
  List list;
  list.children.push_back(QUARN_TRY(element()));
  for (;;) {
    // Whitespace is skipped before looking for the comma, so a list also takes any whitespace that
    // follows its last element.
    p.skip_ws();
    if (!p.cur_is(TokenKind::Comma)) break;
    p.bump();
    // Forgiving elements skip their own leading whitespace after taking a snapshot, so that their
    // raw fallback can keep it. Skipping it here would lose it from that fallback.
    if (!forgiving) p.skip_ws();
    list.children.push_back(QUARN_TRY(element()));
  }
  // The span runs from the first element to the last, so whitespace taken after the last element
  // stays outside it. front() and back() are valid because the first push has already succeeded.
  list.span = Span(span_of(list.children.front()).lo, span_of(list.children.back()).hi);
  return list;
}

}  // namespace

PResult<SelectorList> Parser::parse_selector_list() {
  return parse_list<SelectorList, ComplexSelector>(
      *this, [&] { return parse_complex_selector(); }, false);
}
PResult<CompoundSelectorList> Parser::parse_compound_selector_list() {
  return parse_list<CompoundSelectorList, CompoundSelector>(
      *this, [&] { return parse_compound_selector(); }, false);
}
PResult<RelativeSelectorList> Parser::parse_relative_selector_list() {
  return parse_list<RelativeSelectorList, RelativeSelector>(
      *this, [&] { return parse_relative_selector(); }, false);
}
// Passes true for the forgiving flag because its element parser handles leading whitespace and
// falls back to raw tokens when a selector is bad, so one bad entry does not fail its neighbours.
PResult<ForgivingSelectorList> Parser::parse_forgiving_selector_list() {
  return parse_list<ForgivingSelectorList, ForgivingComplexSelector>(
      *this, [&] { return parse_forgiving_complex_selector(); }, true);
}
PResult<ForgivingRelativeSelectorList> Parser::parse_forgiving_relative_selector_list() {
  return parse_list<ForgivingRelativeSelectorList, ForgivingRelativeSelector>(
      *this, [&] { return parse_forgiving_relative_selector(); }, true);
}

// Children alternate compound, combinator, compound, and begin and end with a compound: `a > b`
// gives three. The loop stops at a comma, a `)` or the end of input and leaves that token for the
// caller. Leading whitespace is not skipped here, so callers do it first.
PResult<ComplexSelector> Parser::parse_complex_selector() {
  ComplexSelector s;
  s.children.push_back(ComplexSelectorChildren(QUARN_TRY(parse_compound_selector())));
  for (;;) {
    // Remembered before the whitespace goes, since a descendant combinator has no token of its
    // own: for `a b` its span is that of the whitespace.
    Span before = cur_span();
    skip_ws();
    auto* t = cur();
    if (!t || t->token.kind == TokenKind::Comma || t->token.kind == TokenKind::RParen) break;
    Span at = t->span;
    Combinator c = QUARN_TRY(parse_combinator());
    bool descendant = c.value == CombinatorKind::Descendant;
    // A written combinator already has a span and may have whitespace after it, which has to go
    // before the next compound. For a descendant the whitespace is already gone.
    if (descendant)
      c.span = before;
    else
      skip_ws();
    s.children.push_back(ComplexSelectorChildren(std::move(c)));
    s.children.push_back(ComplexSelectorChildren(QUARN_TRY(parse_compound_selector())));
    // Inside :local() and :global() a compound may be empty: one that took
    // nothing after no combinator leaves a token no selector takes, which the
    // loop would meet again forever.
    if (descendant && cur() && cur_span() == at)
      return Err{new_error(at, ErrorKind::InvalidSelector)};
  }
  s.span = Span(span_of(s.children.front()).lo, span_of(s.children.back()).hi);
  return s;
}

// Reads a written combinator or, when none stands here, returns Descendant without consuming
// anything. The caller must therefore skip whitespace beforehand and must not take success as
// proof that the input moved.
PResult<Combinator> Parser::parse_combinator() {
  auto* t = cur();
  Span sp = cur_span();
  if (t && t->token.kind == TokenKind::Delim) {
    switch (t->token.delim) {
      case '>': {
        bump();
        // The first `>` is consumed by now, so the current token is the second and peek gives the
        // third. Only when both are `>` and deep combinators are on is this `>>>`; otherwise a
        // single `>` has been taken and what follows is left for the next compound.
        const TokenAndSpan* next = peek();
        if (config.deep_combinators && cur_is_delim('>') && next && next->token.is_delim('>')) {
          bump();
          bump();
          return Combinator{Span(sp.lo, last_pos()), CombinatorKind::DeepDescendant};
        }
        return Combinator{sp, CombinatorKind::Child};
      }
      case '/': {
        // Nothing is consumed until `deep` is seen after the slash. Any other slash breaks out to
        // the Descendant return with the `/` still current, and the compound that follows has to
        // deal with it.
        const TokenAndSpan* next = peek();
        if (!config.deep_combinators || !next || next->token.kind != TokenKind::Ident ||
            !eq_ignore_ascii_case(next->token.value.str(), "deep"))
          break;
        bump();
        bump();
        if (!cur_is_delim('/'))
          return Err{new_error(cur_span(), ErrorKind::ExpectedButGot, "\"/\"")};
        bump();
        return Combinator{Span(sp.lo, last_pos()), CombinatorKind::Deep};
      }
      case '+':
        bump();
        return Combinator{sp, CombinatorKind::NextSibling};
      case '~':
        bump();
        return Combinator{sp, CombinatorKind::LaterSibling};
      case '|': {
        bump();
        // Once the first bar is taken there is no way back to Descendant: anything but a second
        // bar directly after it is an error.
        if (!cur_is_delim('|'))
          return Err{new_error(cur_span(), ErrorKind::ExpectedButGot, "\"|\"")};
        bump();
        return Combinator{Span(sp.lo, last_pos()), CombinatorKind::Column};
      }
      default:
        break;
    }
  }
  return Combinator{sp, CombinatorKind::Descendant};
}

// Accepts `ns|`, `*|` and a bare `|`. In the last case namespace_ stays unset, which keeps an
// empty prefix apart from no prefix at all. Callers look ahead for the bar before calling, since
// the name is consumed before the bar is checked.
PResult<NamespacePrefix> Parser::parse_namespace_prefix() {
  auto* t = cur();
  if (!t) return Err{eof_error()};
  BytePos start = t->span.lo;
  NamespacePrefix p;
  if (t->token.kind == TokenKind::Ident) {
    Ident id = QUARN_TRY(parse_ident());
    Span s = id.span;
    p.namespace_ = Namespace(NamedNamespace{s, std::move(id)});
  } else if (t->token.is_delim('*')) {
    Span s = bump()->span;
    p.namespace_ = Namespace(AnyNamespace{s});
  }
  if (!cur_is_delim('|')) return Err{new_error(cur_span(), ErrorKind::ExpectedButGot, "\"|\"")};
  bump();
  p.span = Span(start, last_pos());
  return p;
}

PResult<CompoundSelector> Parser::parse_compound_selector() {
  // Selectors nest through pseudo-class arguments such as `:not(:not(a))`, each level coming back
  // through this function, so the stack guard sits here.
  return ensure_sufficient_stack([&]() -> PResult<CompoundSelector> {
    BytePos start = cur() ? cur()->span.lo : last_pos();
    // Kept for the error at the end, which should point at the token where a compound was
    // expected.
    Span first = cur_span();
    CompoundSelector c;
    if (cur_is_delim('&')) c.nesting_selector = NestingSelector{bump()->span};
    auto* t = cur();
    if (t &&
        (t->token.kind == TokenKind::Ident || t->token.is_delim('*') || t->token.is_delim('|'))) {
      // Marks where the type selector begins, prefix included: for `svg|a` the span covers all
      // five characters, not just the `a`.
      Span type_first = t->span;
      Option<NamespacePrefix> prefix;
      // A leading bar is a prefix by itself. After an ident or `*` one token of lookahead decides:
      // `svg|a` has a prefix, `svg.a` has none.
      bool has_prefix = t->token.is_delim('|');
      if (!has_prefix) {
        auto* n = peek();
        has_prefix = n && n->token.is_delim('|');
      }
      if (has_prefix) prefix = QUARN_TRY(parse_namespace_prefix());
      auto* u = cur();
      if (!u) return Err{eof_error()};
      if (u->token.kind == TokenKind::Ident) {
        Ident id = QUARN_TRY(parse_ident());
        WqName wq;
        wq.span = Span(type_first.lo, last_pos());
        wq.prefix = std::move(prefix);
        wq.value = std::move(id);
        Span s = wq.span;
        c.type_selector = TypeSelector(TagNameSelector{s, std::move(wq)});
      } else if (u->token.is_delim('*')) {
        bump();
        c.type_selector =
            TypeSelector(UniversalSelector{Span(type_first.lo, last_pos()), std::move(prefix)});
      } else {
        return Err{expected(type_first, "ident, '*' or '|' delim tokens")};
      }
    }
    // Subclass selectors are taken in any order and number until a token that cannot belong here.
    // Whitespace is such a token, which is how `.a .b` becomes two compounds while `.a.b` stays
    // one.
    for (;;) {
      auto* s = cur();
      if (!s) break;
      if (s->token.is_delim('&') && !c.nesting_selector) {
        // `div&`, `.x&`: the nesting selector stands anywhere in its compound.
        c.nesting_selector = NestingSelector{bump()->span};
      } else if (s->token.kind == TokenKind::Hash) {
        c.subclass_selectors.push_back(SubclassSelector(QUARN_TRY(parse_id_selector())));
      } else if (s->token.is_delim('.')) {
        BytePos ds = s->span.lo;
        bump();
        Ident id = QUARN_TRY(parse_ident());
        c.subclass_selectors.push_back(
            SubclassSelector(ClassSelector{Span(ds, last_pos()), std::move(id)}));
      } else if (s->token.kind == TokenKind::LBracket) {
        c.subclass_selectors.push_back(SubclassSelector(QUARN_TRY(parse_attribute_selector())));
      } else if (s->token.kind == TokenKind::Colon) {
        // Two colons open a pseudo-element, which the next loop reads. Without this check the
        // pseudo-class parser would take the first colon and fail on the second.
        auto* n = peek();
        if (n && n->token.kind == TokenKind::Colon) break;
        c.subclass_selectors.push_back(SubclassSelector(QUARN_TRY(parse_pseudo_class_selector())));
      } else {
        break;
      }
    }
    // Pseudo-elements come after the other parts and go into the same subclass_selectors vector,
    // so source order is kept. The inner loop lets pseudo-classes follow one, as in
    // `::before:hover`; a class or id after a pseudo-element ends the compound instead.
    for (;;) {
      if (!cur_is(TokenKind::Colon)) break;
      auto* n = peek();
      if (!n || n->token.kind != TokenKind::Colon) break;
      c.subclass_selectors.push_back(SubclassSelector(QUARN_TRY(parse_pseudo_element_selector())));
      for (;;) {
        if (!cur_is(TokenKind::Colon)) break;
        auto* m = peek();
        if (m && m->token.kind == TokenKind::Colon) break;
        c.subclass_selectors.push_back(SubclassSelector(QUARN_TRY(parse_pseudo_class_selector())));
      }
    }
    // An empty compound is an error except inside `:local()` and `:global()`, where the context
    // flag permits it. A caller that loops over compounds must therefore check for progress when
    // the flag is set.
    if (!ctx.in_local_or_global && !c.nesting_selector && !c.type_selector &&
        c.subclass_selectors.empty())
      return Err{new_error(first, ErrorKind::InvalidSelector)};
    c.span = Span(start, last_pos());
    return c;
  });
}

PResult<IdSelector> Parser::parse_id_selector() {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::Hash) return Err{expected(cur_span(), "hash token")};
  TokenAndSpan tok = *bump();
  // The tokenizer marks a hash as an id only when its text forms an identifier. `#1a` is a valid
  // hash token but not a valid id selector, so it is refused here.
  if (!tok.token.is_id)
    return Err{new_error(tok.span, ErrorKind::Unexpected, "characters in ID selector")};
  return IdSelector{tok.span, Ident{tok.span, tok.token.value, tok.token.raw}};
}

// Expects the current token to be `[`. Reads the name, then optionally a matcher, a value and a
// modifier, and finally the `]`, with whitespace permitted between these parts.
PResult<AttributeSelector> Parser::parse_attribute_selector() {
  BytePos start = bump()->span.lo;
  skip_ws();
  AttributeSelector a;
  BytePos name_start = cur() ? cur()->span.lo : last_pos();
  auto name = [&]() -> PResult<WqName> {
    // A bar after the name is ambiguous. In `[a|b=c]` it ends a namespace prefix; in `[a|=c]` it
    // begins the matcher. The prefix is read on trial, and if no ident follows it the input
    // returns to this snapshot and `a` is read as the plain name.
    BufferState snap = buffer_state();
    WqName wq;
    BytePos ws = cur() ? cur()->span.lo : last_pos();
    auto* t = cur();
    bool prefix = false;
    if (t && (t->token.kind == TokenKind::Ident || t->token.is_delim('*'))) {
      auto* n = peek();
      prefix = n && n->token.is_delim('|');
    } else if (t && t->token.is_delim('|')) {
      prefix = true;
    }
    if (prefix) {
      auto p = parse_namespace_prefix();
      if (p && cur_is(TokenKind::Ident)) {
        wq.prefix = std::move(p).value();
      } else {
        input_reset(snap);
      }
    }
    wq.value = QUARN_TRY(parse_ident());
    wq.span = Span(ws, last_pos());
    return wq;
  }();
  // Whatever went wrong inside, the caller gets one error covering the text from the start of the
  // name to the last position read.
  if (!name)
    return Err{new_error(Span(name_start, last_pos()), ErrorKind::InvalidAttrSelectorName)};
  a.name = std::move(name).value();
  skip_ws();
  auto* t = cur();
  if (!t) return Err{eof_error()};
  // With `]` directly after the name this is a presence test such as `[disabled]`, and matcher,
  // value and modifier all stay unset.
  if (t->token.kind != TokenKind::RBracket) {
    if (t->token.kind != TokenKind::Delim)
      return Err{new_error(t->span, ErrorKind::InvalidAttrSelectorMatcher)};
    uint32_t d = t->token.delim;
    AttributeMatcherKind k;
    switch (d) {
      case '=':
        k = AttributeMatcherKind::Equals;
        break;
      case '~':
        k = AttributeMatcherKind::Includes;
        break;
      case '|':
        k = AttributeMatcherKind::DashMatch;
        break;
      case '^':
        k = AttributeMatcherKind::PrefixMatch;
        break;
      case '$':
        k = AttributeMatcherKind::SuffixMatch;
        break;
      case '*':
        k = AttributeMatcherKind::SubstringMatch;
        break;
      default:
        return Err{new_error(t->span, ErrorKind::InvalidAttrSelectorMatcher)};
    }
    BytePos ms = bump()->span.lo;
    // `=` is complete by itself; the other five need an `=` directly after them. No whitespace is
    // skipped in between, so `~ =` is an error.
    if (d != '=') {
      if (!cur_is_delim('=')) return Err{new_error(cur_span(), ErrorKind::ExpectedButGot, "\"=\"")};
      bump();
    }
    a.matcher = AttributeSelectorMatcher{Span(ms, last_pos()), k};
    skip_ws();
    auto* v = cur();
    if (!v) return Err{eof_error()};
    if (v->token.kind == TokenKind::Ident)
      a.value = AttributeValue(QUARN_TRY(parse_ident()));
    else if (v->token.kind == TokenKind::String)
      a.value = AttributeValue(QUARN_TRY(parse_str()));
    else
      return Err{new_error(v->span, ErrorKind::InvalidAttrSelectorMatcherValue)};
    skip_ws();
    // A single ident after the value is the modifier, as the `i` in `[type=a i]`. It is stored as
    // written; its spelling is not checked here.
    if (cur_is(TokenKind::Ident)) {
      Ident m = QUARN_TRY(parse_ident());
      Span ms2 = m.span;
      a.modifier = AttributeSelectorModifier{ms2, std::move(m)};
      skip_ws();
    }
  }
  if (!cur_is(TokenKind::RBracket))
    return Err{new_error(cur_span(), ErrorKind::ExpectedButGot, "\"]\"")};
  bump();
  a.span = Span(start, last_pos());
  return a;
}

// Like a complex selector, but it may open with a combinator, as in `:has(> img)` or a nested `+
// p`. Without one, combinator stays unset, which a consumer can tell from a written one.
PResult<RelativeSelector> Parser::parse_relative_selector() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  RelativeSelector r;
  auto* t = cur();
  if (t && (t->token.is_delim('>') || t->token.is_delim('+') || t->token.is_delim('~') ||
            t->token.is_delim('|') || (config.deep_combinators && t->token.is_delim('/')))) {
    r.combinator = QUARN_TRY(parse_combinator());
    skip_ws();
  }
  r.selector = QUARN_TRY(parse_complex_selector());
  r.span = Span(start, r.selector.span.hi);
  return r;
}

namespace {

// Tries the real parser and, when it fails, drops its error and keeps the tokens up to the next
// comma or `)` as a raw list. The enclosing list can then carry on with its next entry. Outside
// `:local()` and `:global()`, an empty `:is()` yields one entry holding an empty raw list.
template <class Elem, class F>
PResult<Elem> forgiving(Parser& p, F&& parse) {
  BufferState snap = p.buffer_state();
  p.skip_ws();
  auto r = parse();
  if (r) return Elem(std::move(r).value());
  // Goes back to before the skipped whitespace, so the raw list holds the entry with its leading
  // space.
  p.input_reset(snap);
  ListOfComponentValues l;
  BytePos start = p.cur() ? p.cur()->span.lo : p.last_pos();
  while (auto* t = p.cur()) {
    if (t->token.kind == TokenKind::Comma || t->token.kind == TokenKind::RParen) break;
    l.children.push_back(ComponentValue(*p.bump()));
  }
  l.span = Span(start, p.last_pos());
  return Elem(std::move(l));
}

}  // namespace

PResult<ForgivingComplexSelector> Parser::parse_forgiving_complex_selector() {
  return forgiving<ForgivingComplexSelector>(*this, [&] { return parse_complex_selector(); });
}
PResult<ForgivingRelativeSelector> Parser::parse_forgiving_relative_selector() {
  return forgiving<ForgivingRelativeSelector>(*this, [&] { return parse_relative_selector(); });
}

// ---------------------------------------------------------------- pseudo selectors

PResult<PseudoClassSelector> Parser::parse_pseudo_class_selector() {
  // Expects the current token to be the `:`. A plain ident ends the selector at once and leaves
  // children unset, which tells `:host` from `:host(...)`.
  BytePos start = bump()->span.lo;
  PseudoClassSelector s;
  auto* t = cur();
  if (t && t->token.kind == TokenKind::Ident) {
    s.name = QUARN_TRY(parse_ident());
    s.span = Span(start, last_pos());
    return s;
  }
  if (!t || t->token.kind != TokenKind::Function)
    return Err{expected(cur_span(), "function or ident tokens")};
  TokenAndSpan ft = *bump();
  std::string lower = ascii_lower(ft.token.value.str());
  // The function token includes its `(`, hence hi - 1 to cover the name alone. The stored value is
  // lowercase while raw keeps the spelling of the source.
  s.name = Ident{Span(ft.span.lo, ft.span.hi - 1), input_atom(lower), ft.token.raw};
  // Taken after the function token, so the fallback below starts again at the first argument and
  // not at the name.
  BufferState snap = buffer_state();
  Vec<PseudoClassSelectorChildren> children;
  // Picks an argument grammar by name. Success leaves the input in front of the `)`. An unknown
  // name returns Ignore, which asks for the raw fallback without a report, while a real error asks
  // for the same fallback and is recorded.
  auto args = [&]() -> PResult<Unit> {
    auto is = [&](std::initializer_list<std::string_view> names) {
      for (auto n : names)
        if (lower == n) return true;
      return false;
    };
    if (is({"not", "matches"})) {
      skip_ws();
      children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_selector_list())));
      skip_ws();
    } else if (is({"is", "where"})) {
      children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_forgiving_selector_list())));
    } else if (lower == "has") {
      children.push_back(
          PseudoClassSelectorChildren(QUARN_TRY(parse_forgiving_relative_selector_list())));
    } else if (is({"host", "host-context"})) {
      skip_ws();
      children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_compound_selector())));
      skip_ws();
    } else if (is({"-moz-any", "-webkit-any", "past", "current", "future"})) {
      skip_ws();
      children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_compound_selector_list())));
      skip_ws();
    } else if (is({"nth-child", "nth-last-child", "nth-of-type", "nth-last-of-type", "nth-col",
                   "nth-last-col"})) {
      skip_ws();
      children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_an_plus_b())));
      skip_ws();
      // The `of` form: `:nth-child(2n+1 of .a)` gives three children, namely the An+B, the ident
      // and the selector list.
      if (cur_is(TokenKind::Ident)) {
        children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_ident())));
        skip_ws();
        children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_selector_list())));
        skip_ws();
      }
    } else if (lower == "dir") {
      skip_ws();
      children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_ident())));
      skip_ws();
    } else if (lower == "lang") {
      skip_ws();
      auto item = [&]() -> PResult<Unit> {
        auto* i = cur();
        if (!i) return Err{eof_error()};
        if (i->token.kind == TokenKind::Ident)
          children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_ident())));
        else if (i->token.kind == TokenKind::String)
          children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_str())));
        else
          return Err{expected(Span(start, start + 1), "ident or str tokens")};
        // Commas between languages are kept as children too, so `:lang(en, fr)` gives ident,
        // delimiter, ident.
        return ok();
      };
      QUARN_TRY(item());
      for (;;) {
        skip_ws();
        if (!cur_is(TokenKind::Comma)) break;
        children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_delimiter())));
        skip_ws();
        QUARN_TRY(item());
      }
    } else if (config.css_modules && is({"local", "global"})) {
      skip_ws();
      // The guard puts ctx back on every way out, including the early return when the selector
      // fails. A flag left on would let empty compounds through in the rest of the sheet.
      ScopedAssign g(ctx);
      ctx.in_local_or_global = true;
      children.push_back(PseudoClassSelectorChildren(QUARN_TRY(parse_complex_selector())));
      skip_ws();
    } else {
      return Err{new_error(Span(), ErrorKind::Ignore)};
    }
    return ok();
  }();
  if (!args) {
    // A grammar may have pushed some children before it failed. They have to go, or the same text
    // would appear once parsed and again as raw tokens.
    children.clear();
    if (args.error().kind != ErrorKind::Ignore) record(std::move(args).error());
    input_reset(snap);
    for (auto& tok : consume_any_value()) children.push_back(PseudoClassSelectorChildren(tok));
  }
  // The raw fallback only covers arguments that failed. Arguments that read well but stop before
  // the `)`, as in `:host(.a .b)`, fail the selector here.
  if (!cur_is(TokenKind::RParen))
    return Err{new_error(cur_span(), ErrorKind::ExpectedButGot, "\")\"")};
  bump();
  s.children = std::move(children);
  s.span = Span(start, last_pos());
  return s;
}

PResult<PseudoElementSelector> Parser::parse_pseudo_element_selector() {
  // Expects the current token to be the first of two colons, which the caller has checked by
  // peeking. Both are consumed before the name.
  BytePos start = bump()->span.lo;
  bump();
  PseudoElementSelector s;
  auto* t = cur();
  if (t && t->token.kind == TokenKind::Ident) {
    s.name = QUARN_TRY(parse_ident());
    s.span = Span(start, last_pos());
    return s;
  }
  if (!t || t->token.kind != TokenKind::Function)
    return Err{new_error(cur_span(), ErrorKind::InvalidSelector)};
  TokenAndSpan ft = *bump();
  std::string lower = ascii_lower(ft.token.value.str());
  s.name = Ident{Span(ft.span.lo, ft.span.hi - 1), input_atom(lower), ft.token.raw};
  BufferState snap = buffer_state();
  Vec<PseudoElementSelectorChildren> children;
  auto args = [&]() -> PResult<Unit> {
    if (lower == "cue" || lower == "cue-region" || lower == "slotted") {
      skip_ws();
      children.push_back(PseudoElementSelectorChildren(QUARN_TRY(parse_compound_selector())));
      skip_ws();
    } else if (lower == "part") {
      // One or more part names, apart: `::part(button cancel)`.
      skip_ws();
      children.push_back(PseudoElementSelectorChildren(QUARN_TRY(parse_ident())));
      skip_ws();
      while (cur_is(TokenKind::Ident)) {
        children.push_back(PseudoElementSelectorChildren(QUARN_TRY(parse_ident())));
        skip_ws();
      }
    } else if (lower == "highlight") {
      skip_ws();
      auto* i = cur();
      if (!i || i->token.kind != TokenKind::Ident) return Err{expected(cur_span(), "ident token")};
      TokenAndSpan it = *bump();
      children.push_back(PseudoElementSelectorChildren(
          CustomHighlightName{it.span, it.token.value, it.token.raw}));
      skip_ws();
    } else {
      return Err{new_error(Span(), ErrorKind::Ignore)};
    }
    return ok();
  }();
  // Same recovery as for pseudo-classes: drop partial children, record the error unless it is
  // Ignore, and keep the arguments as raw values so that the selector survives.
  if (!args) {
    children.clear();
    if (args.error().kind != ErrorKind::Ignore) record(std::move(args).error());
    input_reset(snap);
    for (auto& tok : consume_any_value()) children.push_back(PseudoElementSelectorChildren(tok));
  }
  if (!cur_is(TokenKind::RParen))
    return Err{new_error(cur_span(), ErrorKind::ExpectedButGot, "\")\"")};
  bump();
  s.children = std::move(children);
  s.span = Span(start, last_pos());
  return s;
}

// The tokenizer has no notion of An+B, so one notation arrives in several shapes: `2n+1` is a
// dimension and a number, `2n-1` a single dimension with unit `n-1`, and `-n` an ident. The code
// reads the part up to `n`, then works out the rest from what trails the `n` and from the next
// token.
PResult<AnPlusB> Parser::parse_an_plus_b() {
  auto* t = cur();
  Span first = cur_span();
  if (!t) return Err{eof_error()};
  Error invalid = new_error(first, ErrorKind::InvalidAnPlusBMicrosyntax);
  BytePos start = t->span.lo;
  if (t->token.kind == TokenKind::Ident && (eq_ignore_ascii_case(t->token.value.str(), "odd") ||
                                            eq_ignore_ascii_case(t->token.value.str(), "even")))
    return AnPlusB(QUARN_TRY(parse_ident()));
  // A bare number such as `3` sets only b and leaves a unset, so it stays distinct from `0n+3`.
  if (t->token.kind == TokenKind::Number) {
    TokenAndSpan n = *bump();
    AnPlusBNotation a;
    a.span = n.span;
    a.b = to_i32(n.token.number);
    a.b_raw = n.token.raw;
    return AnPlusB(std::move(a));
  }
  if (!(t->token.kind == TokenKind::Ident || t->token.kind == TokenKind::Dimension ||
        t->token.is_delim('+')))
    return Err{invalid};
  bool plus = false;
  if (t->token.is_delim('+')) {
    // The `+` counts only when an ident touches it. `+ n` has whitespace next, so the `+` stays
    // current and the code below rejects it. `+2n` never gets here, because its sign belongs to
    // the dimension token.
    auto* n = peek();
    if (n && n->token.kind == TokenKind::Ident) {
      bump();
      plus = true;
    }
  }
  AnPlusBNotation a;
  std::string rest;
  t = cur();
  if (t && t->token.kind == TokenKind::Dimension) {
    TokenAndSpan d = *bump();
    std::string_view unit = d.token.unit().str();
    if (unit.empty() || (unit[0] != 'n' && unit[0] != 'N'))
      return Err{expected(first, "'n' character in Ident")};
    a.a = to_i32(d.token.number);
    a.a_raw = d.token.raw_value();
    rest = unit;
  } else if (t && t->token.kind == TokenKind::Ident) {
    TokenAndSpan d = *bump();
    std::string_view v = d.token.value.str();
    // A leading minus is part of the ident, so `-n-1` is split into a = -1 and the rest `n-1`. The
    // raw text of a is then only the sign, as no digits were written.
    bool minus = !v.empty() && v[0] == '-';
    std::string_view r = minus ? v.substr(1) : v;
    if (r.empty() || (r[0] != 'n' && r[0] != 'N'))
      return Err{expected(first, "'n' character in Ident")};
    a.a = minus ? -1 : 1;
    a.a_raw = input_atom(plus ? "+" : minus ? "-" : "");
    rest = r;
  } else {
    return Err{invalid};
  }
  // From here rest begins with `n`, and follower is what touches it: 0 for `2n`, `-` for `2n-` and
  // `2n-1`. It decides how the next token may be read.
  char follower = rest.size() > 1 ? rest[1] : 0;
  bool has_follower = rest.size() > 1;
  skip_ws();
  auto* b = cur();
  if (!b) return Err{eof_error()};
  // Signs standing apart, as in `2n + 1`: operator and number are separate tokens. The raw text is
  // rebuilt with one space on each side of the operator, however many were written.
  if (b->token.is_delim('+') || b->token.is_delim('-')) {
    bool neg = b->token.delim == '-';
    bump();
    skip_ws();
    auto n = bump();
    if (!n || n->token.kind != TokenKind::Number) return Err{expected(first, "Num")};
    int32_t v = to_i32(n->token.number);
    a.b = neg ? -v : v;
    a.b_raw = input_atom(std::string(" ") + (neg ? "-" : "+") + " " + n->token.raw.to_string());
  } else if (b->token.kind == TokenKind::Number) {
    // `2n- 1`: the minus was swallowed by the unit, so the number comes alone and has to be
    // negated, giving b = -1.
    if (has_follower && follower == '-') {
      TokenAndSpan n = *bump();
      a.b = -to_i32(n.token.number);
      a.b_raw = input_atom("- " + n.token.raw.to_string());
    } else if (!has_follower) {
      // `2n+1` or `2n +1`: the number token carries its own sign, so its value is used as it
      // stands.
      TokenAndSpan n = *bump();
      a.b = to_i32(n.token.number);
      a.b_raw = n.token.raw;
    } else {
      return Err{invalid};
    }
  } else if (has_follower && follower == '-') {
    // `2n-1` written without gaps: rest is `n-1`, digits is `1`, and b becomes -1. The minus is
    // cut off with the `n`, hence the negation at the end.
    std::string digits = rest.substr(2);
    std::size_t i = 0;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) ++i;
    // With nothing after the minus, as in `2n-` before a `)`, the notation is incomplete. This
    // check also guarantees that digits[0] exists further down.
    if (i == digits.size()) return Err{invalid};
    int64_t v = 0;
    for (std::size_t k = i; k < digits.size(); ++k) {
      if (digits[k] < '0' || digits[k] > '9') return Err{invalid};
      v = v * 10 + (digits[k] - '0');
      // Checked after each digit, so v stays small enough that the next multiplication by ten
      // cannot overflow 64 bits, however long the digit string is.
      if (v > 2147483648LL) return Err{invalid};
    }
    if (digits[0] == '-') v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return Err{invalid};
    a.b = static_cast<int32_t>(-v);
    a.b_raw = input_atom("-" + digits);
  } else if (has_follower) {
    return Err{invalid};
  }
  a.span = Span(start, last_pos());
  return AnPlusB(std::move(a));
}

}  // namespace quarn::css
