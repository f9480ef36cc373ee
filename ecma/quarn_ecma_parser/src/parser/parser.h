#pragma once
// The recursive-descent parser: one record per parse holding the lexer, a
// one-token look-ahead buffer, the parse state and the productions. The
// productions live in several files of this directory; TypeScript-only
// branches call into typescript.cpp.

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <array>
#include <bit>
#include <initializer_list>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarn/common/result.h"
#include "quarn/common/stack_guard.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/parser/census.h"
#include "quarn/ecma/parser/lexer.h"

namespace quarn::ecma {

template <class T>
using PResult = Result<T, ParseError>;
using BoxExpr = ast::Box<ast::Expr>;
using K = SyntaxErrorKind;

// The trailing commas of array and object literals, by the literal's start,
// for the patterns the literals may turn into. A checkpoint keeps only the
// length of the undo log: copying the map made every speculative parse cost
// as much as the literals before it.
class TrailingCommas {
 public:
  using Map = absl::flat_hash_map<uint32_t, Span>;
  void record(uint32_t start, Span comma) {
    auto [it, inserted] = map_.try_emplace(start, comma);
    log_.push_back(Undo{start, inserted ? std::nullopt : std::optional<Span>(it->second)});
    it->second = comma;
  }
  Map::const_iterator find(uint32_t start) const { return map_.find(start); }
  Map::const_iterator end() const { return map_.end(); }
  const Map& entries() const { return map_; }
  size_t mark() const { return log_.size(); }
  // Undoes every record made since `mark`, newest first.
  void rollback(size_t mark) {
    while (log_.size() > mark) {
      Undo& u = log_.back();
      if (u.old)
        map_[u.key] = *u.old;
      else
        map_.erase(u.key);
      log_.pop_back();
    }
  }
  void swap(TrailingCommas& o) noexcept {
    map_.swap(o.map_);
    log_.swap(o.log_);
  }

 private:
  struct Undo {
    uint32_t key;
    std::optional<Span> old;
  };
  Map map_;
  std::vector<Undo> log_;
};

// The labels in scope: a stack (checkpoints keep its length) and a count by
// name, so deep nests of labels stay linear.
class LabelSet {
 public:
  bool contains(Atom a) const { return counts_.contains(a); }
  // `loop`: the label stands on a loop; `chained`: on the next label of the stack.
  void push(Atom a, bool loop, bool chained) {
    stack_.push_back(a);
    flags_.push_back(Flags{loop, chained});
    ++counts_[a];
    // The labels chained straight onto a loop's label stand on that loop too.
    for (size_t i = stack_.size() - 1; loop && i > 0 && flags_[i - 1].chained; --i)
      flags_[i - 1].loop = true;
  }
  // Whether the innermost label of this name stands on a loop (`continue` may name it).
  bool on_loop(Atom a) const {
    for (size_t i = stack_.size(); i > 0; --i)
      if (stack_[i - 1] == a) return flags_[i - 1].loop;
    return false;
  }
  // Labels are pushed and popped around their statement: the newest goes.
  void pop(Atom) { truncate(stack_.size() - 1); }
  size_t size() const { return stack_.size(); }
  void swap(LabelSet& o) noexcept {
    stack_.swap(o.stack_);
    flags_.swap(o.flags_);
    counts_.swap(o.counts_);
  }
  void truncate(size_t n) {
    while (stack_.size() > n) {
      auto it = counts_.find(stack_.back());
      if (--it->second == 0) counts_.erase(it);
      stack_.pop_back();
      flags_.pop_back();
    }
  }

 private:
  struct Flags {
    bool loop;
    bool chained;
  };
  std::vector<Atom> stack_;
  std::vector<Flags> flags_;
  absl::flat_hash_map<Atom, uint32_t> counts_;
};

// The private names of the classes around the parse position: what each declares, and the
// names used (`o.#x`, `#x in o`) that are not yet known to be declared by an enclosing class.
struct PrivateNames {
  struct Use {
    Atom name;
    Span span;
  };
  struct Declared {
    Atom name;
    bool is_static;
    bool getter;
    bool setter;
    bool signature;  // only TypeScript overload signatures so far
  };
  struct Class {
    std::vector<Declared> declared;
    size_t uses_start;
  };
  std::vector<Use> uses;
  std::vector<Class> classes;
};

struct ParserState {
  LabelSet labels;
  std::optional<BytePos> potential_arrow_start;
  TrailingCommas trailing_commas;
  // Object literals naming `__proto__` twice, by their start: the second name, or an empty
  // span once the literal became a pattern (where the rule does not hold).
  TrailingCommas proto_twice;
  bool found_module_item = false;
  PrivateNames private_names;
  // The `await`s (names, and expressions when `is_expr`) read in a possible async arrow head.
  struct HeadAwait {
    Span span;
    bool is_expr;
  };
  std::vector<HeadAwait> head_awaits;
};

// A list builder that keeps its first N elements in place (on the stack of
// the production that gathers them) and moves to a scratch buffer only past
// them: most lists the grammar builds are short, and a scratch buffer taken
// and given back costs more than the few elements.
template <class T, uint32_t N>
class ShortList {
  static_assert(std::is_trivially_destructible_v<T>, "tree nodes are never destroyed");

 public:
  ShortList() = default;
  ShortList(const ShortList&) = delete;
  ShortList& operator=(const ShortList&) = delete;

  void push_back(T value) { emplace_back(std::move(value)); }
  template <class... A>
  T& emplace_back(A&&... args) {
    if (size_ < N) [[likely]]
      return *new (&local()[size_++]) T(std::forward<A>(args)...);
    if (!spilled_) spill();
    return spill_.emplace_back(std::forward<A>(args)...);
  }
  uint32_t size() const { return spilled_ ? spill_.size() : size_; }
  bool empty() const { return size() == 0; }
  T& operator[](uint32_t i) { return spilled_ ? spill_[i] : local()[i]; }
  T& back() { return (*this)[size() - 1]; }

  // The gathered elements as a list of exactly their number, as
  // ast::VecBuilder::finish makes it.
  ast::Vec<T> finish() {
    if (spilled_) return spill_.finish();
    ast::Vec<T> out;
    if (size_ == 0) return out;
    out.relocate_from(local(), size_);
    size_ = 0;
    return out;
  }

