// Numeric literals: decimal, prefixed, legacy octal, separators and BigInt.

#include <double-conversion/string-to-double.h>

#include <cmath>
#include <limits>

#include "lexer/char_class.h"
#include "quarn/ecma/parser/bigint.h"
#include "quarn/ecma/parser/lexer.h"

namespace quarn::ecma {

namespace {

bool is_digit_of(int c, int radix) {
  if (c < 0) return false;
  switch (radix) {
    case 2:
      return c == '0' || c == '1';
    case 8:
      return c >= '0' && c <= '7';
    case 10:
      return c >= '0' && c <= '9';
    default:
      return detail::is_hex_digit(c);
  }
}

// The text without separators; a view of the source when it has none.
std::string_view strip_separators(std::string_view s, bool has_sep, std::string& tmp) {
  if (!has_sep) return s;
  tmp.clear();
  for (char c : s)
    if (c != '_') tmp.push_back(c);
  // The result points into tmp here, so tmp must outlive it, and the next call with the same tmp
  // invalidates it.
  return tmp;
}

double decimal_to_double(std::string_view text) {
  static const double_conversion::StringToDoubleConverter conv(
      double_conversion::StringToDoubleConverter::NO_FLAGS, 0.0,
      std::numeric_limits<double>::quiet_NaN(), nullptr, nullptr);
  int processed = 0;
  return conv.StringToDouble(text.data(), static_cast<int>(text.size()), &processed);
}

// The length limits keep v within 2^53, where a double holds each integer exactly: 15 decimal
// digits stay below 10^15, 13 hex digits make 52 bits, 17 octal digits 51 and 53 binary digits 53.
// Leading zeros count towards the length. The digits must come without separators.
double integer_to_double(std::string_view digits, int radix) {
  // Up to 2^53 the digits convert exactly without the big integer.
  if (digits.size() <= (radix == 10 ? 15u : radix == 16 ? 13u : radix == 8 ? 17u : 53u)) {
    uint64_t v = 0;
    for (char c : digits)
      v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(detail::hex_value(c));
    return static_cast<double>(v);
  }
  return BigIntValue::from_digits(digits, radix)->to_double();
}

}  // namespace

// Consumes digits and underscores and returns the number of digits alone. The two flags are set
// but never cleared, so the caller starts them at false and can gather them over integer part,
// fraction and exponent.
size_t Lexer::lex_digit_run(int radix, bool* has_8_or_9, bool* has_sep) {
  BytePos run_start = cur_pos();
  size_t count = 0;
  while (!eof()) {
    int c = peek();
    if (is_digit_of(c, radix)) {
      if (c == '8' || c == '9') *has_8_or_9 = true;
      ++cur_;
      ++count;
    } else if (c == '_') {
      *has_sep = true;
      // A separator needs a digit before it in this run and one right after it. A misplaced one is
      // reported and skipped: 1__2 gives one error, at the first underscore, and still counts two
      // digits.
      if (!(count > 0 && is_digit_of(peek(1), radix)))
        error_span(Span(run_start, cur_pos()),
                   SyntaxError(SyntaxErrorKind::NumericSeparatorIsAllowedOnlyBetweenTwoDigits));
      ++cur_;
    } else {
      break;
    }
  }
  return count;
}

Status<ParseError> Lexer::check_no_ident_after_number() {
  if (eof()) return ok();
  int len;
  char32_t c = cur_char(&len);
  if (c != '\\' && detail::is_ident_start(c)) {
    BytePos p = cur_pos();
    return Err{new_parse_error(Span(p, p), SyntaxError(SyntaxErrorKind::IdentAfterNum))};
  }
  return ok();
}

Result<double, ParseError> Lexer::finish_legacy_octal(BytePos start, double value) {
  // A name right after the number returns an error before the octal diagnostics are issued. Those
  // do not stop the lexer, and value comes back unchanged.
  QUARN_TRY(check_no_ident_after_number());
  if (syntax_.typescript() && target_ > EsVersion::Es3)
    error_at(start, SyntaxError(SyntaxErrorKind::TS1085));
  strict_mode_error(start, SyntaxError(SyntaxErrorKind::LegacyOctal));
  return value;
}

// Reads the integer part, then an optional fraction and exponent. A plain integer is valued from
// its digits; a fraction or exponent sets convert, and the whole text is then converted in one go,
// so that rounding happens once. With starts_with_dot, cur_ is on the dot and the integer part is
// skipped.
Lexer::Lexed Lexer::lex_number(bool starts_with_dot) {
  const char* start = cur_;
  BytePos start_pos = cur_pos();
  double value = 0;
  bool has89 = false, has_sep = false;
  std::string tmp;
  bool convert = false;
  if (!starts_with_dot) {
    char first = *cur_;
    lex_digit_run(10, &has89, &has_sep);
    std::string_view digits = strip_separators(slice(start, cur_), has_sep, tmp);
    // A literal with a leading zero (legacy octal, or decimal like 08) makes no big integer:
    // the `n` is then a name right after a number.
    const bool leading_zero = first == '0' && cur_ - start > 1;
    if (peek() == 'n' && !leading_zero) {
      ++cur_;
      auto big = BigIntValue::from_digits(digits, 10);
      QUARN_TRY(check_no_ident_after_number());
      return Token::big_int(std::move(big), raw_from(start), *payloads_);
    }
    value = integer_to_double(digits, 10);
    if (first == '0') {
      // 00 or 000 ends here, before a dot or exponent is looked at, while a lone 0 goes on so that
      // 0.5 can be read.
      if (value == 0 && cur_ - start > 1) {
        double v = QUARN_TRY(finish_legacy_octal(start_pos, 0));
        return Token::num(v, raw_from(start));
      }
      // Without an 8 or 9 the same digits are read again in base 8: 017 gives 1 * 8 + 7 = 15. This
      // too returns before any fraction.
      if (value != 0 && !has89) {
        double octal = integer_to_double(digits, 8);
        double v = QUARN_TRY(finish_legacy_octal(start_pos, octal));
        return Token::num(v, raw_from(start));
      }
      // What is left is decimal in spite of its leading zero, so 08.5 continues below and gives
      // 8.5.
      if (value != 0) strict_mode_error(start_pos, SyntaxError(SyntaxErrorKind::LegacyDecimal));
    }
  }
  if (peek() == '.') {
    ++cur_;
    lex_digit_run(10, &has89, &has_sep);
    convert = true;
  }
  if (peek() == 'e' || peek() == 'E') {
    const char* mantissa_end = cur_;
    ++cur_;
    if (eof()) {
      BytePos p = cur_pos();
      return Err{
          new_parse_error(Span(p, p), SyntaxError(SyntaxErrorKind::NumLitTerminatedWithExp))};
    }
    bool negative = false;
    if (peek() == '+' || peek() == '-') {
      negative = *cur_ == '-';
      ++cur_;
    }
    const char* run_start = cur_;
    BytePos run_pos = cur_pos();
    if (lex_digit_run(10, &has89, &has_sep) == 0)
      return Err{new_parse_error(Span(run_pos, cur_pos()), SyntaxError::expected_digit(10))};
    double exp = 0;
    // exp serves only the overflow test, as hundreds of digits can push it to infinity. A finite
    // one, such as 400 in 1e400, is left to the converter.
    for (const char* p = run_start; p < cur_; ++p)
      if (*p != '_') exp = std::fma(exp, 10.0, *p - '0');
    // With an infinite exponent the result follows from sign and mantissa alone: 0 for a zero
    // mantissa or a negative exponent, otherwise infinity. Clearing convert keeps the text from
    // being converted over it.
    if (std::isinf(exp)) {
      double before =
          convert ? decimal_to_double(strip_separators(slice(start, mantissa_end), has_sep, tmp))
                  : value;
      value = (!negative && before != 0) ? std::numeric_limits<double>::infinity() : 0.0;
      convert = false;
    } else {
      convert = true;
    }
  }
  if (convert) value = decimal_to_double(strip_separators(slice(start, cur_), has_sep, tmp));
  QUARN_TRY(check_no_ident_after_number());
  return Token::num(value, raw_from(start));
}

Lexer::Lexed Lexer::lex_zero_prefixed_number() {
  int radix = 0;
  switch (peek(1)) {
    case 'b':
    case 'B':
      radix = 2;
      break;
    case 'o':
    case 'O':
      radix = 8;
      break;
    case 'x':
    case 'X':
      radix = 16;
      break;
    default:
      return lex_number(false);
  }
  const char* start = cur_;
  cur_ += 2;
  if (eof()) {
    BytePos p = cur_pos();
    return Err{
        new_parse_error(Span(p, p), SyntaxError::expected_digit(static_cast<uint8_t>(radix)))};
  }
  const char* digits_start = cur_;
  BytePos after = cur_pos();
  bool has89 = false, has_sep = false;
  if (lex_digit_run(radix, &has89, &has_sep) == 0)
    return Err{new_parse_error(Span(after, cur_pos()),
                               SyntaxError::expected_digit(static_cast<uint8_t>(radix)))};
  std::string tmp;
  std::string_view digits = strip_separators(slice(digits_start, cur_), has_sep, tmp);
  // The digits of 0xFFn become a big integer directly, without passing through a double, so no
  // precision is lost.
  if (peek() == 'n') {
    ++cur_;
    auto big = BigIntValue::from_digits(digits, radix);
    QUARN_TRY(check_no_ident_after_number());
    return Token::big_int(std::move(big), raw_from(start), *payloads_);
  }
  double value = integer_to_double(digits, radix);
  QUARN_TRY(check_no_ident_after_number());
  return Token::num(value, raw_from(start));
}

}  // namespace quarn::ecma
