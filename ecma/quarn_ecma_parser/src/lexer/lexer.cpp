// The token driver: context stack, comment buffer, error lists and checkpoints.

#include "quarn/ecma/parser/lexer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "lexer/char_class.h"
#include "lexer/text_util.h"
#include "lexer/token_class.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/trace.h"
#include "quarn/common/unicode.h"

namespace quarn::ecma {

// Whether a word is reserved depends on the context flags as well as the word: `yield` is free in
// a sloppy non-generator function and reserved in a generator or in strict code.
bool is_reserved_word(const ParseContext& ctx, WordKind word) {
  switch (word.tag()) {
    case WordKind::kNull:
    case WordKind::kTrue:
    case WordKind::kFalse:
      return true;
    case WordKind::kIdent:
      if (!word.is_known()) return false;
      switch (word.as_known()) {
        case ContextualWord::Enum:
          return true;
        case ContextualWord::Interface:
        case ContextualWord::Implements:
        case ContextualWord::Package:
        case ContextualWord::Protected:
        case ContextualWord::Private:
        case ContextualWord::Public:
          return ctx.strict;
        default:
          return false;
      }
    case WordKind::kKeyword:
      switch (word.as_keyword()) {
        case Keyword::Await:
          // Strict scripts may still name it.
          return ctx.in_async || ctx.in_static_block || ctx.module_code;
        case Keyword::Let:
          return ctx.strict;
        case Keyword::Yield:
          return ctx.in_generator || ctx.strict;
        default:
          return true;
      }
  }
  return false;
}

// `sub` changes meaning with the tag: under Keyword it is the keyword's number, under OtherToken a
// set of flag bits. Test the tag before reading it.
bool TokenClass::expr_may_follow() const {
  switch (tag) {
    case Colon:
    case LBrace:
    case Semi:
    case BinOp:
    case JSXText:
    case Arrow:
      return true;
    case Keyword:
      switch (static_cast<ecma::Keyword>(sub)) {
        case ecma::Keyword::Await:
        case ecma::Keyword::Case:
        case ecma::Keyword::Default:
        case ecma::Keyword::Do:
        case ecma::Keyword::Else:
        case ecma::Keyword::Return:
        case ecma::Keyword::Throw:
        case ecma::Keyword::New:
        case ecma::Keyword::Extends:
        case ecma::Keyword::Yield:
        case ecma::Keyword::In:
        case ecma::Keyword::InstanceOf:
        case ecma::Keyword::TypeOf:
        case ecma::Keyword::Void:
        case ecma::Keyword::Delete:
          return true;
        default:
          return false;
      }
    case OtherToken:
      return sub & kExprMayFollow;
    default:
      return false;
  }
}

namespace {

// Allocated once per lexer and shared through aliasing pointers, so the error lists, payloads and
// comment nodes need no blocks of their own.
struct LexerStores {
  ErrorList errors;
  ErrorList module_errors;
  TokenPayloads payloads;
  CommentNodes comment_nodes;
  // The table of names of a short text.
  static constexpr int kShortNameBits = 4;
  NameSlot short_names[size_t{1} << kShortNameBits];
};

constexpr size_t kNameTableMinText = 256;
// Table sizes are powers of two, from 64 slots (6 bits) to 512 (9 bits).
constexpr int kNameTableMinBits = 6, kNameTableMaxBits = 9;

// The thread's names table of the largest size, kept from one lexer to the
// next: a lexer takes it only while no other holds it, and empties the part
// it uses (a slot of `lo` 0 matches no name, so the stale atoms there, maybe
// of an ended session, are never read).
thread_local std::shared_ptr<NameSlot[]> tls_names;

// `bits` must not exceed kNameTableMaxBits, the size of the kept table. A use count of one means
// that only the thread-local pointer holds it; otherwise a lexer is still using it and the caller
// gets a fresh table.
std::shared_ptr<NameSlot[]> take_names_table(int bits) {
  if (tls_names == nullptr)
    tls_names = std::make_shared<NameSlot[]>(size_t{1} << kNameTableMaxBits);
  else if (tls_names.use_count() != 1)
    return std::make_shared<NameSlot[]>(size_t{1} << bits);
  NameSlot* slots = tls_names.get();
  // Clearing four slots a step needs a slot count divisible by four, which the minimum of 64
  // ensures.
  for (size_t i = 0, n = size_t{1} << bits; i < n; i += 4) {
    slots[i].lo = 0;
    slots[i + 1].lo = 0;
    slots[i + 2].lo = 0;
    slots[i + 3].lo = 0;
  }
  // The returned copy raises the use count, and that marks the table as taken until the lexer and
  // its copies let go of it.
  return tls_names;
}

// Wraps the keyword in a TokenClass so that one switch, expr_may_follow, decides for keywords
// everywhere.
bool keyword_lets_expr_follow(Keyword k) {
  return TokenClass{TokenClass::Keyword, static_cast<uint8_t>(k)}.expr_may_follow();
}

}  // namespace

// Only pointers into `text` are kept, so the text must outlive the lexer. pos_bias_ turns a
// pointer into a position by one 32-bit addition that may wrap: text at address 0x1000 with start
// 1 gives a bias of 1 - 0x1000, so the pointer 0x1005 maps to 6.
Lexer::Lexer(Syntax syntax, EsVersion target, std::string_view text, BytePos start,
             Comments* comments)
    : syntax_(syntax),
      jsx_(syntax.jsx()),
      target_(target),
      begin_(text.data()),
      cur_(text.data()),
      end_(text.data() + text.size()),
      base_(start.value),
      pos_bias_(start.value - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text.data()))),
      comments_(comments) {
  // The stores that copies share, in one block.
  auto stores = std::make_shared<LexerStores>();
  // Each pointer refers to one member but counts references for the whole block, which lives until
  // the last of them is gone.
  errors_ = std::shared_ptr<ErrorList>(stores, &stores->errors);
  module_errors_ = std::shared_ptr<ErrorList>(stores, &stores->module_errors);
  payloads_ = std::shared_ptr<TokenPayloads>(stores, &stores->payloads);
  // Stays null without a comment store. place_pending_comments dereferences it, so comments may be
  // buffered only when comments_ is set.
  if (comments_) comment_nodes_ = std::shared_ptr<CommentNodes>(stores, &stores->comment_nodes);
  atom_cache_fit(text.size());
  // A short text repeats few names: a small table in the same block, so
  // that the token driver never tests for one.
  if (text.size() >= kNameTableMinText) {
    // About one slot per 32 bytes, rounded down to a power of two. For 8192 bytes, 8192 / 32 is
    // 256, whose bit width 9 less one gives 8 bits, or 256 slots. A 256-byte text gives 3, raised
    // to 6.
    int bits = std::clamp(static_cast<int>(std::bit_width(text.size() / 32)) - 1, kNameTableMinBits,
                          kNameTableMaxBits);
    names_ = take_names_table(bits);
    // Shifting a 64-bit value right by this much leaves exactly `bits` bits, which is always an
    // index inside the table.
    name_shift_ = static_cast<uint8_t>(64 - bits);
  } else {
    names_ = std::shared_ptr<NameSlot[]>(stores, stores->short_names);
    name_shift_ = 64 - LexerStores::kShortNameBits;
  }
  // While this still equals the start of the input, flush_comments takes it that no token has been
  // read.
  state_.prev_token_end = start;
}

