// Parser state, the token buffer, error recording, speculation and the entry
// points.

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <functional>

#include "parser/parser.h"
#include "quarn/common/string_input.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::ecma {

namespace {

// Runs a parse from source text to tree and holds the token buffer beneath it. run_parse builds
// the lexer and the parser, calls one entry point, then gathers comments, errors and facts in a
// fixed order. Tokens pass through cur_ and peeked_, and before_peek_ keeps the lexer state from
// before a peek so that the peek can be undone. checkpoint() copies that buffer along with lengths
// and marks of the parser's lists, and restore() cuts them back after a failed attempt. Errors
// that need not stop the parse go to the lexer's list, while the others travel up as failed
// results.
ParseContext initial_ctx(const Lexer& lexer) {
  ParseContext c = lexer.ctx();
  c.in_declare = lexer.syntax().dts();
  return c;
}

}  // namespace

// The lexer has been moved from by the time the body runs, so the context is built from input_.
// prev_span_ starts as an empty span at the start of the input, which gives it a valid value
// before any token is consumed.
Parser::Parser(Lexer lexer) : input_(std::move(lexer)) {
  input_.set_parser_driven();
  input_.set_ctx(initial_ctx(input_));
  prev_span_ = Span(input_.input_start(), input_.input_start());
}

void Parser::load_cur() {
  if (counts_census) [[unlikely]]
    return load_cur_counting();
  // A peek that met the end leaves `peeked_` empty but still stands.
  if (before_peek_) {
    cur_ = std::move(peeked_);
    peeked_.reset();
    // The lexer already stands behind this token, so the saved state is dropped, not restored.
    // After a peek that met the end, cur_ becomes empty here.
    before_peek_.reset();
    return;
  }
  input_.next_token_into(cur_);
}

// Apart, so that the path without the census keeps its shape.
void Parser::load_cur_counting() {
  if (before_peek_) {
    cur_ = std::move(peeked_);
    peeked_.reset();
    before_peek_.reset();
  } else {
    input_.next_token_into(cur_);
  }
  // A token counts once it becomes current, so one that was only peeked at adds nothing. Tokens of
  // an abandoned attempt stay counted, because restore() leaves the census alone; it may name more
  // than the tree holds.
  if (cur_) census |= token_census(cur_->token);
}

void Parser::bump_past_end() {
  internal_error("assertion failed: cur_.has_value()");
}

const Token* Parser::peek_token() {
  // Loads the current token first; otherwise the lexer would hand out that one as the peeked
  // token.
  cur_token();
  if (!before_peek_) {
    // Saved before the next token is read, so that drop_peeked can send the lexer back to just
    // behind the current token. A second peek finds the state set and returns the same token.
    before_peek_.emplace(input_.checkpoint());
    peeked_ = input_.next_token();
  }
  return peeked_ ? &peeked_->token : nullptr;
}

// Needed before the lexer's mode or position changes, since a peeked token was read under the old
// one.
void Parser::drop_peeked() {
  if (!before_peek_) return;
  // Also after a peek that met the end: it may have read comments.
  input_.restore(*before_peek_);
  peeked_.reset();
  before_peek_.reset();
}

void Parser::rescan_jsx_tag_start_at_operator() {
  if (!syntax().jsx() || ctx().in_type || ctx().in_property_name) return;
  const Token* c = cur_token();
  if (!c) return;
  // The number of characters in the operator: 1 for `<`, 2 for `<=` and `<<`, 3 for `<<=`. Taken
  // from the token's end it finds the "<": a `<<=` that ends at 13 starts at 10.
  uint32_t width = 0;
  if (c->type() == TokenType::BinOp && c->bin_op() == BinOpToken::Lt)
    width = 1;
  else if (c->type() == TokenType::BinOp &&
           (c->bin_op() == BinOpToken::LtEq || c->bin_op() == BinOpToken::LShift))
    width = 2;
  else if (c->type() == TokenType::AssignOp && c->assign_op() == AssignOp::LShiftAssign)
    width = 3;
  else
    return;
  // The "<" is the token's first character (its span may start at a comment
  // skipped before it).
  BytePos lt = cur_->span.hi - width;
  std::string_view text = input_.text_at(lt, 2);
  // No tag starts with `<!`, so the operator stays as it is.
  if (text.size() > 1 && text[1] == '!') return;
  // Has to come before the lexer is moved: dropping the peek restores an older lexer state, which
  // would undo the rescan.
  drop_peeked();
  input_.rescan_jsx_tag_start(lt);
  cur_->token = Token(TokenType::JSXTagStart);
  // The token shrinks to the "<" alone, and whatever followed it in the operator is left for the
  // lexer to read again as part of the tag.
  cur_->span = Span(cur_->span.lo, lt + 1);
}

