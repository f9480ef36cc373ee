// String literals, escape sequences and template pieces.

#include "lexer/char_class.h"
#include "lexer/text_util.h"
#include "quarn/ecma/parser/lexer.h"

namespace quarn::ecma {

namespace {

// Matches the UTF-8 bytes of U+2028 and U+2029, E2 80 A8 and E2 80 A9. The casts matter where char
// is signed.
bool at_ls_ps(const char* p, const char* end) {
  return end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xE2 &&
         static_cast<unsigned char>(p[1]) == 0x80 &&
         (static_cast<unsigned char>(p[2]) == 0xA8 || static_cast<unsigned char>(p[2]) == 0xA9);
}

bool is_octal(int c) {
  return c >= '0' && c <= '7';
}

}  // namespace

// Expects cur_ on the opening quote. Source text goes to buf in chunks, flushed at each backslash;
// a literal without escapes makes its atom straight from the source. A bad escape returns an
// error, whereas a missing end quote is only reported and still yields a token.
Lexer::Lexed Lexer::lex_string_literal() {
  const char* start = cur_;
  BytePos start_pos = cur_pos();
  char q = *cur_++;
  const char* chunk = cur_;
  std::string& buf = text_buffer_;
  buf.clear();
  bool has_escape = false;
  while (!eof()) {
#if defined(__SSE2__)
    // Sixteen bytes at a time up to a byte that may end the string.
    if (end_ - cur_ >= 16) {
      uint32_t m = detail::special_bytes(cur_, q, '\\', '\n', '\r');
      if (m == 0) {
        cur_ += 16;
        continue;
      }
      // m is not zero here, so its count of trailing zeros is the offset of the first special
      // byte: with bits 3 and 7 set, cur_ moves by 3. The last bytes, fewer than sixteen, are
      // stepped one at a time below.
      cur_ += __builtin_ctz(m);
    }
#endif
    char c = *cur_;
    if (c == q) {
      Atom value;
      if (!has_escape) {
        value = padded_atom(chunk, cur_);
      } else {
        buf.append(chunk, static_cast<size_t>(cur_ - chunk));
        value = Atom(buf);
      }
      ++cur_;
      return Token::str(value, padded_atom(start, cur_));
    }
    if (c == '\\') {
      buf.append(chunk, static_cast<size_t>(cur_ - chunk));
      // No value means a line continuation, which adds nothing to the string.
      auto cps = QUARN_TRY(lex_escape_sequence(false));
      if (cps)
        for (char32_t cp : *cps) detail::append_utf8(buf, cp);
      has_escape = true;
      chunk = cur_;
      continue;
    }
    // Only LF and CR cut the literal short; U+2028 and U+2029 pass as ordinary text. The line
    // break stays unread.
    if (c == '\n' || c == '\r') break;
    ++cur_;
  }
  buf.append(chunk, static_cast<size_t>(cur_ - chunk));
  error_at(start_pos, SyntaxError(SyntaxErrorKind::UnterminatedStrLit));
  return Token::str(Atom(buf), Atom(slice(start, cur_)));
}

// Expects cur_ on the backslash and moves past what it reads. The result is the code points to
// add, no value for a line continuation, or an error. in_template matters only for legacy octal
// escapes, which are errors there.
Result<std::optional<Lexer::Cps>, ParseError> Lexer::lex_escape_sequence(bool in_template) {
  BytePos start = cur_pos();
  ++cur_;
  if (eof())
    return Err{new_parse_error(Span(start, start), SyntaxError(SyntaxErrorKind::InvalidStrEscape))};
  int c = peek();
  auto one = [](char32_t v) { return std::optional<Cps>(Cps{v}); };
  switch (c) {
    case '\n':
      ++cur_;
      return std::optional<Cps>();
    case '\r':
      ++cur_;
      if (peek() == '\n') ++cur_;
      return std::optional<Cps>();
    case 'b':
      ++cur_;
      return one(8);
    case 'f':
      ++cur_;
      return one(12);
    case 'n':
      ++cur_;
      return one(10);
    case 'r':
      ++cur_;
      return one(13);
    case 't':
      ++cur_;
      return one(9);
    case 'v':
      ++cur_;
      return one(11);
    case 'x': {
      ++cur_;
      auto v = QUARN_TRY(lex_hex_digits(2));
      if (!v)
        return Err{
            new_parse_error(Span(start, cur_pos()), SyntaxError::bad_escape("2 hex characters"))};
      return one(*v);
    }
    case 'u': {
      auto r = lex_unicode_escape();
      if (r.is_err()) {
        ParseError e = std::move(r).error();
        return Err{new_parse_error(Span(start, cur_pos()), std::move(e.kind()))};
      }
      return std::optional<Cps>(std::move(r).value());
    }
    default:
      break;
  }
  if (is_octal(c)) {
    ++cur_;
    // \0 is NUL unless another octal digit follows, so \08 is NUL and then an 8.
    if (c == '0' && !is_octal(peek())) return one(0);
    BytePos after_first = cur_pos();
    if (in_template)
      return Err{
          new_parse_error(Span(start, after_first), SyntaxError(SyntaxErrorKind::LegacyOctal))};
    strict_mode_error(start, SyntaxError(SyntaxErrorKind::LegacyOctal));
    uint32_t value = static_cast<uint32_t>(c - '0');
    if (is_octal(peek())) {
      value = value * 8 + static_cast<uint32_t>(*cur_++ - '0');
      // A third digit is taken only while the value is below 32, so the result stays within 255:
      // \377 goes 3, 31, 255, but \400 stops at 32 and leaves the last 0 as text.
      if (value < 32 && is_octal(peek())) value = value * 8 + static_cast<uint32_t>(*cur_++ - '0');
    }
    return one(value);
  }
  if (at_ls_ps(cur_, end_)) {
    cur_ += 3;
    return std::optional<Cps>();
  }
  int len;
  char32_t ch = cur_char(&len);
  cur_ += len;
  return one(ch);
}

Result<Lexer::Cps, ParseError> Lexer::lex_unicode_escape() {
  ++cur_;  // u
  bool braced = peek() == '{';
  if (braced) ++cur_;
  const char* p = cur_;
  BytePos p_pos = cur_pos();
  auto digits = lex_hex_digits(braced ? 0 : 4);
  if (digits.is_err() || !digits.value()) {
    BytePos here = cur_pos();
    return Err{new_parse_error(
        Span(here, here),
        SyntaxError::bad_escape(braced ? "1-6 hex characters" : "4 hex characters"))};
  }
  uint32_t v = *digits.value();
  if (v > 0x10FFFF) {
    BytePos here = cur_pos();
    return Err{new_parse_error(
        Span(here, here), SyntaxError::bad_escape("1-6 hex characters in the range 0 to 10FFFF."))};
  }
  Cps list;
  if (v >= 0xD800 && v <= 0xDFFF) {
    cur_ = p;
    list.push_back('\\');
    list.push_back('u');
    if (braced) {
      list.push_back('{');
      for (int i = 0; i < 6 && !eof() && *cur_ != '}'; ++i)
        list.push_back(static_cast<unsigned char>(*cur_++));
      list.push_back('}');
    } else {
      for (int i = 0; i < 4 && !eof(); ++i) list.push_back(static_cast<unsigned char>(*cur_++));
      return list;
    }
  } else {
    list.push_back(v);
  }
  if (braced) {
    if (peek() != '}')
      return Err{new_parse_error(Span(p_pos, cur_pos()),
                                 SyntaxError(SyntaxErrorKind::InvalidUnicodeEscape))};
    ++cur_;
  }
  return list;
}

// Reads exactly count digits, or with count 0 as many as there are. No value means too few digits,
// or none; those already read stay consumed.
Result<std::optional<uint32_t>, ParseError> Lexer::lex_hex_digits(uint8_t count) {
  uint32_t value = 0;
  size_t n = 0;
  while (!eof() && detail::is_hex_digit(*cur_) && (count == 0 || n < count)) {
    // One more digit after 0x0FFFFFFF still fits, as 0x0FFFFFFF * 16 + 15 is 0xFFFFFFFF; above
    // that the multiplication would overflow 32 bits.
    if (value > 0x0FFFFFFF)
      return Err{new_parse_error(Span(state_.token_start, state_.token_start),
                                 SyntaxError(SyntaxErrorKind::InvalidUnicodeEscape))};
    value = value * 16 + static_cast<uint32_t>(detail::hex_value(*cur_));
    ++cur_;
    ++n;
  }
  if (n == 0 || (count != 0 && n < count)) return std::optional<uint32_t>();
  return std::optional<uint32_t>(value);
}

Lexer::Lexed Lexer::lex_template_piece() {
  const char* start = cur_;
  const char* chunk = cur_;
  std::string cooked;
  bool built = false;  // cooked differs from the source slice
  ParseError cooked_error;
  for (;;) {
    if (eof())
      return Err{new_parse_error(Span(state_.template_start, cur_pos()),
                                 SyntaxError(SyntaxErrorKind::UnterminatedTpl))};
    char c = *cur_;
    if (c == '`' || (c == '$' && peek(1) == '{')) {
      // A delimiter becomes a token of its own only when nothing was read before it and the
      // previous class is Template. Otherwise the piece is returned first, even if empty, and the
      // delimiter stays unread for the next call: a${ gives the piece a, then the DollarLBrace.
      if (cur_ == start && state_.prev_class.is(TokenClass::Template)) {
        if (c == '`') {
          ++cur_;
          return Token(TokenType::BackQuote);
        }
        cur_ += 2;
        return Token(TokenType::DollarLBrace);
      }
      Atom raw(slice(start, cur_));
      if (cooked_error) return Token::template_piece(raw, std::move(cooked_error), *payloads_);
      if (!built) return Token::template_piece(raw, raw);
      cooked.append(chunk, static_cast<size_t>(cur_ - chunk));
      return Token::template_piece(raw, Atom(cooked));
    }
    if (c == '\\') {
      if (!cooked_error) cooked.append(chunk, static_cast<size_t>(cur_ - chunk));
      built = true;
      auto r = lex_escape_sequence(true);
      if (r.is_err()) {
        // A bad escape does not end the piece. The error is stored, a later one replaces it, and
        // cooked is no longer extended; the token then carries the raw text together with the
        // error.
        cooked_error = std::move(r).error();
      } else if (!cooked_error && r.value()) {
        for (char32_t cp : *r.value()) detail::append_utf8(cooked, cp);
      }
      chunk = cur_;
      continue;
    }
    bool ls_ps = at_ls_ps(cur_, end_);
    if (c == '\n' || c == '\r' || ls_ps) {
      state_.had_line_break = true;
      if (!cooked_error) cooked.append(chunk, static_cast<size_t>(cur_ - chunk));
      built = true;
      // A lone CR and a CR LF pair both become one LF in the cooked text. The other line breaks
      // are copied as they are.
      if (c == '\r') {
        ++cur_;
        if (peek() == '\n') ++cur_;
        if (!cooked_error) cooked.push_back('\n');
      } else {
        size_t n = ls_ps ? 3 : 1;
        if (!cooked_error) cooked.append(cur_, n);
        cur_ += n;
      }
      chunk = cur_;
      continue;
    }
    ++cur_;
  }
}

}  // namespace quarn::ecma