 private:
  T* local() { return std::launder(reinterpret_cast<T*>(buf_)); }
  [[gnu::noinline]] void spill() {
    for (uint32_t i = 0; i < size_; ++i) spill_.push_back(std::move(local()[i]));
    spilled_ = true;
  }
  alignas(T) unsigned char buf_[N * sizeof(T)];
  uint32_t size_ = 0;
  bool spilled_ = false;
  ast::VecBuilder<T> spill_;
};

// One item of a parenthesised cover list: an expression (with its spread) or
// a pattern already known to be one.
struct ParenItem {
  bool is_pat = false;
  ast::ExprOrSpread expr;
  ast::Pat pat;
};
// Gathered in scratch memory: none of them stays in the tree's arena.
using ParenItems = ast::VecBuilder<ParenItem>;

enum class PatternRole : uint8_t {
  BindingPattern,
  BindingElement,
  AssignmentPattern,
  AssignmentElement
};

// Which parameter-list parser a function-like production uses.
enum class ParamsKind : uint8_t { Formal, Getter, Setter };

// The census bits a token shows by itself; the rest are recorded where the
// parser builds the node. Read for every token, so two table reads: the
// type's bits, and for words and operators those of its kind (the type's
// entry names the kind table in its top bits).
struct TokenCensusTables {
  static constexpr uint32_t kWords = 1u << 30, kBinOps = 2u << 30, kAssignOps = 3u << 30;
  std::array<uint32_t, kTokenTypeCount> by_type{};
  std::array<std::array<uint32_t, 256>, 4> by_kind{};  // [0] is all clear

  constexpr TokenCensusTables() {
    using F = SyntaxFeature;
    auto bit = [](F f) { return static_cast<uint32_t>(census_bit(f)); };
    // The bits a token shows are below the kind selector; the features after
    // them are recorded only where the parser builds the node.
    static_assert(static_cast<int>(F::NestedRest) < 30);
    by_type[static_cast<int>(TokenType::Arrow)] = bit(F::Arrow);
    by_type[static_cast<int>(TokenType::Hash)] = bit(F::PrivateName);
    by_type[static_cast<int>(TokenType::At)] = bit(F::Decorator);
    by_type[static_cast<int>(TokenType::DotDotDot)] = bit(F::Spread);
    by_type[static_cast<int>(TokenType::BackQuote)] = bit(F::Template);
    by_type[static_cast<int>(TokenType::Regex)] = bit(F::RegExp);
    by_type[static_cast<int>(TokenType::Word)] = kWords;
    by_type[static_cast<int>(TokenType::BinOp)] = kBinOps;
    by_type[static_cast<int>(TokenType::AssignOp)] = kAssignOps;
    auto& words = by_kind[kWords >> 30];
    words[WordKind::keyword(Keyword::Class).code()] = bit(F::Class);
    words[WordKind::keyword(Keyword::Super).code()] = bit(F::Super);
    words[WordKind::keyword(Keyword::Let).code()] = bit(F::LetConst);
    words[WordKind::keyword(Keyword::Const).code()] = bit(F::LetConst);
    words[WordKind::keyword(Keyword::Function).code()] = bit(F::Function);
    words[WordKind::keyword(Keyword::TypeOf).code()] = bit(F::Typeof);
    words[WordKind::keyword(Keyword::InstanceOf).code()] = bit(F::Instanceof);
    words[WordKind::known(ContextualWord::Async).code()] = bit(F::Async);
    words[WordKind::known(ContextualWord::Of).code()] = bit(F::ForOf);
    auto& bins = by_kind[kBinOps >> 30];
    bins[static_cast<int>(BinOpToken::Exp)] = bit(F::Exponent);
    bins[static_cast<int>(BinOpToken::NullishCoalescing)] = bit(F::Nullish);
    auto& assigns = by_kind[kAssignOps >> 30];
    assigns[static_cast<int>(AssignOp::ExpAssign)] = bit(F::Exponent);
    assigns[static_cast<int>(AssignOp::AndAssign)] = bit(F::LogicalAssign);
    assigns[static_cast<int>(AssignOp::OrAssign)] = bit(F::LogicalAssign);
    assigns[static_cast<int>(AssignOp::NullishAssign)] = bit(F::LogicalAssign);
  }
};
inline constexpr TokenCensusTables kTokenCensus;

inline SyntaxCensus token_census(const Token& t) {
  uint32_t v = kTokenCensus.by_type[static_cast<int>(t.type())];
  // The kind is read only for the types that have one.
  return (v & ~(3u << 30)) | kTokenCensus.by_kind[v >> 30][t.kind().sub];
}

class Parser {
 public:
  explicit Parser(Lexer lexer);

