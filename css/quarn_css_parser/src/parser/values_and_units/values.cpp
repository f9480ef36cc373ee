// Identifiers, strings, urls, numbers, dimensions and colours.
#include <cmath>

#include "quarn/css/parser/parser.h"

namespace quarn::css {

namespace {

// Turns value tokens into typed AST nodes that carry a source span and, for most kinds, the raw
// spelling beside the decoded value. The parse methods peek with cur(), return an error if the
// token kind does not fit, and otherwise copy the token out with bump(). Checks on a token's
// content often come after that bump, so a failed call may already have moved the cursor, and a
// caller that wants to try an alternative must save its position first. Dimensions share one
// span-splitting helper, while colours, hues and font names are built from the simpler parsers.
Error expected(Span s, const char* text) {
  return new_error(s, ErrorKind::Expected, text);
}

// Lower-case mapping of the ranges unit names use in practice: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic.
uint32_t to_lower_cp(uint32_t c) {
  // Code points outside the handled ranges come back unchanged, so the function is total. Upper
  // and lower case sit 32 apart in ASCII, Latin-1 and the main Greek and Cyrillic blocks.
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  // 0xD7 is the multiplication sign, which sits among the capital letters but has no lower case.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    // Latin Extended-A mostly alternates upper and lower case, with the capital on the even code
    // point: 0x100 becomes 0x101. In these two stretches the capital is the odd one, so 0x139
    // becomes 0x13A and 0x148 stays as it is.
    bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (odd_upper) return (c & 1) ? c + 1 : c;
    return (c & 1) ? c : c + 1;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // The first sixteen Cyrillic capitals lie 80 below their small letters, for example 0x401 to
  // 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Decodes one UTF-8 sequence at a time, maps the code point and encodes it again. Only sequences
// of two and three bytes are decoded beyond ASCII, which covers every range that to_lower_cp
// changes.
std::string unicode_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    std::size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < s.size()) {
      cp = ((b & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if ((b & 0xF0) == 0xE0 && i + 2 < s.size()) {
      cp = ((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      len = 3;
    } else {
      // Four-byte sequences, stray continuation bytes and sequences cut off by the end of the
      // string are copied byte by byte, so they reach the output unaltered and the loop still
      // advances.
      out.push_back(s[i]);
      ++i;
      continue;
    }
    append_utf8(out, to_lower_cp(cp));
    i += len;
  }
  return out;
}

// Keywords that parse_custom_ident refuses, compared without regard to ASCII case.
bool is_css_wide(std::string_view v) {
  return eq_ignore_ascii_case(v, "initial") || eq_ignore_ascii_case(v, "inherit") ||
         eq_ignore_ascii_case(v, "unset") || eq_ignore_ascii_case(v, "revert") ||
         eq_ignore_ascii_case(v, "default");
}

}  // namespace

PResult<Ident> Parser::parse_ident() {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::Ident) return Err{expected(cur_span(), "Ident")};
  TokenAndSpan tok = *bump();
  return Ident{tok.span, tok.token.value, tok.token.raw};
}

// The keyword test runs on the decoded value after the token is consumed, so a refused name such
// as "Inherit" is already behind the cursor when the error is returned.
PResult<CustomIdent> Parser::parse_custom_ident() {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::Ident) return Err{expected(cur_span(), "Ident")};
  TokenAndSpan tok = *bump();
  if (is_css_wide(tok.token.value.str()))
    return Err{error_invalid_custom_ident(tok.span, tok.token.value)};
  return CustomIdent{tok.span, tok.token.value, tok.token.raw};
}

// The stored value loses its "--" prefix while the raw text keeps it: "--foo" gives the value
// "foo". parse_custom_property_name makes the same checks but keeps the prefix in the value, so
// the two results cannot be compared directly.
PResult<DashedIdent> Parser::parse_dashed_ident() {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::Ident) return Err{expected(cur_span(), "Ident")};
  TokenAndSpan tok = *bump();
  std::string_view v = tok.token.value.str();
  if (v.size() < 2 || v.substr(0, 2) != "--")
    return Err{expected(tok.span, "'--' at the start of dashed-ident")};
  if (v.size() == 2) return Err{expected(tok.span, "dashed-ident must be at least 3 characters")};
  return DashedIdent{tok.span, input_atom(v.substr(2)), tok.token.raw};
}

PResult<CustomPropertyName> Parser::parse_custom_property_name() {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::Ident) return Err{expected(cur_span(), "Ident")};
  TokenAndSpan tok = *bump();
  std::string_view v = tok.token.value.str();
  if (v.size() < 2 || v.substr(0, 2) != "--")
    return Err{expected(tok.span, "'--' at the start of custom property name")};
  if (v.size() == 2)
    return Err{expected(tok.span, "valid dashed, '--' is not valid custom property name")};
  return CustomPropertyName{tok.span, tok.token.value, tok.token.raw};
}

