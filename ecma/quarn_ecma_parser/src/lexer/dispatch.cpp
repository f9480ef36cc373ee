// Character dispatch, whitespace, comments, words, punctuators and regular
// expressions.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>

#include "lexer/char_class.h"
#include "lexer/text_util.h"
#include "lexer/token_class.h"
#include "lexer/word_texts.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/parser/lexer.h"

namespace quarn::ecma {

namespace {

#include "lexer/word_matcher.inc"

enum Handler : uint8_t {
  H_NONE,
  H_EOF,
  H_BANG_EQ,
  H_STRING,
  H_HASH,
  H_IDENT,
  H_WORD,  // next to H_IDENT: one comparison tells a word start
  H_MUL_MOD,
  H_LOGICAL,
  H_SINGLE,
  H_PLUS_MINUS,
  H_DOT,
  H_SLASH,
  H_ZERO,
  H_DIGIT,
  H_LT_GT,
  H_QUESTION,
  H_CARET,
  H_INVALID,
  H_NON_ASCII,
};

constexpr std::array<uint8_t, 256> make_byte_handlers() {
  std::array<uint8_t, 256> t{};
  t[0] = H_EOF;
  t['!'] = t['='] = H_BANG_EQ;
  t['"'] = t['\''] = H_STRING;
  t['#'] = H_HASH;
  t['$'] = t['\\'] = t['_'] = t['h'] = t['j'] = t['q'] = t['x'] = t['z'] = H_IDENT;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = H_IDENT;
  t['%'] = t['*'] = H_MUL_MOD;
  t['&'] = t['|'] = H_LOGICAL;
  for (char c : std::string_view("(),:;@[]`{}~")) t[static_cast<unsigned char>(c)] = H_SINGLE;
  t['+'] = t['-'] = H_PLUS_MINUS;
  t['.'] = H_DOT;
  t['/'] = H_SLASH;
  t['0'] = H_ZERO;
  for (int c = '1'; c <= '9'; ++c) t[c] = H_DIGIT;
  t['<'] = t['>'] = H_LT_GT;
  t['?'] = H_QUESTION;
  t['^'] = H_CARET;
  for (char c : std::string_view("abcdefgiklmnoprstuvwy"))
    t[static_cast<unsigned char>(c)] = H_WORD;
  t[0x7F] = H_INVALID;
  for (int c = 0x80; c < 256; ++c) t[c] = H_NON_ASCII;
  return t;
}
constexpr std::array<uint8_t, 256> kByteHandlers = make_byte_handlers();

// S_SLASH: a "/", which may start a comment.
enum SkipStep : uint8_t { S_STOP, S_SPACE, S_NEWLINE, S_UNICODE, S_SLASH };
constexpr std::array<uint8_t, 256> make_skip_table() {
  std::array<uint8_t, 256> t{};
  t[0x09] = t[0x0B] = t[0x0C] = t[0x20] = S_SPACE;
  t[0x0A] = t[0x0D] = S_NEWLINE;
  t['/'] = S_SLASH;
  for (int c = 0x80; c < 256; ++c) t[c] = S_UNICODE;
  return t;
}
constexpr std::array<uint8_t, 256> kSkipTable = make_skip_table();

constexpr TokenType single_char_token(char c) {
  switch (c) {
    case '(':
      return TokenType::LParen;
    case ')':
      return TokenType::RParen;
    case ',':
      return TokenType::Comma;
    case ':':
      return TokenType::Colon;
    case ';':
      return TokenType::Semi;
    case '@':
      return TokenType::At;
    case '[':
      return TokenType::LBracket;
    case ']':
      return TokenType::RBracket;
    case '`':
      return TokenType::BackQuote;
    case '{':
      return TokenType::LBrace;
    case '}':
      return TokenType::RBrace;
    default:
      return TokenType::Tilde;
  }
}

// The token type and class of each one-character punctuator, by its byte.
struct SingleChar {
  TokenType type = TokenType::Tilde;
  TokenClass cls;
};
constexpr std::array<SingleChar, 256> make_single_chars() {
  std::array<SingleChar, 256> t{};
  for (char c : std::string_view("(),:;@[]`{}~")) {
    TokenType type = single_char_token(c);
    t[static_cast<unsigned char>(c)] = {type, detail::kTypeClasses[static_cast<uint8_t>(type)]};
  }
  return t;
}
constexpr std::array<SingleChar, 256> kSingleChars = make_single_chars();

Token tok(TokenType t) {
  return Token(t);
}
Token bin(BinOpToken op) {
  return Token::bin_op(op);
}
Token assign(AssignOp op) {
  return Token::assign_op(op);
}

}  // namespace

namespace {

// Word bytes: 1 a lowercase letter, "$" or "_" (matchers may still match), 2 a
// digit or an uppercase letter (no matcher entry holds one), 3 a backslash,
// 4 the lead of a character beyond ASCII, 0 anything that ends the word.
constexpr std::array<uint8_t, 256> make_word_bytes() {
  std::array<uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = 1;
  t['$'] = t['_'] = 1;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = 2;
  for (int c = '0'; c <= '9'; ++c) t[c] = 2;
  t['\\'] = 3;
  for (int c = 0x80; c < 256; ++c) t[c] = 4;
  return t;
}
constexpr std::array<uint8_t, 256> kWordBytes = make_word_bytes();

inline uint64_t load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The known words by a perfect hash of their bytes, for a word with 16
// readable bytes from its start: one table probe and one comparison instead
// of two switches. The words are 2 to 10 bytes long; `lo` holds the first
// eight bytes of one (zero beyond its end), `hi` the rest.
struct HashedWord {
  uint64_t lo = 0;
  uint64_t hi = 0;
  uint8_t code = 0;
};
constexpr uint64_t kWordHashMul = 0x9c9ad7649ec0406bull;
constexpr uint64_t kWordHashHi = 0x9E3779B97F4A7C15ull;
constexpr size_t kWordHashBits = 9;
// The whole product: its top bits index the known words and the lexer's
// table of names.
constexpr uint64_t word_hash64(uint64_t lo, uint64_t hi) {
  return (lo ^ (hi * kWordHashHi)) * kWordHashMul;
}
constexpr uint32_t word_hash(uint64_t lo, uint64_t hi) {
  return static_cast<uint32_t>(word_hash64(lo, hi) >> (64 - kWordHashBits));
}
constexpr HashedWord hashed_word(std::string_view w, WordKind kind) {
  HashedWord h;
  for (size_t i = 0; i < w.size(); ++i) {
    uint64_t b = static_cast<unsigned char>(w[i]);
    if (i < 8)
      h.lo |= b << (8 * i);
    else
      h.hi |= b << (8 * (i - 8));
  }
  h.code = kind.code();
  return h;
}
// Every word with a kind of its own: keywords, null/true/false, known words.
constexpr size_t kKnownWordCount = WordKind::kOtherCode;
// Entry 0 matches nothing: no word's first bytes are all zero.
struct WordHashTable {
  std::array<HashedWord, kKnownWordCount + 1> words{};
  std::array<uint8_t, size_t{1} << kWordHashBits> slots{};
  bool perfect = true;
};
constexpr WordHashTable make_word_hash_table() {
  WordHashTable t;
  for (size_t i = 0; i < kKnownWordCount; ++i) {
    std::string_view text = detail::word_text(static_cast<uint8_t>(i));
    HashedWord w = hashed_word(text, WordKind(static_cast<uint8_t>(i)));
    uint32_t h = word_hash(w.lo, w.hi);
    if (t.slots[h] != 0 || text.size() < 2 || text.size() > 10) t.perfect = false;
    // The inline path probes the table for every word, whatever its first
    // byte; no known word may start where only identifiers do.
    if (kByteHandlers[static_cast<unsigned char>(text[0])] != H_WORD) t.perfect = false;
    t.words[i + 1] = w;
    t.slots[h] = static_cast<uint8_t>(i + 1);
  }
  return t;
}
constexpr WordHashTable kWordHashTable = make_word_hash_table();
static_assert(kWordHashTable.perfect, "the known words need another hash multiplier");

// match_word for the `n` bytes at `p`, where 16 bytes may be read.
inline std::optional<WordKind> match_word_padded(const char* p, size_t n) {
  if (n < 2 || n > 10) return std::nullopt;
  uint64_t lo = load64(p) & (~uint64_t{0} >> (8 * (8 - std::min<size_t>(n, 8))));
  uint64_t hi = load64(p + 8) & ((uint64_t{1} << (8 * (n > 8 ? n - 8 : 0))) - 1);
  const HashedWord& w = kWordHashTable.words[kWordHashTable.slots[word_hash(lo, hi)]];
  if (w.lo == lo && w.hi == hi) return WordKind(w.code);
  return std::nullopt;
}

// The first and the next eight bytes of a word of `n` bytes (up to 16), as
// the tables hold them: zero beyond its end.
constexpr std::array<uint64_t, 17> make_word_masks(bool high) {
  std::array<uint64_t, 17> m{};
  for (size_t n = 0; n <= 16; ++n) {
    size_t k = high ? (n > 8 ? n - 8 : 0) : std::min<size_t>(n, 8);
    m[n] = k == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * k)) - 1;
  }
  return m;
}
constexpr std::array<uint64_t, 17> kWordLowMask = make_word_masks(false);
constexpr std::array<uint64_t, 17> kWordHighMask = make_word_masks(true);