// The moved errors go behind those already reported, so the joined list need not be in source
// order.
void Lexer::move_module_errors() {
  for (auto& e : *module_errors_) errors_->push_back(std::move(e));
  module_errors_->clear();
}

// Outside module code the error is only set aside; it joins the real errors if move_module_errors
// is called.
void Lexer::push_module_error(ParseError e) {
  (ctx_.module_code ? errors_ : module_errors_)->push_back(std::move(e));
}

// The lexer and its copies go on using the same list, so it is cleared explicitly rather than left
// in its moved-from state.
ErrorList Lexer::take_errors() {
  ErrorList out = std::move(*errors_);
  errors_->clear();
  return out;
}

// Returns an index into a list that only grows here, so earlier indices stay valid. The list is
// created on first use.
uint32_t Lexer::save_context() const {
  if (!saved_contexts_) saved_contexts_ = std::make_shared<std::vector<ContextStack>>();
  saved_contexts_->push_back(context_);
  return static_cast<uint32_t>(saved_contexts_->size() - 1);
}

// Copies the saved stack instead of moving it, so the same index can be restored again.
void Lexer::restore_context(uint32_t index) {
  context_ = (*saved_contexts_)[index];
}

// Errors are appended, so cutting a list to its recorded length drops the later ones. The size
// tests keep resize from growing a list that has become shorter since the checkpoint.
void Lexer::truncate_errors(const LexerCheckpoint& cp) {
  if (errors_->size() > cp.errors_len) errors_->resize(cp.errors_len);
  if (module_errors_->size() > cp.module_errors_len) module_errors_->resize(cp.module_errors_len);
}

