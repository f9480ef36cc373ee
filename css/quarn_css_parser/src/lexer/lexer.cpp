/*
 * Turns CSS text into one token per call, with comments and errors kept on the side.
 * next_token_into skips leading comments, consumes one code point and lets consume_token branch on
 * it; branches that need the whole token step back with reconsume and read it again from its
 * start. pos_ is the next unread byte and cur_start_ the start of the last consumed code point;
 * error spans rest on both. Names and strings without escapes are sliced from the source, while
 * escaped ones and urls are built in the shared value_buf_ and raw_buf_, which the next such token
 * overwrites.
 */
#include "quarn/css/parser/lexer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

namespace quarn::css {

Lexer::Lexer(std::string_view text, BytePos start, Comments* comments, ParserConfig config)
    : text_(text), start_(start), comments_(comments), config_(config) {}

// Decodes the code point at `index`; invalid UTF-8 reads as U+FFFD of one byte.
uint32_t Lexer::decode_at(uint32_t index, uint32_t* len) const {
  if (index >= text_.size()) {
    *len = 0;
    return kEof;
  }
  auto b0 = static_cast<unsigned char>(text_[index]);
  if (b0 < 0x80) {
    *len = 1;
    return b0;
  }
  auto cont = [&](uint32_t k) -> int {
    if (index + k >= text_.size()) return -1;
    auto b = static_cast<unsigned char>(text_[index + k]);
    return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
  };
  if ((b0 & 0xE0) == 0xC0) {
    int c1 = cont(1);
    // Lead bytes 0xC0 and 0xC1 could only encode values below 0x80, which have a one-byte form, so
    // they are refused as overlong.
    if (c1 >= 0 && b0 >= 0xC2) {
      *len = 2;
      return ((b0 & 0x1F) << 6) | c1;
    }
  } else if ((b0 & 0xF0) == 0xE0) {
    int c1 = cont(1), c2 = cont(2);
    if (c1 >= 0 && c2 >= 0) {
      // Bytes E2 82 AC give 0x2000 | 0x80 | 0x2C = 0x20AC. A result below 0x800 would fit in two
      // bytes and is refused.
      uint32_t cp = ((b0 & 0x0F) << 12) | (c1 << 6) | c2;
      if (cp >= 0x800) {
        *len = 3;
        return cp;
      }
    }
  } else if ((b0 & 0xF8) == 0xF0) {
    int c1 = cont(1), c2 = cont(2), c3 = cont(3);
    if (c1 >= 0 && c2 >= 0 && c3 >= 0) {
      uint32_t cp = ((b0 & 0x07) << 18) | (c1 << 12) | (c2 << 6) | c3;
      // F4 90 80 80 would decode to 0x110000, above the last code point, so it drops through to
      // the one-byte replacement.
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        *len = 4;
        return cp;
      }
    }
  }
  *len = 1;
  // One byte is used up, so decoding resumes at the very next one and valid text after a broken
  // sequence is not swallowed.
  return 0xFFFD;
}

// Walks forward from pos_ by code points, since each takes one to four bytes. k counts from 0, so
// k = 2 decodes three and returns the third. Meeting the end on the way gives kEof.
uint32_t Lexer::peek_further(int k) const {
  uint32_t i = pos_, len = 0, cp = kEof;
  for (int n = 0; n <= k; ++n) {
    cp = peek_at(i, &len);
    if (cp == kEof) return kEof;
    i += len;
  }
  return cp;
}

Atom Lexer::whitespace_atom(std::string_view ws) {
  // Most whitespace is one space or a newline and an indent: those atoms are
  // kept by the lexer rather than interned again.
  std::size_t slot;
  // Slot 0 holds the single space and slot n a newline with n - 1 spaces after it: a bare newline
  // uses slot 1, a newline and four spaces slot 5. The array therefore needs kWhitespaceAtoms + 1
  // entries.
  if (ws.size() == 1 && ws[0] == ' ') {
    slot = 0;
  } else if (ws.size() <= kWhitespaceAtoms && ws[0] == '\n' &&
             ws.find_first_not_of(' ', 1) == std::string_view::npos) {
    slot = ws.size();
  } else {
    return Atom(ws);
  }
  Atom& a = whitespace_atoms_[slot];
  if (a.str().empty()) a = Atom(ws);
  return a;
}