// The mark of a name slot that holds a name of more than 16 bytes.
constexpr uint64_t kLongNameMark = uint64_t{1} << 63;
// Whether the bytes after the first 16 of two names of `n` (more than 16)
// bytes are the same, a word at a time within the `n` bytes of each.
inline bool same_long_name_rest(const char* a, const char* b, size_t n) {
  for (size_t i = 16; i + 8 < n; i += 8)
    if (load64(a + i) != load64(b + i)) return false;
  return load64(a + n - 8) == load64(b + n - 8);
}

// Past the spaces at `p`, the indentation after a line break: sixteen bytes
// a step, where the loops of the callers would take one.
inline const char* skip_indent(const char* p, const char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto spaces = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(' '))));
    if (spaces != 0xFFFF) return p + __builtin_ctz(~spaces);
    p += 16;
  }
#endif
  while (end - p >= 8 && load64(p) == 0x2020202020202020ull) p += 8;
  return p;
}

#if defined(__SSE2__)
// The ASCII word characters (letters, digits, "$", "_") at the start of 16
// bytes, and whether the byte after them (when there is one among the 16)
// goes on with the word the slow way: a backslash or a byte beyond ASCII.
struct WordRun {
  uint32_t length;
  bool slow_stop;
};
inline WordRun word_run(const char* p) {
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Ranges by one signed comparison: x - lo + 0x80 stays below
  // hi - lo + 1 - 0x80 exactly when x lies in [lo, hi].
  auto in = [](__m128i x, char lo, char hi) {
    __m128i d = _mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
    return _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(hi - lo + 1 - 0x80)), d);
  };
  // Setting 0x20 folds the uppercase letters onto the lowercase ones.
  __m128i letter = in(_mm_or_si128(b, _mm_set1_epi8(0x20)), 'a', 'z');
  __m128i other = _mm_or_si128(
      in(b, '0', '9'),
      _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('_')), _mm_cmpeq_epi8(b, _mm_set1_epi8('$'))));
  auto word_mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(letter, other)));
  auto slow_mask = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_or_si128(b, _mm_cmpeq_epi8(b, _mm_set1_epi8('\\')))));
  auto length = static_cast<uint32_t>(__builtin_ctz(~word_mask | 0x10000u));
  return WordRun{length, ((slow_mask >> length) & 1) != 0};
}

#endif

}  // namespace

// The readers the inline path leaves out, kept out of line so that their
// result (which may own an error) costs the inline path nothing.
bool Lexer::lex_other_token(uint8_t what, Token& out) {
  Lexed r = what == kLexAny      ? lex_token()
            : what == kLexString ? lex_string_literal()
                                 : lex_word(what == kLexMatchedWord);
  if (r.none) return false;
  if (r.error) [[unlikely]]
    r.token = Token::error(std::move(r.error), *payloads_);
  out = r.token;
  return true;
}

// Out of line, so that the rare ways of the inline path take none of its
// room in the instruction caches.
void Lexer::fill_name_slot(NameSlot& slot, uint64_t lo, uint64_t hi, const char* w, size_t n) {
  slot.lo = lo;
  slot.hi = hi;
  slot.atom = Atom::from_short_padded(w, n);
}

inline bool Lexer::lex_jsx_tag_token(unsigned char c, Token& out) {
  bool name;
  if (c < 0x80) {
    name = detail::is_ascii_ident_start(c);
  } else {
    int len;
    name = detail::is_ident_start(cur_char(&len));
  }
  if (name) {
    out = lex_jsx_name();
  } else if (c == '>') {
    ++cur_;
    out = Token(TokenType::JSXTagEnd);
  } else if ((c == '"' || c == '\'') && state_.mode == LexMode::JsxOpeningTag) {
    out = lex_jsx_attr_string();
  } else {
    return false;
  }
  return true;
}