char32_t Lexer::cur_char(int* len) const {
  return detail::decode_utf8(cur_, end_, len);
}

// The trace message is built only when warnings are traced, which keeps the string work off the
// usual path.
void Lexer::error_span(Span span, SyntaxError kind) {
  if (ctx_.ignore_errors) return;
  if (trace_enabled(TraceLevel::Warn)) [[unlikely]] {
    std::string message = "Lexer error at " + span.to_debug_string();
    trace_event(TraceLevel::Warn, "quarn_ecma_parser::lexer::util", {}, message);
  }
  errors_->push_back(new_parse_error(span, std::move(kind)));
}

// Module code is always strict, so a violation found outside strict mode is still handed on as a
// module error.
void Lexer::strict_mode_error(BytePos start, SyntaxError kind) {
  Span span(start, cur_pos());
  if (ctx_.strict) {
    error_span(span, std::move(kind));
    return;
  }
  push_module_error(new_parse_error(span, std::move(kind)));
}

// The span ends at the current position, so call this after consuming the offending text.
void Lexer::module_error(BytePos start, SyntaxError kind) {
  push_module_error(new_parse_error(Span(start, cur_pos()), std::move(kind)));
}

// Yields the text after `#!` and stops before the line break, which is left for the next read.
// Without `#!` nothing is consumed.
std::optional<Atom> Lexer::read_shebang() {
  if (peek() != '#' || peek(1) != '!') return std::nullopt;
  cur_ += 2;
  const char* start = cur_;
  while (!eof()) {
    int c = peek();
    if (c == '\n' || c == '\r') break;
    // E2 80 A8 and E2 80 A9 are the UTF-8 forms of U+2028 and U+2029, which also end a line.
    if (c == 0xE2 && peek(1) == 0x80 && (peek(2) == 0xA8 || peek(2) == 0xA9)) break;
    ++cur_;
  }
  return Atom(slice(start, cur_));
}

bool Lexer::at_conflict_marker_lt() const {
  // Seven '<' followed by a space, from the current position.
  if (end_ - cur_ < 8) return false;
  for (int i = 0; i < 7; ++i)
    if (cur_[i] != '<') return false;
  return cur_[7] == ' ';
}

// Steps of the driver up to the reader's result; every path returns the
// reader's token directly, so the token is built in place.
Lexer::Lexed Lexer::read_token(BytePos& start) {
  // A pending regular expression is read before the flags below are touched, and `start` keeps the
  // value the caller gave it.
  if (state_.regexp_start) return lex_regexp(*state_.regexp_start);
  if (state_.at_first_token) {
    // Returns before the first-token flag is cleared, so the token after the shebang is still
    // handled as the first.
    if (auto shebang = read_shebang()) return Token::shebang(*shebang);
  }
  // The first token counts as following a line break; for later tokens the flag starts out false.
  state_.had_line_break = state_.at_first_token;
  state_.clear_first_token();
  if (driven_) return read_driven_token(start);
  // Blanks and comment-like text inside a template or between JSX tags are content, so they must
  // not be skipped.
  if (!context_is(LexContext::Tpl) && !context_is(LexContext::JSXExpr)) skip_space_and_comments();
  // Taken again after the skipping, so that the token's span leaves out blanks and comments.
  start = cur_pos();
  if (eof()) {
    if (!driven_) flush_comments();
    return std::optional<Token>();
  }
  state_.token_start = start;
  if (jsx() && !ctx_.in_type && !ctx_.in_property_name) {
    if (context_is(LexContext::JSXExpr)) return lex_jsx_text();
    int c = peek();
    if (context_is(LexContext::JSXOpeningTag) || context_is(LexContext::JSXClosingTag)) {
      int len;
      char32_t ch = cur_char(&len);
      // JSX names have their own reader because they may contain `-`: `data-id` is one token here,
      // not a subtraction.
      if (detail::is_ident_start(ch)) return lex_jsx_name();
      if (c == '>') {
        ++cur_;
        return Token(TokenType::JSXTagEnd);
      }
      // Attribute strings do not use script escapes: lex_jsx_attr_string keeps a backslash as an
      // ordinary character.
      if ((c == '"' || c == '\'') && context_is(LexContext::JSXOpeningTag))
        return lex_jsx_attr_string();
    }
    // Where an expression may begin, `<` opens a tag and cannot be a comparison. `<!` is left to
    // lex_token.
    if (c == '<' && state_.expr_allowed && peek(1) != '!') {
      ++cur_;
      // One `<` is already consumed, so six more and a space complete the marker, while the error
      // span still covers all seven from `start`.
      if (state_.had_line_break && end_ - cur_ >= 7 && std::memcmp(cur_, "<<<<<< ", 7) == 0) {
        error_span(Span(start, start + 7), SyntaxError(SyntaxErrorKind::TS1185));
        lex_line_comment(6);
        skip_space_and_comments();
        return lex_token();
      }
      return Token(TokenType::JSXTagStart);
    }
  }
  if (context_is(LexContext::Tpl)) return lex_template_piece();
  return lex_token();
}