PResult<Str> Parser::parse_str() {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::String) return Err{expected(cur_span(), "string token")};
  TokenAndSpan tok = *bump();
  return Str{tok.span, tok.token.value, tok.token.raw};
}

// Handles two token shapes. An unquoted url arrives as a single Url token, whereas a quoted one
// arrives as a Function token followed by a string, optional modifiers and a closing parenthesis.
PResult<Url> Parser::parse_url() {
  auto* t = cur();
  if (!t || (t->token.kind != TokenKind::Url && t->token.kind != TokenKind::Function))
    return Err{expected(cur_span(), "url or function (with 'url' or 'src' name) token")};
  if (t->token.kind == TokenKind::Url) {
    TokenAndSpan tok = *bump();
    Span s = tok.span;
    uint32_t n = static_cast<uint32_t>(tok.token.url_raw_name().size());
    Url u;
    u.span = s;
    u.name = Ident{Span(s.lo, s.lo + n), input_atom("url"), tok.token.url_raw_name()};
    // The value lies between the parentheses. For url(a.png) at 10..20, n is 3, the name covers
    // 10..13 and the value 14..19. If nothing follows the opening parenthesis, the span collapses
    // to an empty one instead of ending before it starts.
    UrlValueRaw raw{Span(s.lo + n + 1, s.hi.value > s.lo.value + n + 1 ? s.hi - 1 : s.lo + n + 1),
                    tok.token.value, tok.token.url_raw_value()};
    u.value = Box<UrlValue>(UrlValue(std::move(raw)));
    return u;
  }
  std::string_view f = t->token.value.str();
  if (!eq_ignore_ascii_case(f, "url") && !eq_ignore_ascii_case(f, "src")) {
    TokenAndSpan tok = *bump();
    return Err{expected(tok.span, "'url' or 'src' name of a function token")};
  }
  TokenAndSpan tok = *bump();
  Url u;
  // The function token's span includes the opening parenthesis, so the name ends one position
  // earlier.
  u.name = Ident{Span(tok.span.lo, tok.span.hi - 1), tok.token.value, tok.token.raw};
  skip_ws();
  if (is_eof()) return Err{eof_error()};
  // The string is optional. In src(var(--x)) the value stays unset and var(--x) is collected as a
  // modifier by the loop below.
  if (cur_is(TokenKind::String)) {
    Str s = QUARN_TRY(parse_str());
    u.value = Box<UrlValue>(UrlValue(std::move(s)));
  }
  skip_ws();
  Vec<UrlModifier> mods;
  for (;;) {
    auto* c = cur();
    // Input that ends before the closing parenthesis is an error, not an implied close.
    if (!c) return Err{eof_error()};
    if (c->token.kind == TokenKind::RParen) {
      bump();
      break;
    }
    if (c->token.kind == TokenKind::Ident) {
      mods.push_back(UrlModifier(QUARN_TRY(parse_ident())));
    } else if (c->token.kind == TokenKind::Function) {
      mods.push_back(UrlModifier(QUARN_TRY(parse_function())));
    } else {
      return Err{expected(c->span, "ident or function")};
    }
    skip_ws();
  }
  // The full span can be set only now, once the closing parenthesis has been consumed.
  u.span = Span(tok.span.lo, last_pos());
  u.modifiers = std::move(mods);
  return u;
}

// Accepts either one string or a run of identifiers such as Times New Roman. Each word passes
// through parse_custom_ident, so a CSS-wide keyword anywhere in the run fails the whole name.
PResult<FontFamilyName> Parser::parse_font_family_name() {
  auto* t = cur();
  if (!t) return Err{eof_error()};
  if (t->token.kind == TokenKind::String) return FontFamilyName(QUARN_TRY(parse_str()));
  if (t->token.kind != TokenKind::Ident)
    return Err{expected(t->span, "'string' or 'ident' tokens")};
  BytePos start = t->span.lo;
  SequenceOfCustomIdents seq;
  seq.value.push_back(QUARN_TRY(parse_custom_ident()));
  for (;;) {
    // Whitespace is skipped before looking for another word, so the whitespace after the last word
    // is consumed too.
    skip_ws();
    if (!cur_is(TokenKind::Ident)) break;
    seq.value.push_back(QUARN_TRY(parse_custom_ident()));
  }
  seq.span = Span(start, last_pos());
  return FontFamilyName(std::move(seq));
}