bool Lexer::next_mode_token(SpannedToken& out) {
  state_.had_line_break = false;
  const LexMode m = state_.mode;
  const bool tag = m == LexMode::JsxOpeningTag || m == LexMode::JsxClosingTag;
  if (tag && cur_ < end_ && kSkipTable[static_cast<unsigned char>(*cur_)] != S_STOP) {
    skip_plain_space();
    if (end_ - cur_ >= 2 && cur_[0] == '/' && (cur_[1] == '/' || cur_[1] == '*'))
      skip_space_and_comments();
  }
  BytePos start = cur_pos();
  if (eof()) return false;
  state_.token_start = start;
  Token& token = out.token;
  const auto c = static_cast<unsigned char>(*cur_);
  if (tag && lex_jsx_tag_token(c, token)) {
  } else if (tag && kByteHandlers[c] == H_SINGLE) {
    // "{" and "}" of attribute values and spreads, as the byte dispatch reads them.
    ++cur_;
    token = Token(kSingleChars[c].type);
  } else if (!tag || !plain_operator(kByteHandlers[c], token)) {
    Lexed r = m == LexMode::Template   ? lex_template_piece()
              : m == LexMode::JsxChild ? lex_jsx_text()
                                       : lex_token();
    if (r.none) return false;
    if (r.error) [[unlikely]]
      r.token = Token::error(std::move(r.error), *payloads_);
    token = r.token;
  }
  if (!comment_buffer_.pending_leading.empty()) place_pending_comments(start);
  after_driven_token(token, start);
  state_.set_mode(state_.mode);  // keeps off_inline in step
  BytePos end = cur_pos();
  state_.prev_token_end = end;
  state_.prev_had_line_break = state_.had_line_break;
  out.span = Span(start, end);
  out.had_line_break = state_.had_line_break;
  return true;
}

TokenClass Lexer::lex_listed_word(bool matchable, const char* end, Token& token) {
  std::string_view text(cur_, static_cast<size_t>(end - cur_));
  cur_ = end;
  std::optional<WordKind> known;
  // The matchers compare whole words: uppercase letters and digits simply
  // match nothing.
  if (matchable)
    known =
        end_ - text.data() >= 16 ? match_word_padded(text.data(), text.size()) : match_word(text);
  if (known) {
    token = Token::word(Word{*known, Atom()});
    return detail::kWordClasses[known->code()];
  }
  if (text.size() <= 16 && end_ - text.data() >= 16)
    token = Token::word(Word::ident(Atom::from_short_padded(text.data(), text.size())));
  else
    token = Token::word(Word::ident(Atom(text)));
  return other_class(false, true);
}

// Where a token ends, in the lexer's state and in the token handed out.
inline void Lexer::store_token_end(SpannedToken& out, BytePos start, bool line_break) {
  BytePos end = cur_pos();
  state_.prev_token_end = end;
  state_.prev_had_line_break = line_break;
  Span span;
  span.lo = start;
  span.hi = end;
  out.span = span;
  out.had_line_break = line_break;
}

// The end of a token read in place: where it ends, and what it was.
inline void Lexer::finish_plain_token(SpannedToken& out, BytePos start, bool line_break,
                                      uint16_t cls) {
  state_.prev_class = std::bit_cast<TokenClass>(cls);
  store_token_end(out, start, line_break);
}

// The token driver. Parser-driven plain code takes this path: plain white
// space, then names, keywords, one-character punctuators and the common
// operators read in place. It makes no call but tail calls, so that it saves
// no registers: the rest of a token it has started goes to one of the
// finishers below, which take the token's start and line break from the
// state; anything else (standalone lexers, other modes, comments, the end of
// the input) to next_token_rest, from the cursor on.
void Lexer::next_token_into(std::optional<SpannedToken>& slot) {
  SpannedToken& out = slot.emplace(Token::Unfilled{});
  // Nothing off the inline path means a driven lexer.
  if (state_.off_inline != 0) [[unlikely]]
    return next_token_off_inline(slot);
  if (!comment_buffer_.pending_leading.empty()) [[unlikely]]
    return next_token_rest(slot, false);
  // The line break is kept in the state from the start, the token's start
  // as soon as known: fewer registers held.
  state_.had_line_break = false;
  const char* p = cur_;
  // Most tokens follow one space or none: those take no loop, and 16 bytes
  // are left to read after them.
  if (end_ - p > 16) [[likely]] {
    p += *p == ' ';
    if (kSkipTable[static_cast<unsigned char>(*p)] == S_STOP) [[likely]] {
      cur_ = p;
      goto at_token;
    }
  }
  for (;;) {
    if (p == end_) [[unlikely]]
      break;
    uint8_t step = kSkipTable[static_cast<unsigned char>(*p)];
    if (step == S_SPACE) {
      ++p;
    } else if (step == S_NEWLINE) {
      state_.had_line_break = true;
      p = skip_indent(p + 1, end_);
    } else if (step >= S_UNICODE) [[unlikely]] {
      // Perhaps a comment or white space beyond ASCII.
      cur_ = p;
      return next_token_rest(slot, state_.had_line_break);
    } else {
      break;
    }
  }
  cur_ = p;
  if (end_ - p < 16) [[unlikely]]
    return next_token_rest(slot, state_.had_line_break);
at_token:
  state_.token_start = pos_at(p);
  const auto c = static_cast<unsigned char>(*p);
  const uint8_t handler = kByteHandlers[c];
  Token& token = out.token;
  uint16_t cls;
  if (static_cast<uint8_t>(handler - H_IDENT) <= 1) {
#if defined(__SSE2__)
    const char* q = p;
    WordRun run;
    do {
      run = word_run(q);
      q += run.length;
    } while (run.length == 16 && end_ - q >= 16);
    if (run.length == 16 || run.slow_stop) [[unlikely]]
      return next_token_rest(slot, state_.had_line_break);
    auto n = static_cast<size_t>(q - p);
    if (n > 16) [[unlikely]]
      return lex_long_word(out, q);
    uint64_t lo = load64(p) & kWordLowMask[n];
    uint64_t hi = load64(p + 8) & kWordHighMask[n];
    uint64_t h = word_hash64(lo, hi);
    const HashedWord& kw = kWordHashTable.words[kWordHashTable.slots[h >> (64 - kWordHashBits)]];
    cur_ = q;
    if (kw.lo == lo && kw.hi == hi) {
      token = Token::word(Word{WordKind(kw.code), Atom()});
      cls = std::bit_cast<uint16_t>(detail::kWordClasses[kw.code]);
    } else {
      NameSlot& name = names_[h >> name_shift_];
      if (name.lo != lo || name.hi != hi) [[unlikely]]
        return lex_new_name(out, name, n);
      token = Token::word(Word::ident(name.atom));
      cls = std::bit_cast<uint16_t>(other_class(false, true));
    }
#else
    return next_token_rest(slot, state_.had_line_break);
#endif
  } else if (handler == H_SINGLE) {
    cur_ = p + 1;
    const SingleChar& one = kSingleChars[c];
    token = Token(one.type);
    cls = std::bit_cast<uint16_t>(one.cls);
    if (c == '`') [[unlikely]] {
      state_.template_start = state_.token_start;
      state_.set_mode(LexMode::Template);
    }
  } else if (!plain_operator(handler, token)) {
    return finish_other_token(slot, handler);
  } else {
    cls = std::bit_cast<uint16_t>(class_of(token));
  }
  finish_plain_token(out, state_.token_start, state_.had_line_break, cls);
}