  // ---- token buffer
  const Token* cur_token() {
    if (!cur_) load_cur();
    return cur_ ? &cur_->token : nullptr;
  }
  const Token* peek_token();
  SpannedToken bump() {
    if (!cur_) load_cur();
    if (!cur_) [[unlikely]]
      bump_past_end();
    SpannedToken t = *cur_;
    cur_.reset();
    prev_span_ = t.span;
    return t;
  }
  // bump() for a caller that does not keep the token: small enough to inline
  // everywhere, and no copy of the token.
  void advance() {
    if (!cur_) load_cur();
    if (!cur_) [[unlikely]]
      bump_past_end();
    prev_span_ = cur_->span;
    cur_.reset();
  }
  bool is(TokenType t) {
    const Token* c = cur_token();
    return c && c->type() == t;
  }
  bool is_kw(Keyword k) {
    const Token* c = cur_token();
    return c && c->type() == TokenType::Word && c->word_kind().is_keyword(k);
  }
  bool is_cw(ContextualWord w) {
    const Token* c = cur_token();
    return c && c->type() == TokenType::Word && c->word_kind().is_known(w);
  }
  bool is_bin(BinOpToken op) {
    const Token* c = cur_token();
    return c && c->type() == TokenType::BinOp && c->bin_op() == op;
  }
  bool is_assign_eq() {
    const Token* c = cur_token();
    return c && c->type() == TokenType::AssignOp && c->assign_op() == AssignOp::Assign;
  }
  bool is_word() { return is(TokenType::Word); }
  bool is_ident_text(std::string_view text) {
    const Token* c = cur_token();
    return c && c->type() == TokenType::Word && c->word_kind().is_other() &&
           c->word().other == text;
  }
  bool peek_is(TokenType t) {
    const Token* p = peek_token();
    return p && p->type() == t;
  }
  bool peek_is_bin(BinOpToken op) {
    const Token* p = peek_token();
    return p && p->type() == TokenType::BinOp && p->bin_op() == op;
  }
  bool peek_is_kw(Keyword k) {
    const Token* p = peek_token();
    return p && p->type() == TokenType::Word && p->word_kind().is_keyword(k);
  }
  bool eat(TokenType t) {
    if (!is(t)) return false;
    advance();
    return true;
  }
  bool eat_kw(Keyword k) {
    if (!is_kw(k)) return false;
    advance();
    return true;
  }
  bool eat_cw(ContextualWord w) {
    if (!is_cw(w)) return false;
    advance();
    return true;
  }
  bool eat_assign_eq() {
    if (!is_assign_eq()) return false;
    advance();
    return true;
  }
  bool eat_exact_semi() { return eat(TokenType::Semi); }
  bool is_semi() {
    const Token* c = cur_token();
    if (!c) return true;
    return c->type() == TokenType::Semi || c->type() == TokenType::RBrace || cur_->had_line_break;
  }
  bool eat_semi() {
    if (is(TokenType::Semi)) {
      advance();
      return true;
    }
    return is_semi();
  }
  Status<ParseError> expect(TokenType t) {
    if (eat(t)) [[likely]]
      return ok();
    return expect_failed(t);
  }
  Status<ParseError> expect_failed(TokenType t);
  Status<ParseError> expect_kw(Keyword k);
  Status<ParseError> expect_semi();
  bool had_line_break_before_cur() {
    cur_token();
    return !cur_ || cur_->had_line_break;
  }
  bool has_line_break_before_peeked() {
    peek_token();
    return !peeked_ || peeked_->had_line_break;
  }
  BytePos cur_pos() {
    cur_token();
    return cur_ ? cur_->span.lo : prev_span_.hi;
  }
  Span cur_span() {
    cur_token();
    return cur_ ? cur_->span : prev_span_;
  }
  Span span_from(BytePos start) const { return Span(start, prev_span_.hi); }
  Span prev_span() const { return prev_span_; }
  BytePos last_pos() const { return prev_span_.hi; }
  std::string cur_token_text();
  PResult<const Token*> require_cur() {
    const Token* c = cur_token();
    if (c && c->type() != TokenType::Error) [[likely]]
      return c;
    return require_cur_failed();
  }
  PResult<const Token*> require_cur_failed();
  Status<ParseError> bump_required();

  // ---- errors
  void emit_err(Span span, SyntaxError kind);
  // Parameter names bound twice (where the list must be unique), or
  // redeclared by a lexical declaration of the body.
  void check_params(const ast::Vec<ast::Param>& params, bool unique, const ast::BlockStmt* body);
  void check_params(const ast::Vec<ast::Pat>& params, bool unique, const ast::BlockStmt* body);
  void check_params(const ast::Vec<ast::ParamOrTsParamProp>& params, bool unique,
                    const ast::BlockStmt* body);
  // The body of an `if`, a loop or a `with` may not be a labelled function.
  void check_not_labelled_function(const ast::Stmt& body);
  // An async arrow's parameters may not bind `await`.
  void check_no_await_param(const ast::Vec<ast::Pat>& params, size_t head_awaits_start);
  void note_head_await(Span span, bool is_expr) {
    if (ctx().in_async_arrow_head) state_.head_awaits.push_back({span, is_expr});
  }
  void emit_err(Span span, K kind) { emit_err(span, SyntaxError(kind)); }
  // At the end of the input: the object literals that stayed expressions naming `__proto__` twice.
  void emit_proto_twice();
  void emit_error(ParseError e);
  void emit_strict_mode_err(Span span, SyntaxError kind);
  void emit_strict_mode_err(Span span, K kind) { emit_strict_mode_err(span, SyntaxError(kind)); }
  // A strict-mode rule: an error at once in strict code (a "use strict" script, a class
  // body), else deferred like a module-only error.
  void emit_strict_err(Span span, SyntaxError kind);
  void emit_strict_err(Span span, K kind) { emit_strict_err(span, SyntaxError(kind)); }
  ParseError syntax_error(Span span, SyntaxError kind);
  ParseError syntax_error(Span span, K kind) { return syntax_error(span, SyntaxError(kind)); }
  Err<ParseError> fail(Span span, SyntaxError kind) { return Err{syntax_error(span, kind)}; }
  Err<ParseError> fail(Span span, K kind) { return Err{syntax_error(span, SyntaxError(kind))}; }
  Err<ParseError> unexpected(const char* expected) {
    Span s = cur_span();
    return fail(s, SyntaxError::unexpected(cur_token_text(), expected));
  }
  // The failure of an attempt that is always taken back, its error never read: no text is
  // built for it. At an error token the whole path runs, as it reports that token's error.
  Err<ParseError> discarded_failure() {
    if (cur_ && cur_->token.type() == TokenType::Error) [[unlikely]]
      return unexpected("");
    return Err{ParseError()};
  }
  ParseError expected_error(const Token* token);

  // ---- context
  const ParseContext& ctx() const { return input_.ctx(); }
  void set_ctx(const ParseContext& c) { input_.set_ctx(c); }
  class CtxGuard {
   public:
    // A guard often sets the context the parser has already: then neither end stores it.
    CtxGuard(Parser* p, const ParseContext& next) : p_(p), saved_(p->ctx()) {
      if (bits(next) != bits(saved_)) p->set_ctx(next);
    }
    ~CtxGuard() {
      if (bits(p_->ctx()) != bits(saved_)) p_->set_ctx(saved_);
    }
    CtxGuard(const CtxGuard&) = delete;
    CtxGuard& operator=(const CtxGuard&) = delete;
    const ParseContext& saved() const { return saved_; }