bool Lexer::mode_token_here() const {
  // Off the inline path only for the mode, which is not Normal.
  if (state_.off_inline != LexerState::kOtherMode || !driven_) return false;
  // The mode is known not to be Normal here, so anything but Template is a JSX mode, and those
  // apply only outside types and property names.
  return state_.mode == LexMode::Template || (jsx_ && !ctx_.in_type && !ctx_.in_property_name);
}

// Returns false at the end of input and leaves `out` untouched. A reader's error becomes an Error
// token, so the caller still gets a token, a span and true.
bool Lexer::next_token_full(SpannedToken& out) {
  if (mode_token_here()) return next_mode_token(out);
  BytePos start = cur_pos();
  Lexed r = read_token(start);
  if (r.none) return false;
  if (r.error) [[unlikely]]
    r.token = Token::error(std::move(r.error), *payloads_);
  // Must follow the read, since the start of the token that these comments lead is known only
  // then.
  if (!comment_buffer_.pending_leading.empty()) place_pending_comments(start);
  if (driven_) {
    after_driven_token(r.token, start);
    state_.set_mode(state_.mode);  // keeps off_inline in step
  } else {
    update_context(r.token);
  }
  BytePos end = cur_pos();
  state_.prev_token_end = end;
  // Set after update_context, which still needs the value belonging to the previous token.
  state_.prev_had_line_break = state_.had_line_break;
  out.token = r.token;
  out.span = Span(start, end);
  out.had_line_break = state_.had_line_break;
  return true;
}

// The driver's steps when the parser drives: the mode says what to read.
Lexer::Lexed Lexer::read_driven_token(BytePos& start) {
  LexMode m = state_.mode;
  // Relies on the order of LexMode: the JSX modes must come at or after JsxChild, with Normal and
  // Template before it.
  bool jsx_here = jsx_ && m >= LexMode::JsxChild && !ctx_.in_type && !ctx_.in_property_name;
  if (m != LexMode::Template && !(jsx_here && m == LexMode::JsxChild)) skip_space_and_comments();
  start = cur_pos();
  if (eof()) {
    if (!driven_) flush_comments();
    return std::optional<Token>();
  }
  state_.token_start = start;
  if (m == LexMode::Template) return lex_template_piece();
  if (jsx_here) {
    if (m == LexMode::JsxChild) return lex_jsx_text();
    int len;
    char32_t ch = cur_char(&len);
    if (detail::is_ident_start(ch)) return lex_jsx_name();
    int c = peek();
    if (c == '>') {
      ++cur_;
      return Token(TokenType::JSXTagEnd);
    }
    if ((c == '"' || c == '\'') && m == LexMode::JsxOpeningTag) return lex_jsx_attr_string();
  }
  return lex_token();
}