// A template piece or a JSX token of a driven lexer, straight to its reader.
void Lexer::next_token_off_inline(std::optional<SpannedToken>& slot) {
  if (!mode_token_here()) return next_token_rest(slot, false);
  if (!next_mode_token(*slot)) slot.reset();
}

// The finishers of next_token_into, which has moved to the token's start
// (or past a name) and set its start and line break.
void Lexer::end_started_token(SpannedToken& out, uint16_t cls) {
  BytePos start = state_.token_start;
  if (!comment_buffer_.pending_leading.empty()) [[unlikely]]
    place_pending_comments(start);
  finish_plain_token(out, start, state_.had_line_break, cls);
}

void Lexer::lex_new_name(SpannedToken& out, NameSlot& slot, size_t n) {
  const char* w = cur_ - n;
  slot.lo = load64(w) & kWordLowMask[n];
  slot.hi = load64(w + 8) & kWordHighMask[n];
  slot.atom = Atom::from_short_padded(w, n);
  out.token = Token::word(Word::ident(slot.atom));
  end_started_token(out, std::bit_cast<uint16_t>(other_class(false, true)));
}

// Names of more than 16 bytes, many of those of a big program, are
// looked up in the table of names too: keyed by their first 16 bytes with
// the top bit set, which no short name's ASCII bytes set, and the rest
// compared with the atom's text. No known word is that long.
void Lexer::lex_long_word(SpannedToken& out, const char* end) {
  const char* w = cur_;
  auto n = static_cast<size_t>(end - w);
  cur_ = end;
  uint64_t lo = load64(w);
  uint64_t hi = load64(w + 8) | kLongNameMark;
  NameSlot& slot = names_[word_hash64(lo ^ load64(end - 8), hi + n) >> name_shift_];
  if (slot.lo != lo || slot.hi != hi || slot.atom.size() != n ||
      !same_long_name_rest(slot.atom.c_str(), w, n)) {
    slot.lo = lo;
    slot.hi = hi;
    slot.atom = Atom(std::string_view(w, n));
  }
  out.token = Token::word(Word::ident(slot.atom));
  end_started_token(out, std::bit_cast<uint16_t>(other_class(false, true)));
}

void Lexer::finish_other_token(std::optional<SpannedToken>& slot, uint8_t handler) {
  SpannedToken& out = *slot;
  Token& token = out.token;
  uint16_t cls;
  if ((handler == H_DIGIT || handler == H_ZERO) && plain_integer(token)) {
    cls = std::bit_cast<uint16_t>(other_class(false, true));
  } else if (handler == H_STRING && plain_string(token)) {
    cls = std::bit_cast<uint16_t>(other_class(false, true));
  } else {
    if (!lex_other_token(handler == H_STRING ? kLexString : kLexAny, token)) {
      slot.reset();
      return;
    }
    cls = std::bit_cast<uint16_t>(class_of(token));
    // A "`" after an HTML-like comment.
    if (token.is(TokenType::BackQuote)) [[unlikely]] {
      state_.template_start = state_.token_start;
      state_.set_mode(LexMode::Template);
    }
  }
  end_started_token(out, cls);
}

// The token driver for what next_token_into leaves, from the cursor on, after
// white space that held a line break if `line_break`. Plain code (no regular
// expression asked for, not the first token, no template or JSX mode, or for
// a standalone lexer no JSX and no template context) takes the inline path
// below: white space, then words and one-character punctuators read in place,
// every other token through the dispatch table; the rest goes to
// next_token_full.
void Lexer::next_token_rest(std::optional<SpannedToken>& slot, bool line_break) {
  SpannedToken& out = *slot;
  if (state_.off_inline) [[unlikely]] {
    bool plain = driven_ ? state_.mode == LexMode::Normal : !jsx_ && !context_is(LexContext::Tpl);
    if (state_.regexp_start || state_.at_first_token || !plain) {
      if (!next_token_full(out)) slot.reset();
      return;
    }
  }
  const char* p = cur_;
  unsigned char c = 0;
  for (;;) {
    if (p == end_) break;
    c = static_cast<unsigned char>(*p);
    uint8_t step = kSkipTable[c];
    if (step == S_SPACE) {
      ++p;
    } else if (step == S_NEWLINE) {
      line_break = true;
      p = skip_indent(p + 1, end_);
    } else {
      // A comment, or white space beyond ASCII, the long way.
      if (step >= S_UNICODE &&
          (step == S_UNICODE || (end_ - p >= 2 && (p[1] == '/' || p[1] == '*')))) [[unlikely]] {
        cur_ = p;
        state_.had_line_break = line_break;
        skip_space_and_comments();
        p = cur_;
        line_break = state_.had_line_break;
        if (p != end_) c = static_cast<unsigned char>(*p);
      }
      break;
    }
  }
  cur_ = p;
  state_.had_line_break = line_break;
  BytePos start = pos_at(p);
  if (p == end_) [[unlikely]] {
    if (!driven_) flush_comments();
    slot.reset();
    return;
  }
  state_.token_start = start;
  uint8_t handler = kByteHandlers[c];
  // Built in place: a token put together on the stack and copied out as a
  // whole stalls on store forwarding.
  Token& token = out.token;
  // The class as one word: loaded and stored whole.
  uint16_t cls;
  static_assert(H_WORD == H_IDENT + 1);
  if (static_cast<uint8_t>(handler - H_IDENT) <= 1) {
    const char* q = cur_;
    bool slow = false, scanned = false;
#if defined(__SSE2__)
    // Sixteen bytes at a time while they are ASCII word characters; the run
    // that ends tells whether the word goes on the slow way.
    while (end_ - q >= 16) {
      WordRun run = word_run(q);
      q += run.length;
      if (run.length < 16) {
        slow = run.slow_stop;
        scanned = true;
        break;
      }
    }
#endif
    if (!scanned) {
      uint8_t k = 0;
      while (q < end_ && (k = kWordBytes[static_cast<unsigned char>(*q)]) != 0 && k <= 2) ++q;
      slow = q < end_ && k >= 3;
    }
    if (slow) [[unlikely]] {
      if (!lex_other_token(handler == H_WORD ? kLexMatchedWord : kLexWord, token)) {
        slot.reset();
        return;
      }
      line_break = state_.had_line_break;
      cls = std::bit_cast<uint16_t>(class_of(token));
    } else if (const char* w = cur_; q - w <= 16 && (scanned || end_ - w >= 16)) [[likely]] {
      // One hash of the word's bytes serves the known words and the names.
      auto n = static_cast<size_t>(q - w);
      cur_ = q;
      uint64_t lo = load64(w) & kWordLowMask[n];
      uint64_t hi = load64(w + 8) & kWordHighMask[n];
      uint64_t h = word_hash64(lo, hi);
      const HashedWord& kw = kWordHashTable.words[kWordHashTable.slots[h >> (64 - kWordHashBits)]];
      if (kw.lo == lo && kw.hi == hi) {
        token = Token::word(Word{WordKind(kw.code), Atom()});
        cls = std::bit_cast<uint16_t>(detail::kWordClasses[kw.code]);
      } else {
        NameSlot& slot = names_[h >> name_shift_];
        if (slot.lo != lo || slot.hi != hi) [[unlikely]]
          fill_name_slot(slot, lo, hi, w, n);
        token = Token::word(Word::ident(slot.atom));
        cls = std::bit_cast<uint16_t>(other_class(false, true));
      }
    } else {
      cls = std::bit_cast<uint16_t>(lex_listed_word(handler == H_WORD, q, token));
    }
  } else if (handler == H_SINGLE) {
    ++cur_;
    const SingleChar& one = kSingleChars[c];
    token = Token(one.type);
    cls = std::bit_cast<uint16_t>(one.cls);
    if (c == '`' && driven_) [[unlikely]] {
      state_.template_start = start;
      state_.set_mode(LexMode::Template);
    }
  } else if ((handler == H_DIGIT || handler == H_ZERO) && plain_integer(token)) {
    cls = std::bit_cast<uint16_t>(other_class(false, true));
  } else if (handler == H_STRING && plain_string(token)) {
    cls = std::bit_cast<uint16_t>(other_class(false, true));
  } else if (plain_operator(handler, token)) {
    cls = std::bit_cast<uint16_t>(class_of(token));
  } else {
    if (!lex_other_token(handler == H_STRING ? kLexString : kLexAny, token)) {
      slot.reset();
      return;
    }
    // The readers may meet line breaks too (comments, HTML-like comments).
    line_break = state_.had_line_break;
    cls = std::bit_cast<uint16_t>(class_of(token));
    // A "`" after an HTML-like comment.
    if (token.is(TokenType::BackQuote) && driven_) [[unlikely]] {
      state_.template_start = start;
      state_.set_mode(LexMode::Template);
    }
  }
  if (!comment_buffer_.pending_leading.empty()) [[unlikely]]
    place_pending_comments(start);
  if (!driven_) {
    update_context(token);
  } else {
    state_.prev_class = std::bit_cast<TokenClass>(cls);
  }
  // The cursor only moves on: the ends need no ordering.
  store_token_end(out, start, line_break);
}