   private:
    static uint32_t bits(const ParseContext& c) { return std::bit_cast<uint32_t>(c); }
    Parser* p_;
    ParseContext saved_;
  };
  ParseContext ctx_with_allow_in(bool v) const {
    ParseContext c = ctx();
    c.allow_in = v;
    return c;
  }

  // ---- speculation: runs f on the parser; on failure everything it read or
  // recorded is rolled back, on success what it recorded (errors included)
  // stays. A checkpoint is a fixed-size record: lengths and scalars, no copy
  // of anything that grows with the input.
  struct Checkpoint {
    LexerCheckpoint lexer;
    std::optional<SpannedToken> cur;
    std::optional<SpannedToken> peeked;
    std::optional<LexerCheckpoint> before_peek;
    Span prev_span;
    size_t labels_len;
    std::optional<BytePos> potential_arrow_start;
    size_t trailing_commas_mark;
    size_t proto_twice_mark;
    bool found_module_item;
    size_t private_uses_len;
    size_t head_awaits_len;
  };
  Checkpoint checkpoint();
  void restore(Checkpoint&& cp);
  // Set while a speculative parse runs: a failure remembered from an earlier
  // attempt may then be taken without parsing again.
  bool speculating() const { return speculation_depth_ > 0 || ctx().ignore_errors; }
  class SpeculationScope {
   public:
    explicit SpeculationScope(Parser* p) : p_(p) { ++p->speculation_depth_; }
    ~SpeculationScope() { --p_->speculation_depth_; }
    SpeculationScope(const SpeculationScope&) = delete;
    SpeculationScope& operator=(const SpeculationScope&) = delete;

   private:
    Parser* p_;
  };
  template <class T, class F>
  std::optional<T> speculate(F&& f) {
    Checkpoint cp = checkpoint();
    PResult<T> r = [&] {
      SpeculationScope s(this);
      return f();
    }();
    if (r.is_ok()) return std::optional<T>(std::move(r).value());
    restore(std::move(cp));
    return std::nullopt;
  }

  const Syntax& syntax() const { return input_.syntax(); }
  bool ts() const { return input_.syntax().typescript(); }
  Lexer& input() { return input_; }
  ParserState& state() { return state_; }

  // ---- entry points
  std::optional<Atom> parse_shebang();
  PResult<ast::Module> parse_module();
  PResult<ast::Script> parse_script();
  PResult<ast::Program> parse_program();

  // ---- identifiers
  PResult<ast::IdentName> parse_ident_name();
  PResult<ast::ModuleExportName> parse_module_export_name();
  PResult<ast::Ident> parse_checked_ident(bool yield_allowed, bool await_allowed);
  bool is_reserved(const Token& t) const;
  // The error a shorthand property or pattern named by the current word would
  // be, if that word is reserved here.
  std::optional<SyntaxError> reserved_key_error();
  bool is_ident_ref() {
    const Token* c = cur_token();
    return c && c->type() == TokenType::Word && !is_reserved(*c);
  }