// The span runs from the last consumed code point to the read position, so a caller must report
// before it moves pos_ back.
void Lexer::emit_error(ErrorKind kind) {
  errors_.push_back(new_error(Span(bpos(cur_start_), bpos(pos_)), kind));
}

// Consumes comments at pos_ and queues them in pending_; with no comments_ they are consumed but
// not recorded. Whitespace between comments is not handled here, which is why skip_ws calls this
// in a loop.
void Lexer::read_comments() {
  auto starts = [&](char a, char b) {
    return pos_ + 1 < text_.size() && text_[pos_] == a && text_[pos_ + 1] == b;
  };
  if (starts('/', '*')) {
    while (starts('/', '*')) {
      uint32_t begin = pos_;
      std::size_t close = text_.find("*/", pos_ + 2);
      if (close == std::string_view::npos) {
        pos_ = static_cast<uint32_t>(text_.size());
        cur_start_ = pos_;
        errors_.push_back(
            new_error(Span(bpos(begin), bpos(pos_)), ErrorKind::UnterminatedBlockComment));
        return;
      }
      pos_ = static_cast<uint32_t>(close + 2);
      if (comments_) {
        Comment c;
        c.kind = CommentKind::Block;
        c.span = Span(bpos(begin), bpos(pos_));
        c.text = Atom(text_.substr(begin, pos_ - begin));
        pending_.push_back(c);
      }
    }
    return;
  }
  if (config_.allow_line_comments && starts('/', '/')) {
    while (starts('/', '/')) {
      uint32_t begin = pos_;
      uint32_t i = pos_ + 2;
      while (i < text_.size() && !css_is_newline(static_cast<unsigned char>(text_[i]))) ++i;
      if (i >= text_.size()) {
        pos_ = static_cast<uint32_t>(text_.size());
        return;
      }
      pos_ = i + 1;
      if (comments_) {
        Comment c;
        c.kind = CommentKind::Line;
        c.span = Span(bpos(begin), bpos(pos_));
        c.text = Atom(text_.substr(begin + 2, pos_ - begin - 2));
        pending_.push_back(c);
      }
    }
  }
}

bool Lexer::next_token_into(TokenAndSpan& out) {
  if (pos_ < text_.size() && text_[pos_] == '/') read_comments();
  token_start_ = pos_;
  // Done before the end check, so comments queued after the last token are still handed over,
  // keyed to the end position.
  if (comments_ && !pending_.empty()) {
    comments_->add_leading_comments(bpos(token_start_), std::move(pending_));
    pending_.clear();
  }
  if (pos_ >= text_.size()) return false;
  uint32_t c = consume();
  // Built in place: the token is not made on the stack and copied.
  static_assert(std::is_trivially_destructible_v<Token>);
  ::new (static_cast<void*>(&out.token)) Token(consume_token(c));
  uint32_t end = pos_;
  // consume_token may read past its token and record where the token ends. The override serves one
  // token and is reset so that the next uses pos_ again.
  if (end_override_) {
    end = *end_override_;
    end_override_.reset();
  }
  out.span = Span(bpos(token_start_), bpos(end));
  return true;
}

std::optional<BytePos> Lexer::skip_ws(bool token_end) {
  bool any = false;
  BytePos after;
  for (;;) {
    read_comments();
    if (pos_ >= text_.size() || !css_is_whitespace(static_cast<unsigned char>(text_[pos_]))) break;
    while (pos_ < text_.size() && css_is_whitespace(static_cast<unsigned char>(text_[pos_])))
      ++pos_;
    any = true;
    after = bpos(pos_);
  }
  if (!any) return std::nullopt;
  if (token_end) return after;
  // Comments after the whitespace were read too: the position is after them.
  return bpos(pos_) > after ? bpos(pos_) : after;
}