namespace {

// Bytes that may continue a number or must not follow one: digits, ".", "_",
// letters (exponents, BigInt suffixes, prefixes, identifiers right after),
// "$", "\\" and anything beyond ASCII.
constexpr std::array<bool, 256> make_number_tail() {
  std::array<bool, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  t['.'] = t['_'] = t['$'] = t['\\'] = true;
  for (int c = 0x80; c < 256; ++c) t[c] = true;
  return t;
}
constexpr std::array<bool, 256> kNumberTail = make_number_tail();

}  // namespace

// A decimal integer of up to 15 digits without a leading zero (or a lone
// 0), followed by nothing a number could go on with: the usual number, read
// in place. Anything else is left to lex_number.
bool Lexer::plain_integer(Token& token) {
  const char* p = cur_;
  const char* limit = end_ - p > 15 ? p + 15 : end_;
  uint64_t v = 0;
  const char* q = p;
  while (q < limit && *q >= '0' && *q <= '9') v = v * 10 + static_cast<uint64_t>(*q++ - '0');
  if (q < end_ && kNumberTail[static_cast<unsigned char>(*q)]) return false;
  if (*p == '0' && q - p > 1) return false;
  cur_ = q;
  std::string_view raw(p, static_cast<size_t>(q - p));
  Atom raw_atom = end_ - p >= 16 ? Atom::from_short_padded(p, raw.size()) : Atom(raw);
  token = Token::num(static_cast<double>(v), raw_atom);
  return true;
}

// A string of up to 14 bytes on one line, without escapes, read in place
// (both atoms a word at a time); false, consuming nothing, for any other.
bool Lexer::plain_string(Token& token) {
  const char* p = cur_;
  if (end_ - p < 17) return false;
  char q = *p;
#if defined(__SSE2__)
  uint32_t m = detail::special_bytes(p + 1, q, '\\', '\n', '\r');
  if (m == 0) return false;
  auto n = static_cast<size_t>(__builtin_ctz(m));
#else
  size_t n = 0;
  while (n < 16 && p[1 + n] != q && p[1 + n] != '\\' && p[1 + n] != '\n' && p[1 + n] != '\r') ++n;
#endif
  if (n > 14 || p[1 + n] != q) return false;
  cur_ = p + n + 2;
  Atom value = n != 0 ? Atom::from_short_padded(p + 1, n) : Atom();
  token = Token::str(value, Atom::from_short_padded(p, n + 2));
  return true;
}