Status<ParseError> Parser::expect_template_brace() {
  if (!is(TokenType::RBrace)) return expect(TokenType::RBrace);
  // A token peeked behind the brace was read as code, but what follows the brace is template text.
  // The peek is dropped, the brace consumed, and the mode set before another token is read.
  drop_peeked();
  advance();
  input_.set_mode(LexMode::Template);
  return ok();
}

std::string Parser::cur_token_text() {
  const Token* c = cur_token();
  if (!c) return "<eof>";
  return display_token(*c);
}

PResult<const Token*> Parser::require_cur_failed() {
  const Token* c = cur_token();
  if (!c) {
    // With no token left there is no span to point at, so the error gets an empty one at the end
    // of the input.
    BytePos end = input_.input_end();
    return Err{new_parse_error(Span(end, end), SyntaxError(K::Eof))};
  }
  if (c->type() == TokenType::Error) {
    // The lexer reports a bad token as an Error token. Taking it out of the buffer moves its error
    // into the result, where it becomes the parser's own failure.
    SpannedToken t = bump();
    return Err{t.token.take_error()};
  }
  return c;
}

Status<ParseError> Parser::bump_required() {
  QUARN_TRY(require_cur());
  advance();
  return ok();
}

const Token* static_token(TokenType t) {
  // Built on first use and never freed, so the returned pointers stay valid for the rest of the
  // run. The enum value is the index, which needs the token types to run from 0 without gaps up to
  // kTokenTypeCount.
  static const std::array<Token, kTokenTypeCount>* table = [] {
    auto* a = new std::array<Token, kTokenTypeCount>();
    for (int i = 0; i < kTokenTypeCount; ++i) (*a)[i] = Token(static_cast<TokenType>(i));
    return a;
  }();
  return &(*table)[static_cast<int>(t)];
}

const Token* static_kw_token(Keyword k) {
  // Works like the table in static_token, with one word token for each keyword, indexed by its
  // enum value.
  static const std::array<Token, kKeywordCount>* table = [] {
    auto* a = new std::array<Token, kKeywordCount>();
    for (int i = 0; i < kKeywordCount; ++i)
      (*a)[i] = Token::word(Word::keyword(static_cast<Keyword>(i)));
    return a;
  }();
  return &(*table)[static_cast<int>(k)];
}

ParseError Parser::expected_error(const Token* token) {
  // The span and the token's text are both read before syntax_error runs, since that consumes the
  // current token when it is an Error token.
  Span s = cur_span();
  return syntax_error(s, SyntaxError::expected_token(token, cur_token_text()));
}

Status<ParseError> Parser::expect_failed(TokenType t) {
  return Err{expected_error(static_token(t))};
}

Status<ParseError> Parser::expect_kw(Keyword k) {
  if (eat_kw(k)) return ok();
  return Err{expected_error(static_kw_token(k))};
}

Status<ParseError> Parser::expect_semi() {
  if (eat_semi()) return ok();
  return Err{expected_error(static_token(TokenType::Semi))};
}

// ---- errors

void Parser::emit_err(Span span, SyntaxError kind) {
  // Tested here as well as in emit_error, so that an error about to be dropped is never built.
  if (ctx().ignore_errors || !syntax().early_errors()) return;
  emit_error(new_parse_error(span, std::move(kind)));
}

void Parser::emit_error(ParseError e) {
  if (ctx().ignore_errors || !syntax().early_errors()) return;
  const Token* c = cur_token();
  // An Error token at the current position is consumed and its own error recorded first, ahead of
  // the one passed in.
  if (c && c->type() == TokenType::Error) {
    SpannedToken t = bump();
    input_.push_error(t.token.take_error());
  }
  input_.push_error(std::move(e));
}