bool Lexer::is_valid_escape(uint32_t first, uint32_t second) const {
  if (first != '\\') return false;
  if (second == kEof) second = peek(0);
  return second != kEof && !css_is_newline(second);
}

// Tests up to three code points without consuming them. After "-" a name start, a second "-" or an
// escape is needed, so "-a" and "--" pass but "-1" does not.
bool Lexer::would_start_identifier(uint32_t a, uint32_t b, uint32_t c) const {
  if (a == '-') return css_is_name_start(b) || b == '-' || is_valid_escape(b, c);
  if (css_is_name_start(a)) return true;
  if (a == '\\') return is_valid_escape(a, b);
  return false;
}

// A sign or dot counts only if a digit follows: "+.5", "-3" and ".5" pass, "+." and "." do not.
bool Lexer::would_start_number(uint32_t a, uint32_t b, uint32_t c) const {
  if (a == '+' || a == '-') return css_is_digit(b) || (b == '.' && css_is_digit(c));
  if (a == '.') return css_is_digit(b);
  return css_is_digit(a);
}

Token Lexer::consume_token(uint32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\f':
    case '\r':
    case ' ': {
      uint32_t begin = cur_start_;
      while (pos_ < text_.size() && css_is_whitespace(static_cast<unsigned char>(text_[pos_])))
        ++pos_;
      Token t = Token::simple(TokenKind::WhiteSpace);
      t.value = whitespace_atom(text_.substr(begin, pos_ - begin));
      return t;
    }
    case '"':
    case '\'':
      return consume_string_token(c);
    case '#': {
      if (css_is_name(peek(0)) || is_valid_escape(peek(0), peek(1))) {
        Token t = Token::simple(TokenKind::Hash);
        // Must be settled before consume_name moves pos_. "#a1" is an id, "#1a" is a hash but not
        // an id.
        t.is_id = would_start_identifier(peek(0), peek(1), peek(2));
        bool escaped = false;
        uint32_t begin = pos_;
        consume_name(value_buf_, raw_buf_, &escaped);
        // Without an escape consume_name leaves both buffers empty, so the text is cut from the
        // source and value and raw are the same.
        if (!escaped) {
          t.value = t.raw = Atom(text_.substr(begin, pos_ - begin));
        } else {
          t.value = Atom(value_buf_);
          t.raw = Atom(raw_buf_);
        }
        return t;
      }
      return Token::delim_of(c);
    }
    case '(':
      return Token::simple(TokenKind::LParen);
    case ')':
      return Token::simple(TokenKind::RParen);
    case '+':
      if (would_start_number(c, peek(0), peek(1))) {
        reconsume();
        return consume_numeric_token();
      }
      return Token::delim_of(c);
    case ',':
      return Token::simple(TokenKind::Comma);
    case '-':
      if (would_start_number(c, peek(0), peek(1))) {
        reconsume();
        return consume_numeric_token();
      }
      // Has to come before the identifier test, which accepts any "--" and would take the start of
      // "-->" as a name.
      if (peek(0) == '-' && peek(1) == '>') {
        pos_ += 2;
        return Token::simple(TokenKind::CDC);
      }
      if (would_start_identifier(c, peek(0), peek(1))) {
        reconsume();
        return consume_ident_like_token();
      }
      return Token::delim_of(c);
    case '.':
      if (would_start_number(c, peek(0), peek(1))) {
        reconsume();
        return consume_numeric_token();
      }
      return Token::delim_of(c);
    case ':':
      return Token::simple(TokenKind::Colon);
    case ';':
      return Token::simple(TokenKind::Semi);
    case '<':
      if (peek(0) == '!' && peek(1) == '-' && peek(2) == '-') {
        pos_ += 3;
        return Token::simple(TokenKind::CDO);
      }
      return Token::delim_of(c);
    case '@':
      if (would_start_identifier(peek(0), peek(1), peek(2))) {
        Token t = Token::simple(TokenKind::AtKeyword);
        bool escaped = false;
        uint32_t begin = pos_;
        consume_name(value_buf_, raw_buf_, &escaped);
        if (!escaped) {
          t.value = t.raw = Atom(text_.substr(begin, pos_ - begin));
        } else {
          t.value = Atom(value_buf_);
          t.raw = Atom(raw_buf_);
        }
        return t;
      }
      return Token::delim_of(c);
    case '[':
      return Token::simple(TokenKind::LBracket);
    case ']':
      return Token::simple(TokenKind::RBracket);
    case '\\': {
      uint32_t n = peek(0);
      if (n != kEof && !css_is_newline(n)) {
        reconsume();
        return consume_ident_like_token();
      }
      emit_error(ErrorKind::InvalidEscape);
      return Token::delim_of(c);
    }
    case '{':
      return Token::simple(TokenKind::LBrace);
    case '}':
      return Token::simple(TokenKind::RBrace);
    default:
      if (css_is_digit(c)) {
        reconsume();
        return consume_numeric_token();
      }
      if (css_is_name_start(c)) {
        reconsume();
        return consume_ident_like_token();
      }
      return Token::delim_of(c);
  }
}