// The mode changes a token makes by itself when the parser drives; prev_class
// is kept for the comment placement and the template reader.
void Lexer::after_driven_token(const Token& t, BytePos start) {
  // Kept before prev_class is overwritten, because `/` and `>` in a tag are judged by the token
  // before them.
  TokenClass old = state_.prev_class;
  state_.prev_class = class_of(t);
  // Writes through this reference bypass set_mode, which is why next_token_full calls set_mode
  // afterwards.
  LexMode& m = state_.mode;
  switch (m) {
    case LexMode::Normal:
      if (t.is(TokenType::BackQuote)) {
        state_.template_start = start;
        m = LexMode::Template;
      }
      return;
    case LexMode::Template:
      // `${` and the closing back quote both lead to Normal. No case here restores Template after
      // the `}` of a substitution; the parser has to do that.
      if (t.is(TokenType::DollarLBrace) || t.is(TokenType::BackQuote)) m = LexMode::Normal;
      return;
    default:
      break;
  }
  if (!jsx_ || ctx_.in_type || ctx_.in_property_name) return;
  switch (t.type()) {
    case TokenType::JSXTagStart:
      state_.tag_outer = m;
      m = LexMode::JsxOpeningTag;
      return;
    case TokenType::LBrace:
      m = LexMode::Normal;
      return;
    case TokenType::BinOp:
      // Only a `/` directly after the tag start makes a closing tag, as in `</a>`. In `<a/>` the
      // token before it is the name, so the mode stays.
      if (m == LexMode::JsxOpeningTag && t.bin_op() == BinOpToken::Div &&
          old.is(TokenClass::JSXTagStart))
        m = LexMode::JsxClosingTag;
      return;
    case TokenType::JSXTagEnd:
      // The end of an opening tag starts the children; the end of a closing
      // or self-closing tag ends the element, and the parser says what
      // follows it.
      if (m == LexMode::JsxOpeningTag && !old.is_bin_op(BinOpToken::Div))
        m = LexMode::JsxChild;
      else
        m = LexMode::Normal;
      return;
    default:
      return;
  }
}

// Puts the lexer just behind the `<` at `lt`, as if it had been read as a tag start. prev_class
// must say so too, or a following `/` would not be recognised as a closing tag. The old mode is
// saved before set_mode replaces it.
void Lexer::rescan_jsx_tag_start(BytePos lt) {
  state_.tag_outer = state_.mode;
  cur_ = ptr_at(lt) + 1;
  state_.prev_token_end = lt + 1;
  state_.prev_class = TokenClass{TokenClass::JSXTagStart, 0};
  state_.set_mode(LexMode::JsxOpeningTag);
}

void Lexer::place_pending_comments(BytePos start) {
  auto& buf = comment_buffer_;
  buf.pending_leading.for_each([&](const Comment& c) {
    buf.placed.push(comment_nodes_->placed, PlacedComment{CommentSide::Leading, start, c});
  });
  buf.pending_leading.clear();
}

void Lexer::flush_comments() {
  if (!comments_) return;
  auto& buf = comment_buffer_;
  CommentSide side =
      state_.prev_token_end == input_start() ? CommentSide::Leading : CommentSide::Trailing;
  buf.pending_leading.for_each([&](const Comment& c) {
    buf.placed.push(comment_nodes_->placed, PlacedComment{side, state_.prev_token_end, c});
  });
  buf.pending_leading.clear();
  // A run of comments at one position and side goes to the store at once, in
  // one list of its size, not grown one comment at a time.
  const PlacedComment* first = nullptr;
  CommentList rest;
  // Files the run made of `first` and `rest`. `first` must not be null, and the caller resets it
  // afterwards.
  auto file_run = [&] {
    bool leading = first->side == CommentSide::Leading;
    if (rest.empty()) {
      if (leading)
        comments_->add_leading_comment(first->pos, first->comment);
      else
        comments_->add_trailing_comment(first->pos, first->comment);
      return;
    }
    CommentList run;
    run.reserve(rest.size() + 1);
    run.push_back(first->comment);
    run.insert(run.end(), rest.begin(), rest.end());
    rest.clear();
    if (leading)
      comments_->add_leading_comments(first->pos, std::move(run));
    else
      comments_->add_trailing_comments(first->pos, std::move(run));
  };
  // Only neighbouring comments with equal side and position are joined.
  buf.placed.for_each([&](const PlacedComment& c) {
    if (first && (c.side != first->side || c.pos != first->pos)) {
      file_run();
      first = nullptr;
    }
    if (!first)
      first = &c;
    else
      rest.push_back(c.comment);
  });
  // The last run has no successor to trigger its filing.
  if (first) file_run();
  // Cleared last, because `first` points into these nodes.
  buf.placed.clear();
}