void Parser::emit_proto_twice() {
  // Runs after the parse, when entries from abandoned attempts have been rolled back. Entries with
  // an empty span are passed over, and the sort puts the reports in source order.
  std::vector<Span> found;
  for (const auto& [start, span] : state_.proto_twice.entries())
    if (span.hi.value > span.lo.value) found.push_back(span);
  std::sort(found.begin(), found.end(), [](Span a, Span b) { return a.lo.value < b.lo.value; });
  for (Span s : found) emit_err(s, K::DuplicateProto);
}

void Parser::emit_strict_mode_err(Span span, SyntaxError kind) {
  if (ctx().ignore_errors) return;
  // These go to the lexer's separate list of module errors, and unlike emit_err this does not ask
  // early_errors().
  input_.push_module_error(new_parse_error(span, std::move(kind)));
}

void Parser::emit_strict_err(Span span, SyntaxError kind) {
  // Strict code in a script makes the error certain, so it goes to the plain list. Module code and
  // code that is not strict both record it as a module error.
  if (ctx().strict && !ctx().module_code)
    emit_err(span, std::move(kind));
  else
    emit_strict_mode_err(span, std::move(kind));
}

ParseError Parser::syntax_error(Span span, SyntaxError kind) {
  // Looks at cur_ directly instead of through cur_token(), so the test itself never reads another
  // token.
  if (cur_ && cur_->token.type() == TokenType::Error) {
    SpannedToken t = bump();
    emit_error(t.token.take_error());
  }
  return new_parse_error(span, std::move(kind));
}

// ---- speculation

Parser::Checkpoint Parser::checkpoint() {
  // Both buffered tokens are copied, but lists are saved only as a length or a mark. With 3
  // private name uses saved and 5 at the failure, restore() drops the last two.
  return Checkpoint{input_.checkpoint(),
                    cur_,
                    peeked_,
                    before_peek_,
                    prev_span_,
                    state_.labels.size(),
                    state_.potential_arrow_start,
                    state_.trailing_commas.mark(),
                    state_.proto_twice.mark(),
                    state_.found_module_item,
                    state_.private_names.uses.size(),
                    state_.head_awaits.size()};
}

// Puts back what checkpoint() took. The census, jsx_starts and the remembered JSX failures are not
// part of it and keep what the attempt added.
void Parser::restore(Checkpoint&& cp) {
  input_.restore(cp.lexer);
  cur_ = cp.cur;
  peeked_ = cp.peeked;
  before_peek_ = std::move(cp.before_peek);
  prev_span_ = cp.prev_span;
  // Labels are pushed and popped around their statement, so an attempt
  // leaves at most its own behind.
  state_.labels.truncate(cp.labels_len);
  state_.potential_arrow_start = cp.potential_arrow_start;
  state_.trailing_commas.rollback(cp.trailing_commas_mark);
  state_.proto_twice.rollback(cp.proto_twice_mark);
  state_.found_module_item = cp.found_module_item;
  // Classes begun in the attempt ended with it; what it used goes with it.
  if (state_.private_names.uses.size() > cp.private_uses_len)
    state_.private_names.uses.resize(cp.private_uses_len);
  // The size test matters because resize on a shorter list would add entries instead of cutting
  // them.
  if (state_.head_awaits.size() > cp.head_awaits_len) state_.head_awaits.resize(cp.head_awaits_len);
}

// ---- entry points

std::optional<Atom> Parser::parse_shebang() {
  const Token* c = cur_token();
  if (c && c->type() == TokenType::Shebang) return bump().token.value();
  return std::nullopt;
}

PResult<ast::Module> Parser::parse_module() {
  ParseContext c = ctx();
  // Module code is strict from its first token, so the context is set before anything is read.
  c.module_code = c.may_be_module = c.strict = true;
  set_ctx(c);
  BytePos start = cur_pos();
  std::optional<Atom> shebang = parse_shebang();
  auto body = QUARN_TRY(parse_module_items(true, std::nullopt));
  ast::Module m;
  m.span = span_from(start);
  m.body = std::move(body);
  if (shebang) m.shebang = *shebang;
  return m;
}

