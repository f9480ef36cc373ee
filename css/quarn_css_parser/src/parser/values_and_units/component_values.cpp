// Typed component values, function arguments by name, math functions,
// colour-function arguments, unicode ranges and the re-parse utilities.
#include <absl/container/inlined_vector.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "quarn/common/stack_guard.h"
#include "quarn/css/parser/parser.h"

namespace quarn::css {

namespace {

Error expected(Span s, const char* text) {
  return new_error(s, ErrorKind::Expected, text);
}

// Converts in three stages: NaN gives 0, the value is rounded, then clamped to the int64_t range.
// For example 2.5 gives 3 and -2.5 gives -3.
int64_t to_i64(double v) {
  if (std::isnan(v)) return 0;
  double r = std::round(v);  // halves away from zero
  // The bound is 2^63, since the largest int64_t has no exact double. Casting a double outside the
  // target range is undefined behaviour, so both comparisons must come before the cast.
  if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

// Names are matched without regard to case, so callers can pass the token's text as it stands. A
// match means that the final value is unknown at parse time, which is why the colour code relaxes
// its checks once it has seen one.
bool is_var_like(std::string_view name) {
  return eq_ignore_ascii_case(name, "var") || eq_ignore_ascii_case(name, "env") ||
         eq_ignore_ascii_case(name, "constant");
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  // Changes A to Z and nothing else, whatever the locale. The bytes of a multi-byte UTF-8
  // character pass through as they are, so non-ASCII names stay intact.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// A delimiter, at-keyword or CDO/CDC is a sound token the value grammar has
// no node for (`type(<number>)`, `a + b`): the function or block holding it
// keeps its contents as written, which is no error.
bool keeps_as_written(const Token& t) {
  switch (t.kind) {
    case TokenKind::Delim:
      // The slash is left out because parse_component_value() does have a node for it: it becomes
      // a delimiter value.
      return t.delim != '/';
    case TokenKind::AtKeyword:
    case TokenKind::CDO:
    case TokenKind::CDC:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Looks at the current token and hands over to the parser for that kind without consuming it
// first, so each callee sees its own opening token. A failure may come from deep inside a callee,
// so a caller that wants to try something else must save the buffer state beforehand, as
// parse_plain_arguments() does.
PResult<ComponentValue> Parser::parse_component_value() {
  skip_ws();
  auto* t = cur();
  if (!t) return Err{eof_error()};
  const Token& tok = t->token;
  switch (tok.kind) {
    case TokenKind::Ident: {
      std::string_view v = tok.value.str();
      // This test comes before the one for plain identifiers, so a bare `--` also counts as dashed
      // here.
      if (v.size() >= 2 && v[0] == '-' && v[1] == '-')
        return ComponentValue(QUARN_TRY(parse_dashed_ident()));
      // A range such as `u+26` reaches the parser as the identifier `u` and the number `+26`, and
      // `u+a5` as `u`, `+` and `a5`. The token after the `u` therefore decides; a `u` followed by
      // anything else is an ordinary identifier.
      if (v.size() == 1 && (v[0] == 'u' || v[0] == 'U')) {
        auto* n = peek();
        if (n && (n->token.is_delim('+') || n->token.kind == TokenKind::Number ||
                  n->token.kind == TokenKind::Dimension))
          return ComponentValue(QUARN_TRY(parse_unicode_range()));
      }
      return ComponentValue(QUARN_TRY(parse_ident()));
    }
    case TokenKind::Function: {
      std::string name = ascii_lower(tok.value.str());
      // `url("a.png")` with a quoted string is tokenized as a function, while the unquoted form is
      // a single Url token. Both end up in parse_url().
      if (name == "url" || name == "src") return ComponentValue(QUARN_TRY(parse_url()));
      if (is_color_function_name(name) || name == "device-cmyk")
        return ComponentValue(QUARN_TRY(parse_color()));
      return ComponentValue(QUARN_TRY(parse_function()));
    }
    case TokenKind::Hash:
      return ComponentValue(QUARN_TRY(parse_color()));
    case TokenKind::String:
      return ComponentValue(QUARN_TRY(parse_str()));
    case TokenKind::Url:
      return ComponentValue(QUARN_TRY(parse_url()));
    case TokenKind::Number: {
      // An integer beyond 64 bits is kept as the number it is, not saturated.
      if (tok.type_flag == NumberType::Number || !(std::fabs(tok.number) < 0x1p63))
        return ComponentValue(QUARN_TRY(parse_number()));
      // What gets here is flagged as an integer and lies strictly between -2^63 and 2^63, so
      // to_i64() does not clamp it. The token is copied out of the buffer, and its raw text is
      // kept beside the value.
      TokenAndSpan b = *bump();
      return ComponentValue(Integer{b.span, to_i64(b.token.number), b.token.raw});
    }
    case TokenKind::Percentage:
      return ComponentValue(QUARN_TRY(parse_percentage()));
    case TokenKind::Dimension:
      return ComponentValue(QUARN_TRY(parse_dimension()));
    case TokenKind::Semi:
    case TokenKind::Comma:
      return ComponentValue(QUARN_TRY(parse_delimiter()));
    case TokenKind::Delim:
      // Other delimiters leave the switch and become the error below. Callers that can keep such
      // tokens test for them with keeps_as_written().
      if (tok.delim == '/') return ComponentValue(QUARN_TRY(parse_delimiter()));
      break;
    case TokenKind::LBracket:
    case TokenKind::LParen:
    case TokenKind::LBrace:
      return parse_simple_block_value();
    default:
      break;
  }
  // The offending token is not consumed, so the caller can still inspect it.
  return Err{expected(t->span, "Declaration value")};
}

// Works in two passes: the block is first read with its contents as they come, then those contents
// are parsed again into typed values. If the second pass fails, the block is still returned with
// its first contents, so an error inside the brackets does not fail the value around it.
PResult<ComponentValue> Parser::parse_simple_block_value() {
  SimpleBlock block = QUARN_TRY(parse_simple_block());
  // An empty block has no first child to take a position from, hence the zero.
  BytePos start = block.value.empty() ? BytePos(0) : span_of(block.value.front()).lo;
  auto r =
      parse_according_to_grammar(block.value, start, [](Parser& p) -> PResult<Vec<ComponentValue>> {
        Vec<ComponentValue> out;
        for (;;) {
          p.skip_ws();
          if (p.is_eof()) return out;
          // Must come before parse_component_value(), which would report such a token as a real
          // error. Ignore drops the whole typed list, including the values already gathered, and
          // leaves the block as it was first read.
          if (keeps_as_written(p.cur()->token)) return Err{new_error(Span(), ErrorKind::Ignore)};
          // Blocks nest through this call, so input such as `[[[[` recurses once per bracket. The
          // wrapper makes sure that there is enough stack for each level.
          out.push_back(
              QUARN_TRY(ensure_sufficient_stack([&] { return p.parse_component_value(); })));
        }
      });
  // There are three outcomes: typed contents replace the first ones, Ignore keeps them silently,
  // and any other error is recorded while they are kept.
  if (r) {
    block.value = std::move(r).value();
  } else if (r.error().kind != ErrorKind::Ignore) {
    record(std::move(r).error());
  }
  return ComponentValue(std::move(block));
}

// ---------------------------------------------------------------- arguments

PResult<Vec<ComponentValue>> Parser::parse_function_arguments(const FunctionName& fname) {
  // Author-defined `--name()` functions have no known grammar. Ignore signals that there is no
  // typed result but also nothing to report, which is why its span is empty.
  if (fname.is_dashed_ident()) return Err{new_error(Span(), ErrorKind::Ignore)};
  std::string name = ascii_lower(fname.ident().value.str());
  if (is_math_function(name)) return parse_math_arguments(name);
  if (name == "rgb" || name == "rgba" || name == "hsl" || name == "hsla" || name == "hwb" ||
      name == "lab" || name == "lch" || name == "oklab" || name == "oklch" ||
      name == "device-cmyk" || name == "color") {
    Vec<ComponentValue> out = QUARN_TRY(parse_color_arguments(name));
    // What follows the last channel is no part of the colour: the function
    // stays as written, with the error.
    skip_ws();
    if (!is_eof())
      return Err{new_error(cur_span(), ErrorKind::Unexpected, "tokens in color function")};
    return out;
  }
  if (name == "element" || name == "-moz-element") {
    Vec<ComponentValue> out;
    skip_ws();
    // Empty parentheses are accepted and give an empty list; otherwise the argument must be an id
    // such as `#hero` or a var-like function.
    if (is_eof()) return out;
    auto* t = cur();
    if (t->token.kind == TokenKind::Function && is_var_like(t->token.value.str()))
      out.push_back(ComponentValue(QUARN_TRY(parse_function())));
    else if (t->token.kind == TokenKind::Hash)
      out.push_back(ComponentValue(QUARN_TRY(parse_id_selector())));
    else
      return Err{expected(t->span, "Declaration value")};
    skip_ws();
    return out;
  }
  if (name == "selector" && ctx.in_supports_selector) {
    Vec<ComponentValue> out;
    skip_ws();
    out.push_back(ComponentValue(QUARN_TRY(parse_complex_selector())));
    skip_ws();
    return out;
  }
  if (name == "supports" && ctx.in_import_at_rule) {
    Vec<ComponentValue> out;
    skip_ws();
    if (is_eof()) return out;
    // The declaration is tried first, so `supports(display: grid)` becomes a declaration.
    // `supports(not (display: grid))` fails that attempt and is read again from the same place as
    // a condition.
    BufferState snap = buffer_state();
    std::size_t nerr = errors.size();
    auto d = parse_declaration();
    if (d) {
      out.push_back(ComponentValue(std::move(d).value()));
      skip_ws();
      return out;
    }
    // Both the error list and the input have to go back. Without the first, the failed attempt
    // would leave errors behind for input that the second attempt accepts.
    errors.resize(nerr);
    input_reset(snap);
    out.push_back(ComponentValue(QUARN_TRY(parse_supports_condition())));
    return out;
  }
  if (name == "layer" && ctx.in_import_at_rule) {
    static const char* kText =
        "layer function inside @import expected to have exactly one ident argument";
    Vec<ComponentValue> out;
    skip_ws();
    // There is no token to point at, so the error gets a zero-width span at the last position.
    if (is_eof()) return Err{expected(Span(last_pos(), last_pos()), kText)};
    out.push_back(ComponentValue(QUARN_TRY(parse_layer_name())));
    skip_ws();
    if (!is_eof()) return Err{expected(cur_span(), kText)};
    return out;
  }
  return parse_plain_arguments();
}

// Reads values until the end of the input, with no rule on their number or on what separates them:
// commas are values in the list like the others.
PResult<Vec<ComponentValue>> Parser::parse_plain_arguments() {
  Vec<ComponentValue> out;
  for (;;) {
    skip_ws();
    if (is_eof()) return out;
    // Taken after the whitespace is skipped, so a reset lands exactly on the first token of the
    // value that failed.
    BufferState snap = buffer_state();
    std::size_t nerr = errors.size();
    auto v = parse_component_value();
    if (v) {
      out.push_back(std::move(v).value());
      continue;
    }
    // The inner error is thrown away. The error returned below points instead at the start of the
    // value that could not be read.
    errors.resize(nerr);
    input_reset(snap);
    // Cannot be null: the end of input was ruled out before the snapshot, and the reset returns to
    // that point.
    auto* t = cur();
    // These tokens are kept raw in the list. With legacy_ie on, `opacity=50` gives three entries:
    // an identifier, the `=` token and an integer. With it off, the `=` reaches the next test and
    // the function is kept as written.
    if (t->token.kind == TokenKind::Colon || (config.legacy_ie && t->token.is_delim('='))) {
      out.push_back(ComponentValue(*bump()));
      continue;
    }
    if (keeps_as_written(t->token)) return Err{new_error(Span(), ErrorKind::Ignore)};
    return Err{expected(t->span, "Declaration value")};
  }
}

// ---------------------------------------------------------------- math

PResult<CalcSum> Parser::parse_calc_sum() {
  // Parentheses lead from parse_calc_value() back to this method, so the depth of the recursion is
  // set by the input and needs the stack check.
  return ensure_sufficient_stack([&]() -> PResult<CalcSum> {
    BytePos start = cur() ? cur()->span.lo : last_pos();
    CalcSum sum;
    // Operands and operators share one flat list that starts and ends with an operand. Precedence
    // comes from nesting: `1 + 2 * 3` gives a sum of the product `1`, the operator `+` and the
    // product `2 * 3`.
    sum.expressions.push_back(CalcSumItem(QUARN_TRY(parse_calc_product())));
    BytePos end = last_pos();
    for (;;) {
      skip_ws();
      auto* t = cur();
      // Only a sign that stands as its own token continues the sum. In `1 +2` the tokenizer makes
      // `+2` a signed number, so the sum ends after `1` and the rest is left to the caller; calc()
      // then reports it as an unexpected value.
      if (!t || !(t->token.is_delim('+') || t->token.is_delim('-'))) break;
      sum.expressions.push_back(CalcSumItem(QUARN_TRY(parse_calc_operator())));
      skip_ws();
      sum.expressions.push_back(CalcSumItem(QUARN_TRY(parse_calc_product())));
      end = last_pos();
    }
    sum.span = Span(start, end);
    return sum;
  });
}

PResult<CalcProduct> Parser::parse_calc_product() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  CalcProduct p;
  p.expressions.push_back(CalcProductItem(QUARN_TRY(parse_calc_value())));
  // Taken before the whitespace is skipped, so the span ends with the last factor and not with the
  // blanks after it.
  BytePos end = last_pos();
  for (;;) {
    skip_ws();
    auto* t = cur();
    // A `+` or `-` ends the product without being consumed, and parse_calc_sum() picks it up. `2 *
    // 3 / 4` stays one flat list of five items.
    if (!t || !(t->token.is_delim('*') || t->token.is_delim('/'))) break;
    p.expressions.push_back(CalcProductItem(QUARN_TRY(parse_calc_operator())));
    skip_ws();
    p.expressions.push_back(CalcProductItem(QUARN_TRY(parse_calc_value())));
    end = last_pos();
  }
  p.span = Span(start, end);
  return p;
}

// Accepts all four operators. Which of them may appear at a given level is decided by the sum and
// product loops, which look at the token before calling.
PResult<CalcOperator> Parser::parse_calc_operator() {
  auto* t = cur();
  if (!t) return Err{eof_error()};
  CalcOperatorKind k;
  if (t->token.is_delim('+'))
    k = CalcOperatorKind::Plus;
  else if (t->token.is_delim('-'))
    k = CalcOperatorKind::Minus;
  else if (t->token.is_delim('*'))
    k = CalcOperatorKind::Multiply;
  else if (t->token.is_delim('/'))
    k = CalcOperatorKind::Divide;
  else
    return Err{expected(t->span, "'+', '-', '*' or '/' delim tokens")};
  TokenAndSpan b = *bump();
  return CalcOperator{b.span, k};
}

// Does not skip leading whitespace: the caller must do so, or the whitespace token ends in the
// error of the default case.
PResult<CalcValue> Parser::parse_calc_value() {
  auto* t = cur();
  if (!t) return Err{eof_error()};
  switch (t->token.kind) {
    case TokenKind::Ident: {
      std::string_view v = t->token.value.str();
      // `-infinity` is listed because the hyphen belongs to the identifier token. Other constants
      // cannot be negated that way: `-pi` is a single unknown identifier and gives the error.
      if (eq_ignore_ascii_case(v, "e") || eq_ignore_ascii_case(v, "pi") ||
          eq_ignore_ascii_case(v, "nan") || eq_ignore_ascii_case(v, "infinity") ||
          eq_ignore_ascii_case(v, "-infinity"))
        return CalcValue::make_constant(QUARN_TRY(parse_ident()));
      return Err{expected(t->span, "'e', 'pi', 'infinity', '-infinity' or 'NaN', ident tokens")};
    }
    case TokenKind::Function:
      return CalcValue(QUARN_TRY(parse_function()));
    case TokenKind::Number:
      return CalcValue(QUARN_TRY(parse_number()));
    case TokenKind::Percentage:
      return CalcValue(QUARN_TRY(parse_percentage()));
    case TokenKind::Dimension:
      return CalcValue(QUARN_TRY(parse_dimension()));
    // A parenthesised group becomes a nested sum, which keeps its precedence inside a product: `(1
    // + 2) * 3` is a product whose first item is that sum.
    case TokenKind::LParen: {
      BytePos start = t->span.lo;
      bump();
      skip_ws();
      CalcSum inner = QUARN_TRY(parse_calc_sum());
      skip_ws();
      if (!cur_is(TokenKind::RParen))
        return Err{new_error(cur_span(), ErrorKind::ExpectedButGot, "\")\"")};
      bump();
      // Widens the span to take in both parentheses. If `(1 + 2)` starts at byte 10, the inner sum
      // first starts at 11 and ends up covering 10 to 17.
      inner.span = Span(start, last_pos());
      return CalcValue(std::move(inner));
    }
    default:
      return Err{expected(
          t->span, "'number', 'dimension', 'percentage', 'ident', '(' or 'function' tokens")};
  }
}

// Expects a lowercase name that is_math_function() accepts. Commas are stored between the sums, so
// `clamp(1px, 2px, 3px)` gives five entries and the list can be written out in order.
PResult<Vec<ComponentValue>> Parser::parse_math_arguments(std::string_view name) {
  Vec<ComponentValue> out;
  auto sum = [&]() -> PResult<Unit> {
    out.push_back(ComponentValue(QUARN_TRY(parse_calc_sum())));
    return ok();
  };
  auto comma = [&]() -> PResult<Unit> {
    if (!cur_is(TokenKind::Comma)) return Err{expected(cur_span(), "',' delim token")};
    out.push_back(ComponentValue(QUARN_TRY(parse_delimiter())));
    return ok();
  };
  skip_ws();
  if (name == "min" || name == "max" || name == "hypot") {
    // At least one sum is required, and another one after each comma, so `min(1px,)` fails when
    // the second sum meets the end of the input.
    QUARN_TRY(sum());
    for (;;) {
      skip_ws();
      if (!cur_is(TokenKind::Comma)) break;
      QUARN_TRY(comma());
      skip_ws();
      QUARN_TRY(sum());
    }
    if (!is_eof()) return Err{new_error(cur_span(), ErrorKind::Unexpected, "value")};
    return out;
  }
  if (name == "mod" || name == "rem" || name == "pow" || name == "atan2") {
    QUARN_TRY(sum());
    skip_ws();
    QUARN_TRY(comma());
    skip_ws();
    QUARN_TRY(sum());
    skip_ws();
    return out;
  }
  if (name == "clamp") {
    QUARN_TRY(sum());
    skip_ws();
    QUARN_TRY(comma());
    skip_ws();
    QUARN_TRY(sum());
    skip_ws();
    QUARN_TRY(comma());
    skip_ws();
    QUARN_TRY(sum());
    skip_ws();
    return out;
  }
  if (name == "round") {
    // A leading identifier is taken as the rounding strategy and must be followed by a comma, as
    // in `round(up, 7px, 2px)`. The name itself is not checked here.
    if (cur_is(TokenKind::Ident)) {
      out.push_back(ComponentValue(QUARN_TRY(parse_ident())));
      skip_ws();
      QUARN_TRY(comma());
      skip_ws();
    }
    QUARN_TRY(sum());
    skip_ws();
    QUARN_TRY(comma());
    skip_ws();
    QUARN_TRY(sum());
    skip_ws();
    return out;
  }
  if (name == "log") {
    QUARN_TRY(sum());
    skip_ws();
    // The base is optional: `log(8)` gives one entry, `log(8, 2)` gives three.
    if (cur_is(TokenKind::Comma)) {
      QUARN_TRY(comma());
      skip_ws();
      QUARN_TRY(sum());
    }
    skip_ws();
    return out;
  }
  // The remaining math functions, calc() among them, take exactly one sum, and anything after it
  // is an error.
  QUARN_TRY(sum());
  skip_ws();
  if (!is_eof()) return Err{new_error(cur_span(), ErrorKind::Unexpected, "value")};
  return out;
}

// ---------------------------------------------------------------- colours

namespace {
// Bits that can be combined, though kAlpha and kHue are tested first in the channel check and take
// over from the others. Combining therefore has an effect only for kNum and kPct.
enum ChanAccept : uint8_t { kNum = 1, kPct = 2, kHue = 4, kAlpha = 8 };
}

PResult<CmykComponent> Parser::parse_cmyk_component() {
  auto* t = cur();
  if (t && t->token.kind == TokenKind::Number) return CmykComponent(QUARN_TRY(parse_number()));
  if (t && t->token.kind == TokenKind::Percentage)
    return CmykComponent(QUARN_TRY(parse_percentage()));
  if (t && t->token.kind == TokenKind::Function) {
    // Only math functions pass here. A var() is taken earlier by the caller, which also has to
    // note that it was seen.
    if (is_math_function(t->token.value.str())) return CmykComponent(QUARN_TRY(parse_function()));
    return Err{expected(t->span, "math function token")};
  }
  return Err{expected(cur_span(), "number, function or percentage token")};
}

PResult<Vec<ComponentValue>> Parser::parse_color_arguments(std::string_view name) {
  Vec<ComponentValue> out;
  // Set once a var-like function is read, and not cleared again. One var() can stand for several
  // channels, so from then on channels and commas that are not there are tolerated. `rgb(var(--c)
  // / 50%)` gives three values: the function, the slash and the alpha.
  bool variable = false;
  // One channel: appends its value, or nothing.
  auto channel = [&](uint8_t accept, bool allow_none, const char* text) -> PResult<Unit> {
    auto* t = cur();
    // The end of the input counts as success with nothing appended. Where a channel is required,
    // the calling code has to check for the end itself.
    if (!t) return ok();
    if (t->token.kind == TokenKind::Function && is_var_like(t->token.value.str())) {
      variable = true;
      out.push_back(ComponentValue(QUARN_TRY(parse_function())));
      return ok();
    }
    // Where `none` is allowed, any other identifier is an error, even after a var(). Where it is
    // not allowed, the identifier falls through to the checks below.
    if (t->token.kind == TokenKind::Ident && allow_none) {
      Ident id = QUARN_TRY(parse_ident());
      if (!eq_ignore_ascii_case(id.value.str(), "none"))
        return Err{expected(id.span, "'none' value of an ident token")};
      out.push_back(ComponentValue(std::move(id)));
      return ok();
    }
    if (t->token.kind == TokenKind::Function && is_math_function(t->token.value.str())) {
      out.push_back(ComponentValue(QUARN_TRY(parse_function())));
      return ok();
    }
    TokenKind k = t->token.kind;
    if (accept & kAlpha) {
      if (k == TokenKind::Number || k == TokenKind::Percentage) {
        out.push_back(ComponentValue(QUARN_TRY(parse_alpha_value())));
        return ok();
      }
    } else if (accept & kHue) {
      if (k == TokenKind::Number || k == TokenKind::Dimension) {
        out.push_back(ComponentValue(QUARN_TRY(parse_hue())));
        return ok();
      }
    } else {
      if ((accept & kNum) && k == TokenKind::Number) {
        out.push_back(ComponentValue(QUARN_TRY(parse_number())));
        return ok();
      }
      if ((accept & kPct) && k == TokenKind::Percentage) {
        out.push_back(ComponentValue(QUARN_TRY(parse_percentage())));
        return ok();
      }
    }
    // Succeeds without consuming the token, which leaves it to the next step, for instance the
    // slash before the alpha.
    if (variable) return ok();
    return Err{expected(t->span, text)};
  };
  // Calls `rest` only when there is a current token that is not var-like, so the callbacks may use
  // cur() without a null check.
  auto var_or = [&](auto&& rest) -> PResult<Unit> {
    auto* t = cur();
    if (t && t->token.kind == TokenKind::Function && is_var_like(t->token.value.str())) {
      variable = true;
      out.push_back(ComponentValue(QUARN_TRY(parse_function())));
      return ok();
    }
    if (!t) return ok();
    return rest();
  };
  auto origin = [&]() -> PResult<Unit> {
    return var_or([&]() -> PResult<Unit> {
      out.push_back(ComponentValue(QUARN_TRY(parse_color())));
      return ok();
    });
  };
  auto slash = [&]() { return cur_is_delim('/'); };

  skip_ws();
  if (is_eof()) return Err{eof_error()};
  bool legacy = name == "rgb" || name == "rgba" || name == "hsl" || name == "hsla";
  if (legacy) {
    static const char* kRgb =
        "percentage, number, function (math functions) or ident (with 'none' value) token";
    static const char* kHueText =
        "number, dimension, function (math functions) or ident (with 'none' value) token";
    static const char* kSat =
        "percentage, function (math functions) or ident (with 'none' value) token";
    // Only the four legacy names get here, so the first letter is enough to tell the rgb pair from
    // the hsl pair.
    bool rgb = name[0] == 'r';
    // Cleared by `from` and by an identifier as the first rgb channel, since both belong to the
    // newer syntax without commas. `rgb(none, 0, 0)` thus fails at its first comma.
    bool comma_possible = true;
    if (cur_is_ident("from")) {
      comma_possible = false;
      out.push_back(ComponentValue(QUARN_TRY(parse_ident())));
      skip_ws();
      QUARN_TRY(origin());
      skip_ws();
    }
    if (rgb) {
      if (cur_is(TokenKind::Ident)) comma_possible = false;
      QUARN_TRY(channel(kNum | kPct, true, kRgb));
    } else {
      QUARN_TRY(channel(kHue, true, kHueText));
    }
    skip_ws();
    // Decided by what follows the first channel, and then fixed for the rest of the function. With
    // commas, later rgb channels refuse `none` and the alpha follows a comma; without them, the
    // alpha follows a slash.
    bool comma_syntax = false;
    if (cur_is(TokenKind::Comma)) {
      if (!comma_possible && !variable) return Err{expected(cur_span(), "comma token")};
      comma_syntax = true;
      out.push_back(ComponentValue(QUARN_TRY(parse_delimiter())));
      skip_ws();
    }
    if (rgb)
      QUARN_TRY(channel(kNum | kPct, !comma_syntax, kRgb));
    else
      QUARN_TRY(channel(kPct, true, kSat));
    skip_ws();
    if (comma_syntax) {
      // `rgb(var(--c), 0.5)` ends here with three values, as the variable may hold the other
      // channels. Without a var() the same shape is an error.
      if (variable && is_eof()) return out;
      if (is_eof()) return Err{eof_error()};
      if (cur_is(TokenKind::Comma)) {
        out.push_back(ComponentValue(QUARN_TRY(parse_delimiter())));
        skip_ws();
      } else if (!variable) {
        return Err{expected(cur_span(), "comma token")};
      }
    }
    if (rgb)
      QUARN_TRY(channel(kNum | kPct, !comma_syntax, kRgb));
    else
      QUARN_TRY(channel(kPct, true, kSat));
    skip_ws();
    // `rgb(1, 2, 3, 50%)` takes this path and gives seven values, commas included. After a var()
    // it is entered even without a comma, and the channel call may then append nothing.
    if (comma_syntax && (cur_is(TokenKind::Comma) || variable)) {
      if (cur_is(TokenKind::Comma)) out.push_back(ComponentValue(QUARN_TRY(parse_delimiter())));
      skip_ws();
      QUARN_TRY(channel(kAlpha, false, "percentage, function (math functions) or number token"));
      skip_ws();
      return out;
    }
    // In the comma form a slash is left unread, and parse_function_arguments() reports it as a
    // stray token.
    if (!comma_syntax && slash()) {
      out.push_back(ComponentValue(QUARN_TRY(parse_delimiter())));
      skip_ws();
      QUARN_TRY(channel(kAlpha, true, kRgb));
      skip_ws();
    }
    return out;
  }
  if (name == "color") {
    static const char* kChan =
        "percentage, function (math functions) or ident (with 'none' value) token";
    if (cur_is_ident("from")) {
      out.push_back(ComponentValue(QUARN_TRY(parse_ident())));
      skip_ws();
      QUARN_TRY(origin());
      skip_ws();
    }
    bool custom = false, xyz = false;
    QUARN_TRY(var_or([&]() -> PResult<Unit> {
      auto* t = cur();
      if (t->token.kind != TokenKind::Ident) return Err{expected(t->span, "ident token")};
      std::string_view v = t->token.value.str();
      // A bare `--` is too short to be a custom profile name and goes to parse_ident() instead.
      if (v.size() > 2 && v[0] == '-' && v[1] == '-') {
        custom = true;
        out.push_back(ComponentValue(QUARN_TRY(parse_dashed_ident())));
      } else {
        xyz = eq_ignore_ascii_case(v, "xyz") || eq_ignore_ascii_case(v, "xyz-d50") ||
              eq_ignore_ascii_case(v, "xyz-d65");
        out.push_back(ComponentValue(QUARN_TRY(parse_ident())));
      }
      return ok();
    }));
    skip_ws();
    // The xyz spaces take numbers and refuse percentages. If the space is given by a var() it is
    // unknown, and both are accepted.
    uint8_t acc = xyz ? kNum : (kNum | kPct);
    QUARN_TRY(channel(acc, true, kChan));
    skip_ws();
    if (custom) {
      // A custom profile may have any number of channels, so this loop runs until it meets a token
      // that cannot be one, such as the slash. `color(--p 0.1 0.2 0.3 0.4 / 50%)` gives seven
      // values in all.
      for (;;) {
        auto* t = cur();
        if (!t) break;
        if (t->token.kind == TokenKind::Ident) {
          Ident id = QUARN_TRY(parse_ident());
          if (!eq_ignore_ascii_case(id.value.str(), "none"))
            return Err{expected(id.span, "'none' value of an ident token")};
          out.push_back(ComponentValue(std::move(id)));
        } else if (t->token.kind == TokenKind::Function &&
                   (is_math_function(t->token.value.str()) || is_var_like(t->token.value.str()))) {
          out.push_back(ComponentValue(QUARN_TRY(parse_function())));
        } else if (t->token.kind == TokenKind::Number) {
          out.push_back(ComponentValue(QUARN_TRY(parse_number())));
        } else if (t->token.kind == TokenKind::Percentage) {
          out.push_back(ComponentValue(QUARN_TRY(parse_percentage())));
        } else {
          break;
        }
        skip_ws();
      }
    } else {
      QUARN_TRY(channel(acc, true, kChan));
      skip_ws();
      QUARN_TRY(channel(acc, true, kChan));
      skip_ws();
    }
    if (slash()) {
      out.push_back(ComponentValue(QUARN_TRY(parse_delimiter())));
      skip_ws();
      QUARN_TRY(channel(
          kAlpha, true,
          "percentage, number, function (math functions) or ident (with 'none' value) token"));
      skip_ws();
    }
    skip_ws();
    return out;
  }
  // hwb, lab, lch, oklab, oklch, device-cmyk
  bool cmyk = name == "device-cmyk";
  if (!cmyk && cur_is_ident("from")) {
    out.push_back(ComponentValue(QUARN_TRY(parse_ident())));
    skip_ws();
    QUARN_TRY(origin());
    skip_ws();
  }
  auto component = [&]() -> PResult<Unit> {
    return var_or([&]() -> PResult<Unit> {
      out.push_back(ComponentValue(QUARN_TRY(parse_cmyk_component())));
      return ok();
    });
  };
  struct Chan {
    uint8_t accept;
    const char* text;
  };
  // Holds three entries although device-cmyk has four components. The loop below goes to index 3
  // only for device-cmyk, and that case does not read the array.
  Chan chans[3];
  if (name == "hwb") {
    chans[0] = {kHue,
                "number, dimension, function (math functions) or ident (with 'none' value) token"};
    chans[1] = chans[2] = {
        kPct, "percentage, functions (math functions) or ident (with 'none' value) token"};
  } else {
    chans[0] = {kNum | kPct,
                "percentage, function (math functions) or ident (with 'none' value) token"};
    // The polar spaces have their hue last, while hwb above has it first.
    bool polar = name == "lch" || name == "oklch";
    chans[1] = {kNum | kPct,
                polar ? "number, functions (math functions) or ident (with 'none' value) token"
                      : "number, functions (math functions) or ident (with 'none' value) token"};
    chans[2] = polar ? Chan{kHue,
                            "number, dimension, functions (math functions) or ident (with 'none' "
                            "value) token"}
                     : Chan{kNum | kPct,
                            "number, function (math functions) or ident (with 'none' value) token"};
  }
  int n = cmyk ? 4 : 3;
  for (int i = 0; i < n; ++i) {
    // The first component is tried in every case. Later ones may be absent, so `lab(var(--c) /
    // 50%)` goes from the function straight to the slash.
    if (i > 0 && (is_eof() || slash())) break;
    if (cmyk)
      QUARN_TRY(component());
    else
      QUARN_TRY(channel(chans[i].accept, true, chans[i].text));
    skip_ws();
  }
  if (slash()) {
    out.push_back(ComponentValue(QUARN_TRY(parse_delimiter())));
    skip_ws();
    // The alpha may be `none` except in device-cmyk.
    QUARN_TRY(channel(
        kAlpha, !cmyk,
        "percentage, number, functions (math functions) or ident (with 'none' value) token"));
    skip_ws();
  }
  return out;
}

// ---------------------------------------------------------------- unicode ranges

PResult<UnicodeRange> Parser::parse_unicode_range() {
  BytePos start = cur() ? cur()->span.lo : last_pos();
  // Every error after the first end-of-input test, apart from running out of tokens, is reported
  // at this opening `u`.
  Span uspan = cur_span();
  auto* t = cur();
  if (!t) return Err{eof_error()};
  if (t->token.kind != TokenKind::Ident || !eq_ignore_ascii_case(t->token.value.str(), "u"))
    return Err{expected(uspan, "'u' ident token")};
  std::string text(bump()->token.value.str());
  t = cur();
  if (!t) return Err{eof_error()};
  auto take_questions = [&] {
    while (cur_is_delim('?')) {
      bump();
      text += '?';
    }
  };
  if (t->token.is_delim('+')) {
    bump();
    text += '+';
    if (cur_is(TokenKind::Ident)) {
      text += bump()->token.value.str();
    } else {
      auto q = bump();
      if (!q) return Err{eof_error()};
      if (!q->token.is_delim('?')) return Err{expected(uspan, "'?' delim token")};
      text += '?';
    }
    take_questions();
  } else if (t->token.kind == TokenKind::Number) {
    // The raw spelling includes the sign, which supplies the `+` that the check below looks for.
    // It also keeps leading zeros, which the numeric value would lose.
    text += bump()->token.raw.str();
    // The second half of a range is a number in `u+1-2` and a dimension in `u+1-2f`. Any other
    // token ends the range and is left unread.
    if (auto* n = cur()) {
      if (n->token.is_delim('?')) {
        take_questions();
      } else if (n->token.kind == TokenKind::Number) {
        text += bump()->token.raw.str();
      } else if (n->token.kind == TokenKind::Dimension) {
        auto d = *bump();
        text += d.token.raw_value().str();
        text += d.token.raw_unit().str();
      }
    }
  } else if (t->token.kind == TokenKind::Dimension) {
    // Hex letters after the digits read as a unit, so `u+4f` is one dimension, and so is the whole
    // of `u+0a-0f`.
    auto d = *bump();
    text += d.token.raw_value().str();
    text += d.token.raw_unit().str();
    take_questions();
  } else {
    return Err{expected(uspan, "dimension, number or '?' delim token")};
  }
  // Check the joined text.
  std::size_t i = 1;
  if (i >= text.size() || text[i] != '+')
    return Err{expected(uspan, "'+' character after 'u' in unicode range")};
  ++i;
  // From here s0 marks the first digit and i moves forward past it, so i - s0 is the length read
  // so far and cannot underflow.
  std::size_t s0 = i;
  while (i < text.size() && css_is_hex(static_cast<unsigned char>(text[i]))) ++i;
  static const char* kStartLen =
      "valid length (minimum 1 or maximum 6 hex digits) in the start of unicode range";
  UnicodeRange r;
  if (i == text.size()) {
    if (i - s0 < 1 || i - s0 > 6) return Err{expected(uspan, kStartLen)};
    r.start = input_atom(std::string_view(text).substr(s0));
  } else if (text[i] == '?') {
    while (i < text.size() && text[i] == '?') ++i;
    if (i - s0 < 1 || i - s0 > 6) return Err{expected(uspan, kStartLen)};
    if (i != text.size()) return Err{expected(uspan, "no characters after '?' in unicode range")};
    // The question marks stay in the start text and the end stays unset; the wildcard is not
    // expanded into two bounds here.
    r.start = input_atom(std::string_view(text).substr(s0));
  } else {
    if (i - s0 < 1 || i - s0 > 6) return Err{expected(uspan, kStartLen)};
    if (text[i] != '-') return Err{expected(uspan, "'-' between start and end in unicode range")};
    // Takes just the digits before the hyphen: `u+25-ff` gives the start `25` and the end `ff`.
    r.start = input_atom(std::string_view(text).substr(s0, i - s0));
    ++i;
    std::size_t e0 = i;
    while (i < text.size() && css_is_hex(static_cast<unsigned char>(text[i]))) ++i;
    if (i - e0 < 1 || i - e0 > 6)
      return Err{expected(
          uspan, "valid length (minimum 1 or maximum 6 hex digits) in the end of unicode range")};
    if (i != text.size()) return Err{expected(uspan, "no characters after end in unicode range")};
    r.end = input_atom(std::string_view(text).substr(e0));
  }
  r.span = Span(start, last_pos());
  r.raw = input_atom(text);
  return r;
}

// Collects tokens up to the end of the input, a bad string or URL, or a closing bracket that does
// not match. The token that stops it is not consumed.
std::vector<TokenAndSpan> Parser::consume_any_value() {
  std::vector<TokenAndSpan> out;
  std::vector<TokenKind> stack;
  while (auto* t = cur()) {
    TokenKind k = t->token.kind;
    // A function token already contains its opening parenthesis, so it needs a closing one just
    // like `(`.
    if (k == TokenKind::Function || k == TokenKind::LParen) {
      stack.push_back(TokenKind::RParen);
    } else if (k == TokenKind::LBracket) {
      stack.push_back(TokenKind::RBracket);
    } else if (k == TokenKind::LBrace) {
      stack.push_back(TokenKind::RBrace);
    } else if (k == TokenKind::RParen || k == TokenKind::RBracket || k == TokenKind::RBrace) {
      // The stack holds the closers still awaited, innermost last. In `(a]` the `]` meets an
      // awaited `)`, so the result is `(` and `a`, with the group left open.
      if (stack.empty() || stack.back() != k) break;
      stack.pop_back();
    } else if (k == TokenKind::BadString || k == TokenKind::BadUrl) {
      break;
    }
    out.push_back(*bump());
  }
  return out;
}

// ---------------------------------------------------------------- re-parse

PResult<Declaration> Parser::reparse_as_declaration(const Vec<ComponentValue>& values,
                                                    BytePos start) {
  // The error goes back to the caller unrecorded, unlike in canonicalize_declaration_value()
  // below.
  return parse_according_to_grammar(values, start, [](Parser& p) { return p.parse_declaration(); });
}

// Returns true when decl.value has been replaced by the typed list. On false the declaration is
// unchanged, and the error has been recorded unless it was Ignore.
bool Parser::canonicalize_declaration_value(Declaration& decl, const ComponentValue* values,
                                            uint32_t size) {
  BytePos start = size == 0 ? BytePos(0) : span_of(values[0]).lo;
  auto r = parse_according_to_grammar(values, size, start,
                                      [](Parser& p) -> PResult<Vec<ComponentValue>> {
                                        // Gathered on the stack and copied once at the exact size.
                                        absl::InlinedVector<ComponentValue, 16> out;
                                        for (;;) {
                                          p.skip_ws();
                                          if (p.is_eof()) break;
                                          out.push_back(QUARN_TRY(p.parse_component_value()));
                                        }
                                        Vec<ComponentValue> list;
                                        list.reserve(static_cast<uint32_t>(out.size()));
                                        for (auto& v : out) list.push_back(std::move(v));
                                        return list;
                                      });
  if (r) {
    decl.value = std::move(r).value();
    return true;
  }
  if (r.error().kind != ErrorKind::Ignore) record(std::move(r).error());
  return false;
}

// Does nothing for dashed names, for rules without a prelude, and for preludes that are already
// typed, so a second call after a successful one has no effect.
void Parser::canonicalize_at_rule_prelude(AtRule& rule) {
  if (rule.name.is_dashed_ident() || !rule.prelude || !rule.prelude->is_list_of_component_values())
    return;
  std::string name = ascii_lower(rule.name.ident().value.str());
  // Refers to storage inside rule.prelude, so it must not be used once the prelude has been reset
  // or assigned.
  ListOfComponentValues& list = rule.prelude->list_of_component_values();
  auto r =
      parse_according_to_grammar(list.children, list.children.empty() ? BytePos(0) : list.span.lo,
                                 [&](Parser& p) { return p.parse_at_rule_prelude(name); });
  if (!r) {
    if (r.error().kind != ErrorKind::Ignore) record(std::move(r).error());
    // A prelude that fails to parse is kept as its list of values, but an empty list holds nothing
    // worth keeping and is removed.
    if (list.children.empty()) rule.prelude.reset();
    return;
  }
  std::optional<AtRulePrelude>& pre = r.value();
  // With a block, `@layer` takes at most one name. The error is recorded and the prelude stays in
  // its untyped form.
  if (pre && pre->is_layer_prelude() && pre->layer_prelude().is_name_list() && rule.block) {
    record(new_error(pre->layer_prelude().name_list().span, ErrorKind::Expected, "only one name"));
    return;
  }
  // `@layer;` declares nothing and is an error, while `@layer { }` is a valid anonymous layer and
  // goes on to the reset below.
  if (!pre && name == "layer" && !rule.block) {
    record(new_error(rule.span, ErrorKind::Expected, "at least one name"));
    return;
  }
  // A successful parse can also find no prelude at all. Resetting then removes the empty list, so
  // the rule does not seem to have one.
  if (pre)
    rule.prelude = std::move(*pre);
  else
    rule.prelude.reset();
}

}  // namespace quarn::css