// Decides from the previous token `p` whether `{` opens a block or an object literal. Cases that
// break out of the switch fall to the line-break rule and then to `expr_allowed`: where an
// expression may begin, as after `x =`, the brace is an object.
bool Lexer::brace_opens_block(TokenClass p, bool line_break, bool expr_allowed) const {
  const auto& st = context_;
  switch (p.tag) {
    case TokenClass::None:
      return true;
    case TokenClass::Colon:
      // After a colon the surrounding brace decides: in a block `a: {` is a label and a block, in
      // an object literal it is a property value.
      if (context_is(LexContext::BraceStmt)) return true;
      if (context_is(LexContext::BraceExpr)) return false;
      break;
    case TokenClass::LBrace:
      if (st.empty()) return false;
      if (st.back() == LexContext::BraceExpr && st.size() >= 2 &&
          st[st.size() - 2] == LexContext::JSXOpeningTag)
        return true;
      return st.back() == LexContext::BraceStmt;
    case TokenClass::RParen:
    case TokenClass::Semi:
    case TokenClass::Arrow:
      return true;
    case TokenClass::BinOp:
      if (p.is_bin_op(BinOpToken::Lt) || p.is_bin_op(BinOpToken::Gt)) return true;
      break;
    case TokenClass::Keyword:
      if (p.is_keyword(Keyword::Else)) return true;
      // A line break ends `return`, so a brace on the next line starts a block, while one on the
      // same line is the returned object.
      if (p.is_keyword(Keyword::Return) || p.is_keyword(Keyword::Yield)) return line_break;
      break;
    default:
      break;
  }
  if (p.is(TokenClass::OtherToken) && !p.expr_may_follow() && line_break) return true;
  return !expr_allowed;
}