PResult<ast::Script> Parser::parse_script() {
  ParseContext c = ctx();
  // Strictness is left as the context had it, because a script is not strict merely by being one.
  c.module_code = false;
  set_ctx(c);
  BytePos start = cur_pos();
  std::optional<Atom> shebang = parse_shebang();
  auto body = QUARN_TRY(parse_stmts(true, std::nullopt, true));
  ast::Script s;
  s.span = span_from(start);
  s.body = std::move(body);
  if (shebang) s.shebang = *shebang;
  return s;
}

PResult<ast::Program> Parser::parse_program() {
  BytePos start = cur_pos();
  std::optional<Atom> shebang = parse_shebang();
  ParseContext c = ctx();
  // The kind of the file is still open while the items are parsed. module_code is left alone, so
  // strict errors found in code that is not strict go to the module list.
  c.may_be_module = true;
  ast::Vec<ast::ModuleItem> body;
  {
    CtxGuard g(this, c);
    body = QUARN_TRY(parse_module_items(true, std::nullopt));
  }
  // restore() puts this flag back, so a module item seen only in an abandoned attempt does not
  // count. A module declaration among the items decides it as well.
  bool is_module = state_.found_module_item;
  for (auto& item : body)
    if (item.is_module_decl()) is_module = true;
  if (is_module) {
    // The items are already parsed by now. What changes is the context that stands when run_parse
    // takes the errors.
    if (!ctx().module_code) {
      ParseContext m = ctx();
      m.module_code = m.may_be_module = m.strict = true;
      set_ctx(m);
    }
    ast::Module mod;
    mod.span = span_from(start);
    mod.body = std::move(body);
    if (shebang) mod.shebang = *shebang;
    return ast::Program(std::move(mod));
  }
  ast::Script s;
  s.span = span_from(start);
  s.body.reserve(body.size());
  // The loop above found no module declaration, so every item here is a statement.
  for (auto& item : body) s.body.push_back(std::move(item.as_stmt()));
  if (shebang) s.shebang = *shebang;
  return ast::Program(std::move(s));
}

namespace {

template <class T, class F>
Result<T, ParseError> run_parse(const SourceFile& file, Syntax syntax, EsVersion target,
                                Comments* comments, std::vector<ParseError>& errors,
                                ParseFacts* facts, F&& f) {
  StringInput input(file.text(), file.start_pos(), file.end_pos());
  Parser p(new_lexer(syntax, target, input, comments));
  // Nothing lowers for the newest edition but what an assumption asks for.
  p.counts_census = facts && target < EsVersion::EsNext;
  Result<T, ParseError> r = f(p);
  // Has to come before take_errors below, or these reports would miss the list.
  p.emit_proto_twice();
  // Only now: the parser may read to the end of the input in an attempt it
  // then takes back, and what went to the store could not be taken back.
  p.input().flush_comments();
  ErrorList recorded = p.input().take_errors();
  // Appended to what the caller's list already holds. An error that stopped the parse is not added
  // here; it is in the returned result.
  for (auto& e : recorded) errors.push_back(std::move(e));
  if (facts) {
    facts->has_using_decl = p.met_using_decl;
    // Without a count the facts claim every feature, so that a reader of the census cannot wrongly
    // rule one out.
    facts->census = p.counts_census ? p.census : kEveryFeature;
    std::vector<uint32_t>& starts = p.jsx_starts;
    if (!starts.empty()) {
      // Attempts read again from a point before elements they had read.
      if (std::adjacent_find(starts.begin(), starts.end(), std::greater_equal<>()) !=
          starts.end()) {
        // The test finds the first neighbours that do not strictly rise, so a list already in
        // order skips this step. Starts of 3, 9, 3 become 3, 9.
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
      }
      // The parser's vector dies with it on return, while the facts keep a span. The copy lives in
      // the current arena, which must therefore outlive the facts.
      uint32_t* kept = ast::current_arena().allocate_array<uint32_t>(starts.size());
      std::copy(starts.begin(), starts.end(), kept);
      facts->jsx_starts = std::span<const uint32_t>(kept, starts.size());
    } else {
      // Clears what an earlier parse may have left when the caller passes the same facts again.
      facts->jsx_starts = {};
    }
  }
  return r;
}

}  // namespace