  // ---- expressions
  PResult<BoxExpr> parse_expr();
  PResult<BoxExpr> parse_assignment_expr();
  PResult<BoxExpr> parse_assignment_expr_unmemoized();
  // The branches of parse_assignment_expr off its common path: inside an attempt (TypeScript),
  // near the end of the stack, at a JSX tag.
  PResult<BoxExpr> parse_assignment_expr_memoized();
  PResult<BoxExpr> parse_assignment_expr_on_fresh_stack();
  PResult<BoxExpr> parse_assignment_expr_at_jsx_tag();
  PResult<BoxExpr> parse_assignment_expr_base();
  PResult<BoxExpr> finish_assignment_expr(BytePos start, BoxExpr left);
  PResult<BoxExpr> parse_yield_expr();
  PResult<BoxExpr> parse_cond_expr();
  // The rest of a conditional (of a binary expression, of a unary one, of a
  // left-hand side) after its first operand.
  PResult<BoxExpr> finish_cond_expr(BytePos start, BoxExpr test);
  // At the `?` after `test`: the rest of the conditional.
  PResult<BoxExpr> parse_cond_branches(BytePos start, BoxExpr test);
  PResult<BoxExpr> parse_bin_expr();
  PResult<BoxExpr> finish_bin_expr(PResult<BoxExpr>&& left, bool allow_in);
  // finish_bin_expr after an operand that failed: an operator after the missing operand is
  // reported and read on.
  PResult<BoxExpr> finish_bin_expr_after_error(ParseError err, bool allow_in);
  PResult<BoxExpr> parse_bin_op_recursively(BoxExpr left, uint8_t min_prec);
  // Whether parse_bin_op_recursively could take anything at the current
  // token: only an operator or a word (in, instanceof, as, satisfies) can.
  bool bin_op_may_follow() {
    const Token* c = cur_token();
    return c && (c->type() == TokenType::BinOp || c->type() == TokenType::Word);
  }
  PResult<BoxExpr> parse_unary_expr();
  PResult<BoxExpr> finish_unary_expr(PResult<BoxExpr>&& operand);
  // At the `++` or `--` after `e` on its line.
  PResult<BoxExpr> finish_postfix_update(BoxExpr e);
  PResult<BoxExpr> parse_await_expr(std::optional<BytePos> start);
  bool await_is_ident();
  void check_ambient_await_name();
  PResult<BoxExpr> parse_lhs_expr();
  PResult<BoxExpr> finish_lhs_expr(BytePos start, BoxExpr callee);
  // A word read as an identifier: no keyword, no known word, no escape.
  static bool is_plain_name(const Token& t) {
    return t.type() == TokenType::Word && t.word_kind().is_other() && !t.escaped();
  }
  // At a plain name or a name operand (cur_ loaded) whose text is `sym`: the name, or the arrow
  // it is the parameter of.
  PResult<BoxExpr> parse_plain_name(BytePos start, bool can_be_arrow, Atom sym);
  // A plain name, or a known word that names a binding as one does (`undefined`, `type`,
  // `of`, ...): none that a strict or TypeScript check or an `async` form looks for.
  static bool is_name_operand(const Token& t) {
    const WordKind w = t.word_kind();
    if (t.escaped()) return false;
    if (w.is_other()) return true;
    if (!w.is_known()) return false;
    switch (w.as_known()) {
      case ContextualWord::Async:
      case ContextualWord::Enum:
      case ContextualWord::Static:
      case ContextualWord::Implements:
      case ContextualWord::Interface:
      case ContextualWord::Package:
      case ContextualWord::Private:
      case ContextualWord::Protected:
      case ContextualWord::Public:
        return false;
      default:
        return true;
    }
  }
  // A name operand, `this`, `null`, `true`, `false`, a string or a number: the operands that
  // parse_simple_lhs_expr reads.
  static bool is_simple_operand(const Token& t) {
    switch (t.type()) {
      case TokenType::Word: {
        if (is_name_operand(t)) return true;
        const WordKind w = t.word_kind();
        return w.is_keyword(Keyword::This) || w == WordKind::null_word() ||
               w == WordKind::true_word() || w == WordKind::false_word();
      }
      case TokenType::Str:
      case TokenType::Num:
        return true;
      default:
        return false;
    }
  }
  // At a simple operand: the left-hand side it starts, as parse_lhs_expr reads it.
  PResult<BoxExpr> parse_simple_lhs_expr(BytePos start, bool can_be_arrow);
  // A parenthesised list or arrow, an array or object literal, or a template: the operands
  // that none of the unary, update, `new` or JSX forms starts with.
  static bool is_bracketed_operand(const Token& t) {
    switch (t.type()) {
      case TokenType::LParen:
      case TokenType::LBracket:
      case TokenType::LBrace:
      case TokenType::BackQuote:
        return true;
      default:
        return false;
    }
  }
  // At a bracketed operand: the left-hand side it starts, as parse_lhs_expr reads it.
  PResult<BoxExpr> parse_bracketed_lhs_expr(BytePos start);
  PResult<BoxExpr> parse_new_or_member_expr();
  PResult<BoxExpr> parse_subscripts(ast::Callee callee, bool no_call, bool no_computed_member);
  // parse_subscripts on an expression, with no call where no suffix may follow.
  PResult<BoxExpr> parse_expr_subscripts(BoxExpr e, bool no_call, bool no_computed_member) {
    if (!subscript_may_follow()) return e;
    return parse_subscripts(ast::Callee(std::move(e)), no_call, no_computed_member);
  }
  // Whether the current token may start a member, call or other suffix.
  bool subscript_may_follow() {
    const Token* c = cur_token();
    if (!c) return false;
    switch (c->type()) {
      case TokenType::Bang:
      case TokenType::QuestionMark:
      case TokenType::LBracket:
      case TokenType::LParen:
      case TokenType::Dot:
      case TokenType::BackQuote:
        return true;
      case TokenType::BinOp:
        return c->bin_op() == BinOpToken::Lt || c->bin_op() == BinOpToken::LShift;
      default:
        return false;
    }
  }
  PResult<std::pair<BoxExpr, bool>> parse_subscript(BytePos start, ast::Callee callee, bool no_call,
                                                    bool no_computed_member);
  PResult<BoxExpr> finish_member(BytePos start, ast::Callee& obj, bool optional, bool no_call);
  PResult<ast::Vec<ast::ExprOrSpread>> parse_args();
  PResult<ast::ExprOrSpread> parse_expr_or_spread();
  PResult<BoxExpr> parse_dynamic_import_or_import_meta(BytePos start, bool no_call);
  PResult<BoxExpr> parse_primary_expr();
  // At the `=>` after the single parameter `id` of an arrow starting at `start`.
  PResult<BoxExpr> parse_ident_arrow(BytePos start, ast::Ident id);
  PResult<ast::Lit> parse_lit();
  PResult<ast::PrivateName> parse_private_name();
  PResult<BoxExpr> parse_array_lit();
  PResult<BoxExpr> parse_paren_expr_or_arrow_fn(bool can_be_arrow, std::optional<Span> async_span);
  PResult<std::pair<ParenItems, std::optional<Span>>> parse_args_or_pats();
  PResult<ast::Tpl> parse_tpl(bool is_tagged);
  PResult<ast::TplElement> parse_tpl_element(bool is_tagged);
  PResult<BoxExpr> parse_tagged_tpl(BoxExpr tag,
                                    ast::Option<ast::Box<ast::TsTypeParamInstantiation>> targs);
  void check_assign_target(const ast::Expr& e, bool deny_call);
  bool is_start_of_expr();

  // ---- objects and patterns
  PResult<BoxExpr> parse_object_lit();
  PResult<ast::PropName> parse_prop_name();
  PResult<ast::PropOrSpread> parse_object_prop();
  PResult<ast::BindingIdent> parse_binding_ident(bool disallow_let);
  // The checks of a name a declaration binds, once it is read.
  Status<ParseError> check_binding_name(Span span, Atom sym, bool disallow_let) {
    // The names it looks for are `let`, `eval`, `await`, `yield` and `arguments`: a name of
    // another length is none of them, and most are such.
    const size_t n = sym.size();
    if (n != 3 && n != 4 && n != 5 && n != 9) [[likely]]
      return ok();
    return check_binding_name_of_length(span, sym, disallow_let);
  }
  Status<ParseError> check_binding_name_of_length(Span span, Atom sym, bool disallow_let);
  PResult<ast::Pat> parse_binding_pat_or_ident(bool disallow_let);
  void check_no_let_in_pattern(const ast::Pat& pat);
  PResult<ast::Pat> parse_array_binding_pat();
  PResult<ast::Pat> parse_object_pat();
  PResult<ast::Pat> parse_binding_element();
  PResult<bool> eat_any_ts_modifier();
  PResult<ast::Pat> parse_param_pattern();
  PResult<ast::Vec<ast::Param>> parse_formal_params();
  // The parameters gathered into `out`, for a caller that converts them.
  Status<ParseError> parse_formal_params_into(ShortList<ast::Param, 4>& out);
  PResult<ast::Vec<ast::ParamOrTsParamProp>> parse_constructor_params();
  // A shorthand member of an assignment pattern is a target: strict code keeps `eval` and
  // `arguments` out.
  void check_shorthand_target(PatternRole role, const ast::Ident& id);
  PResult<ast::Pat> reparse_expr_as_pat(PatternRole role, BoxExpr e);
  PResult<ast::Vec<ast::Pat>> convert_paren_items_to_params(ParenItems items,
                                                            std::optional<Span> trailing_comma);
  void check_param_names_in_strict(const ast::Pat& p);
  void check_fn_name_in_strict_body(const ast::Ident& name, const ast::Function& fn);
  // A private name used in a class is an error when the classes around it end without
  // declaring it.
  void note_private_name_use(const ast::PrivateName& n);
  void declare_private_name(const ast::ClassMember& m);
  void begin_private_names();
  void end_private_names(bool finished);