// The common operators read in place, for the inline path and the byte
// dispatch alike; false, consuming nothing, where a reader has more to decide
// (numbers after ".", conflict markers, HTML-like comments) or for any other
// byte.
inline bool Lexer::plain_operator(uint8_t handler, Token& token) {
  const char* p = cur_;
  const size_t left = static_cast<size_t>(end_ - p);
  auto at = [&](size_t i) { return i < left ? p[i] : '\0'; };
  char c = p[0];
  switch (handler) {
    case H_DOT:
      if (at(1) >= '0' && at(1) <= '9') return false;
      if (at(1) == '.' && at(2) == '.') {
        cur_ += 3;
        token = Token(TokenType::DotDotDot);
      } else {
        cur_ += 1;
        token = Token(TokenType::Dot);
      }
      return true;
    case H_BANG_EQ:
      if (c == '!') {
        if (at(1) != '=') {
          cur_ += 1;
          token = Token(TokenType::Bang);
        } else if (at(2) == '=') {
          cur_ += 3;
          token = bin(BinOpToken::NotEqEq);
        } else {
          cur_ += 2;
          token = bin(BinOpToken::NotEq);
        }
        return true;
      }
      if (at(1) == '=') {
        if (at(2) == '=') {
          if (state_.had_line_break) return false;  // perhaps a conflict marker
          cur_ += 3;
          token = bin(BinOpToken::EqEqEq);
        } else {
          cur_ += 2;
          token = bin(BinOpToken::EqEq);
        }
      } else if (at(1) == '>') {
        cur_ += 2;
        token = Token(TokenType::Arrow);
      } else {
        cur_ += 1;
        token = assign(AssignOp::Assign);
      }
      return true;
    case H_LOGICAL: {
      bool amp = c == '&';
      if (at(1) == c) {
        if (!amp && state_.had_line_break) return false;  // perhaps a conflict marker
        if (at(2) == '=') {
          cur_ += 3;
          token = assign(amp ? AssignOp::AndAssign : AssignOp::OrAssign);
        } else {
          cur_ += 2;
          token = bin(amp ? BinOpToken::LogicalAnd : BinOpToken::LogicalOr);
        }
      } else if (at(1) == '=') {
        cur_ += 2;
        token = assign(amp ? AssignOp::BitAndAssign : AssignOp::BitOrAssign);
      } else {
        cur_ += 1;
        token = bin(amp ? BinOpToken::BitAnd : BinOpToken::BitOr);
      }
      return true;
    }
    case H_PLUS_MINUS: {
      bool plus = c == '+';
      if (at(1) == c) {
        if (!plus && state_.had_line_break) return false;  // perhaps "-->"
        cur_ += 2;
        token = Token(plus ? TokenType::PlusPlus : TokenType::MinusMinus);
      } else if (at(1) == '=') {
        cur_ += 2;
        token = assign(plus ? AssignOp::AddAssign : AssignOp::SubAssign);
      } else {
        cur_ += 1;
        token = bin(plus ? BinOpToken::Add : BinOpToken::Sub);
      }
      return true;
    }
    case H_LT_GT: {
      bool lt = c == '<';
      if (ctx_.in_type && !ctx_.no_split_angle_brackets && syntax_.typescript()) {
        cur_ += 1;
        token = bin(lt ? BinOpToken::Lt : BinOpToken::Gt);
      } else if (at(1) == c) {
        // Perhaps a conflict marker; "<<" never takes a third "<".
        if (state_.had_line_break) return false;
        if (!lt && at(2) == '>') {
          if (at(3) == '=') {
            cur_ += 4;
            token = assign(AssignOp::ZeroFillRShiftAssign);
          } else {
            cur_ += 3;
            token = bin(BinOpToken::ZeroFillRShift);
          }
        } else if (at(2) == '=') {
          cur_ += 3;
          token = assign(lt ? AssignOp::LShiftAssign : AssignOp::RShiftAssign);
        } else {
          cur_ += 2;
          token = bin(lt ? BinOpToken::LShift : BinOpToken::RShift);
        }
      } else if (at(1) == '=') {
        cur_ += 2;
        token = bin(lt ? BinOpToken::LtEq : BinOpToken::GtEq);
      } else if (lt && at(1) == '!') {
        return false;  // perhaps "<!--"
      } else {
        cur_ += 1;
        token = bin(lt ? BinOpToken::Lt : BinOpToken::Gt);
      }
      return true;
    }
    case H_MUL_MOD:
      if (c == '*' && at(1) == '*') {
        if (at(2) == '=') {
          cur_ += 3;
          token = assign(AssignOp::ExpAssign);
        } else {
          cur_ += 2;
          token = bin(BinOpToken::Exp);
        }
      } else if (at(1) == '=') {
        cur_ += 2;
        token = assign(c == '*' ? AssignOp::MulAssign : AssignOp::ModAssign);
      } else {
        cur_ += 1;
        token = bin(c == '*' ? BinOpToken::Mul : BinOpToken::Mod);
      }
      return true;
    case H_SLASH:
      // Comments are skipped by now, and the parser asks for a regular
      // expression ahead of time.
      if (at(1) == '=') {
        cur_ += 2;
        token = assign(AssignOp::DivAssign);
      } else {
        cur_ += 1;
        token = bin(BinOpToken::Div);
      }
      return true;
    case H_CARET:
      if (at(1) == '=') {
        cur_ += 2;
        token = assign(AssignOp::BitXorAssign);
      } else {
        cur_ += 1;
        token = bin(BinOpToken::BitXor);
      }
      return true;
    case H_QUESTION:
      if (at(1) == '?') {
        if (at(2) == '=') {
          cur_ += 3;
          token = assign(AssignOp::NullishAssign);
        } else {
          cur_ += 2;
          token = bin(BinOpToken::NullishCoalescing);
        }
      } else {
        cur_ += 1;
        token = Token(TokenType::QuestionMark);
      }
      return true;
    default:
      return false;
  }
}

Lexer::Lexed Lexer::lex_token() {
  for (;;) {
    Lexed r = dispatch_byte();
    if (!r.again) return r;
  }
}

Lexer::Lexed Lexer::dispatch_byte() {
  if (eof()) return std::optional<Token>();
  auto c = static_cast<unsigned char>(*cur_);
  uint8_t handler = kByteHandlers[c];
  // The common operators have one reading, shared with the inline path.
  if (Token token(Token::Unfilled{}); plain_operator(handler, token)) return token;
  switch (handler) {
    case H_EOF: {
      // A NUL is no end of input: ending the token stream there would drop
      // the rest of the file without an error.
      BytePos p = cur_pos();
      ++cur_;
      return Err{new_parse_error(Span(p, p), SyntaxError::unexpected_char(U'\0'))};
    }
    case H_BANG_EQ:
      return lex_punct_bang_eq();
    case H_STRING:
      return lex_string_literal();
    case H_HASH:
      ++cur_;
      return tok(TokenType::Hash);
    case H_IDENT:
      return lex_word(false);
    case H_LOGICAL:
      return lex_punct_logical();
    case H_SINGLE:
      ++cur_;
      return tok(single_char_token(static_cast<char>(c)));
    case H_PLUS_MINUS:
      return lex_punct_plus_minus();
    case H_DOT:
      return lex_punct_dot();
    case H_ZERO:
      return lex_zero_prefixed_number();
    case H_DIGIT:
      return lex_number(false);
    case H_LT_GT:
      return lex_punct_lt_gt();
    case H_WORD:
      return lex_word(true);
    case H_NON_ASCII:
      return lex_non_ascii_start();
    case H_INVALID:
    default: {
      BytePos p = cur_pos();
      ++cur_;
      return Err{new_parse_error(Span(p, p), SyntaxError::unexpected_char(c))};
    }
  }
}

void Lexer::skip_plain_space() {
  const char* p = cur_;
  while (p < end_) {
    auto b = static_cast<unsigned char>(*p);
    uint8_t step = kSkipTable[b];
    if (step == S_SPACE) {
      ++p;
    } else if (step == S_NEWLINE) {
      state_.had_line_break = true;
      p = skip_indent(p + 1, end_);
    } else if (step == S_UNICODE) {
      int len;
      char32_t c = detail::decode_utf8(p, end_, &len);
      if (c == 0x2028 || c == 0x2029) {
        state_.had_line_break = true;
      } else if (!detail::is_js_white_space(c)) {
        break;
      }
      p += len;
    } else {
      break;
    }
  }
  cur_ = p;
}

void Lexer::skip_space_and_comments() {
  // A comment always moves the cursor on; white space is skipped whole, so
  // once no comment follows it nothing is left to skip.
  for (;;) {
    skip_plain_space();
    if (end_ - cur_ < 2 || cur_[0] != '/') return;
    if (cur_[1] == '/')
      lex_line_comment(2);
    else if (cur_[1] == '*')
      lex_block_comment();
    else
      return;
  }
}

bool Lexer::comment_for_next(bool block) const {
  if (state_.had_line_break) return true;
  // A comment after one kept for the next token goes with it, in order.
  if (!comment_buffer_.pending_leading.empty()) return true;
  const TokenClass& p = state_.prev_class;
  if (p.is(TokenClass::None)) return true;
  if (!block) return p.is(TokenClass::BinOp);
  if (p.is(TokenClass::LBrace) || p.is(TokenClass::Semi)) return false;
  if (p.is(TokenClass::OtherToken) && (p.sub & TokenClass::kTrailingCommentAllowed)) return false;
  return true;
}