// ---- numbers

PResult<Number> Parser::parse_number() {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::Number)
    return Err{new_error(cur_span(), ErrorKind::ExpectedNumber)};
  TokenAndSpan tok = *bump();
  return Number{tok.span, tok.token.number, tok.token.raw};
}

PResult<Percentage> Parser::parse_percentage() {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::Percentage)
    return Err{expected(cur_span(), "percentage token")};
  TokenAndSpan tok = *bump();
  // The inner number's span leaves out the percent sign: 50% at 5..8 gives a number at 5..7.
  return Percentage{tok.span,
                    Number{Span(tok.span.lo, tok.span.hi - 1), tok.token.number, tok.token.raw}};
}

PResult<AlphaValue> Parser::parse_alpha_value() {
  auto* t = cur();
  if (t && t->token.kind == TokenKind::Percentage) return AlphaValue(QUARN_TRY(parse_percentage()));
  if (t && t->token.kind == TokenKind::Number) return AlphaValue(QUARN_TRY(parse_number()));
  return Err{expected(cur_span(), "percentage or number token")};
}

PResult<Delimiter> Parser::parse_delimiter() {
  auto* t = cur();
  DelimiterValue v;
  if (t && t->token.kind == TokenKind::Comma)
    v = DelimiterValue::Comma;
  else if (t && t->token.is_delim('/'))
    v = DelimiterValue::Slash;
  else if (t && t->token.kind == TokenKind::Semi)
    v = DelimiterValue::Semicolon;
  else
    return Err{expected(cur_span(), "',', '/' or ';' delim token")};
  TokenAndSpan tok = *bump();
  return Delimiter{tok.span, v};
}

namespace {
// Splits one dimension token into number and unit by counting back from its end by the length of
// the raw unit. For 10px at 5..9 the number covers 5..7 and the unit 7..9. The raw length is
// needed because an escaped unit takes more source text than its decoded value. unit_value is
// passed separately so a caller can normalise it while the raw spelling survives.
template <class T>
T make_dimension(const TokenAndSpan& tok, Atom unit_value) {
  uint32_t u = static_cast<uint32_t>(tok.token.raw_unit().size());
  Span s = tok.span;
  T d;
  d.span = s;
  d.value = Number{Span(s.lo, s.hi - u), tok.token.number, tok.token.raw_value()};
  d.unit = Ident{Span(s.hi - u, s.hi), unit_value, tok.token.raw_unit()};
  return d;
}
}  // namespace

// A null test accepts every unit. Otherwise the unit is tested after the token is consumed, and a
// mismatch reports text at the token's span.
template <class T>
PResult<T> Parser::parse_dimension_as(bool (*test)(std::string_view), const char* text) {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::Dimension)
    return Err{expected(cur_span(), "dimension token")};
  TokenAndSpan tok = *bump();
  if (test && !test(tok.token.unit().str())) return Err{expected(tok.span, text)};
  return make_dimension<T>(tok, tok.token.unit());
}

PResult<Angle> Parser::parse_angle() {
  return parse_dimension_as<Angle>(is_angle_unit, "'deg', 'grad', 'rad' or 'turn' units");
}
PResult<Time> Parser::parse_time() {
  return parse_dimension_as<Time>(is_time_unit, "'s' or 'ms' units");
}
PResult<Frequency> Parser::parse_frequency() {
  return parse_dimension_as<Frequency>(is_frequency_unit, "'Hz' or 'kHz' units");
}
PResult<Resolution> Parser::parse_resolution() {
  return parse_dimension_as<Resolution>(is_resolution_unit, "'dpi', 'dpcm', 'dppx' or 'x' units");
}
PResult<Flex> Parser::parse_flex() {
  return parse_dimension_as<Flex>(is_flex_unit, "'fr' unit");
}
// Lower-cases the unit's value so that spellings differing only in case compare equal: 10FOO
// stores "foo", with "FOO" kept as raw text.
PResult<UnknownDimension> Parser::parse_unknown_dimension() {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::Dimension)
    return Err{expected(cur_span(), "dimension token")};
  TokenAndSpan tok = *bump();
  return make_dimension<UnknownDimension>(tok, input_atom(unicode_lower(tok.token.unit().str())));
}