  // ---- statements
  PResult<ast::Vec<ast::ModuleItem>> parse_module_items(bool top_level,
                                                        std::optional<TokenType> end);
  PResult<ast::Vec<ast::Stmt>> parse_stmts(bool top_level, std::optional<TokenType> end,
                                           bool allow_directives);
  PResult<ast::ModuleItem> parse_module_item(bool top_level);
  // At `import`: whether its text alone shows a declaration follows (not `import(` or
  // `import.`); false where it cannot tell.
  bool import_decl_follows();
  PResult<ast::Stmt> parse_stmt_list_item(bool top_level);
  PResult<ast::Stmt> parse_stmt(bool top_level);
  PResult<ast::Stmt> parse_stmt_item(bool include_decl, bool top_level);
  PResult<ast::Stmt> parse_stmt_internal(BytePos start, bool include_decl, bool top_level,
                                         ast::Vec<ast::Decorator> decorators);
  PResult<ast::Stmt> parse_if_stmt();
  PResult<ast::BlockStmt> parse_block(bool allow_directives);
  PResult<ast::Stmt> parse_return_stmt();
  PResult<ast::Stmt> parse_throw_stmt();
  PResult<ast::Stmt> parse_with_stmt();
  PResult<ast::Stmt> parse_while_stmt();
  PResult<ast::Stmt> parse_do_stmt();
  PResult<ast::Stmt> parse_labelled_stmt(ast::Ident label);
  PResult<ast::Stmt> parse_break_continue(bool is_break);
  PResult<ast::Stmt> parse_for_stmt();
  PResult<ast::Stmt> parse_switch_stmt();
  PResult<ast::Stmt> parse_try_stmt();
  PResult<ast::Box<ast::VarDecl>> parse_var_stmt(bool for_loop);
  // After the keyword of a variable statement, read from `start`.
  PResult<ast::Box<ast::VarDecl>> parse_var_stmt_after_kind(BytePos start, ast::VarDeclKind kind,
                                                            bool for_loop);
  // TypeScript, at `const` where a declaration stands: a variable statement or a `const enum`
  // (read from `decl_start`), told apart by the token after `const` once it is taken: no
  // look-ahead.
  PResult<ast::Decl> parse_const_decl(BytePos decl_start);
  PResult<ast::VarDeclarator> parse_var_declarator(bool for_loop, ast::VarDeclKind kind,
                                                   bool using_decl = false);
  PResult<ast::Box<ast::UsingDecl>> parse_using_decl(BytePos start, bool is_await, bool for_loop);
  PResult<ast::Stmt> parse_expr_stmt(BytePos start, BoxExpr expr);
  bool is_using_decl_start();

  // ---- classes and functions
  PResult<ast::Vec<ast::Decorator>> parse_decorators(bool allow_export);
  PResult<ast::Decorator> parse_decorator();
  PResult<ast::Decl> parse_class_decl(BytePos start, BytePos class_start,
                                      ast::Vec<ast::Decorator> decorators, bool is_abstract);
  PResult<BoxExpr> parse_class_expr(BytePos start, ast::Vec<ast::Decorator> decorators,
                                    bool is_abstract = false);
  PResult<ast::Box<ast::Class>> parse_class_body_and_heritage(BytePos class_start,
                                                              ast::Vec<ast::Decorator> decorators,
                                                              bool is_abstract);
  PResult<ast::Vec<ast::ClassMember>> parse_class_body();
  PResult<ast::ClassMember> parse_class_member();
  PResult<ast::Decl> parse_fn_decl(BytePos start, bool is_async,
                                   ast::Vec<ast::Decorator> decorators);
  // `default_export`: TypeScript declares (overloads of) a default-exported
  // function without a body.
  PResult<BoxExpr> parse_fn_expr(BytePos start, bool is_async, ast::Vec<ast::Decorator> decorators,
                                 bool default_export = false);
  PResult<ast::Box<ast::Function>> parse_fn_signature_and_body(ast::Vec<ast::Decorator> decorators,
                                                               BytePos start, ParamsKind params,
                                                               bool is_async, bool is_generator,
                                                               Span key_span);
  PResult<ast::Vec<ast::Param>> parse_params_of_kind(ParamsKind kind, Span key_span);
  PResult<ast::Option<ast::BlockStmt>> parse_fn_block_body(bool is_async, bool is_generator,
                                                           bool is_arrow, bool simple_params,
                                                           bool required);
  PResult<ast::Box<ast::BlockStmtOrExpr>> parse_arrow_fn_body(bool is_async, bool simple_params);

  // ---- modules
  PResult<ast::ModuleDecl> parse_import();
  PResult<ast::ModuleDecl> parse_export(ast::Vec<ast::Decorator> decorators);
  PResult<ast::Option<ast::Box<ast::ObjectLit>>> parse_import_attributes();
  PResult<ast::Box<ast::Str>> parse_from_clause_and_semi(
      ast::Option<ast::Box<ast::ObjectLit>>* with);

