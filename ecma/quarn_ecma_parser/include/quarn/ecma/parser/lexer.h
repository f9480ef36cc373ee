#pragma once
// The ECMAScript/TypeScript/JSX lexer: one text in, a stream of tokens out.
// The parser drives it with `next_token`, steers it through its state
// (regexp start, expression-allowed flag, context stack) and installs its
// 29-flag context with `set_lexer_ctx`.

#include <absl/container/inlined_vector.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/pos.h"
#include "quarn/common/result.h"
#include "quarn/common/string_input.h"
#include "quarn/common/syntax.h"
#include "quarn/ecma/parser/shared_list.h"
#include "quarn/ecma/parser/syntax_error.h"
#include "quarn/ecma/parser/token.h"

namespace quarn::ecma {

// The parser's context flags, in their fixed order. The lexer reads
// ignore_errors, module_code, strict, in_type, no_split_angle_brackets and
// in_property_name; is_reserved_word also reads in_async, in_generator and
// in_static_block.
// Bit fields: a context is one 32-bit word, cheap to copy, save and compare.
struct ParseContext {
  bool ignore_errors : 1 = false;
  bool module_code : 1 = false;
  bool may_be_module : 1 = false;
  bool strict : 1 = false;
  bool in_for_init : 1 = false;
  bool in_for_await_init : 1 = false;
  bool allow_in : 1 = false;
  bool in_async : 1 = false;
  bool in_generator : 1 = false;
  bool in_static_block : 1 = false;
  bool continue_allowed : 1 = false;
  bool break_allowed : 1 = false;
  bool in_type : 1 = false;
  bool no_split_angle_brackets : 1 = false;
  bool in_declare : 1 = false;
  bool in_cond_expr : 1 = false;
  bool will_expect_colon_for_cond : 1 = false;
  bool in_class : 1 = false;
  bool in_class_field : 1 = false;
  bool in_function : 1 = false;
  bool inside_non_arrow_function : 1 = false;
  bool in_parameters : 1 = false;
  bool has_super_class : 1 = false;
  bool in_property_name : 1 = false;
  bool in_forced_jsx : 1 = false;
  bool super_property_allowed : 1 = false;
  bool ignore_else_clause : 1 = false;
  bool no_conditional_types : 1 = false;
  bool using_allowed : 1 = false;
  // In a derived class's constructor (arrows included): `super()` may be called.
  bool super_call_allowed : 1 = false;
  // In the arguments of a call to `async` that may be an async arrow's head (not in the
  // functions and arrow bodies they hold): the `await`s met are noted.
  bool in_async_arrow_head : 1 = false;
  // Zero, so that every bit of the word is set: contexts are compared as words.
  unsigned char unused_ : 1 = 0;

  bool operator==(const ParseContext&) const = default;
};
static_assert(sizeof(ParseContext) == 4);

// Whether a word is reserved where it stands; the lexer asks only for words
// spelled with a \u escape.
bool is_reserved_word(const ParseContext& ctx, WordKind word);

// The token-context stack entries. `ParenStmtFor` is the parentheses after
// `for`; `ParenStmt` those after if, while and with.
enum class LexContext : uint8_t {
  BraceStmt,
  BraceExpr,
  TplSubst,
  ParenStmt,
  ParenStmtFor,
  ParenExpr,
  Tpl,
  FnExpr,
  ClassExpr,
  JSXOpeningTag,
  JSXClosingTag,
  JSXExpr,
};

// The classification of the previous token that the context rules use.
struct TokenClass {
  enum Tag : uint8_t {
    None,  // no token yet
    Template,
    Dot,
    Colon,
    LBrace,
    RParen,
    Semi,
    BinOp,
    Keyword,
    JSXName,
    JSXText,
    JSXTagStart,
    JSXTagEnd,
    Arrow,
    OtherToken,
  };
  static constexpr uint8_t kExprMayFollow = 1;
  static constexpr uint8_t kTrailingCommentAllowed = 2;