Result<ast::Module, ParseError> parse_file_as_module(const SourceFile& file, Syntax syntax,
                                                     EsVersion target, Comments* comments,
                                                     std::vector<ParseError>& errors,
                                                     ParseFacts* facts) {
  return run_parse<ast::Module>(file, syntax, target, comments, errors, facts,
                                [](Parser& p) { return p.parse_module(); });
}

Result<ast::Script, ParseError> parse_file_as_script(const SourceFile& file, Syntax syntax,
                                                     EsVersion target, Comments* comments,
                                                     std::vector<ParseError>& errors,
                                                     ParseFacts* facts) {
  return run_parse<ast::Script>(file, syntax, target, comments, errors, facts,
                                [](Parser& p) { return p.parse_script(); });
}

Result<ast::Program, ParseError> parse_file_as_program(const SourceFile& file, Syntax syntax,
                                                       EsVersion target, Comments* comments,
                                                       std::vector<ParseError>& errors,
                                                       ParseFacts* facts) {
  return run_parse<ast::Program>(file, syntax, target, comments, errors, facts,
                                 [](Parser& p) { return p.parse_program(); });
}

Result<ast::Box<ast::Expr>, ParseError> parse_file_as_expr(const SourceFile& file, Syntax syntax,
                                                           EsVersion target, Comments* comments,
                                                           std::vector<ParseError>& errors) {
  return run_parse<ast::Box<ast::Expr>>(file, syntax, target, comments, errors, nullptr,
                                        [](Parser& p) {
                                          ParseContext c = p.ctx();
                                          // As in parse_program, whether the text is a module
                                          // stays open, so an `await` used as a name is recorded
                                          // as a module error. No facts are asked for, so no
                                          // census is counted.
                                          c.may_be_module = true;
                                          p.set_ctx(c);
                                          return p.parse_expr();
                                        });
}

// ---- identifiers

bool is_reserved_name(std::string_view text) {
  return ast::is_reserved_word(text);
}

// The token must be a word, since its word kind is read without a test.
bool Parser::is_reserved(const Token& t) const {
  return is_reserved_word(ctx(), t.word_kind());
}

std::optional<SyntaxError> Parser::reserved_key_error() {
  const Token* c = cur_token();
  if (!c || c->type() != TokenType::Word) return std::nullopt;
  // Tested before the reserved words, so a reserved word written with an escape gets its own
  // message. The error is only returned: nothing is recorded or consumed here.
  if (c->escaped_reserved())
    return SyntaxError::with_atom(K::EscapeInReservedWord, c->word().other);
  if (is_reserved(*c))
    return SyntaxError::with_atom(K::InvalidIdentInStrict, word_as_atom(c->word()));
  return std::nullopt;
}

// Takes any word, keywords included, because a property name may be reserved, as in `a.if`. The
// checks for binding names are in parse_checked_ident.
PResult<ast::IdentName> Parser::parse_ident_name() {
  const Token* c = QUARN_TRY(require_cur());
  Atom sym;
  if (c->type() == TokenType::Word) {
    sym = c->word_kind().is_other() ? c->word().other : word_as_atom(c->word());
  } else if (c->type() == TokenType::JSXName && ctx().in_type) {
    sym = c->value();
  } else {
    return fail(cur_span(), K::ExpectedIdent);
  }
  // c points into the token buffer, so the text had to be taken before this step.
  advance();
  // One token: its span, copied whole (not rebuilt from its two ends, which
  // the caller would read back at a stall).
  return ast::IdentName(prev_span_, sym);
}