  // ---- JSX
  PResult<BoxExpr> parse_jsx_element_expr();
  // After the "<" of an element; `forced` when it stands where an expression was read.
  PResult<BoxExpr> parse_jsx_element_at(BytePos start, bool forced);
  PResult<BoxExpr> parse_jsx_element_body(BytePos start, bool forced, LexMode outer);
  PResult<ast::JSXElementName> parse_jsx_element_name();
  PResult<ast::IdentName> parse_jsx_ident();
  PResult<ast::JSXAttrOrSpread> parse_jsx_attr();
  PResult<ast::JSXElementChild> parse_jsx_child();
  // At the "<" among the children of an element (cur_ loaded), by the byte after it: a child
  // element or fragment (a name or `>`), a closing tag (a "/" that starts no comment), or either.
  enum class ChildTag : uint8_t { Opening, Closing, Unknown };
  ChildTag child_tag_here() {
    const std::string_view next = input_.text_at(cur_->span.hi, 2);
    if (next.empty()) return ChildTag::Unknown;
    const auto ch = static_cast<unsigned char>(next[0]);
    if (ch == '>' || ch == '_' || ch == '$' || ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z'))
      return ChildTag::Opening;
    if (ch == '/' && next.size() == 2 && next[1] != '/' && next[1] != '*') return ChildTag::Closing;
    return ChildTag::Unknown;
  }

  // ---- TypeScript hooks (typescript.cpp)
  PResult<ast::Box<ast::TsType>> ts_parse_type();
  // At ':': the annotation, its span starting at the colon.
  PResult<ast::Box<ast::TsTypeAnn>> ts_parse_type_ann();
  // At ':': a return annotation, a type or a type predicate.
  PResult<ast::Box<ast::TsTypeAnn>> ts_parse_return_type();
  PResult<ast::Box<ast::TsTypeParamInstantiation>> ts_parse_type_args();
  // ts_parse_type_args, or the arguments an instantiation attempt read at this `<` and kept.
  PResult<ast::Box<ast::TsTypeParamInstantiation>> ts_read_type_args();
  // Speculative type arguments in an expression (instantiation expressions).
  ast::Option<ast::Box<ast::TsTypeParamInstantiation>> ts_try_parse_type_args();
  // Speculative type arguments kept only before `(` (or a template unless for_new).
  ast::Option<ast::Box<ast::TsTypeParamInstantiation>> ts_try_parse_call_type_args(bool for_new);
  PResult<ast::Box<ast::TsTypeParamDecl>> ts_parse_type_params(bool permit_in_out,
                                                               bool permit_const);
  PResult<ast::Option<ast::Box<ast::TsTypeParamDecl>>> ts_try_parse_type_params(bool permit_in_out,
                                                                                bool permit_const);
  std::optional<BoxExpr> ts_try_parse_generic_arrow(BytePos start, bool is_async,
                                                    bool permit_const);
  PResult<BoxExpr> ts_parse_type_assertion(BytePos start);
  PResult<ast::Vec<ast::TsExprWithTypeArgs>> ts_parse_heritage_clause();
  // The index in `allowed` of the modifier word taken, or -1 with nothing consumed.
  PResult<int> ts_parse_modifier(std::initializer_list<std::string_view> allowed,
                                 bool stop_on_static_block);
  PResult<std::optional<ast::TsIndexSignature>> ts_try_parse_index_signature(BytePos start,
                                                                             bool readonly,
                                                                             bool is_static);
  // A declaration that starts with `declare` or a contextual word, or nothing.
  PResult<std::optional<ast::Decl>> ts_try_parse_decl(BytePos start,
                                                      ast::Vec<ast::Decorator>& decorators);
  // After `const`, at `enum`: the const enum declaration read from `start`.
  PResult<ast::Decl> ts_parse_const_enum(BytePos start);
  PResult<ast::ModuleDecl> ts_parse_import_equals(BytePos start, ast::Ident id, bool is_export,
                                                  bool is_type_only);
  void ts_set_pat_type_ann(ast::Pat& pat, ast::Box<ast::TsTypeAnn> ann);
  // `public`, `protected` or `private`; `in` and `out` are reported and give none.
  PResult<ast::Option<ast::Accessibility>> parse_access_modifier();
  // At `as` or `satisfies` after `left`.
  PResult<BoxExpr> ts_parse_as_or_satisfies(BoxExpr left);
  // At `<` after `callee`: a call or tagged template with type arguments
  // (unless no_call), or an instantiation expression; nothing otherwise.
  PResult<std::optional<BoxExpr>> ts_parse_type_args_suffix(BytePos start, BoxExpr& callee,
                                                            bool no_call);
  // At `async` before `<`: a generic async arrow, or nothing with nothing consumed.
  std::optional<BoxExpr> ts_try_parse_async_generic_arrow(BytePos start);
  // At `:` after an arrow's parameter list: its return type when `=>` follows.
  ast::Option<ast::Box<ast::TsTypeAnn>> ts_try_parse_arrow_return_type(bool is_async);
  // Puts a token of type `t` in place of the current one, keeping its span.
  void replace_cur_token(TokenType t);
  // Splits a current `<<` into two `<`, consuming the first.
  void split_lshift();
  // Where an operand may begin, a current token that starts with "<" is read
  // again as the start of a JSX tag (files with JSX, outside types and
  // property names; not before "!"). Most tokens are no operator: tested inline.
  void rescan_jsx_tag_start() {
    const Token* c = cur_token();
    if (c && (c->type() == TokenType::BinOp || c->type() == TokenType::AssignOp)) [[unlikely]]
      rescan_jsx_tag_start_at_operator();
  }
  void rescan_jsx_tag_start_at_operator();
  // Expects the "}" that closes a template substitution: what follows is the
  // next template piece.
  Status<ParseError> expect_template_brace();
  // Puts the lexer back to before the peeked token, which is dropped.
  void drop_peeked();

  // Positions (shifted left once, the low bit the angle-splitting flag) at which a type-argument
  // list failed to parse. A fact about the text, so rollbacks keep it: without it every `<` of
  // `a < b < c ...` would try the rest of the chain as type arguments again, in quadratic time.
  absl::flat_hash_set<uint64_t> ts_failed_type_args;

  // Type arguments that an instantiation attempt read and then gave up only for what follows
  // them (`f<T>(`, `new C<T>(`, `interface I extends A<T> {`): what reads the same `<` next (the
  // call's attempt, the heritage clause) takes them and the state after them instead of reading
  // them again. Kept only when reading
  // them recorded nothing besides tokens (no error, label, arrow start, trailing comma or code
  // read inside a JSX element).
  struct StashedTypeArgs {
    Span lt;
    uint32_t lexer_offset;
    // The context without no_split_angle_brackets, which the type arguments do not read.
    ParseContext ctx;
    bool paren_follows;
    // A `(` or a template follows them.
    bool call_follows;
    LexerState state_before;
    Checkpoint after;
    ast::Box<ast::TsTypeParamInstantiation> args;
  };
  std::optional<StashedTypeArgs> stashed_type_args;
  // What a speculation may record besides tokens, to tell whether it recorded any. The code
  // reads count for JSX elements around it: a reuse would skip those.
  struct SideState {
    size_t errors, module_errors, labels, trailing_commas, proto_twice;
    std::optional<BytePos> potential_arrow_start;
    bool found_module_item;
    uint64_t jsx_code_reads;
    bool operator==(const SideState&) const = default;
  };
  SideState side_state() const {
    return SideState{input_.errors().size(),    input_.module_errors().size(),
                     state_.labels.size(),      state_.trailing_commas.mark(),
                     state_.proto_twice.mark(), state_.potential_arrow_start,
                     state_.found_module_item,  jsx_code_reads_};
  }
  const std::optional<SpannedToken>& cur_slot() const { return cur_; }
  bool has_peeked() const { return before_peek_.has_value(); }

  // Attempts that failed where a construct of `kind` might start at the current token, keyed by
  // what decides their outcome: the position, the context bits and the module state. Rollbacks
  // keep them; without them `(<T>(x = (<T>(x = ...` in TSX tries every level as a generic arrow,
  // then as JSX, then as plain code, each nested in the others: exponential time.
  // `variant` tells apart attempts of one kind that take different options.
  enum class Attempt : uint8_t { GenericArrow, JsxExpr, AssignExpr };
  using AttemptKey = std::pair<uint64_t, uint32_t>;
  AttemptKey attempt_key(Attempt kind, uint32_t variant = 0) {
    const uint64_t at = (uint64_t{cur_pos().value} << 32) | std::bit_cast<uint32_t>(ctx());
    const uint32_t how = (variant << 16) | (uint32_t{static_cast<uint8_t>(input_.mode())} << 12) |
                         (uint32_t{static_cast<uint8_t>(kind)} << 8) |
                         (uint32_t{static_cast<uint8_t>(input_.state().tag_outer)} << 4) |
                         (state_.found_module_item ? 1u : 0u);
    return {at, how};
  }
  bool attempt_failed_before(const AttemptKey& key) const {
    return !failed_attempts_.empty() && failed_attempts_.contains(key);
  }
  void record_failed_attempt(const AttemptKey& key) { failed_attempts_.insert(key); }

 private:
  void load_cur();
  [[gnu::noinline]] void load_cur_counting();
  [[noreturn, gnu::cold]] static void bump_past_end();
  absl::flat_hash_set<AttemptKey> failed_attempts_;
  // TypeScript: assignment expressions that failed inside an attempt, with their error. Attempts
  // nest (type arguments, generic arrows, parameter look-aheads), and one that fails late has
  // read on to where it failed; without this each enclosing attempt reads that stretch again.
  absl::flat_hash_map<AttemptKey, ParseError> failed_exprs_;
  // Elements (by position, lexer mode after them and whether forced) that failed to parse
  // without reading any code, and the count of code reads inside elements.
  absl::flat_hash_set<uint64_t> failed_jsx_elements_;
  uint64_t jsx_code_reads_ = 0;
  Lexer input_;
  std::optional<SpannedToken> cur_;
  std::optional<SpannedToken> peeked_;
  // The lexer as it stood before the peeked token was read.
  std::optional<LexerCheckpoint> before_peek_;
  Span prev_span_;
  ParserState state_;
  uint32_t speculation_depth_ = 0;

 public:
  // Set when a `using` or `await using` declaration was built, also in an
  // attempt later taken back (a false "yes" only costs a walk).
  bool met_using_decl = false;
  // The features met, for the passes that skip a file without them; the
  // tokens are counted only when `counts_census` (for a target that lowers).
  SyntaxCensus census = 0;
  bool counts_census = false;
  void met(SyntaxFeature f) { census |= census_bit(f); }
  void met_rest(const ast::RestPat& r) {
    if (r.arg->is_array() || r.arg->is_object()) met(SyntaxFeature::NestedRest);
  }
  // Where each JSX element or fragment read as an expression starts, also in attempts later
  // taken back (a position too many only costs a walk); ascending but for repeated attempts.
  std::vector<uint32_t> jsx_starts;
  // Off, every reader of type arguments reads them itself, none takes an attempt's read: the
  // reference the reuse is tested against.
  bool reuse_read_type_args = true;
};

bool is_reserved_name(std::string_view text);
bool is_valid_simple_assignment_target(const ast::Expr& e, bool strict);
// Why a regular-expression pattern (as written, with its u or v flag) is invalid, if it is.
std::optional<std::string_view> regexp_pattern_error(std::string_view pattern, bool unicode,
                                                     bool unicode_sets);
// Whether a function body's directive prologue holds "use strict".
bool has_use_strict_directive(const ast::BlockStmt& body);
const Token* static_token(TokenType t);
const Token* static_kw_token(Keyword k);

inline BoxExpr box_expr(ast::Expr e) {
  return BoxExpr(std::move(e));
}
inline ast::Ident make_ident(Span span, Atom sym) {
  return ast::Ident(span, SyntaxContext::empty(), sym, false);
}
// An identifier expression built in its arena cell: no copy of the node
// through the stack.
inline BoxExpr ident_box(Span span, Atom sym) {
  ast::Expr e;
  ast::Ident& id = e.emplace<ast::Ident>();
  id.span = span;
  id.sym = sym;
  return BoxExpr(std::move(e));
}
inline BoxExpr invalid_expr(Span span) {
  return box_expr(ast::Expr(ast::Invalid(span)));
}

}  // namespace quarn::ecma