  Tag tag = None;
  uint8_t sub = 0;  // BinOpToken, Keyword, or the OtherToken flags

  bool is(Tag t) const { return tag == t; }
  bool is_bin_op(BinOpToken op) const { return tag == BinOp && sub == static_cast<uint8_t>(op); }
  bool is_keyword(ecma::Keyword k) const {
    return tag == Keyword && sub == static_cast<uint8_t>(k);
  }
  bool expr_may_follow() const;
  bool operator==(const TokenClass&) const = default;
};

// Sixteen entries in place, as many as the heap form's pointer and capacity
// take. Kept out of LexerState: a parser-driven lexer never pushes, so its
// checkpoints need not copy it.
using ContextStack = absl::InlinedVector<LexContext, 16>;
static_assert(sizeof(ContextStack) == 24);

// How the parser asks the next tokens to be read when it drives the lexer.
// Template: a template piece, or the "${" or "`" after one. JSX modes apply
// only while neither in_type nor in_property_name is set: JsxChild reads text
// among children up to "<" or "{"; the tag modes read names, ">" and (in an
// opening tag) attribute strings. The lexer moves between them by itself
// where the token says (an opening "`", "${", a closing "`", "<" among
// children, "/" after a tag's "<", "{" and ">" in a tag); the parser sets the
// mode after a "}" that closes a substitution or an expression in JSX and
// after the ">" that ends an element.
enum class LexMode : uint8_t { Normal, Template, JsxChild, JsxOpeningTag, JsxClosingTag };

struct LexerState {
  std::optional<BytePos> regexp_start;
  BytePos token_start;
  BytePos prev_token_end;
  BytePos template_start;
  TokenClass prev_class;
  bool expr_allowed = true;
  bool had_line_break = false;
  bool prev_had_line_break = false;
  bool at_first_token = true;
  size_t line_count = 1;
  BytePos line_start;
  // Parser-driven lexing only: the mode of the next token, and the mode in
  // effect before the last JSX tag start (where the element's end returns).
  LexMode mode = LexMode::Normal;
  LexMode tag_outer = LexMode::Normal;
  // Why the next token may not take the lexer's inline path, one bit per
  // reason, so that the common case costs one test. Kept in step with the
  // fields above by the setters below (and by the lexer for `driven`).
  enum : uint8_t { kStandalone = 1, kFirstToken = 2, kRegexp = 4, kOtherMode = 8 };
  uint8_t off_inline = kStandalone | kFirstToken;

  void set_mode(LexMode m) {
    mode = m;
    off_inline =
        static_cast<uint8_t>((off_inline & ~kOtherMode) | (m != LexMode::Normal ? kOtherMode : 0));
  }
  void set_regexp_start(std::optional<BytePos> start) {
    regexp_start = start;
    off_inline = static_cast<uint8_t>((off_inline & ~kRegexp) | (start.has_value() ? kRegexp : 0));
  }
  void clear_first_token() {
    at_first_token = false;
    off_inline &= static_cast<uint8_t>(~kFirstToken);
  }