// Picks the node type by peeking at the unit, and the token is consumed only in the chosen branch.
// Because each predicate has already matched, the typed parser called next will not refuse the
// unit.
PResult<Dimension> Parser::parse_dimension() {
  auto* t = cur();
  if (!t || t->token.kind != TokenKind::Dimension)
    return Err{expected(cur_span(), "dimension token")};
  std::string_view unit = t->token.unit().str();
  // Container units count as lengths only inside a container at-rule. Elsewhere they go on through
  // the tests below and, if none matches, become an unknown dimension.
  if (is_length_unit(unit) || (ctx.in_container_at_rule && is_container_length_unit(unit))) {
    TokenAndSpan tok = *bump();
    return Dimension(make_dimension<Length>(tok, tok.token.unit()));
  }
  if (is_angle_unit(unit)) return Dimension(QUARN_TRY(parse_angle()));
  if (is_time_unit(unit)) return Dimension(QUARN_TRY(parse_time()));
  if (is_frequency_unit(unit)) return Dimension(QUARN_TRY(parse_frequency()));
  if (is_resolution_unit(unit)) return Dimension(QUARN_TRY(parse_resolution()));
  if (is_flex_unit(unit)) return Dimension(QUARN_TRY(parse_flex()));
  return Dimension(QUARN_TRY(parse_unknown_dimension()));
}

// A bare number is kept as a number, and a dimension must be an angle: 120 and 120deg are
// accepted, 120px is an error.
PResult<Hue> Parser::parse_hue() {
  auto* t = cur();
  if (t && t->token.kind == TokenKind::Number) return Hue(QUARN_TRY(parse_number()));
  if (t && t->token.kind == TokenKind::Dimension) return Hue(QUARN_TRY(parse_angle()));
  return Err{expected(cur_span(), "number or dimension token")};
}

// ---- colours

PResult<Color> Parser::parse_color() {
  // Taken before anything is consumed, so the error at the end points to where the colour began
  // even if parse_absolute_color_base has moved on.
  Span start = cur_span();
  auto* t = cur();
  if (!t) return Err{new_error(start, ErrorKind::Eof)};
  // These keywords must be caught first, since parse_absolute_color_base accepts only named
  // colours and 'transparent' as identifiers.
  if (t->token.kind == TokenKind::Ident &&
      (eq_ignore_ascii_case(t->token.value.str(), "currentcolor") ||
       is_system_color(t->token.value.str())))
    return Color::make_current_color_or_system_color(QUARN_TRY(parse_ident()));
  if (t->token.kind == TokenKind::Function &&
      eq_ignore_ascii_case(t->token.value.str(), "device-cmyk"))
    return Color::make_function(QUARN_TRY(parse_function()));
  auto base = parse_absolute_color_base();
  if (base) return Color(std::move(base).value());
  // Replaces whatever error the base parser gave with one that lists all the forms allowed here.
  return Err{expected(
      start,
      "hash, ident (with named color, system color, 'transparent' or 'currentColor' value) or "
      "function (with color function name) token")};
}

// The subset of colours that does not depend on context, so currentColor and system colours are
// refused. A refused identifier stays unconsumed, while a hash with a non-hex character has
// already been consumed.
PResult<AbsoluteColorBase> Parser::parse_absolute_color_base() {
  auto* t = cur();
  if (t && t->token.kind == TokenKind::Function && is_color_function_name(t->token.value.str()))
    return AbsoluteColorBase::make_function(QUARN_TRY(parse_function()));
  if (t && t->token.kind == TokenKind::Hash) {
    TokenAndSpan tok = *bump();
    for (char c : tok.token.value.str())
      if (!css_is_hex(static_cast<unsigned char>(c)))
        return Err{new_error(tok.span, ErrorKind::Unexpected, "character in hex color")};
    return AbsoluteColorBase(HexColor{tok.span, tok.token.value, tok.token.raw});
  }
  if (t && t->token.kind == TokenKind::Ident) {
    std::string_view v = t->token.value.str();
    if (!is_named_color(v) && !eq_ignore_ascii_case(v, "transparent"))
      return Err{expected(t->span, "known named color or 'transparent' keyword")};
    return AbsoluteColorBase::make_named_color_or_transparent(QUARN_TRY(parse_ident()));
  }
  return Err{expected(
      cur_span(),
      "hash, ident (with named color or 'transparent' value) or function (with color function "
      "name) token")};
}

}  // namespace quarn::css