// Entered with the opening quote consumed and cur_start_ on it. value is the decoded text without
// quotes, raw the spelling with them. A newline ends the token as BadString; the end of the text
// gives an ordinary String plus an error.
Token Lexer::consume_string_token(uint32_t quote) {
  value_buf_.clear();
  raw_buf_.clear();
  raw_buf_.push_back(static_cast<char>(quote));
  uint32_t begin = cur_start_;
  bool simple = true;  // no escapes: value and raw are slices of the source
  for (;;) {
    uint32_t c = consume();
    if (c == kEof) {
      emit_error(ErrorKind::UnterminatedString);
      break;
    }
    if (c == quote) {
      if (simple) {
        Token t = Token::simple(TokenKind::String);
        // cur_start_ is now on the closing quote. For "ab" at offset 0 it is 3 and pos_ is 4, so
        // value is 2 bytes from offset 1 and raw 4 bytes from offset 0.
        t.value = Atom(text_.substr(begin + 1, cur_start_ - begin - 1));
        t.raw = Atom(text_.substr(begin, pos_ - begin));
        return t;
      }
      raw_buf_.push_back(static_cast<char>(quote));
      break;
    }
    if (css_is_newline(c)) {
      emit_error(ErrorKind::NewlineInString);
      // Steps back so that the newline is read again as whitespace. The error comes first because
      // its span must cover the newline.
      pos_ = cur_start_;
      Token t = Token::simple(TokenKind::BadString);
      t.raw = Atom(text_.substr(begin, pos_ - begin));
      return t;
    }
    if (c == '\\') {
      simple = false;
      uint32_t n = peek(0);
      if (n == kEof) {
        consume();
        emit_error(ErrorKind::UnterminatedString);
        break;
      }
      if (css_is_newline(n)) {
        consume();
        raw_buf_.push_back('\\');
        append_utf8(raw_buf_, n);
        continue;
      }
      scratch_.clear();
      uint32_t cp = consume_escaped_code_point(scratch_);
      append_utf8(value_buf_, cp);
      raw_buf_.push_back('\\');
      raw_buf_ += scratch_;
      continue;
    }
    // The buffers are filled even while the string is simple, since a later escape makes them the
    // result and the text before it must be there.
    append_utf8(value_buf_, c);
    append_utf8(raw_buf_, c);
  }
  // Unterminated, or with escapes.
  Token t = Token::simple(TokenKind::String);
  if (simple) {
    t.value = Atom(text_.substr(begin + 1, pos_ - begin - 1));
    t.raw = Atom(text_.substr(begin, pos_ - begin));
  } else {
    t.value = Atom(value_buf_);
    t.raw = Atom(raw_buf_);
  }
  return t;
}