void Lexer::file_comment(bool for_next, Comment c) {
  if (!comments_) return;
  if (for_next)
    comment_buffer_.pending_leading.push(comment_nodes_->pending_leading, std::move(c));
  else
    comment_buffer_.placed.push(
        comment_nodes_->placed,
        PlacedComment{CommentSide::Trailing, state_.prev_token_end, std::move(c)});
}

void Lexer::lex_line_comment(size_t n) {
  BytePos start = cur_pos();
  bool for_next = comment_for_next(false);
  cur_ += std::min(n, static_cast<size_t>(end_ - cur_));
  const char* text = cur_;
  while (!eof()) {
#if defined(__SSE2__)
    // Sixteen bytes at a time up to a byte that may end the line.
    if (end_ - cur_ >= 16) {
      uint32_t m = detail::special_bytes(cur_, '\n', '\r', '\r', static_cast<char>(0xE2));
      if (m == 0) {
        cur_ += 16;
        continue;
      }
      cur_ += __builtin_ctz(m);
    }
#endif
    int c = peek();
    if (c == '\n' || c == '\r') break;
    if (c == 0xE2 && peek(1) == 0x80 && (peek(2) == 0xA8 || peek(2) == 0xA9)) break;
    ++cur_;
  }
  if (!eof()) state_.had_line_break = true;
  if (comments_)
    file_comment(for_next, Comment{CommentKind::Line, Span(start, cur_pos()),
                                   Atom::unshared(slice(text, cur_))});
}

void Lexer::lex_block_comment() {
  BytePos start = cur_pos();
  cur_ += 2;
  const char* text = cur_;
  bool last_star = false;
  if (peek() == '*') {
    ++cur_;
    last_star = true;
  }
  bool for_next = comment_for_next(true);
  while (!eof()) {
#if defined(__SSE2__)
    // Once a line break is known only the end matters: sixteen bytes at a
    // time up to a "*/" (documentation comments have a "*" on every line).
    if (state_.had_line_break && !last_star) {
      while (end_ - cur_ >= 17) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur_));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur_ + 1));
        uint32_t m = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(
            _mm_cmpeq_epi8(a, _mm_set1_epi8('*')), _mm_cmpeq_epi8(b, _mm_set1_epi8('/')))));
        if (m != 0) {
          cur_ += __builtin_ctz(m);
          break;
        }
        cur_ += 16;
      }
    }
    // Sixteen bytes at a time up to a byte that may end the comment or a
    // line.
    if (!last_star && end_ - cur_ >= 16) {
      uint32_t m = detail::special_bytes(cur_, '*', '\n', '\r', static_cast<char>(0xE2));
      if (m == 0) {
        cur_ += 16;
        continue;
      }
      cur_ += __builtin_ctz(m);
    }
#endif
    int c = peek();
    if (last_star && c == '/') {
      ++cur_;
      const char* after = cur_;
      // The caller would skip this white space next: it stays skipped.
      skip_plain_space();
      if (peek() == ';' && comments_ && comment_buffer_.pending_leading.empty()) for_next = false;
      if (comments_) {
        Atom body = Atom::unshared(slice(text, after - 2));
        file_comment(for_next, Comment{CommentKind::Block, Span(start, pos_at(after)), body});
      }
      return;
    }
    if (c == '\n' || c == '\r') {
      state_.had_line_break = true;
    } else if (c == 0xE2 && peek(1) == 0x80 && (peek(2) == 0xA8 || peek(2) == 0xA9)) {
      state_.had_line_break = true;
    }
    last_star = c == '*';
    ++cur_;
  }
  BytePos e = input_end();
  error_span(Span(e, e), SyntaxError(SyntaxErrorKind::UnterminatedBlockComment));
}

// The caller stands on an identifier start or a backslash.
Result<std::string_view, ParseError> Lexer::read_word_text(bool* escaped, bool* matchable) {
  const char* start = cur_;
  const char* chunk = cur_;
  *escaped = false;
  uint8_t seen = 0;
  std::string& buf = text_buffer_;
  for (;;) {
    const char* p = cur_;
    uint8_t k = 0;
    while (p < end_ && (k = kWordBytes[static_cast<unsigned char>(*p)]) <= 2 && k != 0) {
      seen |= k;
      ++p;
    }
    cur_ = p;
    if (p >= end_ || k == 0) break;
    if (k == 4) {
      int len;
      char32_t c = cur_char(&len);
      if (cur_ == start ? !detail::is_ident_start(c) : !detail::is_ident_part(c)) break;
      cur_ += len;
      continue;
    }
    // A backslash: only \u escapes may stand in a word.
    BytePos bs = cur_pos();
    bool first = cur_ == start;
    ++cur_;
    if (peek() != 'u')
      return Err{
          new_parse_error(Span(bs, bs), SyntaxError(SyntaxErrorKind::ExpectedUnicodeEscape))};
    if (!*escaped) buf.clear();
    buf.append(chunk, static_cast<size_t>(cur_ - 1 - chunk));
    *escaped = true;
    auto cps = QUARN_TRY(lex_unicode_escape());
    char32_t c0 = cps.empty() ? 0 : cps[0];
    bool valid = c0 <= 0x10FFFF && !(c0 >= 0xD800 && c0 <= 0xDFFF) &&
                 (first ? detail::is_ident_start(c0) : detail::is_ident_part(c0));
    if (!valid) error_at(bs, SyntaxError(SyntaxErrorKind::InvalidIdentChar));
    for (char32_t c : cps) detail::append_utf8(buf, c);
    chunk = cur_;
  }
  *matchable = !(seen & 2);
  if (!*escaped) return slice(start, cur_);
  buf.append(chunk, static_cast<size_t>(cur_ - chunk));
  return std::string_view(buf);
}

Lexer::Lexed Lexer::lex_word(bool use_matcher) {
  bool escaped, matchable;
  std::string_view text = QUARN_TRY(read_word_text(&escaped, &matchable));
  // Known words are matched before interning: only other identifiers need an atom.
  std::optional<WordKind> known;
  if (use_matcher && matchable) known = match_word(text);
  if (escaped) {
    // An escaped word is never the keyword it spells; when that keyword is
    // reserved here the parser accepts it only as a property or export name.
    if (!known) known = match_word(text);
    Token t = Token::word(Word::ident(Atom(text)));
    t.mark_escaped(known && is_reserved_word(ctx_, *known));
    return t;
  }
  return Token::word(known ? Word{*known, Atom()} : Word::ident(Atom(text)));
}