  bool operator==(const LexerState&) const = default;
};

enum class CommentSide : uint8_t { Leading, Trailing };
struct PlacedComment {
  CommentSide side;
  BytePos pos;
  Comment comment;
};

// Comments wait here until the lexer reaches the end of its input.
struct CommentBuffer {
  SharedList<PlacedComment> placed;
  SharedList<Comment> pending_leading;
};
// The nodes of every comment buffer a lexer and its copies and checkpoints
// hold: nothing is freed before the last of the lexers.
struct CommentNodes {
  SharedList<PlacedComment>::Nodes placed;
  SharedList<Comment>::Nodes pending_leading;
};

using ErrorList = std::vector<ParseError>;

// The atoms of the names a lexer read last, by a hash of their (up to 16)
// bytes: a file repeats its names, and a hit here costs one L1 read and two
// comparisons instead of the atom hash and a read of the thread's atom cache.
// `lo` and `hi` hold the name's bytes, zero beyond its end (no name holds a
// NUL, so they tell its length too); for a longer name its first 16 bytes,
// with the top bit of `hi` set; an empty slot matches nothing.
struct NameSlot {
  uint64_t lo = 0;
  uint64_t hi = 0;
  Atom atom;
};

// Enough to put a lexer back where it stood: the cursor, the state and the
// context by value, the lengths of the shared error lists, and the comment
// buffer (two pointers into the lexer's comment nodes). Plain bytes, so that
// the parser's checkpoints and peeks copy it cheaply; a standalone lexer
// keeps its token-context stack aside, at `context_index` of its saved ones.
struct LexerCheckpoint {
  uint32_t offset;
  uint32_t context_index;
  LexerState state;
  ParseContext ctx;
  size_t errors_len;
  size_t module_errors_len;
  CommentBuffer comments;
};
static_assert(std::is_trivially_copyable_v<LexerCheckpoint>);

class Lexer {
 public:
  // `text` is one file's text, starting at position `start` of the source map.
  Lexer(Syntax syntax, EsVersion target, std::string_view text, BytePos start,
        Comments* comments = nullptr);
  // Reads the input from its cursor on.
  Lexer(Syntax syntax, EsVersion target, const StringInput& input, Comments* comments = nullptr)
      : Lexer(syntax, target, input.rest(), input.position(), comments) {}

  // A copy shares the error lists and the comment nodes with the lexer it
  // came from and takes its own cursor, state, context and comment buffer.
  Lexer(const Lexer&) = default;
  Lexer& operator=(const Lexer&) = default;
  Lexer(Lexer&&) noexcept = default;
  Lexer& operator=(Lexer&&) noexcept = default;

  // The next token, or none at the end of the input (every time after it).
  std::optional<SpannedToken> next_token() {
    std::optional<SpannedToken> t;
    next_token_into(t);
    return t;
  }
  // The same, into `slot` (the parser's token slot): every field of the token
  // is written, none is read first.
  void next_token_into(std::optional<SpannedToken>& slot);
  // The same, into `out`; false at the end of the input.
  bool next_token_into(SpannedToken& out) {
    std::optional<SpannedToken> t;
    next_token_into(t);
    if (t) out = *t;
    return t.has_value();
  }

  // A lexer on its own keeps the token-context stack (and expr_allowed) to
  // tell templates, JSX and blocks apart. A parser knows better: it turns the
  // stack off and sets the mode where the grammar knows.
  // A driven lexer keeps the comments it read where a checkpoint can take
  // them back, and hands them to the store when the parser calls
  // `flush_comments` at its end.
  void set_parser_driven() {
    driven_ = true;
    state_.off_inline &= static_cast<uint8_t>(~LexerState::kStandalone);
  }
  bool parser_driven() const { return driven_; }
  void flush_comments();
  LexMode mode() const { return state_.mode; }
  void set_mode(LexMode m) { state_.set_mode(m); }
  // The "<" at `lt`, the first character of the token just read, read again
  // as the start of a JSX tag: the cursor moves back to just after it and
  // the mode becomes the opening tag's.
  void rescan_jsx_tag_start(BytePos lt);
  // Up to `n` bytes of the text from `pos` on.
  std::string_view text_at(BytePos pos, size_t n) const {
    const char* p = ptr_at(pos);
    return {p, std::min(n, static_cast<size_t>(end_ - p))};
  }
  // The store that the values of BigInt and Error tokens live in.
  const std::shared_ptr<TokenPayloads>& payloads() const { return payloads_; }

  const ParseContext& ctx() const { return ctx_; }
  void set_ctx(const ParseContext& ctx) {
    if (ctx.module_code && !module_errors_->empty()) [[unlikely]]
      move_module_errors();
    ctx_ = ctx;
  }