namespace {

// Whether a string's source holds a `\u` escape of a surrogate that no escape of the other
// half pairs up: the text keeps such an escape as written, so only the source tells.
bool has_lone_surrogate_escape(std::string_view raw) {
  // When an escape is read, i moves behind it, so the caller can go on from there.
  auto read = [&](size_t& i) -> int64_t {
    // At a backslash followed by `u`: the escaped code unit, or -1.
    if (i + 1 >= raw.size() || raw[i] != '\\' || raw[i + 1] != 'u') return -1;
    size_t j = i + 2;
    // The braced form takes any number of digits, the plain one at most four.
    const bool braced = j < raw.size() && raw[j] == '{';
    if (braced) ++j;
    int64_t v = 0;
    size_t digits = 0;
    while (j < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[j])) &&
           (braced || digits < 4)) {
      // Capped just above the highest code point, so a long run of digits cannot overflow. Setting
      // bit 0x20 lowers a letter: `D` becomes `d`, which gives 3 + 10 = 13.
      v = std::min<int64_t>(
          v * 16 + (std::isdigit(static_cast<unsigned char>(raw[j])) ? raw[j] - '0'
                                                                     : (raw[j] | 0x20) - 'a' + 10),
          0x110000);
      ++j;
      ++digits;
    }
    if (braced) ++j;
    i = j;
    return v;
  };
  for (size_t i = 0; i < raw.size();) {
    if (raw[i] != '\\') {
      ++i;
      continue;
    }
    if (i + 1 < raw.size() && raw[i + 1] != 'u') {
      i += 2;
      continue;
    }
    const int64_t v = read(i);
    if (v < 0xD800 || v > 0xDFFF) continue;
    // Pairs are consumed together below, so a low half met here has no high half before it.
    if (v >= 0xDC00) return true;
    size_t k = i;
    const int64_t low = read(k);
    if (low < 0xDC00 || low > 0xDFFF) return true;
    i = k;
  }
  return false;
}

}  // namespace

PResult<ast::ModuleExportName> Parser::parse_module_export_name() {
  const Token* c = cur_token();
  if (c && c->type() == TokenType::Word) {
    auto n = QUARN_TRY(parse_ident_name());
    return ast::ModuleExportName(ast::ident_from_ident_name(n));
  }
  if (c && c->type() == TokenType::Str) {
    auto lit = QUARN_TRY(parse_lit());
    // s refers into lit, so it is used up before lit's string is moved into the result. The
    // surrogate error is recorded, not returned, and a string without raw text is not checked.
    const ast::Str& s = lit.as_str();
    if (s.raw && has_lone_surrogate_escape(s.raw->str()))
      emit_err(s.span, K::ExportNameLoneSurrogate);
    return ast::ModuleExportName(std::move(lit.as_str()));
  }
  return unexpected("identifier or string");
}