Lexer::Lexed Lexer::lex_non_ascii_start() {
  int len;
  char32_t c = cur_char(&len);
  if (detail::is_ident_start(c)) return lex_word(false);
  BytePos p = cur_pos();
  cur_ += len;
  return Err{new_parse_error(Span(p, p), SyntaxError::unexpected_char(c))};
}

Lexer::Lexed Lexer::conflict_marker(BytePos start, size_t rest) {
  error_span(Span(start, start + 7), SyntaxError(SyntaxErrorKind::TS1185));
  lex_line_comment(rest);
  skip_space_and_comments();
  return Lexed::read_again();
}

Lexer::Lexed Lexer::lex_punct_bang_eq() {
  BytePos start = cur_pos();
  char first = *cur_++;
  if (first == '!') {
    if (peek() == '=') {
      ++cur_;
      if (peek() == '=') {
        ++cur_;
        return bin(BinOpToken::NotEqEq);
      }
      return bin(BinOpToken::NotEq);
    }
    return tok(TokenType::Bang);
  }
  if (peek() == '=') {
    ++cur_;
    if (peek() == '=') {
      ++cur_;
      if (state_.had_line_break && end_ - cur_ >= 4 && std::memcmp(cur_, "====", 4) == 0)
        return conflict_marker(start, 4);
      return bin(BinOpToken::EqEqEq);
    }
    return bin(BinOpToken::EqEq);
  }
  if (peek() == '>') {
    ++cur_;
    return tok(TokenType::Arrow);
  }
  return assign(AssignOp::Assign);
}

Lexer::Lexed Lexer::lex_punct_plus_minus() {
  BytePos start = cur_pos();
  char c = *cur_++;
  bool plus = c == '+';
  if (peek() == c) {
    ++cur_;
    if (!plus && state_.had_line_break && peek() == '>') {
      ++cur_;
      module_error(start, SyntaxError(SyntaxErrorKind::LegacyCommentInModule));
      lex_line_comment(0);
      skip_space_and_comments();
      return Lexed::read_again();
    }
    return tok(plus ? TokenType::PlusPlus : TokenType::MinusMinus);
  }
  if (peek() == '=') {
    ++cur_;
    return assign(plus ? AssignOp::AddAssign : AssignOp::SubAssign);
  }
  return bin(plus ? BinOpToken::Add : BinOpToken::Sub);
}

Lexer::Lexed Lexer::lex_punct_logical() {
  BytePos start = cur_pos();
  char c = *cur_++;
  bool amp = c == '&';
  if (peek() == c) {
    ++cur_;
    if (!amp && state_.had_line_break && end_ - cur_ >= 6 && std::memcmp(cur_, "||||| ", 6) == 0) {
      error_span(Span(start, start + 7), SyntaxError(SyntaxErrorKind::TS1185));
      lex_line_comment(5);
      skip_space_and_comments();
      return Err{new_parse_error(Span(start, start + 7), SyntaxError(SyntaxErrorKind::TS1185))};
    }
    if (peek() == '=') {
      ++cur_;
      return assign(amp ? AssignOp::AndAssign : AssignOp::OrAssign);
    }
    return bin(amp ? BinOpToken::LogicalAnd : BinOpToken::LogicalOr);
  }
  if (peek() == '=') {
    ++cur_;
    return assign(amp ? AssignOp::BitAndAssign : AssignOp::BitOrAssign);
  }
  return bin(amp ? BinOpToken::BitAnd : BinOpToken::BitOr);
}

Lexer::Lexed Lexer::lex_punct_lt_gt() {
  BytePos start = cur_pos();
  char c = *cur_++;
  bool lt = c == '<';
  if (syntax_.typescript() && ctx_.in_type && !ctx_.no_split_angle_brackets)
    return bin(lt ? BinOpToken::Lt : BinOpToken::Gt);
  if (lt) {
    if (end_ - cur_ >= 3 && std::memcmp(cur_, "!--", 3) == 0) {
      lex_line_comment(3);
      skip_space_and_comments();
      module_error(start, SyntaxError(SyntaxErrorKind::LegacyCommentInModule));
      return Lexed::read_again();
    }
    if (peek() == '<') {
      ++cur_;
      if (state_.had_line_break && end_ - cur_ >= 6 && std::memcmp(cur_, "<<<<< ", 6) == 0)
        return conflict_marker(start, 5);
      if (peek() == '=') {
        ++cur_;
        return assign(AssignOp::LShiftAssign);
      }
      return bin(BinOpToken::LShift);
    }
    if (peek() == '=') {
      ++cur_;
      return bin(BinOpToken::LtEq);
    }
    return bin(BinOpToken::Lt);
  }
  if (peek() == '>') {
    ++cur_;
    if (peek() == '>') {
      ++cur_;
      if (state_.had_line_break && end_ - cur_ >= 5 && std::memcmp(cur_, ">>>> ", 5) == 0)
        return conflict_marker(start, 5);
      if (peek() == '=') {
        ++cur_;
        return assign(AssignOp::ZeroFillRShiftAssign);
      }
      return bin(BinOpToken::ZeroFillRShift);
    }
    if (peek() == '=') {
      ++cur_;
      return assign(AssignOp::RShiftAssign);
    }
    return bin(BinOpToken::RShift);
  }
  if (peek() == '=') {
    ++cur_;
    return bin(BinOpToken::GtEq);
  }
  return bin(BinOpToken::Gt);
}

Lexer::Lexed Lexer::lex_punct_dot() {
  int next = peek(1);
  if (next >= '0' && next <= '9') return lex_number(true);
  ++cur_;
  if (peek() == '.' && peek(1) == '.') {
    cur_ += 2;
    return tok(TokenType::DotDotDot);
  }
  return tok(TokenType::Dot);
}

Lexer::Lexed Lexer::lex_regexp(BytePos start) {
  cur_ = ptr_at(start);
  ++cur_;
  const char* body = cur_;
  bool escaped = false, in_class = false;
  while (!eof()) {
    int len;
    char32_t c = cur_char(&len);
    if (detail::is_line_terminator(c))
      return Err{new_parse_error(Span(start, cur_pos()),
                                 SyntaxError(SyntaxErrorKind::UnterminatedRegExp))};
    if (escaped) {
      escaped = false;
    } else if (c == '/' && !in_class) {
      break;
    } else if (c == '[') {
      in_class = true;
    } else if (c == ']') {
      in_class = false;
    } else if (c == '\\') {
      escaped = true;
    }
    cur_ += len;
  }
  Atom pattern(slice(body, cur_));
  if (eof() || *cur_ != '/')
    return Err{
        new_parse_error(Span(start, cur_pos()), SyntaxError(SyntaxErrorKind::UnterminatedRegExp))};
  ++cur_;
  Atom flags;
  int len;
  if (!eof() && detail::is_ident_start(cur_char(&len))) {
    bool escaped_flags, matchable;
    flags = Atom(QUARN_TRY(read_word_text(&escaped_flags, &matchable)));
  }
  return Token::regex(pattern, flags);
}

}  // namespace quarn::ecma
