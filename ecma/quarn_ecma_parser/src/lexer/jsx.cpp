// JSX text, character references, attribute strings and names.

#include "lexer/char_class.h"
#include "lexer/jsx_entities.h"
#include "lexer/text_util.h"
#include "quarn/ecma/parser/lexer.h"

namespace quarn::ecma {

namespace detail {

namespace {
#include "lexer/jsx_entities.inc"
}  // namespace

std::span<const JsxEntity> jsx_entities() {
  return kJsxEntities;
}

std::optional<char32_t> lookup_jsx_entity(std::string_view name) {
  if (name.size() < 2 || name.size() > 8) return std::nullopt;
  for (const JsxEntity& e : kJsxEntities) {
    if (e.name.size() < name.size()) continue;
    if (e.name.size() > name.size()) break;
    if (e.name == name) return e.code_point;
  }
  return std::nullopt;
}

}  // namespace detail

namespace {

bool is_jsx_name_start(char32_t c) {
  if (c < 0x80) return detail::is_ascii_ident_start(static_cast<unsigned char>(c));
  return detail::is_ident_start(c);
}

// Bytes the JSX readers look at one by one: 1 may end or change a text
// ("<", "{", ">", "}", "&", line breaks and the lead of U+2028/U+2029), 2 may
// end or change an attribute string (either quote, "\\", "&", line breaks,
// the same lead), 4 goes on with an ASCII name. Runs of other bytes are
// passed over at once.
constexpr std::array<uint8_t, 256> make_jsx_bytes() {
  std::array<uint8_t, 256> t{};
  for (char c : std::string_view("<{>}&\n\r\xE2")) t[static_cast<unsigned char>(c)] |= 1;
  for (char c : std::string_view("\"'\\&\n\r\xE2")) t[static_cast<unsigned char>(c)] |= 2;
  for (int c = 0; c < 128; ++c)
    if (detail::kAsciiIdentPart[c] || c == '-') t[c] |= 4;
  return t;
}
constexpr std::array<uint8_t, 256> kJsxBytes = make_jsx_bytes();
constexpr uint8_t kJsxTextStop = 1, kJsxStringStop = 2, kJsxNameByte = 4;

bool is_line_terminator_at(const char* p, const char* end) {
  char c = *p;
  if (c == '\n' || c == '\r') return true;
  return end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xE2 &&
         static_cast<unsigned char>(p[1]) == 0x80 &&
         (static_cast<unsigned char>(p[2]) == 0xA8 || static_cast<unsigned char>(p[2]) == 0xA9);
}

}  // namespace

char32_t Lexer::lex_jsx_entity() {
  ++cur_;  // &
  const char* p = cur_;
  char name[10];
  size_t n = 0;
  while (n < 10 && !eof()) {
    char c = *cur_++;
    if (c == ';') {
      std::string_view s(name, n);
      if (n >= 2 && s[0] == '#') {
        bool hex = s[1] == 'x';
        std::string_view digits = s.substr(hex ? 2 : 1);
        bool all = !digits.empty();
        uint32_t v = 0;
        for (char d : digits) {
          if (hex ? !detail::is_hex_digit(d) : !(d >= '0' && d <= '9')) {
            all = false;
            break;
          }
          v = v * (hex ? 16 : 10) + static_cast<uint32_t>(detail::hex_value(d));
        }
        // Seven hex or eight decimal digits at most fit in the ten characters,
        // so `v` cannot overflow; non-scalar values fall back.
        if (all && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) return v;
      } else if (n > 0 && s[0] != '#') {
        if (auto cp = detail::lookup_jsx_entity(s)) return *cp;
      }
      break;
    }
    name[n++] = c;
  }
  cur_ = p;
  return '&';
}

std::string_view Lexer::lex_jsx_line_break(bool normalise) {
  const char* start = cur_;
  std::string_view out;
  if (*cur_ == '\r') {
    ++cur_;
    if (peek() == '\n') {
      ++cur_;
      out = normalise ? std::string_view("\n") : slice(start, cur_);
    } else {
      out = slice(start, cur_);
    }
  } else if (*cur_ == '\n') {
    ++cur_;
    out = slice(start, cur_);
  } else {
    cur_ += 3;
    out = slice(start, cur_);
  }
  ++state_.line_count;
  state_.line_start = cur_pos();
  return out;
}

// A character reference or a line break: the text since `chunk` and the
// decoded character go to `value`. False, consuming nothing, for anything else.
bool Lexer::decode_jsx_char(std::string& value, const char*& chunk, bool normalise) {
  bool entity = *cur_ == '&';
  if (!entity && !is_line_terminator_at(cur_, end_)) return false;
  value.append(chunk, static_cast<size_t>(cur_ - chunk));
  if (entity)
    detail::append_utf8(value, lex_jsx_entity());
  else
    value.append(lex_jsx_line_break(normalise));
  chunk = cur_;
  return true;
}

Lexer::Lexed Lexer::lex_jsx_text() {
  const char* start = cur_;
  const char* chunk = cur_;
  const char* token_start = ptr_at(state_.token_start);
  std::string value;
  bool built = false;
  for (;;) {
    if (eof())
      return Err{new_parse_error(Span(state_.token_start, cur_pos()),
                                 SyntaxError(SyntaxErrorKind::UnterminatedJSXContents))};
    char c = *cur_;
    if (c == '<' && state_.had_line_break && at_conflict_marker_lt()) {
      BytePos m = cur_pos();
      error_span(Span(m, m + 7), SyntaxError(SyntaxErrorKind::TS1185));
      cur_ += 7;
      lex_line_comment(0);
      skip_space_and_comments();
      return lex_token();
    }
    if (c == '<' || c == '{') {
      if (cur_ == token_start) {
        // Among children an operand may always begin; only a standalone
        // lexer asks its context rules.
        if (c == '<' && (driven_ || state_.expr_allowed)) {
          ++cur_;
          return Token(TokenType::JSXTagStart);
        }
        return lex_token();
      }
      Atom raw = padded_atom(start, cur_);
      if (!built) return Token::jsx_text(raw, raw);
      value.append(chunk, static_cast<size_t>(cur_ - chunk));
      return Token::jsx_text(Atom(value), raw);
    }
    if (c == '>' || c == '}') {
      BytePos p = cur_pos();
      std::vector<const char*> candidates = c == '>'
                                                ? std::vector<const char*>{"`{'>'}`", "`&gt;`"}
                                                : std::vector<const char*>{"`{'}'}`", "`&rbrace;`"};
      error_span(Span(p, p), SyntaxError::suggestions(std::move(candidates)));
      ++cur_;
      continue;
    }
    // A lone line feed is kept as written: the text needs no copy of its own
    // for it (most texts between tags are a line break and indentation).
    if (c == '\n') {
      ++cur_;
      ++state_.line_count;
      state_.line_start = cur_pos();
      continue;
    }
    if (decode_jsx_char(value, chunk, true)) {
      built = true;
      continue;
    }
    ++cur_;
    while (cur_ < end_ && !(kJsxBytes[static_cast<unsigned char>(*cur_)] & kJsxTextStop)) ++cur_;
  }
}

Token Lexer::lex_jsx_attr_string() {
  const char* start = cur_;
  char q = *cur_++;
  const char* chunk = cur_;
  std::string value;
  bool built = false;
  bool closed = false;
  while (!eof()) {
    char c = *cur_;
    if (c == q) {
      closed = true;
      break;
    }
    if (c == '\\') {
      ++cur_;
      value.append(chunk, static_cast<size_t>(cur_ - chunk));
      built = true;
      chunk = cur_;
      continue;
    }
    if (decode_jsx_char(value, chunk, false)) {
      built = true;
      continue;
    }
    ++cur_;
    while (cur_ < end_ && !(kJsxBytes[static_cast<unsigned char>(*cur_)] & kJsxStringStop)) ++cur_;
  }
  if (!closed)
    error_span(Span(state_.token_start, cur_pos()),
               SyntaxError(SyntaxErrorKind::UnterminatedStrLit));
  Atom v;
  if (!built) {
    v = padded_atom(chunk, cur_);
  } else {
    value.append(chunk, static_cast<size_t>(cur_ - chunk));
    v = Atom(value);
  }
  if (closed) ++cur_;
  return Token::str(v, padded_atom(start, cur_));
}

Token Lexer::lex_jsx_name() {
  const char* start = cur_;
  bool first = true;
  // An ASCII start and the ASCII bytes after it at once; a name that goes on
  // beyond ASCII goes on below.
  if (!eof() && detail::is_ascii_ident_start(static_cast<unsigned char>(*cur_))) {
    ++cur_;
    while (cur_ < end_ && (kJsxBytes[static_cast<unsigned char>(*cur_)] & kJsxNameByte)) ++cur_;
    // The run took every ASCII byte a name goes on with.
    if (eof() || static_cast<unsigned char>(*cur_) < 0x80)
      return Token::jsx_name(padded_atom(start, cur_));
    first = false;
  }
  while (!eof()) {
    int len;
    char32_t c = cur_char(&len);
    bool ok = first ? is_jsx_name_start(c) : (c == '-' || detail::is_ident_part(c));
    if (!ok) break;
    cur_ += len;
    first = false;
  }
  return Token::jsx_name(padded_atom(start, cur_));
}

}  // namespace quarn::ecma