// Plain names return early. Any other word is consumed, checked for strict-mode complaints that do
// not stop the parse, and then either turned into a symbol or refused. yield_allowed and
// await_allowed matter only for those two keywords, and only if no earlier branch has decided.
PResult<ast::Ident> Parser::parse_checked_ident(bool yield_allowed, bool await_allowed) {
  BytePos start = cur_pos();
  const Token* c = QUARN_TRY(require_cur());
  if (c->type() != TokenType::Word) return fail(cur_span(), K::ExpectedIdent);
  if (c->escaped_reserved())
    return fail(cur_span(), SyntaxError::with_atom(K::EscapeInReservedWord, c->word().other));
  // Most names are plain identifiers: none of the words checked below.
  if (c->word_kind().is_other() && !c->escaped()) {
    Atom sym = c->word().other;
    advance();
    // The error is recorded and the name still returned, so the parse goes on.
    if (ctx().in_class_field && sym == std::string_view("arguments"))
      emit_err(prev_span_, K::ArgumentsInClassField);
    return make_ident(prev_span_, sym);
  }
  Word w = bump().token.word();
  Span span = prev_span_;
  WordKind k = w.kind;
  auto strict_word = [&](Atom text) {
    emit_strict_err(span, SyntaxError::with_atom(K::InvalidIdentInStrict, text));
  };
  if (k.is_known()) {
    switch (k.as_known()) {
      case ContextualWord::Static:
      case ContextualWord::Implements:
      case ContextualWord::Interface:
      case ContextualWord::Package:
      case ContextualWord::Private:
      case ContextualWord::Protected:
      case ContextualWord::Public:
        strict_word(word_as_atom(w));
        break;
      case ContextualWord::Enum:
        // Unlike the words above, `enum` goes to the plain error list whether or not the code is
        // strict.
        emit_err(span, SyntaxError::with_atom(K::InvalidIdentInStrict, Atom("enum")));
        break;
      default:
        break;
    }
  } else if (k.is_keyword(Keyword::Let) || k.is_keyword(Keyword::Yield)) {
    strict_word(word_as_atom(w));
  } else if (k.is_other()) {
    // An escaped word is never a keyword, but strict code reserves its text all the same.
    static constexpr std::string_view kStrictReserved[] = {
        "implements", "interface", "package", "private", "protected", "public", "static"};
    const std::string_view text = w.other.str();
    for (std::string_view r : kStrictReserved)
      if (text == r) strict_word(w.other);
  }
  Atom sym;
  // The first matching branch wins, so the order matters: in a declaration `await` is a plain name
  // even inside a module. Static blocks come before the module and async test to give their own
  // error, and await_allowed is asked last.
  if (k.is_keyword(Keyword::Await) && ctx().in_declare) {
    sym = cached_await_atom();
  } else if (k.is_keyword(Keyword::Await) && ctx().in_static_block) {
    return fail(span, K::ExpectedIdent);
  } else if (k.is_keyword(Keyword::Await) && (ctx().module_code || ctx().in_async)) {
    return fail(span, K::InvalidIdentInAsync);
  } else if (k.is_keyword(Keyword::This) && ts()) {
    // TypeScript allows a parameter named `this`, so the keyword can stand as a name there.
    sym = keyword_atom(Keyword::This);
  } else if (k.is_keyword(Keyword::Let)) {
    sym = cached_let_atom();
  } else if (k.is_ident()) {
    sym = word_as_atom(w);
    if (ctx().in_class_field && k.is_other() && sym == std::string_view("arguments"))
      emit_err(span, K::ArgumentsInClassField);
  } else if (k.is_keyword(Keyword::Yield) && yield_allowed) {
    sym = cached_yield_atom();
  } else if (k.is_keyword(Keyword::Await) && await_allowed) {
    sym = cached_await_atom();
  } else {
    return fail(span, K::ExpectedIdent);
  }
  // Tests the resulting text, not the keyword, so an `await` that reached sym through any of the
  // branches counts.
  if (sym == cached_await_atom()) {
    note_head_await(span, false);
    // A name await decides a text that may be a module: it is a script, or
    // the name is an error.
    if (ctx().may_be_module && !ctx().module_code && !ctx().in_declare)
      emit_strict_mode_err(span, SyntaxError::with_atom(K::InvalidIdentInStrict, sym));
  }
  return make_ident(span_from(start), sym);
}

// Looks through wrappers until it reaches an expression that decides. Calls, literals and whatever
// else has no case end in false.
bool is_valid_simple_assignment_target(const ast::Expr& e, bool strict) {
  using EK = ast::Expr::Kind;
  switch (e.kind()) {
    case EK::Ident: {
      // Strict code may not assign to `eval` or `arguments`. As the object of a member they are
      // fine: `arguments.x` passes, because there only an optional chain is refused.
      if (!strict) return true;
      Atom s = e.as_ident().sym;
      return !(s == std::string_view("eval") || s == std::string_view("arguments"));
    }
    case EK::Member: {
      const ast::Expr& obj = *e.as_member().obj;
      // Follows the objects of nested members inward. `a.b.c` reaches `a` and passes, while an
      // optional chain found as the object on the way refuses the whole target.
      if (obj.is_member()) return is_valid_simple_assignment_target(obj, strict);
      return !obj.is_opt_chain();
    }
    case EK::SuperProp:
      return true;
    // Parentheses are transparent: `(a) = 1` is as valid as `a = 1`. The TypeScript cases below do
    // the same for assertions, so `(a as T) = 1` depends on `a` alone.
    case EK::Paren:
      return is_valid_simple_assignment_target(*e.as_paren().expr, strict);
    case EK::TsTypeAssertion:
      return is_valid_simple_assignment_target(*e.as_ts_type_assertion().expr, strict);
    case EK::TsNonNull:
      return is_valid_simple_assignment_target(*e.as_ts_non_null().expr, strict);
    case EK::TsAs:
      return is_valid_simple_assignment_target(*e.as_ts_as().expr, strict);
    case EK::TsInstantiation:
      return is_valid_simple_assignment_target(*e.as_ts_instantiation().expr, strict);
    case EK::TsSatisfies:
      return is_valid_simple_assignment_target(*e.as_ts_satisfies().expr, strict);
    default:
      return false;
  }
}

}  // namespace quarn::ecma