  LexerState& state() { return state_; }
  const LexerState& state() const { return state_; }
  void set_expr_allowed(bool allowed) { state_.expr_allowed = allowed; }
  void set_next_regexp(std::optional<BytePos> start) { state_.set_regexp_start(start); }
  ContextStack& context() { return context_; }
  const ContextStack& context() const { return context_; }
  // Pops the innermost token context; nothing happens on an empty stack.
  void pop_context() {
    if (!context_.empty()) context_.pop_back();
  }

  void push_error(ParseError e) { errors_->push_back(std::move(e)); }
  void push_module_error(ParseError e);
  const ErrorList& errors() const { return *errors_; }
  const ErrorList& module_errors() const { return *module_errors_; }
  ErrorList take_errors();

  // Inline: the parser takes one at every speculation and peek.
  LexerCheckpoint checkpoint() const {
    return LexerCheckpoint{static_cast<uint32_t>(cur_ - begin_),
                           driven_ ? 0 : save_context(),
                           state_,
                           ctx_,
                           errors_->size(),
                           module_errors_->size(),
                           comment_buffer_};
  }
  void restore(const LexerCheckpoint& cp) {
    cur_ = begin_ + cp.offset;
    state_ = cp.state;
    ctx_ = cp.ctx;
    if (errors_->size() > cp.errors_len || module_errors_->size() > cp.module_errors_len)
        [[unlikely]]
      truncate_errors(cp);
    comment_buffer_ = cp.comments;
    if (!driven_) [[unlikely]]
      restore_context(cp.context_index);
  }

  const Syntax& syntax() const { return syntax_; }
  EsVersion target() const { return target_; }
  BytePos cur_pos() const { return pos_at(cur_); }
  BytePos input_start() const { return BytePos(base_); }
  BytePos input_end() const { return pos_at(end_); }
  const CommentBuffer* comment_buffer() const { return comments_ ? &comment_buffer_ : nullptr; }

 private:
  // What a reader gives: a token, a failure (which the driver turns into an
  // Error token) or nothing.
  struct Lexed {
    Token token;
    ParseError error;
    bool none = false;
    // A reader skipped an HTML-like comment or a conflict marker: dispatch
    // again from where it stopped (a loop, so that long runs of them cannot
    // exhaust the stack).
    bool again = false;
    Lexed(const Token& t) : token(t) {}           // NOLINT: readers return tokens
    Lexed(std::optional<Token>&& t) : none(!t) {  // NOLINT
      if (t) token = *t;
    }
    Lexed(Err<ParseError>&& e) : error(std::move(e.error)) {}  // NOLINT
    static Lexed read_again() {
      Lexed l{std::optional<Token>()};
      l.none = false;
      l.again = true;
      return l;
    }
  };
  using Cps = absl::InlinedVector<char32_t, 8>;