// Reads the longest name at pos_, possibly empty. Without an escape both strings stay empty and
// the caller slices the source from its own start; with one, value holds the decoded name and raw
// its spelling. *escaped is set but not cleared here, so it must come in false.
void Lexer::consume_name(std::string& value, std::string& raw, bool* escaped) {
  value.clear();
  raw.clear();
  uint32_t run = pos_;  // start of the pending unescaped run
  for (;;) {
    // ASCII name bytes (css_is_name below 0x80) in a tight loop.
    while (pos_ < text_.size()) {
      auto b = static_cast<unsigned char>(text_[pos_]);
      // OR with 0x20 folds upper case to lower, and the unsigned cast turns a negative difference
      // into a large number, so one comparison checks both ends of a range. Bytes from 0x80 up
      // fail and are decoded below.
      if (!(static_cast<unsigned>((b | 0x20) - 'a') < 26 || static_cast<unsigned>(b - '0') < 10 ||
            b == '-' || b == '_' || b == 0))
        break;
      ++pos_;
    }
    uint32_t len;
    uint32_t c = peek_at(pos_, &len);
    if (c != kEof && css_is_name(c)) {
      pos_ += len;
      continue;
    }
    if (c == '\\') {
      uint32_t len2;
      uint32_t n = peek_at(pos_ + 1, &len2);
      if (n != kEof && !css_is_newline(n)) {
        // Flushes the plain run before the escape. For a\62 c the run "a" is copied, the escape
        // adds "b" and takes the space, and run restarts at offset 5, which gives "abc".
        value.append(text_.substr(run, pos_ - run));
        raw.append(text_.substr(run, pos_ - run));
        *escaped = true;
        consume();  // the backslash
        scratch_.clear();
        uint32_t cp = consume_escaped_code_point(scratch_);
        append_utf8(value, cp);
        raw.push_back('\\');
        raw += scratch_;
        run = pos_;
        continue;
      }
    }
    break;
  }
  if (*escaped) {
    value.append(text_.substr(run, pos_ - run));
    raw.append(text_.substr(run, pos_ - run));
  }
}