// Keeps the context stack and `expr_allowed`, which read_token uses to tell a tag from a
// comparison. The previous class and flag are copied first, as both are overwritten while the
// decisions still need them.
void Lexer::update_context(const Token& t) {
  TokenClass old = state_.prev_class;
  bool old_expr = state_.expr_allowed;
  bool line_break = state_.had_line_break;
  auto& st = context_;
  auto pop = [&] {
    if (!st.empty()) st.pop_back();
  };
  state_.prev_class = class_of(t);
  bool& expr = state_.expr_allowed;

  switch (t.type()) {
    case TokenType::Word: {
      WordKind w = t.word_kind();
      if (w.is_keyword()) {
        // After a dot a keyword is a property name, as in `a.class`, so it opens no context.
        if (old.is(TokenClass::Dot)) {
          expr = false;
          return;
        }
        Keyword k = w.as_keyword();
        if (k == Keyword::Function || k == Keyword::Class) {
          // Only a function or class in expression position gets a context. Its closing brace then
          // leaves `expr` false, so that a value is taken to have ended; after a declaration a new
          // statement may start.
          if (old_expr && !brace_opens_block(old, line_break, true))
            st.push_back(k == Keyword::Function ? LexContext::FnExpr : LexContext::ClassExpr);
          expr = false;
        } else {
          expr = keyword_lets_expr_follow(k);
        }
      } else if (!w.is_ident()) {
        expr = false;
      } else if (w.is_known(ContextualWord::Of) && context_is(LexContext::ParenStmtFor)) {
        QUARN_ASSERT_MSG(!old.is(TokenClass::None),
                         "context.current() if ParenStmt, so prev token cannot be None");
        // `of` is the operator of `for (a of b)` only after a token that no expression can follow;
        // otherwise it is a name.
        expr = !old.expr_may_follow();
      } else {
        expr = (old.is_keyword(Keyword::Var) || old.is_keyword(Keyword::Let) ||
                old.is_keyword(Keyword::Const)) &&
               state_.prev_had_line_break;
      }
      return;
    }
    case TokenType::LParen:
      // The kind of parenthesis matters when it closes: after `if (a)` a statement begins and an
      // expression may follow, after `(a)` a value has ended.
      if (old.is_keyword(Keyword::If) || old.is_keyword(Keyword::While) ||
          old.is_keyword(Keyword::With))
        st.push_back(LexContext::ParenStmt);
      else if (old.is_keyword(Keyword::For))
        st.push_back(LexContext::ParenStmtFor);
      else
        st.push_back(LexContext::ParenExpr);
      expr = true;
      return;
    case TokenType::RParen:
    case TokenType::RBrace: {
      // The bottom entry is never popped here, and the st.back() after the pop below relies on at
      // least two entries.
      if (st.size() <= 1) {
        expr = true;
        return;
      }
      LexContext out = st.back();
      st.pop_back();
      // The closing brace of a body also ends the function or class expression around it, so two
      // entries go.
      if (out == LexContext::BraceStmt &&
          (st.back() == LexContext::FnExpr || st.back() == LexContext::ClassExpr)) {
        st.pop_back();
        expr = false;
        return;
      }
      if (out == LexContext::TplSubst) {
        // TplSubst is also pushed for `{` among JSX children. Only when a template lies below does
        // template text follow.
        expr = !(!st.empty() && st.back() == LexContext::Tpl);
        return;
      }
      switch (out) {
        case LexContext::BraceExpr:
        case LexContext::ParenExpr:
        case LexContext::Tpl:
        case LexContext::FnExpr:
        case LexContext::ClassExpr:
        case LexContext::JSXExpr:
          expr = false;
          break;
        default:
          expr = true;
          break;
      }
      return;
    }
    case TokenType::LBrace:
      if (jsx() && context_is(LexContext::JSXOpeningTag))
        st.push_back(LexContext::BraceExpr);
      else if (jsx() && context_is(LexContext::JSXExpr))
        st.push_back(LexContext::TplSubst);
      else
        st.push_back(brace_opens_block(old, line_break, old_expr) ? LexContext::BraceStmt
                                                                  : LexContext::BraceExpr);
      expr = true;
      return;
    case TokenType::BackQuote:
      // The same character opens and closes a template; the top of the stack tells which.
      if (context_is(LexContext::Tpl)) {
        st.pop_back();
      } else {
        state_.template_start = state_.token_start;
        st.push_back(LexContext::Tpl);
      }
      expr = false;
      return;
    case TokenType::DollarLBrace:
      st.push_back(LexContext::TplSubst);
      expr = true;
      return;
    case TokenType::Colon:
      if (context_is(LexContext::FnExpr) || context_is(LexContext::ClassExpr)) st.pop_back();
      expr = true;
      return;
    case TokenType::BinOp:
      // The tag start pushed JSXExpr and JSXOpeningTag. Both go, and one JSXClosingTag takes their
      // place, because a closing tag belongs to the element already on the stack.
      if (jsx() && t.bin_op() == BinOpToken::Div && old.is(TokenClass::JSXTagStart)) {
        pop();
        pop();
        st.push_back(LexContext::JSXClosingTag);
        expr = false;
      } else {
        expr = true;
      }
      return;
    // Leaves `expr` alone, which suits both positions: it stays true for `++a` and false after
    // `a++`.
    case TokenType::PlusPlus:
    case TokenType::MinusMinus:
      return;
    case TokenType::Arrow:
    case TokenType::DotDotDot:
    case TokenType::Bang:
    case TokenType::LBracket:
    case TokenType::Semi:
    case TokenType::Comma:
    case TokenType::AssignOp:
    case TokenType::QuestionMark:
    case TokenType::Tilde:
    case TokenType::JSXText:
      expr = true;
      return;
    case TokenType::JSXTagStart:
      st.push_back(LexContext::JSXExpr);
      st.push_back(LexContext::JSXOpeningTag);
      expr = false;
      return;
    case TokenType::JSXTagEnd: {
      if (st.empty()) {
        expr = true;
        return;
      }
      LexContext out = st.back();
      st.pop_back();
      // For `<a></a>` the stack gains JSXExpr and JSXOpeningTag, drops the latter at the first
      // `>`, holds JSXExpr and JSXClosingTag after `</`, and loses both here. `<a/>` loses its two
      // entries the same way.
      if (out == LexContext::JSXClosingTag ||
          (out == LexContext::JSXOpeningTag && old.is_bin_op(BinOpToken::Div))) {
        pop();
        // True only if the finished element is itself a child of another one; otherwise it is a
        // complete value.
        expr = !st.empty() && st.back() == LexContext::JSXExpr;
      } else {
        expr = true;
      }
      return;
    }
    default:
      expr = false;
      return;
  }
}

}  // namespace quarn::ecma