  // base_ + (p - begin_), in one addition: the low bits of the address
  // carry the offset.
  BytePos pos_at(const char* p) const {
    return BytePos(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)) + pos_bias_);
  }
  const char* ptr_at(BytePos p) const {
    QUARN_ASSERT(p.value >= base_ && p.value - base_ <= static_cast<uint32_t>(end_ - begin_));
    return begin_ + (p.value - base_);
  }
  std::string_view slice(const char* a, const char* b) const {
    return {a, static_cast<size_t>(b - a)};
  }
  bool eof() const { return cur_ >= end_; }
  int peek(size_t n = 0) const {
    return cur_ + n < end_ ? static_cast<unsigned char>(cur_[n]) : -1;
  }
  char32_t cur_char(int* len) const;
  bool jsx() const { return jsx_; }
  bool context_is(LexContext c) const { return !context_.empty() && context_.back() == c; }

  // Error recording.
  void error_span(Span span, SyntaxError kind);
  void error_at(BytePos start, SyntaxError kind) { error_span(Span(start, cur_pos()), kind); }
  void strict_mode_error(BytePos start, SyntaxError kind);
  void module_error(BytePos start, SyntaxError kind);

  // Driver.
  Lexed read_token(BytePos& start);
  Lexed read_driven_token(BytePos& start);
  void after_driven_token(const Token& t, BytePos start);
  // next_token_into's ways out: what it leaves, from the cursor on (tokens
  // off the inline path by next_token_off_inline, those of a mode first); the
  // finishers of a token it has started (a name of `n` bytes before the
  // cursor that the table of names lacks, a long word, any other token),
  // which end with end_started_token.
  [[gnu::noinline]] void next_token_rest(std::optional<SpannedToken>& slot, bool line_break);
  [[gnu::noinline]] void next_token_off_inline(std::optional<SpannedToken>& slot);
  [[gnu::noinline]] void lex_new_name(SpannedToken& out, NameSlot& slot, size_t n);
  [[gnu::noinline]] void lex_long_word(SpannedToken& out, const char* end);
  [[gnu::noinline]] void finish_other_token(std::optional<SpannedToken>& slot, uint8_t handler);
  void end_started_token(SpannedToken& out, uint16_t cls);
  [[gnu::always_inline]] inline void store_token_end(SpannedToken& out, BytePos start,
                                                     bool line_break);
  [[gnu::always_inline]] inline void finish_plain_token(SpannedToken& out, BytePos start,
                                                        bool line_break, uint16_t cls);
  // The driver for every case the fast path of next_token_into leaves out.
  bool next_token_full(SpannedToken& out);
  // next_token_full's steps for a token in a template or in JSX when the
  // parser drives (mode_token_here), without the tests the other cases need;
  // in a tag, the tag's own tokens (names, ">", attribute strings) by
  // lex_jsx_tag_token, which consumes nothing and says false for any other.
  bool mode_token_here() const;
  bool next_mode_token(SpannedToken& out);
  bool lex_jsx_tag_token(unsigned char c, Token& out);
  void place_pending_comments(BytePos start);
  void move_module_errors();
  // A standalone lexer's checkpoints: its context stack, saved and put back.
  [[gnu::noinline]] uint32_t save_context() const;
  [[gnu::noinline]] void restore_context(uint32_t index);
  [[gnu::noinline]] void truncate_errors(const LexerCheckpoint& cp);
  void update_context(const Token& t);
  bool brace_opens_block(TokenClass p, bool line_break, bool expr_allowed) const;

  // Dispatch, whitespace, comments, words, punctuators, regexps.
  Lexed lex_token();
  // lex_token (kLexAny), lex_word with or without the matcher, or
  // lex_string_literal, into `out` as a token (an Error token for a
  // failure); false at the end of input.
  static constexpr uint8_t kLexAny = 0, kLexWord = 1, kLexMatchedWord = 2, kLexString = 3;
  [[gnu::noinline]] bool lex_other_token(uint8_t what, Token& out);
  Lexed dispatch_byte();
  void skip_space_and_comments();
  void skip_plain_space();
  void lex_line_comment(size_t n);
  void lex_block_comment();
  void file_comment(bool for_next, Comment c);
  bool comment_for_next(bool block) const;
  Lexed lex_word(bool use_matcher);
  // The inline path's words that the table of names does not take (long
  // ones, those of short texts and at the end of the input), up to `end`.
  [[gnu::noinline]] TokenClass lex_listed_word(bool matchable, const char* end, Token& token);
  [[gnu::noinline]] void fill_name_slot(NameSlot& slot, uint64_t lo, uint64_t hi, const char* w,
                                        size_t n);
  Lexed lex_non_ascii_start();
  Result<std::string_view, ParseError> read_word_text(bool* escaped, bool* matchable);
  // Inline in both callers: the call would cost the common operators more
  // than their reading.
  [[gnu::always_inline]] inline bool plain_operator(uint8_t handler, Token& token);
  Lexed lex_punct_bang_eq();
  Lexed lex_punct_plus_minus();
  Lexed lex_punct_logical();
  Lexed lex_punct_lt_gt();
  Lexed lex_punct_dot();
  Lexed conflict_marker(BytePos start, size_t rest);
  Lexed lex_regexp(BytePos start);
  std::optional<Atom> read_shebang();

  // Strings and templates.
  Lexed lex_string_literal();
  bool plain_string(Token& token);
  Result<std::optional<Cps>, ParseError> lex_escape_sequence(bool in_template);
  Result<Cps, ParseError> lex_unicode_escape();
  Result<std::optional<uint32_t>, ParseError> lex_hex_digits(uint8_t count);
  Lexed lex_template_piece();

  // Numbers.
  bool plain_integer(Token& token);
  Lexed lex_number(bool starts_with_dot);
  Lexed lex_zero_prefixed_number();
  size_t lex_digit_run(int radix, bool* has_8_or_9, bool* has_sep);
  Status<ParseError> check_no_ident_after_number();
  Result<double, ParseError> finish_legacy_octal(BytePos start, double value);
  Atom raw_from(const char* start) { return Atom(slice(start, cur_)); }
  // The atom of the text from `a` to `b`, read a word at a time where it is
  // short and 16 bytes may be read from `a`.
  Atom padded_atom(const char* a, const char* b) const {
    size_t n = static_cast<size_t>(b - a);
    if (n - 1 < 16 && end_ - a >= 16) return Atom::from_short_padded(a, n);
    return Atom(slice(a, b));
  }

  // JSX.
  Lexed lex_jsx_text();
  bool decode_jsx_char(std::string& value, const char*& chunk, bool normalise);
  char32_t lex_jsx_entity();
  std::string_view lex_jsx_line_break(bool normalise);
  // Never an error: read as far as they go.
  Token lex_jsx_attr_string();
  Token lex_jsx_name();
  bool at_conflict_marker_lt() const;

  Syntax syntax_;
  bool jsx_;
  bool driven_ = false;
  EsVersion target_;
  const char* begin_;
  const char* cur_;
  const char* end_;
  uint32_t base_;
  uint32_t pos_bias_;  // base_ less the low 32 bits of begin_'s address
  ParseContext ctx_;
  std::shared_ptr<ErrorList> errors_;
  std::shared_ptr<ErrorList> module_errors_;
  std::shared_ptr<TokenPayloads> payloads_;
  std::string text_buffer_;
  Comments* comments_ = nullptr;
  // In use with a store only (and empty without one), so that the token
  // driver tests one pointer for pending comments.
  CommentBuffer comment_buffer_;
  std::shared_ptr<CommentNodes> comment_nodes_;
  // Shared with copies: they read the same text in the same atom session.
  // Its size follows the text's (a file names fewer than one in 32 bytes),
  // 16 slots for a short one; a slot is indexed by the top bits of the hash,
  // 64 - name_shift_ of them.
  std::shared_ptr<NameSlot[]> names_;
  uint8_t name_shift_ = 64;
  LexerState state_;
  // Standalone lexing only: the token-context stack, and the copies of it
  // that checkpoints point at (shared with copies, like the error lists).
  ContextStack context_{LexContext::BraceStmt};
  mutable std::shared_ptr<std::vector<ContextStack>> saved_contexts_;
};

inline Lexer new_lexer(Syntax syntax, EsVersion target, std::string_view text, BytePos start,
                       Comments* comments = nullptr) {
  return Lexer(syntax, target, text, start, comments);
}
inline Lexer new_lexer(Syntax syntax, EsVersion target, const StringInput& input,
                       Comments* comments = nullptr) {
  return Lexer(syntax, target, input, comments);
}
inline void set_lexer_ctx(Lexer& lexer, const ParseContext& ctx) {
  lexer.set_ctx(ctx);
}

}  // namespace quarn::ecma