// The backslash is already consumed, and the callers here have ruled out the end of the text after
// it. What is read is appended to raw, without the backslash.
uint32_t Lexer::consume_escaped_code_point(std::string& raw) {
  uint32_t c = consume();
  if (c == kEof) {
    emit_error(ErrorKind::InvalidEscape);
    append_utf8(raw, 0xFFFD);
    return 0xFFFD;
  }
  if (css_is_hex(c)) {
    uint32_t value = 0;
    append_utf8(raw, c);
    value = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    // Six digits at most, so the value cannot exceed 0xFFFFFF or overflow.
    for (int i = 1; i < 6 && css_is_hex(peek(0)); ++i) {
      uint32_t d = consume();
      raw.push_back(static_cast<char>(d));
      value = value * 16 + (d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
    }
    // One whitespace character after the digits belongs to the escape and ends it: \62 c is "b"
    // then "c", whereas \62c is the single code point 0x62C.
    if (css_is_whitespace(peek(0))) append_utf8(raw, consume());
    // Zero, surrogates and values above the Unicode range become the replacement character, while
    // raw keeps the digits as written.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0xFFFD;
    return value;
  }
  append_utf8(raw, c);
  return c;
}

Token Lexer::consume_ident_like_token() {
  bool escaped = false;
  uint32_t begin = pos_;
  consume_name(value_buf_, raw_buf_, &escaped);
  std::string_view value =
      escaped ? std::string_view(value_buf_) : text_.substr(begin, pos_ - begin);
  // Compares the decoded name without regard to case, so an escaped spelling such as \75rl counts
  // too.
  bool is_url = value.size() == 3 && (value[0] | 0x20) == 'u' && (value[1] | 0x20) == 'r' &&
                (value[2] | 0x20) == 'l';
  if (is_url && peek(0) == '(') {
    Atom v(value);
    Atom r = escaped ? Atom(raw_buf_) : v;
    consume();
    uint32_t after_paren = pos_;
    uint32_t ws_begin = pos_;
    while (css_is_whitespace(peek(0)) && css_is_whitespace(peek(1))) consume();
    // One whitespace character is still unread here, so when a quote follows it, the next call
    // makes a whitespace token from it.
    uint32_t n = peek(0);
    if (n == '"' || n == '\'' || (css_is_whitespace(n) && (peek(1) == '"' || peek(1) == '\''))) {
      // The whitespace passed over must not widen this token. For url( with three spaces and a
      // quote, from offset 0, pos_ is 6 but the span ends at 4, right after the parenthesis.
      end_override_ = after_paren;
      return Token::text(TokenKind::Function, v, r);
    }
    // raw_name is passed as a view, so it must not point into raw_buf_, which the callee
    // overwrites first.
    std::string raw_name(r.str());
    return consume_url_token(raw_name, text_.substr(ws_begin, pos_ - ws_begin));
  }
  Token t = Token::simple(peek(0) == '(' ? TokenKind::Function : TokenKind::Ident);
  if (escaped) {
    t.value = Atom(value_buf_);
    t.raw = Atom(raw_buf_);
  } else {
    t.value = t.raw = Atom(value);
  }
  if (t.kind == TokenKind::Function) consume();
  return t;
}

// Reads an unquoted url from after its parenthesis; ws is the leading whitespace already taken,
// kept in raw. A Url holds its content in value, its spelling in raw and the function name in
// extra. A BadUrl has just raw, with name and parenthesis put back in front.
Token Lexer::consume_url_token(std::string_view raw_name, std::string_view ws) {
  value_buf_.clear();
  raw_buf_.assign(ws);
  while (css_is_whitespace(peek(0))) append_utf8(raw_buf_, consume());
  auto make_url = [&]() {
    Token t = Token::simple(TokenKind::Url);
    t.value = Atom(value_buf_);
    t.raw = Atom(raw_buf_);
    t.extra = Atom(raw_name);
    return t;
  };
  auto make_bad = [&]() {
    std::string all(raw_name);
    all.push_back('(');
    all += raw_buf_;
    Token t = Token::simple(TokenKind::BadUrl);
    t.raw = Atom(all);
    return t;
  };
  for (;;) {
    uint32_t c = consume();
    if (c == ')') return make_url();
    if (c == kEof) {
      emit_error(ErrorKind::UnterminatedUrl);
      return make_url();
    }
    // Whitespace inside may only trail: before ")" or the end it goes to raw but not to value.
    // Anything else after it spoils the url, so url(a b) becomes a BadUrl with that whole text as
    // raw.
    if (css_is_whitespace(c)) {
      uint32_t run = cur_start_;
      while (css_is_whitespace(peek(0))) consume();
      std::string_view ws_run = text_.substr(run, pos_ - run);
      uint32_t n = peek(0);
      if (n == ')') {
        consume();
        raw_buf_ += ws_run;
        return make_url();
      }
      if (n == kEof) {
        consume();
        emit_error(ErrorKind::UnterminatedUrl);
        raw_buf_ += ws_run;
        return make_url();
      }
      raw_buf_ += ws_run;
      consume_bad_url_remnants(raw_buf_);
      return make_bad();
    }
    if (c == '"' || c == '\'' || c == '(' || c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) ||
        c == 0x7F) {
      emit_error(ErrorKind::UnexpectedCharInUrl);
      append_utf8(raw_buf_, c);
      consume_bad_url_remnants(raw_buf_);
      return make_bad();
    }
    if (c == '\\') {
      uint32_t n = peek(0);
      if (n != kEof && !css_is_newline(n)) {
        scratch_.clear();
        uint32_t cp = consume_escaped_code_point(scratch_);
        append_utf8(value_buf_, cp);
        raw_buf_.push_back('\\');
        raw_buf_ += scratch_;
        continue;
      }
      emit_error(ErrorKind::InvalidEscape);
      raw_buf_.push_back('\\');
      consume_bad_url_remnants(raw_buf_);
      return make_bad();
    }
    append_utf8(value_buf_, c);
    append_utf8(raw_buf_, c);
  }
}

// Recovers by reading through the next ")" or to the end, appending what it passes to `out`.
// Escapes are read as a unit because an escaped parenthesis must not close the url.
void Lexer::consume_bad_url_remnants(std::string& out) {
  for (;;) {
    uint32_t c = consume();
    if (c == kEof) return;
    if (c == ')') {
      out.push_back(')');
      return;
    }
    if (c == '\\' && peek(0) != kEof && !css_is_newline(peek(0))) {
      out.push_back('\\');
      std::string esc;
      consume_escaped_code_point(esc);
      out += esc;
      continue;
    }
    append_utf8(out, c);
  }
}

