/*
 * Feeds the parser its tokens through a buffer of two slots, cur_ and peeked_, which input_next
 * fills either from the lexer or from TokensInput, a walker that turns a tree of component values
 * back into a flat token stream. Trying a parse and going back works through buffer_state and
 * input_reset, so both sources must be able to return to an earlier point. With the lexer, a block
 * can also be read in place as a region: a stack of open brackets finds where the block ends, and
 * that point looks like end of input. enter_block_region and leave_region must be paired, the
 * value returned by the first being passed to the second.
 */
#include "quarn/css/parser/parser.h"

namespace quarn::css {

// ---------------------------------------------------------------- tokens input

TokensInput::TokensInput(const ComponentValue* values, uint32_t size, BytePos start)
    : start_(start) {
  // The root frame has no parent, which is how current() tells the end of the input from the end
  // of a nested list.
  top_ = make(Frame{nullptr, values, size, 0, nullptr, Balance::None, false});
}

// Frames are linked by raw pointers, so they must not move. The inline array is used first, then
// chunks of 256; growing chunks_ moves the owning pointers but not the frames.
TokensInput::Frame* TokensInput::make(Frame f) {
  if (used_inline_ < 8) {
    inline_frames_[used_inline_] = f;
    return &inline_frames_[used_inline_++];
  }
  constexpr uint32_t kChunk = 256;
  if (chunks_.empty() || used_in_chunk_ == kChunk) {
    chunks_.push_back(std::make_unique<Frame[]>(kChunk));
    used_in_chunk_ = 0;
  }
  Frame* slot = &chunks_.back()[used_in_chunk_++];
  *slot = f;
  return slot;
}

// Looks ahead from the next unread value in the current list without consuming anything. "a:hover
// {} ;" gives true and "color: red; b {}" gives false. Semicolons inside nested functions or
// blocks are not seen.
bool TokensInput::block_before_semicolon() const {
  const Frame* f = top_;
  for (uint32_t i = f->index; i < f->size; ++i) {
    const ComponentValue& v = f->list[i];
    if (v.is_simple_block() && v.simple_block().name.token.kind == TokenKind::LBrace) return true;
    if (v.is_preserved_token() && v.preserved_token().token.kind == TokenKind::Semi) return false;
  }
  return false;
}

// Copy on write: a frame that belongs to a saved state is copied before its index changes, so that
// the saved state still points at the old position.
TokensInput::Frame* TokensInput::writable(Frame* f) {
  if (!f->shared) return f;
  Frame copy = *f;
  copy.shared = false;
  return make(copy);
}

TokensInput::State TokensInput::state() {
  // Marking can stop at the first shared frame because its ancestors were marked along with it.
  for (Frame* f = top_; f && !f->shared; f = f->parent) f->shared = true;
  return top_;
}

TokensInput::Item TokensInput::current(const TokenAndSpan** tok, const Function** fn,
                                       const SimpleBlock** block, const Frame** at) const {
  const Frame* f = top_;
  *at = f;
  if (f->index < f->size) {
    const ComponentValue& v = f->list[f->index];
    switch (v.kind) {
      case ComponentValue::Kind::PreservedToken:
        *tok = &v.preserved_token();
        return Item::Token;
      case ComponentValue::Kind::Function:
        *fn = &v.function();
        return Item::FunctionStart;
      case ComponentValue::Kind::SimpleBlock:
        *block = &v.simple_block();
        return Item::BlockStart;
      default:
        QUARN_UNREACHABLE();
    }
  }
  // A nested list that has run out yields its closing bracket first. The parent's index still
  // points at the owning value at that moment.
  return f->parent ? Item::Closer : Item::End;
}

static Span last_byte(Span s) {
  // A span ending at 0 has no last byte, and subtracting would go below zero. Otherwise 10 to 25
  // becomes 24 to 25.
  if (s.hi.value == 0) return s;
  return Span(s.hi - 1, s.hi);
}

// Opening a function or block pushes a frame but leaves the parent's index on the owner. The index
// moves past it when the closer is read; take_node and the closer's span depend on this.
bool TokensInput::next_into(TokenAndSpan& out) {
  last_token_ = nullptr;
  const TokenAndSpan* tok = nullptr;
  const Function* fn = nullptr;
  const SimpleBlock* block = nullptr;
  const Frame* at = nullptr;
  switch (current(&tok, &fn, &block, &at)) {
    case Item::End:
      return false;
    case Item::Token: {
      out = *tok;
      last_token_ = &top_->list[top_->index];
      top_ = writable(top_);
      ++top_->index;
      return true;
    }
    case Item::FunctionStart: {
      Token t = Token::simple(TokenKind::Function);
      Span name_span;
      if (fn->name.is_ident()) {
        const Ident& id = fn->name.ident();
        t.value = id.value;
        t.raw = id.raw ? *id.raw : id.value;
        name_span = id.span;
      } else {
        const DashedIdent& id = fn->name.dashed_ident();
        // The value of a dashed ident is held without its dashes, so they are put back for the
        // token.
        t.value = Atom("--" + id.value.to_string());
        t.raw = id.raw ? *id.raw : t.value;
        name_span = id.span;
      }
      // The extra byte is the opening parenthesis: a name at 5 to 8 gives a token at 5 to 9.
      Span span(fn->span.lo, name_span.hi + 1);
      top_ = make(Frame{top_, fn->value.begin(), fn->value.size(), 0, fn, Balance::Paren, false});
      out.span = span;
      out.token = t;
      return true;
    }
    case Item::BlockStart: {
      Token t = Token::simple(block->name.token.kind);
      Balance b = t.kind == TokenKind::LBracket ? Balance::Bracket
                  : t.kind == TokenKind::LBrace ? Balance::Brace
                                                : Balance::Paren;
      top_ = make(Frame{top_, block->value.begin(), block->value.size(), 0, block, b, false});
      out.span = block->name.span;
      out.token = t;
      return true;
    }
    case Item::Closer: {
      Balance b = at->balance;
      if (b == Balance::Bracket) {
        out.token = Token::simple(TokenKind::RBracket);
        out.span = last_byte(static_cast<const SimpleBlock*>(at->owner)->span);
      } else if (b == Balance::Brace) {
        out.token = Token::simple(TokenKind::RBrace);
        out.span = last_byte(static_cast<const SimpleBlock*>(at->owner)->span);
      } else {
        out.token = Token::simple(TokenKind::RParen);
        // Functions and ( blocks both close with ).
        const Frame* parent = at->parent;
        const ComponentValue& owner = parent->list[parent->index];
        out.span = last_byte(span_of(owner));
      }
      top_ = writable(top_->parent);
      ++top_->index;
      return true;
    }
  }
  return false;
}

// Returns the whole function or block whose opening token has just been read, and steps past it.
// Once something inside has been read the index is no longer 0, and the result is null with the
// position unchanged.
const ComponentValue* TokensInput::take_node() {
  Frame* f = top_;
  if (!f->parent || f->index != 0) return nullptr;
  const ComponentValue& cv = f->parent->list[f->parent->index];
  if (cv.ptr != f->owner) return nullptr;
  top_ = writable(f->parent);
  ++top_->index;
  return &cv;
}

// Stays within the current list and returns the end of the last whitespace token skipped, or
// nothing if there was none.
std::optional<BytePos> TokensInput::skip_ws() {
  std::optional<BytePos> end;
  for (;;) {
    const Frame* f = top_;
    if (f->index >= f->size) break;
    const ComponentValue& v = f->list[f->index];
    if (!v.is_preserved_token() || v.preserved_token().token.kind != TokenKind::WhiteSpace) break;
    end = v.preserved_token().span.hi;
    top_ = writable(top_);
    ++top_->index;
  }
  return end;
}

// ---------------------------------------------------------------- parser buffer

Parser::Parser(std::string_view text, BytePos start, ParserConfig cfg, Comments* comments)
    : errors(own_errors_),
      config(cfg),
      lexer_(std::make_unique<Lexer>(text, start, comments, cfg)),
      last_pos_(start) {}

Parser::Parser(const ComponentValue* values, uint32_t size, BytePos start, ParserConfig cfg,
               std::vector<Error>* shared_errors)
    : errors(shared_errors ? *shared_errors : own_errors_), config(cfg), last_pos_(start) {
  tokens_ = &tokens_storage_.emplace(values, size, start);
}

void Parser::input_next(std::optional<TokenAndSpan>& slot) {
  TokenAndSpan& t = slot.emplace();
  if (!lexer_) {
    if (!tokens_->next_into(t)) slot.reset();
    return;
  }
  if (!region_) [[likely]] {
    if (!lexer_->next_token_into(t)) slot.reset();
    return;
  }
  region_end_ = false;
  // The abort flag is sticky: after it is set, reads yield nothing until the outermost region is
  // left.
  if (region_abort_ || !lexer_->next_token_into(t)) {
    // Every enclosing in-place block is unclosed too: all of them read
    // nothing more and are read again the usual way.
    region_abort_ = true;
    slot.reset();
    return;
  }
  // Most tokens neither open, close nor end anything.
  constexpr uint32_t kNesting =
      1u << static_cast<int>(TokenKind::Function) | 1u << static_cast<int>(TokenKind::LParen) |
      1u << static_cast<int>(TokenKind::LBracket) | 1u << static_cast<int>(TokenKind::LBrace) |
      1u << static_cast<int>(TokenKind::RParen) | 1u << static_cast<int>(TokenKind::RBracket) |
      1u << static_cast<int>(TokenKind::RBrace) | 1u << static_cast<int>(TokenKind::Semi);
  // The shifts require TokenKind values below 32. When track_nesting returns false the slot is
  // emptied, which the parser sees as end of input.
  if ((kNesting >> static_cast<int>(t.token.kind) & 1) && !track_nesting(t)) slot.reset();
}

void Parser::reset_nesting() {
  nest_.clear();
  // Entry 0 is a filler so that the outermost block gets level 1, since a region_ of 0 means no
  // region is active.
  nest_.push_back(Nest{TokenKind::RBrace, 0});
  nest_.push_back(Nest{TokenKind::RBrace, 0});
  nest_top_ = 1;
  nest_saved_ = 0;
}

uint32_t Parser::enter_block_region() {
  uint32_t outer = region_;
  if (!outer) reset_nesting();
  region_ = nest_top_;
  return outer;
}

bool Parser::leave_region(uint32_t outer, bool ok) {
  // cur() may read a token and thereby set region_end_, so it has to come before that test and
  // before region_ is restored.
  bool read = ok && !region_abort_ && !cur() && region_end_;
  region_ = outer;
  region_end_ = false;
  if (!outer) {
    nest_.clear();
    nest_top_ = nest_saved_ = 0;
    region_abort_ = false;
  }
  return read;
}

bool Parser::stop_region(const TokenAndSpan& t) {
  // Left unread: the reader after the in-place block reads it.
  lexer_->reset(t.span.lo.value - lexer_->start_pos().value);
  region_end_ = true;
  region_stop_ = t.token.kind;
  return false;
}

bool Parser::track_nesting(const TokenAndSpan& t) {
  TokenKind closer;
  switch (t.token.kind) {
    case TokenKind::Function:
    case TokenKind::LParen:
      closer = TokenKind::RParen;
      break;
    case TokenKind::LBracket:
      closer = TokenKind::RBracket;
      break;
    case TokenKind::LBrace:
      // With prelude_stop_ set, "{" or ";" ends the region only at its own level. In "(a;b) {" the
      // semicolon is ordinary and the brace stops.
      if (prelude_stop_ && nest_top_ == region_) return stop_region(t);
      closer = TokenKind::RBrace;
      break;
    case TokenKind::Semi:
      if (prelude_stop_ && nest_top_ == region_) return stop_region(t);
      return true;
    case TokenKind::RParen:
    case TokenKind::RBracket:
    case TokenKind::RBrace: {
      // As in a block read whole: a closer that does not match the open
      // level is a token like any other.
      if (nest_top_ == region_) {
        if (t.token.kind != TokenKind::RBrace) return true;
        return stop_region(t);
      }
      uint32_t n = nest_top_;
      if (nest_[n].closer == t.token.kind) {
        nest_top_ = nest_[n].parent;
        // Entries up to nest_saved_ are kept because a saved state refers to them by index. Later
        // entries may then sit above closed ones, so the parent link, not the position below,
        // gives the enclosing level.
        if (n + 1 == nest_.size() && n > nest_saved_) nest_.pop_back();
      }
      return true;
    }
    default:
      return true;
  }
  nest_.push_back(Nest{closer, nest_top_});
  nest_top_ = static_cast<uint32_t>(nest_.size() - 1);
  return true;
}

std::optional<BytePos> Parser::input_skip_ws() {
  // Inside a block read in place, positions are those of a nested parser
  // over the block's tokens.
  return lexer_ ? lexer_->skip_ws(region_ != 0) : tokens_->skip_ws();
}

void Parser::take_lexer_errors() {
  if (!lexer_) return;
  for (auto& e : lexer_->take_errors()) errors.push_back(std::move(e));
}

const TokenAndSpan* Parser::fill_cur() {
  if (peeked_) {
    cur_ = std::move(peeked_);
    peeked_.reset();
  } else {
    input_next(cur_);
    if (!cur_) {
      // Inside a region this is merely the end of a block, and input_reset may still truncate the
      // lexer's errors, so they are left there.
      if (!region_) take_lexer_errors();
      return nullptr;
    }
  }
  return &*cur_;
}

const TokenAndSpan* Parser::peek() {
  if (!cur()) return nullptr;
  if (!peeked_) {
    input_next(peeked_);
    if (!peeked_) {
      if (!region_) take_lexer_errors();
      return nullptr;
    }
  }
  return &*peeked_;
}

void Parser::skip_ws() {
  const TokenAndSpan* t = cur();
  if (!t || t->token.kind != TokenKind::WhiteSpace) return;
  last_pos_ = t->span.hi;
  cur_.reset();
  if (peeked_) {
    cur_ = std::move(peeked_);
    peeked_.reset();
    // The input is already past this token, so skipping whitespace there would drop what follows
    // it.
    if (cur_->token.kind != TokenKind::WhiteSpace) return;
    last_pos_ = cur_->span.hi;
    cur_.reset();
  }
  if (auto p = input_skip_ws()) last_pos_ = *p;
  cur();
}

Span Parser::cur_span() {
  const TokenAndSpan* t = cur();
  // At the end of input an empty span at the last position gives errors a place to point to.
  return t ? t->span : Span(last_pos_, last_pos_);
}

BufferState Parser::buffer_state() {
  BufferState s;
  s.cur = cur_;
  s.peeked = peeked_;
  s.last_pos = last_pos_;
  if (lexer_) {
    s.lexer_pos = lexer_->state();
    s.nest = nest_top_;
    // Raises the mark below which track_nesting does not remove entries, so that s.nest stays
    // valid for input_reset.
    if (nest_top_ > nest_saved_) nest_saved_ = nest_top_;
    s.lexer_errors = static_cast<uint32_t>(lexer_->errors().size());
  } else {
    s.tokens = tokens_->state();
  }
  return s;
}

void Parser::input_reset(const BufferState& s) {
  cur_ = s.cur;
  peeked_ = s.peeked;
  last_pos_ = s.last_pos;
  if (lexer_) {
    lexer_->reset(s.lexer_pos);
    nest_top_ = s.nest;
    // Text read again inside an in-place block reports its errors again;
    // a block read whole read it once.
    if (region_) lexer_->truncate_errors(s.lexer_errors);
  } else {
    tokens_->reset(s.tokens);
  }
}

bool Parser::cur_is_ident(std::string_view lower) {
  auto* t = cur();
  return t && t->token.kind == TokenKind::Ident &&
         eq_ignore_ascii_case(t->token.value.str(), lower);
}

ListOfComponentValues create_list_of_component_values(Vec<ComponentValue> values) {
  ListOfComponentValues l;
  // Computed before the values are moved out. An empty list keeps the default span.
  if (!values.empty()) l.span = Span(span_of(values.front()).lo, span_of(values.back()).hi);
  l.children = std::move(values);
  return l;
}

}  // namespace quarn::css