namespace {

// The double nearest to a number text of the form [sign] digits [. digits] [e [sign] digits].
double number_value(std::string_view text) {
  bool neg = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    neg = text[i] == '-';
    ++i;
  }
  // from_chars accepts no leading plus, so the sign is cut off here and applied at the end, which
  // also keeps "-0" negative.
  std::string_view body = text.substr(i);
  double v = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow or underflow: decide by the decimal magnitude.
    long lead = 0;
    std::size_t k = 0;
    bool nonzero = false;
    long int_digits = 0, frac_zeros = 0;
    bool in_frac = false, seen_sig = false;
    for (; k < body.size() && body[k] != 'e' && body[k] != 'E'; ++k) {
      char ch = body[k];
      if (ch == '.') {
        in_frac = true;
        continue;
      }
      if (ch != '0') nonzero = true;
      if (!in_frac) {
        if (ch != '0' || seen_sig) {
          seen_sig = true;
          ++int_digits;
        }
      } else if (!seen_sig && !nonzero) {
        ++frac_zeros;
      }
    }
    long exp = 0;
    if (k < body.size()) {
      ++k;
      bool eneg = false;
      if (k < body.size() && (body[k] == '+' || body[k] == '-')) eneg = body[k++] == '-';
      for (; k < body.size(); ++k) {
        exp = exp * 10 + (body[k] - '0');
        // The cap keeps a long exponent from overflowing exp and is still far outside the range of
        // a double.
        if (exp > 100000000) exp = 100000000;
      }
      if (eneg) exp = -exp;
    }
    // lead + exp places the first significant digit relative to the decimal point. 1e999 gives 1 +
    // 999 > 0 and becomes infinity; 0.001e-400 gives -2 - 400 and becomes zero.
    lead = seen_sig ? int_digits : -frac_zeros;
    v = (nonzero && lead + exp > 0) ? HUGE_VAL : 0.0;
  }
  return neg ? -v : v;
}

}  // namespace

Token Lexer::consume_numeric_token() {
  uint32_t begin = pos_;
  NumberType type = NumberType::Integer;
  // Past the end this returns NUL, which matches none of the tests below, so the lookahead needs
  // no bounds checks of its own.
  auto at = [&](uint32_t i) -> char { return i < text_.size() ? text_[i] : '\0'; };
  auto digit = [&](uint32_t i) { return at(i) >= '0' && at(i) <= '9'; };
  if (at(pos_) == '+' || at(pos_) == '-') ++pos_;
  while (digit(pos_)) ++pos_;
  // The dot needs a digit after it: "1." is the integer 1 and leaves the dot for the next token.
  if (at(pos_) == '.' && digit(pos_ + 1)) {
    pos_ += 2;
    type = NumberType::Number;
    while (digit(pos_)) ++pos_;
  }
  // An "e" is an exponent only with a digit, or a sign and a digit, behind it. 1e3 is a number,
  // but in 1em the "e" starts the unit.
  if ((at(pos_) == 'e' || at(pos_) == 'E') &&
      (digit(pos_ + 1) || ((at(pos_ + 1) == '+' || at(pos_ + 1) == '-') && digit(pos_ + 2)))) {
    pos_ += 2;
    type = NumberType::Number;
    while (digit(pos_)) ++pos_;
  }
  // pos_ was moved by hand, so cur_start_ is brought into step: it goes on the last digit, which
  // is one byte long.
  cur_start_ = pos_ - 1;
  std::string_view text = text_.substr(begin, pos_ - begin);
  double value = number_value(text);
  Atom raw(text);
  if (would_start_identifier(peek(0), peek(1), peek(2))) {
    bool escaped = false;
    uint32_t ubegin = pos_;
    consume_name(value_buf_, raw_buf_, &escaped);
    Token t = Token::simple(TokenKind::Dimension);
    t.number = value;
    t.type_flag = type;
    t.raw = raw;
    // value is the decoded unit and extra its spelling, while raw holds the number alone: 10px has
    // raw "10" and value "px".
    if (escaped) {
      t.value = Atom(value_buf_);
      t.extra = Atom(raw_buf_);
    } else {
      t.value = t.extra = Atom(text_.substr(ubegin, pos_ - ubegin));
    }
    return t;
  }
  if (peek(0) == '%') {
    consume();
    Token t = Token::simple(TokenKind::Percentage);
    t.number = value;
    t.raw = raw;
    return t;
  }
  Token t = Token::simple(TokenKind::Number);
  t.number = value;
  t.type_flag = type;
  t.raw = raw;
  return t;
}

// Looks ahead from pos_ without moving it. False means that a ";" or an enclosing "}" was met
// before any "{"; true means just that a block is possible, so a caller must still parse to find
// out.
bool Lexer::may_have_block_before_semicolon() const {
  // A byte scan that gives up (answers true) on whatever it does not follow
  // exactly as the tokens would: escapes, line comments, unclosed strings or
  // comments, mismatched closers, deep nesting.
  std::size_t n = text_.size();
  char open[32];
  int depth = 0;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  std::size_t i = pos_;
  while (i < n) {
    char c = text_[i];
    switch (c) {
      case '"':
      case '\'':
        // A backslash skips the character after it, so an escaped quote does not end the string.
        // The bounds test at the top of the loop catches a skip past the end.
        for (++i;; ++i) {
          if (i >= n || text_[i] == '\n' || text_[i] == '\r' || text_[i] == '\f') return true;
          if (text_[i] == '\\') {
            ++i;
            continue;
          }
          if (text_[i] == c) break;
        }
        ++i;
        continue;
      case '\\':
        return true;
      case '/':
        if (i + 1 < n && text_[i + 1] == '*') {
          std::size_t close = text_.find("*/", i + 2);
          if (close == std::string_view::npos) return true;
          i = close + 2;
          continue;
        }
        if (i + 1 < n && text_[i + 1] == '/' && config_.allow_line_comments) return true;
        break;
      case '(': {
        // An unquoted url may hold ";" or "{" as plain text, so it has to be recognised and jumped
        // over. A quoted one is scanned like other parentheses.
        bool url = i >= pos_ + 3 && lower(text_[i - 3]) == 'u' && lower(text_[i - 2]) == 'r' &&
                   lower(text_[i - 1]) == 'l';
        if (url && i >= 4) {
          auto b = static_cast<unsigned char>(text_[i - 4]);
          // A name byte before the letters means a longer name such as curl, whose contents are
          // ordinary tokens.
          if (b >= 0x80 || b == '-' || b == '_' || (b >= '0' && b <= '9') ||
              (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'))
            url = false;
        }
        if (url) {
          std::size_t k = i + 1;
          while (k < n && css_is_whitespace(static_cast<unsigned char>(text_[k]))) ++k;
          if (k < n && text_[k] != '"' && text_[k] != '\'') {
            // An unquoted url (or a bad one) runs to the first `)`.
            for (; k < n && text_[k] != ')'; ++k)
              if (text_[k] == '\\') return true;
            if (k >= n) return true;
            i = k + 1;
            continue;
          }
        }
        if (depth == 32) return true;
        open[depth++] = ')';
        break;
      }
      case '[':
        if (depth == 32) return true;
        open[depth++] = ']';
        break;
      case ')':
      case ']':
        if (depth > 0) {
          if (open[depth - 1] != c) return true;
          --depth;
        }
        break;
      case '{':
        return true;
      case '}':
        // At depth 0 this closes the enclosing block, so no block can come first; inside an open
        // bracket the scan gives up.
        return depth > 0;
      case ';':
        // In "color: red; a {}" the scan stops here and never sees the brace. A semicolon inside
        // brackets does not count.
        if (depth == 0) return false;
        break;
      default:
        break;
    }
    ++i;
  }
  return true;
}

}  // namespace quarn::css
