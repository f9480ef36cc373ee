// The TypeScript branches of the grammar: types, type members, type
// parameters and arguments, modifiers and the TypeScript declarations. They
// run on the ECMAScript parser itself and call back into it for names,
// literals, expressions, parameter lists, classes and module bodies.

#include <double-conversion/double-to-string.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "parser/parser.h"

namespace quarn::ecma {

namespace {

enum class TsListKind : uint8_t {
  EnumMembers,
  HeritageElements,
  TupleElements,
  TypeMembers,
  TypeParamsOrArgs
};

// The table is built on first use and not freed, so a returned pointer stays valid until the
// process ends. The enum value is the index, which needs the values of BinOpToken to run from 0 to
// kBinOpCount - 1 without gaps.
const Token* bin_token(BinOpToken op) {
  static const std::array<Token, kBinOpCount>* table = [] {
    auto* a = new std::array<Token, kBinOpCount>();
    for (int i = 0; i < kBinOpCount; ++i) (*a)[i] = Token::bin_op(static_cast<BinOpToken>(i));
    return a;
  }();
  return &(*table)[static_cast<int>(op)];
}

// The `=` token is an assignment operator and has no slot in the table of bin_token, so it gets a
// static of its own. It is likewise not freed, which keeps the pointer valid for error values that
// hold on to it.
const Token* assign_token() {
  static const Token* t = new Token(Token::assign_op(AssignOp::Assign));
  return t;
}

ast::Box<ast::TsType> box_type(ast::TsType t) {
  return ast::Box<ast::TsType>(std::move(t));
}

// Built in place: the converting constructor is a call of its own.
ast::TsType keyword_type(Span span, ast::TsKeywordTypeKind kind) {
  ast::TsType t;
  ast::TsKeywordType& k = t.emplace<ast::TsKeywordType>();
  k.span = span;
  k.kind = kind;
  return t;
}

// The keyword type a word names, if any.
std::optional<ast::TsKeywordTypeKind> keyword_type_kind(const Token& t) {
  using KK = ast::TsKeywordTypeKind;
  // `null` and `void` are tested first because neither is a contextual word: is_known would turn
  // both away. as_known is asked only after is_known has passed. A word that names no keyword
  // type, such as `Foo` or `this`, gives nothing.
  WordKind w = t.word_kind();
  if (w == WordKind::null_word()) return KK::TsNullKeyword;
  if (w.is_keyword(Keyword::Void)) return KK::TsVoidKeyword;
  if (!w.is_known()) return std::nullopt;
  switch (w.as_known()) {
    case ContextualWord::Any:
      return KK::TsAnyKeyword;
    case ContextualWord::Unknown:
      return KK::TsUnknownKeyword;
    case ContextualWord::Number:
      return KK::TsNumberKeyword;
    case ContextualWord::Object:
      return KK::TsObjectKeyword;
    case ContextualWord::Boolean:
      return KK::TsBooleanKeyword;
    case ContextualWord::Bigint:
      return KK::TsBigIntKeyword;
    case ContextualWord::String:
      return KK::TsStringKeyword;
    case ContextualWord::Symbol:
      return KK::TsSymbolKeyword;
    case ContextualWord::Undefined:
      return KK::TsUndefinedKeyword;
    case ContextualWord::Never:
      return KK::TsNeverKeyword;
    case ContextualWord::Intrinsic:
      return KK::TsIntrinsicKeyword;
    default:
      return std::nullopt;
  }
}

// Works on a copy and leaves no_conditional_types as it was. A reader that starts a fresh type,
// such as parse_type, has to clear that flag itself, and parse_type_arg tests it for this reason.
ParseContext type_ctx(ParseContext c) {
  c.in_type = true;
  c.no_split_angle_brackets = false;
  return c;
}

// Whether `text`, what follows a "<", shows that no generic arrow starts there: a plain name,
// no modifier, then what no type parameter list goes on with (another word but `extends`, a
// `.`, `:`, `{` or `/>`), or a `>` and then what only JSX children start with, no `(`. Most JSX
// tags in TSX read so, and an attempt at each would only fail. Anything unsure (a comment, an
// escape, non-ASCII text, the end of the window) answers no.
bool no_generic_arrow_after_lt(std::string_view text) {
  // Three traces. `div className="a">` reads `div`, then `className` ending at `=`, and answers
  // yes. `T extends U>(x)` reads `extends` as the second word and answers no. `T,>(x)` finds a `,`
  // after the name, which no test below accepts, and falls through to no. A wrong yes would lose
  // an arrow, while a wrong no only costs an attempt, so doubt goes to no.
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  auto start = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
  };
  auto part = [&](char c) { return start(c) || (c >= '0' && c <= '9'); };
  size_t i = 0;
  auto skip_space = [&] {
    while (i < text.size() && space(text[i])) ++i;
  };
  // Reads one ASCII name at the cursor and moves past it; empty, with the cursor unmoved, when no
  // name starts there. A name that reaches the end of the window may go on beyond it, so both
  // callers check the position afterwards.
  auto word = [&]() -> std::string_view {
    size_t b = i;
    if (i >= text.size() || !start(text[i])) return {};
    while (i < text.size() && part(text[i])) ++i;
    return text.substr(b, i - b);
  };
  skip_space();
  std::string_view first = word();
  // With nothing left after the name the window may have cut it short: `exte` could be the front
  // of a longer word. Nothing can be concluded from it.
  if (first.empty() || i >= text.size()) return false;
  // These are the nine words parse_type_param reads as modifiers, and the two lists must agree. If
  // `const` were absent here, `<const T>(x: T) => x` would read as a name followed by a second
  // word, the answer would be yes and the arrow would not be attempted.
  for (std::string_view m :
       {"public", "private", "protected", "readonly", "abstract", "const", "override", "in", "out"})
    if (first == m) return false;
  // The name must end at a plain character: no escape or non-ASCII letter goes on with it.
  const char after = text[i];
  if (after == '\\' || static_cast<unsigned char>(after) >= 0x80) return false;
  skip_space();
  if (i >= text.size()) return false;
  const char c = text[i];
  if (start(c)) {
    // A second word needs spaces before it, and must end in the window at a plain character.
    if (!space(after)) return false;
    std::string_view second = word();
    if (i >= text.size() || text[i] == '\\' || static_cast<unsigned char>(text[i]) >= 0x80)
      return false;
    // `extends` after the name may be a constraint as well as an attribute, so it settles nothing.
    // Another second word cannot follow a type parameter's name, since modifiers in the first
    // place were turned away above.
    return second != "extends";
  }
  if (c == '.' || c == ':' || c == '{') return true;
  // A `/` alone may open a comment, after which a type parameter list could go on. Only `/>`
  // decides, and a `/` that is the last character of the window does not.
  if (c == '/') return i + 1 < text.size() && text[i + 1] == '>';
  if (c == '>') {
    // What JSX children start with, never a `(` nor a comment (`<!--` is one in scripts).
    ++i;
    skip_space();
    if (i >= text.size()) return false;
    const char d = text[i];
    if (d == '<') return i + 1 < text.size() && text[i + 1] != '!';
    // `<b>bold` stops at `b` and answers yes. `<T>(x) => x` stops at `(`, which is not in the
    // list, and so stays a candidate for an arrow.
    return part(d) || d == '{' || d == '}' || d == '"' || d == '\'' || d == ';' || d == ',';
  }
  return false;
}

}  // namespace

// As Parser::CtxGuard, for the type grammar: nested types mostly ask for the context that holds
// already, and then the lexer's is neither set nor put back. Compared as one word: equal words
// are equal contexts, and a difference in unused bits only costs the store.
class TypeCtxScope {
 public:
  // The old context is copied before the new one is set, so `next` may be built from p.ctx()
  // itself, as the callers do.
  TypeCtxScope(Parser& p, const ParseContext& next) : p_(p), saved_(p.ctx()) {
    if (bits(next) != bits(saved_)) p.set_ctx(next);
  }
  // The comparison is with the context of this moment and not with the one the constructor was
  // given, so a change made inside the scope and left there is undone too. As a destructor it also
  // runs when QUARN_TRY leaves a method early.
  ~TypeCtxScope() {
    if (bits(p_.ctx()) != bits(saved_)) p_.set_ctx(saved_);
  }
  TypeCtxScope(const TypeCtxScope&) = delete;
  TypeCtxScope& operator=(const TypeCtxScope&) = delete;

 private:
  // Looks at the first four bytes only. ParseContext therefore has to stay a plain type of that
  // size: a flag stored beyond them would not count as a difference, and a context change that is
  // needed would be skipped.
  static uint32_t bits(const ParseContext& c) {
    uint32_t w;
    std::memcpy(&w, &c, sizeof w);
    return w;
  }
  Parser& p_;
  ParseContext saved_;
};

// The TypeScript grammar as a thin layer over the parser's public operations.
class TsGrammar {
 public:
  // The reference is the whole state of this class. Tokens, the context, the stash and the
  // remembered failures live in the Parser, so the hooks at the end can make a new TsGrammar for
  // each call and still carry on from one another.
  explicit TsGrammar(Parser& p) : p(p) {}
  Parser& p;

  // ---- frame

  // Keeps what f read and recorded when it returns true, nothing otherwise.
  template <class F>
  bool speculate_bool(F&& f) {
    // The scope ends with the inner lambda, so it covers f alone and not the restore after it. The
    // checkpoint is taken before f runs, and on success it is simply dropped, which leaves the
    // parser where f stopped.
    Parser::Checkpoint cp = p.checkpoint();
    bool kept = [&] {
      Parser::SpeculationScope s(&p);
      return f();
    }();
    if (kept) return true;
    p.restore(std::move(cp));
    return false;
  }

  // Always rolled back, so nothing it finds is worth recording.
  template <class F>
  bool look_ahead(F&& f) {
    // The changed context is not set back by hand: restore brings back the one held by the
    // checkpoint. ignore_errors matters because f may call real parsing methods, such as the
    // binding pattern reader in skip_param_start, which would otherwise report on text that is
    // going to be read again.
    Parser::Checkpoint cp = p.checkpoint();
    ParseContext c = p.ctx();
    c.ignore_errors = true;
    p.set_ctx(c);
    bool r = f();
    p.restore(std::move(cp));
    return r;
  }

  bool is_list_end(TsListKind kind) {
    // At the end of the input no list counts as closed. parse_list then goes on to the element
    // reader or to its missing comma error, so an unclosed list ends in an error and is not
    // accepted.
    if (!p.cur_token()) return false;
    switch (kind) {
      case TsListKind::EnumMembers:
      case TsListKind::TypeMembers:
        return p.is(TokenType::RBrace);
      case TsListKind::HeritageElements:
        // `extends` is an end as well, so a second `extends` after the heritage of an interface is
        // left as the current token, where parse_interface_decl looks for it and reports it.
        return p.is(TokenType::LBrace) || p.is_cw(ContextualWord::Implements) ||
               p.is_kw(Keyword::Extends);
      case TsListKind::TupleElements:
        return p.is(TokenType::RBracket);
      case TsListKind::TypeParamsOrArgs:
        return p.is_bin(BinOpToken::Gt);
    }
    return false;
  }

  // Reads elements up to the closing token and leaves that token to the caller. The end is tested
  // before each element, so an empty list and a trailing comma both pass: in `[A, B,]` the second
  // comma leads back to the top of the loop, where `]` stops it.
  template <class T, class F>
  PResult<ast::Vec<T>> parse_list(TsListKind kind, F&& elem) {
    ShortList<T, 4> out;
    for (;;) {
      if (is_list_end(kind)) break;
      out.push_back(QUARN_TRY(elem()));
      if (p.eat(TokenType::Comma)) continue;
      if (is_list_end(kind)) break;
      // An enum goes on after a missing comma while the other lists fail. It is reached by input
      // such as `A = 1 B`, since parse_enum_member deals with a stray token itself only when there
      // is no initializer. The current token then starts the next member.
      if (kind == TsListKind::EnumMembers) {
        std::string got = p.cur_token() ? p.cur_token_text() : std::string("EOF");
        p.emit_err(p.cur_span(),
                   SyntaxError::expected_token(static_token(TokenType::Comma), std::move(got)));
        // When the input has ended there is no next member to go on with. The error about the
        // comma has been recorded as coming from "EOF", and this second one, about the `}`, ends
        // the list.
        if (!p.cur_token()) return Err{p.expected_error(static_token(TokenType::RBrace))};
        continue;
      }
      return Err{p.expected_error(static_token(TokenType::Comma))};
    }
    return out.finish();
  }

  // Returns the index of the matched entry of `allowed`, or -1.
  PResult<int> parse_modifier(std::initializer_list<std::string_view> allowed,
                              bool stop_on_static_block) {
    // Outside TypeScript no word is a modifier, so callers may ask without testing the syntax
    // first. The answer -1 leaves the current token unconsumed on every path.
    if (!p.ts()) return -1;
    const Token* c = QUARN_TRY(p.require_cur());
    if (c->type() != TokenType::Word) return -1;
    WordKind w = c->word_kind();
    // `in` and `const` are the two reserved words let through here. Other modifiers, such as
    // `readonly` or `out`, arrive as identifiers.
    if (!w.is_ident() && !w.is_keyword(Keyword::In) && !w.is_keyword(Keyword::Const)) return -1;
    Atom text = w.is_other() ? c->word().other : word_as_atom(c->word());
    int index = -1, i = 0;
    for (std::string_view a : allowed) {
      if (text == a) {
        index = i;
        break;
      }
      ++i;
    }
    if (index < 0) return -1;
    // In a class body `static {` opens a static block. Without this test the `{` would satisfy the
    // check of the following token below, and the word would be consumed as a modifier.
    if (stop_on_static_block && text == std::string_view("static") && p.peek_is(TokenType::LBrace))
      return -1;
    // The word counts as a modifier only if something that can begin a member or a name follows on
    // the same line. In `readonly x: T` the word is taken and `x` is current. In `readonly: T` the
    // colon makes the attempt fail, the word is put back and becomes the property name. After
    // success p.prev_span() is the modifier's span, which the callers use for their errors.
    bool ok = speculate_bool([&] {
      p.advance();
      const Token* n = p.cur_token();
      if (!n || p.had_line_break_before_cur()) return false;
      switch (n->type()) {
        case TokenType::LBracket:
        case TokenType::LBrace:
        case TokenType::DotDotDot:
        case TokenType::Hash:
        case TokenType::Word:
        case TokenType::Str:
        case TokenType::Num:
        case TokenType::BigInt:
          return true;
        case TokenType::BinOp:
          // Among the operators only `*` can begin a member, that of a generator method. A `<`,
          // `>` or `=` after the word means that the word is itself the name.
          return n->bin_op() == BinOpToken::Mul;
        default:
          return false;
      }
    });
    return ok ? index : -1;
  }

  // Reads `A` or `A.B.C`. With allow_reserved the names after a dot may be reserved words, as type
  // references and `typeof` want it; an import alias or the qualifier of an import type passes
  // false and has them checked.
  PResult<ast::TsEntityName> parse_entity_name(bool allow_reserved) {
    BytePos start = p.cur_pos();
    // Only the keyword, or a name spelled with escapes, can read "void".
    const Token* f = p.cur_token();
    // A word, the common case, is taken as parse_ident_name would take it.
    if (f && f->type() == TokenType::Word) {
      // Kind, escape flag and text are copied out before advance, because the token pointer refers
      // to the current slot, which advance fills with the next token.
      const WordKind w = f->word_kind();
      const bool maybe_void = f->escaped() || w.is_keyword(Keyword::Void);
      const Atom sym = w.is_other() ? f->word().other : word_as_atom(f->word());
      p.advance();
      return parse_entity_name_rest(start, p.prev_span(), sym, maybe_void, allow_reserved);
    }
    ast::IdentName first = QUARN_TRY(p.parse_ident_name());
    return parse_entity_name_rest(start, first.span, first.sym, true, allow_reserved);
  }
  // After the first name of an entity name, read from `start`.
  PResult<ast::TsEntityName> parse_entity_name_rest(BytePos start, Span first_span, Atom first_sym,
                                                    bool maybe_void, bool allow_reserved) {
    // `void` is reported and still kept as the name, so parsing goes on. The error covers the gap
    // between the word and the next token: for `void.x` at offset 0 the word ends at 4 and the dot
    // starts at 4, giving the empty span 4 to 4. min and max keep the bounds in order if the next
    // position lies before the end of the word.
    if (maybe_void && first_sym == std::string_view("void")) {
      BytePos next = p.cur_pos();
      p.emit_err(Span(std::min(first_span.hi, next), std::max(first_span.hi, next)), K::TS1005);
    }
    ast::TsEntityName result;
    {
      // Built in place: a node passed by value is read back at a store stall.
      ast::Ident& id = result.emplace<ast::Ident>();
      id.span = first_span;
      id.sym = first_sym;
      id.ctxt = SyntaxContext::empty();
    }
    // Each turn wraps what has been read so far as the left side. `A.B.C` becomes a qualified name
    // whose left is `A.B` and whose right is `C`, and both levels start at `start`.
    while (p.eat(TokenType::Dot)) {
      const Token* c = p.cur_token();
      // A dot with no name after it is reported at an empty span, and the part before the dot is
      // returned as a success. The dot itself stays consumed. A `#` is let through to the name
      // readers, which decide about it.
      if (!c || (c->type() != TokenType::Hash && c->type() != TokenType::Word)) {
        BytePos at = p.cur_pos();
        p.emit_err(Span(at, at), K::TS1003);
        return result;
      }
      ast::IdentName right;
      if (allow_reserved && c->type() == TokenType::Word) {
        // As parse_ident_name reads a word.
        const Atom sym = c->word_kind().is_other() ? c->word().other : word_as_atom(c->word());
        p.advance();
        right = ast::IdentName(p.prev_span(), sym);
      } else if (allow_reserved) {
        right = QUARN_TRY(p.parse_ident_name());
      } else {
        ast::Ident id = QUARN_TRY(p.parse_checked_ident(false, false));
        right = ast::IdentName(id.span, id.sym);
      }
      ast::TsQualifiedName q;
      q.span = p.span_from(start);
      q.left = std::move(result);
      q.right = std::move(right);
      result = ast::TsEntityName(ast::Box<ast::TsQualifiedName>(std::move(q)));
    }
    return result;
  }

  PResult<ast::Vec<ast::TsExprWithTypeArgs>> parse_heritage_clause() {
    return parse_list<ast::TsExprWithTypeArgs>(
        TsListKind::HeritageElements, [&]() -> PResult<ast::TsExprWithTypeArgs> {
          // The name is first made an expression so that parse_subscripts can extend it to
          // `ns.Base`. That reader may or may not have taken the type arguments too, and the two
          // branches below bring both outcomes into the same shape.
          BytePos start = p.cur_pos();
          ast::IdentName name = QUARN_TRY(p.parse_ident_name());
          BoxExpr e = box_expr(ast::Expr(make_ident(name.span, name.sym)));
          e = QUARN_TRY(p.parse_subscripts(ast::Callee(std::move(e)), true, true));
          if (!e->is_ident() && !e->is_member() && !e->is_ts_instantiation())
            p.emit_err(p.span_from(start), K::TS2499);
          ast::TsExprWithTypeArgs el;
          // The arguments were read as part of the expression. The instantiation is taken apart,
          // so that a consumer of the tree finds them in type_args and not nested inside expr.
          if (e->is_ts_instantiation()) {
            auto& inst = e->as_ts_instantiation();
            el.span = inst.span;
            el.expr = std::move(inst.expr);
            el.type_args = std::move(inst.type_args);
            return el;
          }
          el.expr = std::move(e);
          // Before a `{`, as in `extends A<T> {`, try_parse_type_args gives up on an instantiation
          // and may leave what it read in the stash. read_type_args picks it up here, or reads the
          // arguments afresh when no stash fits.
          if (p.is_bin(BinOpToken::Lt)) el.type_args = QUARN_TRY(read_type_args());
          el.span = p.span_from(start);
          return el;
        });
  }

  // ---- type parameters and arguments

  PResult<ast::Box<ast::TsTypeParamDecl>> parse_type_params(bool permit_in_out, bool permit_const) {
    // Type parameters are read as plain code, whatever mode the "<" left.
    LexMode saved_mode = p.input().mode();
    p.input().set_mode(LexMode::Normal);
    // The result is held and not unwrapped at once, so the lexer mode is also put back when the
    // list fails to parse.
    auto r = parse_type_params_inner(permit_in_out, permit_const);
    p.input().set_mode(saved_mode);
    return r;
  }

  PResult<ast::Box<ast::TsTypeParamDecl>> parse_type_params_inner(bool permit_in_out,
                                                                  bool permit_const) {
    BytePos start = p.cur_pos();
    // The opening `<` may have been lexed as the start of a JSX tag, so both tokens are accepted.
    if (!p.is_bin(BinOpToken::Lt) && !p.is(TokenType::JSXTagStart))
      return p.unexpected("< (jsx tag start)");
    p.advance();
    ast::TsTypeParamDecl decl;
    {
      // The scope closes before expect_gt consumes the `>`. Taking that token reads the one after
      // it, which belongs to the caller and has to be lexed in the caller's context.
      TypeCtxScope g(p, type_ctx(p.ctx()));
      // As parse_list reads it, each parameter built where it is pushed from: a result moved
      // out of its wrapper is read back at a store stall.
      ShortList<ast::TsTypeParam, 3> params;
      for (;;) {
        // Testing the end first lets `<>` through as an empty list and allows a comma before the
        // `>`.
        if (is_list_end(TsListKind::TypeParamsOrArgs)) break;
        ast::TsTypeParam& tp = params.emplace_back();
        QUARN_TRY(parse_type_param(tp, permit_in_out, permit_const));
        if (p.eat(TokenType::Comma)) continue;
        if (is_list_end(TsListKind::TypeParamsOrArgs)) break;
        return Err{p.expected_error(static_token(TokenType::Comma))};
      }
      decl.params = params.finish();
    }
    QUARN_TRY(expect_gt());
    decl.span = p.span_from(start);
    return ast::Box<ast::TsTypeParamDecl>(std::move(decl));
  }

  // Takes exactly one `>` token. In `A<B<C>>` the inner and the outer list each need their own, so
  // the two characters must not reach this point as a single `>>` token.
  Status<ParseError> expect_gt() {
    if (p.is_bin(BinOpToken::Gt)) {
      p.advance();
      return ok();
    }
    return Err{p.expected_error(bin_token(BinOpToken::Gt))};
  }

  Status<ParseError> parse_type_param(ast::TsTypeParam& tp, bool permit_in_out, bool permit_const) {
    BytePos start = p.cur_pos();
    // A plain name (no keyword or known word, no escape) is a modifier only as `override` or
    // `out`: most type parameters are one and need no look at the modifiers. The length of the
    // token, the text of an unescaped name, rules both out mostly without a look at the atom.
    const Token* first = p.cur_token();
    bool plain = first && Parser::is_plain_name(*first);
    if (plain) {
      // Example: `T` has length 1 and is plain without a look at its text. `out` has length 3 and
      // matches, so it goes on to the modifier loop, which also copes with a parameter that is
      // itself named `out`, as in `<out>`.
      const Span fs = p.cur_span();
      const uint32_t len = fs.hi.value - fs.lo.value;
      plain = (len != 8 || first->word().other != std::string_view("override")) &&
              (len != 3 || first->word().other != std::string_view("out"));
    }
    if (plain) {
      // The name taken as parse_ident_name takes it.
      const Atom sym = first->word().other;
      p.advance();
      tp.name = make_ident(p.prev_span(), sym);
      return finish_type_param(start, tp);
    }
    for (;;) {
      // The returned index is used by number below: 5 is `const`, 7 is `in` and 8 is `out`. This
      // list and kNames must keep the same order, and a word added here also belongs in
      // no_generic_arrow_after_lt.
      int m = QUARN_TRY(parse_modifier({"public", "private", "protected", "readonly", "abstract",
                                        "const", "override", "in", "out"},
                                       false));
      if (m < 0) break;
      Span ms = p.prev_span();
      static constexpr const char* kNames[] = {"public",   "private",  "protected",
                                               "readonly", "abstract", "const",
                                               "override", "in",       "out"};
      Atom name(kNames[m]);
      // Flags are set even when an error is reported, so the next modifier is judged against what
      // was written. In `<out in T>` the `out` sets is_out, and the `in` after it then gets the
      // order error. The chain of `else if` reports one problem for each modifier at most.
      if (m == 7) {
        if (!permit_in_out)
          p.emit_err(ms, SyntaxError::with_atom(K::TS1274, name));
        else if (tp.is_in)
          p.emit_err(ms, SyntaxError::with_atom(K::TS1030, name));
        else if (tp.is_out)
          p.emit_err(ms, SyntaxError::with_atoms(K::TS1029, name, Atom("out")));
        tp.is_in = true;
      } else if (m == 8) {
        if (!permit_in_out)
          p.emit_err(ms, SyntaxError::with_atom(K::TS1274, name));
        else if (tp.is_out)
          p.emit_err(ms, SyntaxError::with_atom(K::TS1030, name));
        tp.is_out = true;
      } else if (m == 5) {
        if (!permit_const) p.emit_err(ms, SyntaxError::with_atom(K::TS1277, name));
        tp.is_const = true;
      } else {
        p.emit_err(ms, SyntaxError::with_atom(K::TS1273, name));
      }
    }
    ast::IdentName name = QUARN_TRY(p.parse_ident_name());
    tp.name = make_ident(name.span, name.sym);
    return finish_type_param(start, tp);
  }

  // After the name of a type parameter read from `start`.
  Status<ParseError> finish_type_param(BytePos start, ast::TsTypeParam& tp) {
    // The constraint comes before the default, as in `T extends C = D`. Both are optional and read
    // as whole types. The span starts at the first modifier if there was one, because `start` was
    // taken before the modifiers.
    if (p.eat_kw(Keyword::Extends)) tp.constraint = QUARN_TRY(parse_type());
    if (p.eat_assign_eq()) tp.default_ = QUARN_TRY(parse_type());
    tp.span = p.span_from(start);
    return ok();
  }

  // Reads `<A, B>` from the `<`. A failure is remembered by position, since the same `<` can be
  // tried by several attempts, and nested ones would otherwise be read again at every level.
  PResult<ast::Box<ast::TsTypeParamInstantiation>> parse_type_args() {
    BytePos start = p.cur_pos();
    // Only attempts may take the remembered failure; a real parse reports its own error.
    const uint64_t memo_key =
        (uint64_t{start.value} << 1) | (p.ctx().no_split_angle_brackets ? 1u : 0u);
    if (p.speculating() && !p.ts_failed_type_args.empty() &&
        p.ts_failed_type_args.contains(memo_key))
      return p.unexpected("");
    ast::TsTypeParamInstantiation inst;
    {
      LexMode saved_mode = p.input().mode();
      p.input().set_mode(LexMode::Normal);
      TypeCtxScope g(p, type_ctx(p.ctx()));
      // The errors are gathered in a lambda so that they leave it and not the method: the mode is
      // put back and the failure recorded before QUARN_TRY passes the error on.
      auto r = [&]() -> Status<ParseError> {
        // In `f<<T>(x: T) => void>` the lexer delivers `<<`. split_lshift takes the first half as
        // consumed and leaves the second as the current token, where the type parameters of the
        // first argument begin.
        if (p.is_bin(BinOpToken::LShift)) {
          p.split_lshift();
        } else if (p.is_bin(BinOpToken::Lt)) {
          p.advance();
        } else {
          return Err{p.expected_error(bin_token(BinOpToken::Lt))};
        }
        inst.params = QUARN_TRY(parse_list<ast::Box<ast::TsType>>(
            TsListKind::TypeParamsOrArgs, [&] { return parse_type_arg(); }));
        return ok();
      }();
      p.input().set_mode(saved_mode);
      // Recorded by real parses as well as by attempts. Only the lookup at the top is limited to
      // attempts.
      if (!r) p.ts_failed_type_args.insert(memo_key);
      QUARN_TRY(std::move(r));
    }
    // This has to come before expect_gt, because consuming the `>` already reads the next token
    // and the flag steers how that is lexed. A type assertion sets the opposite value at its `>`,
    // since an operand follows there.
    p.input().set_expr_allowed(false);
    if (auto gt = expect_gt(); !gt) {
      p.ts_failed_type_args.insert(memo_key);
      return Err{std::move(gt).error()};
    }
    inst.span = p.span_from(start);
    return ast::Box<ast::TsTypeParamInstantiation>(std::move(inst));
  }

  // A type argument, in the context parse_type_args sets. A lone plain name, the commonest, is
  // built here where parse_type would set no other context; anything else is read by it.
  PResult<ast::Box<ast::TsType>> parse_type_arg() {
    const Token* t = p.cur_token();
    // The shortcut is valid only if parse_type would leave the context alone. Inside the `extends`
    // operand of a conditional type, as for `C` in `A extends B<C> ? X : Y`, no_conditional_types
    // is set and parse_type has to clear it for the argument.
    if (!t || !Parser::is_plain_name(*t) || p.ctx().no_conditional_types) return parse_type();
    const BytePos start = p.cur_pos();
    const Atom sym = t->word().other;
    p.advance();
    if (ends_lone_type()) return lone_type_ref(start, p.prev_span(), sym);
    return parse_type_after_name(start, p.prev_span(), sym, false);
  }

  // Levels out the one flag in which the reader of the stash may differ from its writer, so that
  // two contexts compare equal when the rest agrees. The flag is still respected: stash_fits puts
  // it into the key it looks up.
  static ParseContext stash_ctx(ParseContext c) {
    c.no_split_angle_brackets = false;
    return c;
  }

  // Decides whether a `<` after an expression opens type arguments without a call, as in `f<T>;`.
  // On refusal the parser is back at the `<`, which the caller may then read as an operator, and
  // the arguments may be left in the stash for a later reader.
  ast::Option<ast::Box<ast::TsTypeParamInstantiation>> try_parse_type_args() {
    if (!p.ts()) return ast::None;
    // Every stash is the read of an attempt that gave up: one here, in this state, would again.
    if (stash_fits(false)) return ast::None;
    p.stashed_type_args.reset();
    // A stash is made only from a state that stash_fits can recognise again: outside types, with a
    // current token and with no token peeked beyond it.
    const bool may_stash =
        p.reuse_read_type_args && !p.ctx().in_type && p.cur_slot() && !p.has_peeked();
    std::optional<Parser::SideState> side_before;
    // Taken only when a stash is possible. keep compares it with the state after the read and
    // makes no stash if reading has changed it, as moving on from the saved position would then
    // skip that change.
    if (may_stash) side_before = p.side_state();
    // Offset and context are noted before the read, since parsing the arguments moves both.
    // stash_fits compares them with the values at the time of reuse.
    const uint32_t lexer_offset = p.input().cur_pos().value;
    const ParseContext ctx_before = stash_ctx(p.ctx());
    Parser::Checkpoint cp = p.checkpoint();
    std::optional<Parser::StashedTypeArgs> stash;
    PResult<ast::Box<ast::TsTypeParamInstantiation>> r = [&] {
      Parser::SpeculationScope scope(&p);
      return [&]() -> PResult<ast::Box<ast::TsTypeParamInstantiation>> {
        auto args = QUARN_TRY(parse_type_args());
        // Moves the arguments away, so a caller of keep has to leave with a failure next, as both
        // uses do. cp.cur is there whenever a stash is made, because may_stash asked for a current
        // token.
        auto keep = [&](bool paren_follows, bool call_follows) {
          if (side_before && *side_before == p.side_state())
            stash.emplace(Parser::StashedTypeArgs{cp.cur->span, lexer_offset, ctx_before,
                                                  paren_follows, call_follows, cp.lexer.state,
                                                  p.checkpoint(), std::move(args)});
        };
        const Token* c = p.cur_token();
        if (c) {
          switch (c->type()) {
            // `f<T>(x)` and a tagged template are calls and not plain instantiations. The attempt
            // is refused, but the arguments are sound and are kept for try_parse_call_type_args,
            // along with which of the two tokens follows.
            case TokenType::LParen:
            case TokenType::BackQuote:
              keep(c->type() == TokenType::LParen, true);
              return p.discarded_failure();
            // `a<b>=c` is left to the expression parser as the comparisons `a < b` and `>= c`.
            // Accepting the arguments would turn it into an assignment to an instantiation.
            case TokenType::AssignOp:
              if (c->assign_op() == AssignOp::Assign) return p.discarded_failure();
              break;
            case TokenType::BinOp:
              // After these operators the text is read as comparisons: `a<b>-c` is `a < b`
              // compared with `-c`. `+` and `-` are in the list because they can also be prefix
              // operators of an operand.
              switch (c->bin_op()) {
                case BinOpToken::Lt:
                case BinOpToken::Gt:
                case BinOpToken::RShift:
                case BinOpToken::GtEq:
                case BinOpToken::Add:
                case BinOpToken::Sub:
                  return p.discarded_failure();
                default:
                  break;
              }
              break;
            default:
              break;
          }
        }
        // Accepted when the expression can end here: at the end of the input, before a line break,
        // before one of the remaining binary operators, or before a token that starts no
        // expression, such as the `;` in `f<T>;`. In `a<b>c` the `c` starts an expression, so the
        // `<` and `>` stay operators.
        if (!c || p.had_line_break_before_cur() || c->type() == TokenType::BinOp ||
            !p.is_start_of_expr())
          return args;
        // `extends A<T> {` of an interface: its heritage reads the same arguments next.
        keep(false, false);
        return p.discarded_failure();
      }();
    }();
    if (r.is_ok()) return std::move(r).value();
    // The parser goes back to the `<` first and the stash is stored afterwards. Its own
    // checkpoint, taken after the `>`, is what a later reader jumps forward to.
    p.restore(std::move(cp));
    p.stashed_type_args = std::move(stash);
    return ast::None;
  }

  ast::Option<ast::Box<ast::TsTypeParamInstantiation>> try_parse_call_type_args(bool for_new) {
    if (!p.ts()) return ast::None;
    if (auto stashed = take_stashed_type_args(for_new)) {
      // What follows them tells the outcome: a call needs a `(` or a template. Without one the
      // stash stays for what reads this `<` next (the instantiation attempt, which gives up
      // again; a class heritage).
      if (!stashed->call_follows || (!stashed->paren_follows && for_new)) {
        p.stashed_type_args = std::move(stashed);
        return ast::None;
      }
      // The checkpoint in the stash carries the context of the time it was read, which can differ
      // from the present one in no_split_angle_brackets. Restoring it replaces the context, so the
      // current one is saved and set again. read_type_args does the same.
      ParseContext ctx = p.ctx();
      p.restore(std::move(stashed->after));
      p.set_ctx(ctx);
      return std::move(stashed->args);
    }
    auto r = p.speculate<ast::Box<ast::TsTypeParamInstantiation>>(
        [&]() -> PResult<ast::Box<ast::TsTypeParamInstantiation>> {
          ast::Box<ast::TsTypeParamInstantiation> args;
          {
            ParseContext c = p.ctx();
            // After `new` the list is read with splitting allowed whatever the surroundings say.
            // stash_fits repeats this choice when it builds its key.
            if (for_new) c.no_split_angle_brackets = false;
            TypeCtxScope g(p, c);
            args = QUARN_TRY(parse_type_args());
          }
          // The token after the arguments is looked at and left for the caller. A template makes a
          // call only outside `new`: with for_new set, the arguments are accepted before a `(`
          // alone. The error never reaches the user, since the attempt turns it into nothing.
          if (!p.is(TokenType::LParen) && !(p.is(TokenType::BackQuote) && !for_new))
            return Err{p.expected_error(static_token(TokenType::LParen))};
          return args;
        });
    if (!r) return ast::None;
    return std::move(*r);
  }

  // The stashed type arguments when they were read at the current `<` in the state the parser is
  // in now, and the attempt would not take a remembered failure there instead.
  std::optional<Parser::StashedTypeArgs> take_stashed_type_args(bool for_new) {
    const bool fits = stash_fits(for_new);
    std::optional<Parser::StashedTypeArgs> s = std::move(p.stashed_type_args);
    // Moving out of an optional leaves it engaged with a moved-from value, so it has to be reset.
    // This also drops a stash that does not fit, which makes each stash good for one look.
    p.stashed_type_args.reset();
    if (!fits) return std::nullopt;
    return s;
  }
  bool stash_fits(bool for_new) {
    // The checks compare the span of the `<`, the lexer offset, the context and the lexer state
    // with those from before the read. If one differed, the text could be tokenised differently
    // from here, and jumping forward would give another result than reading again.
    const std::optional<Parser::StashedTypeArgs>& s = p.stashed_type_args;
    if (!s || !p.cur_slot() || p.has_peeked()) return false;
    if (p.cur_slot()->span != s->lt || p.input().cur_pos().value != s->lexer_offset ||
        stash_ctx(p.ctx()) != s->ctx || p.ctx().in_type || p.input().state() != s->state_before)
      return false;
    // Mirrors parse_type_args: a failure remembered under the key that a fresh read would use
    // rules the stash out, so reuse does not succeed where a read would be refused.
    const bool no_split = !for_new && p.ctx().no_split_angle_brackets;
    return !p.ts_failed_type_args.contains((uint64_t{s->lt.lo.value} << 1) | (no_split ? 1u : 0u));
  }

  // At `<`: type arguments, taken from the stash when an attempt read them here.
  PResult<ast::Box<ast::TsTypeParamInstantiation>> read_type_args() {
    if (auto stashed = take_stashed_type_args(false)) {
      ParseContext ctx = p.ctx();
      p.restore(std::move(stashed->after));
      p.set_ctx(ctx);
      return std::move(stashed->args);
    }
    return parse_type_args();
  }

  // ---- generic arrows

  // `<T>(params) => body`, with `async` already consumed when is_async.
  std::optional<BoxExpr> try_parse_generic_arrow(BytePos start, bool is_async, bool permit_const) {
    if (!p.ts()) return std::nullopt;
    if (!p.is_bin(BinOpToken::Lt) && !p.is(TokenType::JSXTagStart)) return std::nullopt;
    // Kept for the report at the end, which points at the `<` and is made when that token is long
    // consumed.
    Span entry = p.cur_span();
    // A scan of at most 256 characters that avoids a checkpoint for ordinary JSX tags. Its yes is
    // final, its no leads on to the attempt.
    if (no_generic_arrow_after_lt(p.input().text_at(entry.hi, 256))) return std::nullopt;
    // The two flags are part of the key, 1 for async and 2 for const, so both together give 3. A
    // failure as a plain arrow does not rule out the same position read under other flags. The
    // record keeps an enclosing attempt that is read again from repeating this one.
    const Parser::AttemptKey key = p.attempt_key(Parser::Attempt::GenericArrow,
                                                 (is_async ? 1u : 0u) | (permit_const ? 2u : 0u));
    if (p.attempt_failed_before(key)) return std::nullopt;
    auto r = p.speculate<BoxExpr>([&]() -> PResult<BoxExpr> {
      ast::ArrowExpr arrow;
      // A `<` read as the start of a JSX tag left the lexer in the tag.
      if (p.is(TokenType::JSXTagStart) && p.input().mode() == LexMode::JsxOpeningTag)
        p.input().set_mode(p.input().state().tag_outer);
      arrow.type_params = QUARN_TRY(parse_type_params(false, permit_const));
      QUARN_TRY(p.expect(TokenType::LParen));
      ast::Vec<ast::Param> params;
      {
        // The parameters get the arrow's own context. in_async follows the arrow, while
        // in_generator and in_function are cleared, so an enclosing generator or function does not
        // shape how the defaults are read.
        ParseContext c = p.ctx();
        c.in_async = is_async;
        c.in_generator = false;
        c.in_parameters = true;
        c.in_function = false;
        TypeCtxScope g(p, c);
        params = QUARN_TRY(p.parse_formal_params());
      }
      QUARN_TRY(p.expect(TokenType::RParen));
      if (p.is(TokenType::Colon)) arrow.return_type = QUARN_TRY(parse_return_type());
      if (p.had_line_break_before_cur() && p.is(TokenType::Arrow))
        return p.fail(p.span_from(start), K::LineBreakBeforeArrow);
      QUARN_TRY(p.expect(TokenType::Arrow));
      // `simple` says whether all parameters are plain identifiers and is handed to the body
      // reader. The test must come before the move, which empties the pattern it looks at.
      bool simple = true;
      arrow.params.reserve(params.size());
      for (auto& prm : params) {
        simple = simple && prm.pat.is_ident();
        arrow.params.push_back(std::move(prm.pat));
      }
      {
        // The scope of the parameters has ended, so the async and generator flags are set again
        // for the body. This time in_parameters and in_function are those of the surroundings.
        ParseContext c = p.ctx();
        c.in_async = is_async;
        c.in_generator = false;
        TypeCtxScope g(p, c);
        arrow.body = QUARN_TRY(p.parse_arrow_fn_body(is_async, simple));
      }
      arrow.is_async = is_async;
      arrow.span = p.span_from(start);
      return box_expr(ast::Expr(std::move(arrow)));
    });
    if (!r) {
      p.record_failed_attempt(key);
      return std::nullopt;
    }
    // Generic arrows are reserved where JSX-like syntax is.
    if (!is_async && p.syntax().ts.disallow_ambiguous_jsx_like)
      p.emit_err(entry, K::ReservedArrowTypeParam);
    return std::move(*r);
  }

  // ---- annotations

  ast::Box<ast::TsTypeAnn> make_ann(BytePos start, ast::Box<ast::TsType> type) {
    // The span ends at the last consumed token, so the type must have been read before the call.
    // Callers pass the parsed type as an argument, and arguments are evaluated before the body
    // runs.
    ast::TsTypeAnn ann;
    ann.type_ann = std::move(type);
    ann.span = p.span_from(start);
    return ast::Box<ast::TsTypeAnn>(std::move(ann));
  }

  // At ':': the annotation, its span from the colon.
  PResult<ast::Box<ast::TsTypeAnn>> parse_type_ann() {
    BytePos start = p.cur_pos();
    // The context changes before the colon is consumed, because taking the colon lexes the first
    // token of the type.
    TypeCtxScope g(p, type_ctx(p.ctx()));
    QUARN_TRY(p.expect(TokenType::Colon));
    return make_ann(start, QUARN_TRY(parse_type()));
  }

  // At ':': a return annotation, a type or a type predicate.
  PResult<ast::Box<ast::TsTypeAnn>> parse_return_type() {
    BytePos start = p.cur_pos();
    TypeCtxScope g(p, type_ctx(p.ctx()));
    // The colon is skipped without a test, so callers must have checked for it.
    p.advance();
    return make_ann(start, QUARN_TRY(parse_type_or_predicate()));
  }

  PResult<ast::Box<ast::TsType>> parse_type_or_predicate() {
    BytePos start = p.cur_pos();
    // Tells a predicate from a type by the word after the current one. `is` has to stand on the
    // same line; otherwise the current word is a type by itself and `is` begins something else.
    auto peek_is_word_is = [&] {
      const Token* n = p.peek_token();
      return n && n->type() == TokenType::Word && n->word_kind().is_known(ContextualWord::Is) &&
             !p.has_line_break_before_peeked();
    };
    bool asserts = false, has_type = false;
    // `asserts` is the predicate word only before a name that is not reserved: in `asserts x is T`
    // it is consumed, while a type named `asserts` falls through. `asserts this` falls through
    // too, because `this` is reserved, and is read in parse_non_array_type.
    if (p.is_cw(ContextualWord::Asserts)) {
      const Token* n = p.peek_token();
      if (n && n->type() == TokenType::Word && !p.is_reserved(*n)) {
        p.advance();
        asserts = true;
        has_type = p.is_ident_ref() && peek_is_word_is();
      }
    }
    if (!asserts) {
      // Anything that cannot be a parameter name goes to the type grammar. That includes `this is
      // T`, which parse_non_array_type recognises.
      if (!p.is_ident_ref()) return parse_type();
      const Token* c = p.cur_token();
      if (c->word_kind().is_other()) {
        // A plain name is taken and the `is` looked for after it: a peek
        // would save the whole lexer state for most return types.
        const bool maybe_void = c->escaped();
        const Atom sym = c->word().other;
        p.advance();
        const Span name_span = p.prev_span();
        // For `x is string` the name is taken and `is` is current, which makes a predicate. For
        // `Foo[]` the current token is `[`, so parse_type_after_name continues with the name
        // already consumed and nothing is read twice.
        if (p.had_line_break_before_cur() || !p.is_cw(ContextualWord::Is))
          return parse_type_after_name(start, name_span, sym, maybe_void);
        ast::TsTypePredicate pred;
        pred.param_name = ast::TsThisTypeOrIdent(make_ident(name_span, sym));
        pred.type_ann = QUARN_TRY(parse_is_type());
        pred.span = p.span_from(start);
        return box_type(ast::TsType(std::move(pred)));
      }
      if (!peek_is_word_is()) return parse_type();
      has_type = true;
    }
    ast::TsTypePredicate pred;
    pred.asserts = asserts;
    // Without has_type this is `asserts x`, a predicate that keeps an empty annotation.
    ast::IdentName n = QUARN_TRY(p.parse_ident_name());
    pred.param_name = ast::TsThisTypeOrIdent(make_ident(n.span, n.sym));
    if (has_type) pred.type_ann = QUARN_TRY(parse_is_type());
    pred.span = p.span_from(start);
    return box_type(ast::TsType(std::move(pred)));
  }

  // ---- type grammar

  PResult<ast::Box<ast::TsType>> parse_type() {
    // Deep input recurses here: only then a fresh stack segment, and no frame of a callback
    // on every type.
    if (remaining_stack() < kStackRedZone) [[unlikely]]
      return ensure_sufficient_stack([&] { return parse_type(); });
    // A nested type starts afresh. The ban on conditional types, set while an `extends` operand is
    // read, does not reach into its parentheses, type arguments or brackets, since they come back
    // through here.
    ParseContext c = type_ctx(p.ctx());
    c.no_conditional_types = false;
    TypeCtxScope g(p, c);
    const Token* t = p.cur_token();
    if (t && t->type() == TokenType::Word && !t->escaped()) {
      // A lone name or keyword type, the commonest type: built at once when the token after
      // it is one that no level of the type grammar goes on with.
      const BytePos start = p.cur_pos();
      const WordKind w = t->word_kind();
      if (w.is_other()) {
        const Atom sym = t->word().other;
        // The word is unescaped here, tested above, so a plain name cannot spell `void`. That is
        // why parse_type_ref_after_name is given false for maybe_void.
        p.advance();
        const Span name_span = p.prev_span();
        if (ends_lone_type()) return lone_type_ref(start, name_span, sym);
        auto r = QUARN_TRY(parse_type_ref_after_name(start, name_span, sym, false));
        // `A.B` or `A<T>` alone, as often: no level above goes on with what follows.
        if (ends_lone_type()) return r;
        r = QUARN_TRY(parse_operand_type_rest(start, std::move(r)));
        return parse_conditional_rest(start, std::move(r));
      }
      // No keyword type is a word that parse_non_conditional_type reads another form at.
      if (const auto kk = keyword_type_kind(*t)) {
        // The word is copied before advance because it may yet turn out to be the first part of a
        // dotted name: for `string.x` the keyword is turned back into an identifier and the rest
        // is read as an entity name.
        const Word word = t->word();
        p.advance();
        if (ends_lone_type()) return box_type(keyword_type(p.span_from(start), *kk));
        ast::Box<ast::TsType> r;
        if (!p.is(TokenType::Dot)) {
          r = box_type(keyword_type(p.span_from(start), *kk));
        } else {
          ast::TsEntityName name = QUARN_TRY(parse_entity_name_rest(
              start, p.prev_span(), word_as_atom(word), w.is_keyword(Keyword::Void), true));
          r = QUARN_TRY(finish_type_ref(start, std::move(name), false));
        }
        r = QUARN_TRY(parse_operand_type_rest(start, std::move(r)));
        return parse_conditional_rest(start, std::move(r));
      }
    } else if (t && t->type() == TokenType::LParen && p.input().mode() == LexMode::Normal) {
      // A function type told by its text, as parse_non_conditional_type would tell it.
      const BytePos start = p.cur_pos();
      // Only a definite yes takes this way. Both "no" and "cannot tell" compare unequal to
      // optional(true) and go on to parse_type_inner, which can decide by reading tokens.
      if (fn_type_after_paren(p.input().text_at(p.cur_span().hi, 128)) == std::optional(true)) {
        auto f = QUARN_TRY(parse_fn_type(start, false, false));
        return parse_conditional_rest(start, std::move(f));
      }
    }
    return parse_type_inner();
  }

  // Whether the current token ends a type that is one name or keyword: no `.`, type arguments,
  // `[`, `&`, `|` or `extends` follows it.
  bool ends_lone_type() {
    const Token* n = p.cur_token();
    if (!n) return false;
    switch (n->type()) {
      case TokenType::Comma:
      case TokenType::RParen:
      case TokenType::RBracket:
      case TokenType::RBrace:
      case TokenType::Semi:
      case TokenType::Colon:
        return true;
      case TokenType::BinOp:
        return n->bin_op() == BinOpToken::Gt;
      case TokenType::AssignOp:
        return n->assign_op() == AssignOp::Assign;
      default:
        return false;
    }
  }

  // The type reference that is the name alone, built as parse_entity_name_rest and
  // finish_type_ref build it.
  ast::Box<ast::TsType> lone_type_ref(BytePos start, Span name_span, Atom sym) {
    ast::TsEntityName name;
    ast::Ident& id = name.emplace<ast::Ident>();
    id.span = name_span;
    id.sym = sym;
    id.ctxt = SyntaxContext::empty();
    ast::TsType t;
    ast::TsTypeRef& ref = t.emplace<ast::TsTypeRef>();
    ref.span = p.span_from(start);
    ref.type_name = std::move(name);
    return box_type(std::move(t));
  }

  PResult<ast::Box<ast::TsType>> parse_type_inner() {
    BytePos start = p.cur_pos();
    auto check = QUARN_TRY(parse_non_conditional_type());
    return parse_conditional_rest(start, std::move(check));
  }

  // A type read from `start` whose first token, a plain name, is taken
  // already: parse_type from there on.
  PResult<ast::Box<ast::TsType>> parse_type_after_name(BytePos start, Span name_span, Atom sym,
                                                       bool maybe_void) {
    if (remaining_stack() < kStackRedZone) [[unlikely]]
      return ensure_sufficient_stack(
          [&] { return parse_type_after_name(start, name_span, sym, maybe_void); });
    // The callers have not been through parse_type, so its context is set up here again, including
    // the lifted ban on conditional types.
    ParseContext c = type_ctx(p.ctx());
    c.no_conditional_types = false;
    TypeCtxScope g(p, c);
    auto t = QUARN_TRY(parse_type_ref_after_name(start, name_span, sym, maybe_void));
    t = QUARN_TRY(parse_operand_type_rest(start, std::move(t)));
    return parse_conditional_rest(start, std::move(t));
  }

  // After the check type, read from `start`.
  PResult<ast::Box<ast::TsType>> parse_conditional_rest(BytePos start,
                                                        ast::Box<ast::TsType> check) {
    // An `extends` on a new line does not continue the type. The check type is then returned as it
    // is.
    if (p.had_line_break_before_cur() || !p.is_kw(Keyword::Extends)) return check;
    return parse_conditional_after_check(start, std::move(check));
  }

  // At the `extends` after the check type, read from `start`; kept apart so that the test
  // before it is inlined where most types end.
  [[gnu::noinline]] PResult<ast::Box<ast::TsType>> parse_conditional_after_check(
      BytePos start, ast::Box<ast::TsType> check) {
    p.advance();
    ast::Box<ast::TsType> extends;
    {
      ParseContext c = p.ctx();
      // Trace for `T extends U ? X : Y`: `U` is read with conditional types forbidden, so the `?`
      // is left for this method. parse_infer_type relies on the flag too when it decides who owns
      // a `?`.
      c.no_conditional_types = true;
      TypeCtxScope g(p, c);
      extends = QUARN_TRY(parse_non_conditional_type());
    }
    QUARN_TRY(p.expect(TokenType::QuestionMark));
    auto t = QUARN_TRY(parse_type());
    QUARN_TRY(p.expect(TokenType::Colon));
    // The false branch is a full type, so chains nest to the right: in `A extends B ? 1 : C
    // extends D ? 2 : 3` the second conditional is the false_type of the first.
    auto f = QUARN_TRY(parse_type());
    ast::TsConditionalType ct;
    ct.span = p.span_from(start);
    ct.check_type = std::move(check);
    ct.extends_type = std::move(extends);
    ct.true_type = std::move(t);
    ct.false_type = std::move(f);
    return box_type(ast::TsType(std::move(ct)));
  }

  // Reads a type without a trailing `extends ... ? :`. The quick test comes first as it settles
  // most types. The function forms must be told apart before the union level, where a `(` would
  // open a parenthesised type.
  PResult<ast::Box<ast::TsType>> parse_non_conditional_type() {
    BytePos start = p.cur_pos();
    if (starts_operand_type()) return parse_operand_type(start);
    if (is_start_of_fn_type()) return parse_fn_type(start, false, false);
    // `abstract` is a modifier only right before `new`. Otherwise it is an ordinary type name,
    // which the union level at the end reads.
    if (p.is_cw(ContextualWord::Abstract) && p.peek_is_kw(Keyword::New)) {
      p.advance();
      return parse_fn_type(start, true, true);
    }
    if (p.is_kw(Keyword::New)) return parse_fn_type(start, true, false);
    return parse_union_type();
  }

  // Whether the current token starts a postfix type that no level above it
  // reads a token of: not a function or constructor type, no leading `|` or
  // `&`, no type operator. Most types are one of these.
  bool starts_operand_type() {
    const Token* c = p.cur_token();
    if (!c) return false;
    switch (c->type()) {
      case TokenType::Word: {
        WordKind w = c->word_kind();
        if (w.is_keyword(Keyword::New)) return false;
        if (!w.is_known()) return true;
        switch (w.as_known()) {
          case ContextualWord::Abstract:
          case ContextualWord::Keyof:
          case ContextualWord::Unique:
          case ContextualWord::Readonly:
          case ContextualWord::Infer:
            return false;
          default:
            return true;
        }
      }
      case TokenType::Str:
      case TokenType::Num:
      case TokenType::BigInt:
      case TokenType::BackQuote:
      case TokenType::LBrace:
      case TokenType::LBracket:
        return true;
      default:
        return false;
    }
  }

  // The union and intersection levels for a type that starts_operand_type,
  // without passing through them when no `&` or `|` follows.
  PResult<ast::Box<ast::TsType>> parse_operand_type(BytePos start) {
    // The caller has made sure with starts_operand_type that there is a current token, so it is
    // used without a null test.
    ast::Box<ast::TsType> t;
    const Token* c = p.cur_token();
    if (c->type() == TokenType::Word && c->word_kind().is_other()) {
      // A plain name, the commonest type: what parse_non_array_type would
      // read, without its frames.
      const bool maybe_void = c->escaped();
      const Atom sym = c->word().other;
      p.advance();
      t = QUARN_TRY(parse_type_ref_after_name(start, p.prev_span(), sym, maybe_void));
    } else {
      t = QUARN_TRY(parse_non_array_type());
    }
    return parse_operand_type_rest(start, std::move(t));
  }

  // After the first postfix operand of a type read from `start`.
  PResult<ast::Box<ast::TsType>> parse_operand_type_rest(BytePos start, ast::Box<ast::TsType> t) {
    // The order gives the precedence: `[]` binds closest, then `&`, then `|`. In `A & B | C` the
    // intersection of A and B is finished first and becomes the first member of the union. Later
    // members read their own `&` inside parse_union_or_intersection.
    t = QUARN_TRY(parse_postfix_type_rest(start, std::move(t)));
    if (p.is_bin(BinOpToken::BitAnd))
      t = QUARN_TRY(parse_union_or_intersection_rest(false, start, std::move(t)));
    if (p.is_bin(BinOpToken::BitOr))
      t = QUARN_TRY(parse_union_or_intersection_rest(true, start, std::move(t)));
    return t;
  }

  bool is_start_of_fn_type() {
    // A type cannot start with `<` otherwise, so it is the type parameter list of a generic
    // function type.
    if (p.is_bin(BinOpToken::Lt)) return true;
    if (!p.is(TokenType::LParen)) return false;
    if (p.input().mode() == LexMode::Normal)
      if (auto known = fn_type_after_paren(p.input().text_at(p.cur_span().hi, 128))) return *known;
    // Reached when the text scan was not allowed, because the lexer is in another mode, or when it
    // could not decide. The tokens are then read and taken back.
    return look_ahead([&] { return is_unambiguous_start_of_fn_type(); });
  }

  // What is_unambiguous_start_of_fn_type answers for `text`, what follows a "(", when plain
  // characters decide it: `)`, `...`, or one name and then `:`, `,`, `?`, `=` or `) =>`. Most
  // parenthesised types are function types written so, and reading their tokens to take them
  // back would cost more than the type. Nothing when a comment, an escape, non-ASCII text, a
  // pattern or the end of the window might change the tokens.
  static std::optional<bool> fn_type_after_paren(std::string_view text) {
    size_t i = 0;
    auto skip_space = [&] {
      while (i < text.size() &&
             (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    };
    auto start = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    };
    // A character at which the tokens are not plain: a comment or an HTML-like comment may
    // start, an escape or a non-ASCII character may go on with a name, a control character may
    // be an unusual space.
    auto unsure = [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return c == '/' || c == '<' || c == '-' || c == '\\' || u >= 0x80 ||
             (u < 0x20 && c != '\t' && c != '\n' && c != '\r');
    };
    auto at = [&](size_t k) { return k < text.size() ? text[k] : '\0'; };
    skip_space();
    if (i >= text.size()) return std::nullopt;
    const char c = text[i];
    if (c == ')') return true;
    if (c == '.') return at(i + 1) == '.' && at(i + 2) == '.';
    if (c == '{' || c == '[' || unsure(c)) return std::nullopt;
    // A parameter starts with a name, a pattern, `...` or is absent. Another character, such as
    // the quote in `("a" | "b")`, means a type in parentheses.
    if (!start(c)) return false;
    while (i < text.size() && (start(text[i]) || (text[i] >= '0' && text[i] <= '9'))) ++i;
    if (i >= text.size() || unsure(text[i])) return std::nullopt;
    skip_space();
    if (i + 2 >= text.size()) return std::nullopt;
    const char n = text[i];
    if (n == ':' || n == ',') return true;
    // `??` and `?.` are other tokens, `==` and `=>` too.
    if (n == '?') return at(i + 1) == '?' || at(i + 1) == '.' ? std::nullopt : std::optional(true);
    if (n == '=') return at(i + 1) == '=' || at(i + 1) == '>' ? std::nullopt : std::optional(true);
    if (n == ')') {
      ++i;
      skip_space();
      if (i + 1 >= text.size() || unsure(text[i])) return std::nullopt;
      return text[i] == '=' && text[i + 1] == '>';
    }
    if (unsure(n)) return std::nullopt;
    return false;
  }

  // Moves past one parameter name or pattern and says whether there was one. The pattern is thrown
  // away; only where it ends matters. It is meant for a look-ahead, where the errors of a pattern
  // are ignored.
  bool skip_param_start() {
    if (p.is_word()) {
      p.advance();
      return true;
    }
    if (p.is(TokenType::LBrace) || p.is(TokenType::LBracket)) {
      auto r = p.parse_binding_pat_or_ident(false);
      return r.is_ok();
    }
    return false;
  }

  // Consumes tokens and does not put them back, so it has to run inside look_ahead.
  bool is_unambiguous_start_of_fn_type() {
    p.advance();  // (
    if (p.is(TokenType::RParen) || p.is(TokenType::DotDotDot)) return true;
    if (skip_param_start()) {
      if (p.is(TokenType::Colon) || p.is(TokenType::Comma) || p.is(TokenType::QuestionMark) ||
          p.is_assign_eq())
        return true;
      // `(a)` alone is still open: with `=>` after it, it is a parameter list, otherwise a type in
      // parentheses.
      if (p.is(TokenType::RParen)) {
        p.advance();
        if (p.is(TokenType::Arrow)) return true;
      }
    }
    return false;
  }

  // `start` comes from the caller and includes a consumed `abstract`, while `new` is still
  // current. Type parameters may be `const` here but not `in` or `out`.
  PResult<ast::Box<ast::TsType>> parse_fn_type(BytePos start, bool is_ctor, bool is_abstract) {
    if (is_ctor) QUARN_TRY(p.expect_kw(Keyword::New));
    ast::Option<ast::Box<ast::TsTypeParamDecl>> tps;
    if (p.is_bin(BinOpToken::Lt)) tps = QUARN_TRY(parse_type_params(false, true));
    auto params = QUARN_TRY(parse_sig_params());
    // The return annotation is made to start at the arrow, so its span includes the `=>`. The type
    // itself may be a predicate, as in `(x) => x is T`.
    BytePos arrow_start = p.cur_pos();
    QUARN_TRY(p.expect(TokenType::Arrow));
    auto ann = make_ann(arrow_start, QUARN_TRY(parse_type_or_predicate()));
    if (is_ctor) {
      ast::TsConstructorType ct;
      ct.span = p.span_from(start);
      ct.params = std::move(params);
      ct.type_params = std::move(tps);
      ct.type_ann = std::move(ann);
      ct.is_abstract = is_abstract;
      return box_type(ast::TsType(ast::TsFnOrConstructorType(std::move(ct))));
    }
    ast::TsFnType ft;
    ft.span = p.span_from(start);
    ft.params = std::move(params);
    ft.type_params = std::move(tps);
    ft.type_ann = std::move(ann);
    return box_type(ast::TsType(ast::TsFnOrConstructorType(std::move(ft))));
  }

  // `( params )` of a signature, converted to the parameters of types.
  PResult<ast::Vec<ast::TsFnParam>> parse_sig_params() {
    QUARN_TRY(p.expect(TokenType::LParen));
    return parse_sig_params_after_paren();
  }

  // Starts after the `(`, for the setter signature that has consumed it already, and takes the `)`
  // itself.
  PResult<ast::Vec<ast::TsFnParam>> parse_sig_params_after_paren() {
    // Gathered, not made a list of their own: only the converted list stays in the tree.
    ShortList<ast::Param, 4> params;
    {
      // Parameters are read by the ECMAScript grammar with in_type off, as patterns may hold
      // expressions. The scope ends before the `)` is taken.
      ParseContext c = p.ctx();
      c.in_type = false;
      c.in_parameters = true;
      TypeCtxScope g(p, c);
      QUARN_TRY(p.parse_formal_params_into(params));
    }
    ast::Vec<ast::TsFnParam> out;
    out.reserve(params.size());
    for (uint32_t i = 0; i < params.size(); ++i) {
      ast::Param& prm = params[i];
      // release takes the node out of the pattern and adopt takes it over, so it changes owner and
      // is not built again. A pattern of another kind has no form in TsFnParam and fails with the
      // list of allowed starts.
      switch (prm.pat.kind()) {
        case ast::Pat::Kind::Ident:
          out.push_back(ast::TsFnParam::adopt(prm.pat.release<ast::BindingIdent>()));
          break;
        case ast::Pat::Kind::Array:
          out.push_back(ast::TsFnParam::adopt(prm.pat.release<ast::ArrayPat>()));
          break;
        case ast::Pat::Kind::Rest:
          out.push_back(ast::TsFnParam::adopt(prm.pat.release<ast::RestPat>()));
          break;
        case ast::Pat::Kind::Object:
          out.push_back(ast::TsFnParam::adopt(prm.pat.release<ast::ObjectPat>()));
          break;
        default:
          return p.unexpected(
              "an identifier, [ for an array pattern, { for an object patter or ... for a rest "
              "pattern");
      }
    }
    QUARN_TRY(p.expect(TokenType::RParen));
    return out;
  }

  PResult<ast::Box<ast::TsType>> parse_union_type() { return parse_union_or_intersection(true); }

  // One method for both levels: a union has intersections as members, an intersection has type
  // operators. A leading operator is allowed, as in `| A | B`. With one member, `| A`, the member
  // is returned unchanged and its span does not include the operator.
  PResult<ast::Box<ast::TsType>> parse_union_or_intersection(bool is_union) {
    BytePos start = p.cur_pos();
    BinOpToken op = is_union ? BinOpToken::BitOr : BinOpToken::BitAnd;
    bool leading = p.is_bin(op);
    if (leading) p.advance();
    ast::Box<ast::TsType> first =
        QUARN_TRY(is_union ? parse_union_or_intersection(false) : parse_type_operator());
    // Most types are neither: no list to gather.
    if (!p.is_bin(op)) return first;
    return parse_union_or_intersection_rest(is_union, start, std::move(first));
  }

  // At the `|` or `&` after the first member, read from `start`.
  PResult<ast::Box<ast::TsType>> parse_union_or_intersection_rest(bool is_union, BytePos start,
                                                                  ast::Box<ast::TsType> first) {
    BinOpToken op = is_union ? BinOpToken::BitOr : BinOpToken::BitAnd;
    ShortList<ast::Box<ast::TsType>, 4> types;
    types.push_back(std::move(first));
    // Members of one level go into one flat list: `A | B | C` is a single union of three and not
    // nested pairs. The span starts at the leading operator if there was one.
    while (p.is_bin(op)) {
      p.advance();
      types.push_back(
          QUARN_TRY(is_union ? parse_union_or_intersection(false) : parse_type_operator()));
    }
    if (types.size() == 1) return std::move(types[0]);
    Span span = p.span_from(start);
    if (is_union) {
      ast::TsUnionType u;
      u.span = span;
      u.types = types.finish();
      return box_type(ast::TsType(ast::TsUnionOrIntersectionType(std::move(u))));
    }
    ast::TsIntersectionType i;
    i.span = span;
    i.types = types.finish();
    return box_type(ast::TsType(ast::TsUnionOrIntersectionType(std::move(i))));
  }

  // Prefix operators apply to the whole postfix type and nest to the right: `keyof readonly T[]`
  // is keyof over readonly over the array of T. The method calls itself for each operator, hence
  // the stack test.
  PResult<ast::Box<ast::TsType>> parse_type_operator() {
    if (remaining_stack() < kStackRedZone) [[unlikely]]
      return ensure_sufficient_stack([&] { return parse_type_operator(); });
    BytePos start = p.cur_pos();
    std::optional<ast::TsTypeOperatorOp> op;
    if (p.is_cw(ContextualWord::Keyof))
      op = ast::TsTypeOperatorOp::KeyOf;
    else if (p.is_cw(ContextualWord::Unique))
      op = ast::TsTypeOperatorOp::Unique;
    else if (p.is_cw(ContextualWord::Readonly))
      op = ast::TsTypeOperatorOp::ReadOnly;
    if (op) {
      p.advance();
      auto inner = QUARN_TRY(parse_type_operator());
      ast::TsTypeOperator to;
      to.span = p.span_from(start);
      to.op = *op;
      to.type_ann = std::move(inner);
      return box_type(ast::TsType(std::move(to)));
    }
    if (p.is_cw(ContextualWord::Infer)) return parse_infer_type();
    return parse_postfix_type();
  }

  PResult<ast::Box<ast::TsType>> parse_infer_type() {
    BytePos start = p.cur_pos();
    p.advance();
    ast::TsTypeParam tp;
    BytePos name_start = p.cur_pos();
    ast::IdentName name = QUARN_TRY(p.parse_ident_name());
    tp.name = make_ident(name.span, name.sym);
    tp.span = p.span_from(name_start);
    if (p.is_kw(Keyword::Extends)) {
      // The constraint is kept only where it cannot be the start of a conditional type.
      auto c = p.speculate<ast::Box<ast::TsType>>([&]() -> PResult<ast::Box<ast::TsType>> {
        p.advance();
        auto t = QUARN_TRY(parse_non_conditional_type());
        // In `T extends infer U extends string ? A : B` the ban is set, so `string` is kept as the
        // constraint and the `?` belongs to the outer type. In `(infer U extends string ? A : B)`
        // the parentheses lifted the ban. The `?` then shows a conditional type, the attempt is
        // undone, and `infer U` becomes its check type.
        if (p.ctx().no_conditional_types || !p.is(TokenType::QuestionMark)) return t;
        return p.unexpected("");
      });
      if (c) tp.constraint = std::move(*c);
    }
    ast::TsInferType it;
    it.span = p.span_from(start);
    it.type_param = std::move(tp);
    return box_type(ast::TsType(std::move(it)));
  }

  PResult<ast::Box<ast::TsType>> parse_postfix_type() {
    BytePos start = p.cur_pos();
    auto t = QUARN_TRY(parse_non_array_type());
    return parse_postfix_type_rest(start, std::move(t));
  }

  // `[]` and `[T]` after the operand `t` read from `start`.
  PResult<ast::Box<ast::TsType>> parse_postfix_type_rest(BytePos start, ast::Box<ast::TsType> t) {
    // A `[` on a new line is not part of the type: in an object type it may be the next member,
    // such as an index signature. Trace for `T[K][]`: the first turn makes the indexed access of T
    // by K, the second an array of that, and both start at `start`.
    while (!p.had_line_break_before_cur() && p.is(TokenType::LBracket)) {
      p.advance();
      if (p.eat(TokenType::RBracket)) {
        ast::TsArrayType a;
        a.span = p.span_from(start);
        a.elem_type = std::move(t);
        t = box_type(ast::TsType(std::move(a)));
      } else {
        auto index = QUARN_TRY(parse_type());
        QUARN_TRY(p.expect(TokenType::RBracket));
        ast::TsIndexedAccessType ia;
        ia.span = p.span_from(start);
        ia.obj_type = std::move(t);
        ia.index_type = std::move(index);
        t = box_type(ast::TsType(std::move(ia)));
      }
    }
    return t;
  }

  // At a word: only a known word can be a modifier.
  PResult<ast::Box<ast::TsType>> parse_type_ref(BytePos start, WordKind w) {
    // A modifier is not reported here but passed to finish_type_ref, which reports it on the span
    // of the whole reference once that is known.
    bool modifier = false;
    if (w.is_known()) modifier = QUARN_TRY(p.eat_any_ts_modifier());
    ast::TsEntityName name = QUARN_TRY(parse_entity_name(true));
    return finish_type_ref(start, std::move(name), modifier);
  }
  // After the first name of a type reference: a plain name, not a modifier.
  PResult<ast::Box<ast::TsType>> parse_type_ref_after_name(BytePos start, Span name_span, Atom sym,
                                                           bool maybe_void) {
    ast::TsEntityName name =
        QUARN_TRY(parse_entity_name_rest(start, name_span, sym, maybe_void, true));
    return finish_type_ref(start, std::move(name), false);
  }
  PResult<ast::Box<ast::TsType>> finish_type_ref(BytePos start, ast::TsEntityName name,
                                                 bool modifier) {
    ast::Option<ast::Box<ast::TsTypeParamInstantiation>> args;
    // Type arguments have to start on the line where the name ends. A `<` on the next line may
    // open a call signature, the next member of an object type.
    if (!p.had_line_break_before_cur() && p.is_bin(BinOpToken::Lt))
      args = QUARN_TRY(parse_type_args_as_types());
    ast::TsType t;
    ast::TsTypeRef& ref = t.emplace<ast::TsTypeRef>();
    ref.span = p.span_from(start);
    ref.type_name = std::move(name);
    ref.type_params = std::move(args);
    if (modifier) p.emit_err(ref.span, K::TS2369);
    return box_type(std::move(t));
  }

  PResult<ast::Box<ast::TsTypeParamInstantiation>> parse_type_args_as_types() {
    // parse_type_args forms its memory key and takes the closing `>` in the context of its caller.
    // Clearing the flag out here therefore affects both, which its own inner scope would not.
    ParseContext c = p.ctx();
    c.no_split_angle_brackets = false;
    TypeCtxScope g(p, c);
    return parse_type_args();
  }

  // `is T` after `this` or a predicate's name: the annotation starts at the type.
  PResult<ast::Box<ast::TsTypeAnn>> parse_is_type() {
    // Skips `is` without a test: callers have seen it.
    p.advance();
    BytePos ann_start = p.cur_pos();
    return make_ann(ann_start, QUARN_TRY(parse_type()));
  }

  PResult<ast::Box<ast::TsType>> parse_non_array_type() {
    BytePos start = p.cur_pos();
    const Token* c = QUARN_TRY(p.require_cur());
    switch (c->type()) {
      case TokenType::Word: {
        WordKind w = c->word_kind();
        // `asserts this` is left over by parse_type_or_predicate, which handles names only. After
        // the two advances the previous token is `this`, and its span becomes the parameter name.
        if (w.is_known(ContextualWord::Asserts) && p.peek_is_kw(Keyword::This)) {
          p.advance();
          ast::TsTypePredicate pred;
          pred.asserts = true;
          p.advance();
          pred.param_name = ast::TsThisTypeOrIdent(ast::TsThisType(p.prev_span()));
          if (p.is_cw(ContextualWord::Is)) pred.type_ann = QUARN_TRY(parse_is_type());
          pred.span = p.span_from(start);
          return box_type(ast::TsType(std::move(pred)));
        }
        if (auto kk = keyword_type_kind(*c)) {
          // Taken first and the dot looked for after it: a peek would save
          // the whole lexer state for one of the commonest types.
          const bool maybe_void = c->escaped() || w.is_keyword(Keyword::Void);
          const Word word = c->word();
          p.advance();
          if (!p.is(TokenType::Dot)) return box_type(keyword_type(p.span_from(start), *kk));
          ast::TsEntityName name = QUARN_TRY(
              parse_entity_name_rest(start, p.prev_span(), word_as_atom(word), maybe_void, true));
          return finish_type_ref(start, std::move(name), false);
        }
        if (w.is_ident() || w.is_keyword(Keyword::Void) || w.is_keyword(Keyword::Yield) ||
            w.is_keyword(Keyword::Await) || w.is_keyword(Keyword::Break) ||
            w == WordKind::null_word())
          return parse_type_ref(start, w);
        if (w.is_keyword(Keyword::This)) {
          p.advance();
          ast::TsThisType this_t(p.span_from(start));
          // On the same line `this is T` is a predicate; otherwise `this` is the type.
          if (p.had_line_break_before_cur() || !p.is_cw(ContextualWord::Is))
            return box_type(ast::TsType(std::move(this_t)));
          ast::TsTypePredicate pred;
          pred.param_name = ast::TsThisTypeOrIdent(std::move(this_t));
          pred.type_ann = QUARN_TRY(parse_is_type());
          pred.span = p.span_from(start);
          return box_type(ast::TsType(std::move(pred)));
        }
        if (w.is_keyword(Keyword::TypeOf)) return parse_type_query(start);
        if (w.is_keyword(Keyword::Import)) {
          auto it = QUARN_TRY(parse_import_type());
          return box_type(ast::TsType(std::move(it)));
        }
        // `true` and `false` leave the switch and are read as literals below, together with
        // strings, numbers and bigints. Other words that reach this point cannot start a type.
        if (w == WordKind::true_word() || w == WordKind::false_word()) break;
        return unexpected_type_start();
      }
      case TokenType::Str:
      case TokenType::Num:
      case TokenType::BigInt:
        break;
      case TokenType::BinOp:
        if (c->bin_op() == BinOpToken::Sub) return parse_negative_lit(start);
        return unexpected_type_start();
      case TokenType::BackQuote: {
        auto tpl = QUARN_TRY(parse_tpl_type());
        ast::TsLitType lt;
        lt.span = tpl.span;
        lt.lit = ast::TsLit(std::move(tpl));
        return box_type(ast::TsType(std::move(lt)));
      }
      case TokenType::LBrace:
        // The first test peeks one token and settles most object types. The second reads further
        // and rolls back, so it runs only if the first allows it.
        if (may_start_mapped_type() && is_start_of_mapped_type()) return parse_mapped_type(start);
        return parse_type_lit(start);
      case TokenType::LBracket:
        return parse_tuple_type(start);
      case TokenType::LParen: {
        // The parentheses stay in the tree as a node of their own, whose span includes them.
        // parse_type lifts the ban on conditional types for what is inside.
        p.advance();
        auto inner = QUARN_TRY(parse_type());
        QUARN_TRY(p.expect(TokenType::RParen));
        ast::TsParenthesizedType pt;
        pt.span = p.span_from(start);
        pt.type_ann = std::move(inner);
        return box_type(ast::TsType(std::move(pt)));
      }
      default:
        return unexpected_type_start();
    }
    // Literal types.
    ast::Lit lit = QUARN_TRY(p.parse_lit());
    ast::TsLitType lt;
    lt.span = p.span_from(start);
    // Only strings, numbers, booleans and bigints get this far from the switch, so the last branch
    // can take the value as a bigint without asking.
    if (lit.is_str())
      lt.lit = ast::TsLit(std::move(lit.as_str()));
    else if (lit.is_num())
      lt.lit = ast::TsLit(std::move(lit.as_num()));
    else if (lit.is_bool())
      lt.lit = ast::TsLit(std::move(lit.as_bool()));
    else
      lt.lit = ast::TsLit(std::move(lit.as_big_int()));
    return box_type(ast::TsType(std::move(lt)));
  }

  Err<ParseError> unexpected_type_start() {
    return p.unexpected(
        "an identifier, void, yield, null, await, break, a string literal, a numeric literal, "
        "true, false, `, -, import, this, typeof, {, [, (");
  }

  // Reads `-5` or `-10n`, with the minus as the current token. Another token after it is an error,
  // as types have no general negation.
  PResult<ast::Box<ast::TsType>> parse_negative_lit(BytePos start) {
    p.advance();
    const Token* c = QUARN_TRY(p.require_cur());
    if (c->type() != TokenType::Num && c->type() != TokenType::BigInt)
      return p.unexpected("numeric literal or bigint literal");
    ast::Lit lit = QUARN_TRY(p.parse_lit());
    ast::TsLitType lt;
    lt.span = p.span_from(start);
    // The literal keeps its own span; only its value and raw text take the sign.
    if (lit.is_num()) {
      ast::Number n = std::move(lit.as_num());
      // The sign is flipped with copysign, so 5 becomes -5 and 0 becomes negative zero. The value
      // is already negative in the following statement, where a missing raw text is made from
      // -n.value, that is from the value as it was before.
      n.value = std::copysign(n.value, std::signbit(n.value) ? 1.0 : -1.0);
      n.raw = Atom("-" + (n.raw ? std::string(n.raw->str()) : shortest_decimal(-n.value)));
      lt.lit = ast::TsLit(std::move(n));
    } else {
      ast::BigInt b = std::move(lit.as_big_int());
      std::string raw = b.raw ? std::string(b.raw->str()) : std::string();
      std::string digits = raw;
      // Trace for `-0xFFn`: raw is `0xFFn`, the trailing `n` goes, `x` selects radix 16, the
      // prefix goes, and `-FF` is parsed. For `-1_000n` the underscore is dropped and `-1000` is
      // parsed in radix 10.
      if (!digits.empty() && digits.back() == 'n') digits.pop_back();
      int radix = 10;
      if (digits.size() > 2 && digits[0] == '0') {
        // Or-ing 0x20 turns an upper case ASCII letter into lower case, so `0X` and `0x` count
        // alike.
        char x = static_cast<char>(digits[1] | 0x20);
        radix = x == 'x' ? 16 : x == 'o' ? 8 : x == 'b' ? 2 : 10;
        if (radix != 10) digits = digits.substr(2);
      }
      std::string clean = "-";
      for (char ch : digits)
        if (ch != '_') clean.push_back(ch);
      ast::BigIntValue v;
      if (ast::BigIntValue::parse(clean, radix, ast::current_arena(), v))
        b.value = ast::Box<ast::BigIntValue>(std::move(v));
      // The raw text keeps what the source had, prefix, separators and `n` included, with the sign
      // put in front.
      b.raw = Atom("-" + raw);
      lt.lit = ast::TsLit(std::move(b));
    }
    return box_type(ast::TsType(std::move(lt)));
  }

  // Text parts and types alternate, beginning and ending with text, so there is one more quasi
  // than types: for `a${T}b` between backticks the quasis are `a` and `b` and the only type is T.
  // The loop ends at the part marked as the tail, after which the closing backtick must come.
  PResult<ast::TsTplLitType> parse_tpl_type() {
    BytePos start = p.cur_pos();
    QUARN_TRY(p.bump_required());
    ast::TsTplLitType tpl;
    ast::TplElement first = QUARN_TRY(p.parse_tpl_element(false));
    bool tail = first.tail;
    ast::VecBuilder<ast::TplElement> quasis;
    ast::VecBuilder<ast::Box<ast::TsType>> types;
    quasis.push_back(std::move(first));
    while (!tail) {
      QUARN_TRY(p.expect(TokenType::DollarLBrace));
      types.push_back(QUARN_TRY(parse_type()));
      QUARN_TRY(p.expect_template_brace());
      ast::TplElement el = QUARN_TRY(p.parse_tpl_element(false));
      tail = el.tail;
      quasis.push_back(std::move(el));
    }
    tpl.types = types.finish();
    tpl.quasis = quasis.finish();
    QUARN_TRY(p.expect(TokenType::BackQuote));
    tpl.span = p.span_from(start);
    return tpl;
  }

  // Reads what follows `typeof`, a name or an import type. The names may contain reserved words
  // after a dot. Type arguments count only on the same line.
  PResult<ast::Box<ast::TsType>> parse_type_query(BytePos start) {
    p.advance();
    ast::TsTypeQuery q;
    if (p.is_kw(Keyword::Import)) {
      q.expr_name = ast::TsTypeQueryExpr(QUARN_TRY(parse_import_type()));
    } else {
      q.expr_name = ast::TsTypeQueryExpr(QUARN_TRY(parse_entity_name(true)));
    }
    if (!p.had_line_break_before_cur() && p.is_bin(BinOpToken::Lt))
      q.type_args = QUARN_TRY(parse_type_args());
    q.span = p.span_from(start);
    return box_type(ast::TsType(std::move(q)));
  }

  // `{ with: { "resolution-mode": "import" } }` (or `assert:`), kept as the
  // object literal it is written as.
  PResult<ast::Box<ast::ObjectLit>> parse_import_type_attributes() {
    if (!p.is(TokenType::LBrace)) return p.unexpected("{");
    // The attributes are read as an ordinary object literal, with in_type off, and then checked
    // for their shape. This way the parser for expressions does the reading and the tree keeps the
    // literal.
    BytePos start = p.cur_pos();
    BoxExpr obj;
    {
      ParseContext c = p.ctx();
      c.in_type = false;
      TypeCtxScope g(p, c);
      obj = QUARN_TRY(p.parse_object_lit());
    }
    auto is_name = [](const ast::PropName& k, std::string_view a, std::string_view b = {}) {
      if (k.is_ident()) return k.as_ident().sym == a || (!b.empty() && k.as_ident().sym == b);
      return false;
    };
    const ast::ObjectLit& o = obj->as_object();
    // The size is tested first, so props[0] is not touched for an empty object. Exactly one key is
    // allowed.
    bool ok = o.props.size() == 1 && o.props[0].is_prop() && o.props[0].as_prop()->is_key_value();
    if (ok) {
      const ast::KeyValueProp& kv = o.props[0].as_prop()->as_key_value();
      // The outer key has to be the bare word `with` or `assert`; is_name refuses it as a string.
      // Inner keys may be words or strings. An inner object without entries passes, and the inner
      // values are not looked at.
      ok = is_name(kv.key, "with", "assert") && kv.value->is_object();
      if (ok)
        for (const auto& a : kv.value->as_object().props)
          ok = ok && a.is_prop() && a.as_prop()->is_key_value() &&
               (a.as_prop()->as_key_value().key.is_ident() ||
                a.as_prop()->as_key_value().key.is_str());
    }
    if (!ok)
      return p.fail(p.span_from(start),
                    SyntaxError::unexpected("{", "import attributes `{ with: { ... } }`"));
    // The literal is moved out of its expression last, since `o` refers into it during the checks.
    return ast::Box<ast::ObjectLit>(std::move(obj->as_object()));
  }

  PResult<ast::TsImportType> parse_import_type() {
    BytePos start = p.cur_pos();
    p.advance();
    QUARN_TRY(p.expect(TokenType::LParen));
    ast::TsImportType it;
    const Token* c = QUARN_TRY(p.require_cur());
    if (c->type() == TokenType::Str) {
      ast::Lit lit = QUARN_TRY(p.parse_lit());
      it.arg = std::move(lit.as_str());
    } else {
      // An argument that is no string, such as the name in `import(foo)`, is reported and skipped
      // as one token. A string literal at its span takes its place, so the node has an argument
      // and parsing can go on to the `)`.
      Span s = p.cur_span();
      p.advance();
      p.emit_err(s, K::TS1141);
      it.arg = ast::Str(s, Atom(""), Atom("\"\""));
    }
    // A comma directly before the `)` is a trailing one and brings no attributes. After attributes
    // another comma is optional.
    if (p.eat(TokenType::Comma) && !p.is(TokenType::RParen)) {
      it.attributes = QUARN_TRY(parse_import_type_attributes());
      p.eat(TokenType::Comma);
    }
    QUARN_TRY(p.expect(TokenType::RParen));
    if (p.eat(TokenType::Dot)) it.qualifier = QUARN_TRY(parse_entity_name(false));
    if (p.is_bin(BinOpToken::Lt)) it.type_args = QUARN_TRY(parse_type_args());
    it.span = p.span_from(start);
    return it;
  }

  // At `{`: whether the token after it, read once and kept, can begin a
  // mapped type; only then is the longer look-ahead (rolled back) worth it.
  bool may_start_mapped_type() {
    const Token* n = p.peek_token();
    if (!n) return false;
    switch (n->type()) {
      case TokenType::LBracket:
        return true;
      case TokenType::BinOp:
        return n->bin_op() == BinOpToken::Add || n->bin_op() == BinOpToken::Sub;
      case TokenType::Word:
        return n->word_kind().is_known(ContextualWord::Readonly);
      default:
        return false;
    }
  }

  // Tells `{ [K in Keys]: T }` from `{ [key: string]: T }`: both begin with a bracket and a name,
  // and only the `in` after the name decides. `+readonly` and `-readonly` decide at once, as no
  // other member starts with a sign.
  bool is_start_of_mapped_type() {
    return look_ahead([&] {
      p.advance();  // {
      if (p.is_bin(BinOpToken::Add) || p.is_bin(BinOpToken::Sub)) {
        p.advance();
        return p.is_cw(ContextualWord::Readonly);
      }
      if (p.is_cw(ContextualWord::Readonly)) p.advance();
      if (!p.is(TokenType::LBracket)) return false;
      p.advance();
      if (!p.is_ident_ref()) return false;
      p.advance();
      return p.is_kw(Keyword::In);
    });
  }

  PResult<ast::Box<ast::TsType>> parse_mapped_type(BytePos start) {
    p.advance();  // {
    ast::TsMappedType mt;
    // `+readonly` gives Plus, `-readonly` Minus and the bare word True; with none of them the
    // field keeps its initial value. The `?` after the bracket is treated in the same way.
    if (p.is_bin(BinOpToken::Add) || p.is_bin(BinOpToken::Sub)) {
      mt.readonly =
          p.is_bin(BinOpToken::Add) ? ast::TruePlusMinus::Plus : ast::TruePlusMinus::Minus;
      p.advance();
      // expected_error takes the token by pointer, so it is a static and not a temporary.
      static const Token readonly_token = Token::word(Word::known(ContextualWord::Readonly));
      if (!p.eat_cw(ContextualWord::Readonly)) return Err{p.expected_error(&readonly_token)};
    } else if (p.eat_cw(ContextualWord::Readonly)) {
      mt.readonly = ast::TruePlusMinus::True;
    }
    QUARN_TRY(p.expect(TokenType::LBracket));
    BytePos tp_start = p.cur_pos();
    ast::IdentName name = QUARN_TRY(p.parse_ident_name());
    // The name and the type after `in` are stored as a type parameter with that type as its
    // constraint: `K in Keys` has the shape of `K extends Keys`.
    mt.type_param.name = make_ident(name.span, name.sym);
    if (!p.eat_kw(Keyword::In)) return unexpected_debug("in");
    mt.type_param.constraint = QUARN_TRY(parse_type());
    mt.type_param.span = p.span_from(tp_start);
    if (p.eat_cw(ContextualWord::As)) mt.name_type = QUARN_TRY(parse_type());
    QUARN_TRY(p.expect(TokenType::RBracket));
    if (p.is_bin(BinOpToken::Add) || p.is_bin(BinOpToken::Sub)) {
      mt.optional =
          p.is_bin(BinOpToken::Add) ? ast::TruePlusMinus::Plus : ast::TruePlusMinus::Minus;
      p.advance();
      QUARN_TRY(p.expect(TokenType::QuestionMark));
    } else if (p.eat(TokenType::QuestionMark)) {
      mt.optional = ast::TruePlusMinus::True;
    }
    if (p.is(TokenType::Colon)) {
      p.advance();
      mt.type_ann = QUARN_TRY(parse_type());
    }
    // A comma does not end a mapped type's member.
    if (p.cur_token() && !p.is(TokenType::RBrace) && !p.eat(TokenType::Semi) &&
        !p.had_line_break_before_cur())
      return Err{p.expected_error(static_token(TokenType::Semi))};
    QUARN_TRY(p.expect(TokenType::RBrace));
    mt.span = p.span_from(start);
    return box_type(ast::TsType(std::move(mt)));
  }

  // `Unexpected` naming the current token in its optional debug form.
  Err<ParseError> unexpected_debug(const char* expected) {
    std::string got = p.cur_token() ? "Some(" + display_token(*p.cur_token()) + ")" : "None";
    return p.fail(p.cur_span(), SyntaxError::unexpected(std::move(got), expected));
  }

  PResult<ast::Box<ast::TsType>> parse_tuple_type(BytePos start) {
    p.advance();  // [
    ast::TsTupleType tt;
    tt.elem_types = QUARN_TRY(parse_list<ast::TsTupleElement>(
        TsListKind::TupleElements, [&] { return parse_tuple_element(); }));
    QUARN_TRY(p.expect(TokenType::RBracket));
    tt.span = p.span_from(start);
    // Only the `T?` form makes an element optional here, not a `name?:` label.
    bool seen_optional = false;
    // `[A?, B]` fails because a required element follows an optional one. `[A?, ...B[]]` passes,
    // as a rest element may follow. `[a?: A, b: B]` passes as well, since the question mark is
    // then in the label and the type is not an optional type.
    for (auto& el : tt.elem_types) {
      if (el.ty->is_ts_optional_type())
        seen_optional = true;
      else if (seen_optional && !el.ty->is_ts_rest_type())
        return p.fail(tt.span, K::TsRequiredAfterOptional);
    }
    return box_type(ast::TsType(std::move(tt)));
  }

  PResult<ast::TsTupleElement> parse_tuple_element() {
    BytePos start = p.cur_pos();
    ast::TsTupleElement el;
    // A label: `name:`, `name?:`, `...name:`. After a word only `:` or `?`
    // can follow one: the token after it, read once and kept, tells most
    // elements apart without an attempt to roll back.
    const Token* c = p.cur_token();
    // The peek runs for words only. Other tokens, among them the `...` that may begin a label, go
    // to the attempt, which finds out by reading.
    const bool may_be_label = !c || c->type() != TokenType::Word || [&] {
      const Token* n = p.peek_token();
      return n && (n->type() == TokenType::Colon || n->type() == TokenType::QuestionMark);
    }();
    std::optional<ast::Pat> label;
    if (may_be_label)
      label = p.speculate<ast::Pat>([&]() -> PResult<ast::Pat> {
        // Trace for `[A?, B]`: the `?` after `A` makes a label possible, the attempt takes `A?`,
        // misses the colon and is undone, and `A?` is read below as an optional type. For `a?: A`
        // the colon is there, and the label's span is widened to include the `?`.
        std::optional<Span> dot3;
        if (p.is(TokenType::DotDotDot)) {
          p.advance();
          dot3 = p.prev_span();
        }
        ast::IdentName name = QUARN_TRY(p.parse_ident_name());
        ast::BindingIdent id = ast::binding_ident_from(name);
        if (p.eat(TokenType::QuestionMark)) {
          id.id.optional = true;
          id.id.span = Span(id.id.span.lo, p.prev_span().hi);
        }
        QUARN_TRY(p.expect(TokenType::Colon));
        if (!dot3) return ast::Pat(std::move(id));
        // The dots of `...rest: T[]` belong to the label, which becomes a rest pattern. The type
        // after the colon is then read as a plain type and not wrapped in a rest type.
        ast::RestPat r;
        r.span = p.span_from(start);
        r.dot3_token = *dot3;
        r.arg = ast::Box<ast::Pat>(ast::Pat(std::move(id)));
        return ast::Pat(std::move(r));
      });
    if (label) el.label = std::move(*label);
    // Reached with `...` still current when there was no label, as in `...T[]`. The attempt above
    // has given the dots back, and they now make a rest type.
    if (p.is(TokenType::DotDotDot)) {
      p.advance();
      ast::TsRestType r;
      r.type_ann = QUARN_TRY(parse_type());
      r.span = p.span_from(start);
      el.ty = box_type(ast::TsType(std::move(r)));
    } else {
      el.ty = QUARN_TRY(parse_type());
      if (p.eat(TokenType::QuestionMark)) {
        ast::TsOptionalType o;
        o.span = p.span_from(start);
        o.type_ann = std::move(el.ty);
        el.ty = box_type(ast::TsType(std::move(o)));
      }
    }
    el.span = p.span_from(start);
    return el;
  }

  // ---- type members

  PResult<ast::Box<ast::TsType>> parse_type_lit(BytePos start) {
    ast::TsTypeLit tl;
    tl.members = QUARN_TRY(parse_object_type_members());
    tl.span = p.span_from(start);
    return box_type(ast::TsType(std::move(tl)));
  }

  // Reads members up to the `}` and consumes it. If the input ends first the loop still stops,
  // because parse_type_member fails when there is no token.
  PResult<ast::Vec<ast::TsTypeElement>> parse_object_type_members() {
    QUARN_TRY(p.expect(TokenType::LBrace));
    ast::VecBuilder<ast::TsTypeElement> members;
    TypeCtxScope g(p, type_ctx(p.ctx()));
    while (!p.is(TokenType::RBrace)) members.push_back(QUARN_TRY(parse_type_member()));
    p.advance();
    return members.finish();
  }

  Status<ParseError> parse_member_separator() {
    // At most one separator is consumed. A `}`, a line break or the end of the input also ends a
    // member and is left in place, so the last member needs no separator.
    if (!p.cur_token() || p.eat(TokenType::Comma) || p.is(TokenType::RBrace) ||
        p.eat(TokenType::Semi) || p.had_line_break_before_cur())
      return ok();
    return Err{p.expected_error(static_token(TokenType::Semi))};
  }

  // The order of the tests matters. Call and construct signatures have no key, index signatures
  // share their `[` with computed keys, and `get` and `set` may be accessors or names. What is
  // left is a method if a `(` or `<` follows the key, otherwise a property.
  PResult<ast::TsTypeElement> parse_type_member() {
    BytePos start = p.cur_pos();
    if (p.is(TokenType::LParen) || p.is_bin(BinOpToken::Lt)) {
      ast::TsCallSignatureDecl cs;
      QUARN_TRY(parse_signature(cs.type_params, cs.params, cs.type_ann));
      QUARN_TRY(parse_member_separator());
      cs.span = p.span_from(start);
      return ast::TsTypeElement(std::move(cs));
    }
    // `new` starts a construct signature only before `(` or `<`. In `new: T` or `new?: T` it is
    // the name of a property, so the next token has to be seen before it is consumed.
    if (p.is_kw(Keyword::New) && look_ahead([&] {
          p.advance();
          return p.is(TokenType::LParen) || p.is_bin(BinOpToken::Lt);
        })) {
      p.advance();
      ast::TsConstructSignatureDecl cs;
      QUARN_TRY(parse_signature(cs.type_params, cs.params, cs.type_ann));
      QUARN_TRY(parse_member_separator());
      cs.span = p.span_from(start);
      return ast::TsTypeElement(std::move(cs));
    }
    // A plain name is never the known word `readonly`.
    const Token* first = p.cur_token();
    const bool readonly = first && Parser::is_plain_name(*first)
                              ? false
                              : QUARN_TRY(parse_modifier({"readonly"}, false)) == 0;
    if (auto idx = QUARN_TRY(try_parse_index_signature(start, readonly, false)))
      return ast::TsTypeElement(std::move(*idx));
    // Accessors are attempted: a form that fails is read again as a property or method.
    if (p.is_cw(ContextualWord::Get) || p.is_cw(ContextualWord::Set)) {
      // In `get x(): T` the attempt succeeds. In `get: T` or `get(): T` there is no key after the
      // word, the attempt fails, and `get` is read again below as the name of a property or
      // method.
      auto acc = p.speculate<ast::TsTypeElement>([&]() -> PResult<ast::TsTypeElement> {
        if (readonly) return p.fail(p.cur_span(), K::GetterSetterCannotBeReadonly);
        bool is_get = p.is_cw(ContextualWord::Get);
        p.advance();
        bool computed = false;
        BoxExpr key = QUARN_TRY(parse_member_key(computed));
        QUARN_TRY(p.expect(TokenType::LParen));
        if (is_get) {
          QUARN_TRY(p.expect(TokenType::RParen));
          ast::TsGetterSignature gs;
          if (p.is(TokenType::Colon)) gs.type_ann = QUARN_TRY(parse_type_ann());
          QUARN_TRY(parse_member_separator());
          gs.span = p.span_from(start);
          gs.key = std::move(key);
          gs.computed = computed;
          return ast::TsTypeElement(std::move(gs));
        }
        // The `(` is consumed already, because it was needed to recognise the accessor, so the
        // reader that starts after it is used. A setter without a parameter makes the attempt
        // fail.
        auto params = QUARN_TRY(parse_sig_params_after_paren());
        if (params.empty()) return p.fail(p.cur_span(), K::SetterParamRequired);
        QUARN_TRY(parse_member_separator());
        ast::TsSetterSignature ss;
        ss.span = p.span_from(start);
        ss.key = std::move(key);
        ss.computed = computed;
        ss.param = std::move(params[0]);
        return ast::TsTypeElement(std::move(ss));
      });
      if (acc) return std::move(*acc);
    }
    bool computed = false;
    BoxExpr key = QUARN_TRY(parse_member_key(computed));
    bool optional = p.eat(TokenType::QuestionMark);
    if (p.is(TokenType::LParen) || p.is_bin(BinOpToken::Lt)) {
      // `readonly` before a method is an error. It can be judged only here, after the key, when
      // the token that makes it a method is seen.
      if (readonly) return p.fail(p.cur_span(), K::ReadOnlyMethod);
      ast::TsMethodSignature ms;
      QUARN_TRY(parse_signature(ms.type_params, ms.params, ms.type_ann));
      QUARN_TRY(parse_member_separator());
      ms.span = p.span_from(start);
      ms.key = std::move(key);
      ms.computed = computed;
      ms.optional = optional;
      return ast::TsTypeElement(std::move(ms));
    }
    ast::TsPropertySignature ps;
    if (p.is(TokenType::Colon)) ps.type_ann = QUARN_TRY(parse_type_ann());
    QUARN_TRY(parse_member_separator());
    ps.span = p.span_from(start);
    ps.readonly = readonly;
    ps.key = std::move(key);
    ps.computed = computed;
    ps.optional = optional;
    return ast::TsTypeElement(std::move(ps));
  }

  // `computed` is set to true for a key in brackets and otherwise left alone, so callers have to
  // start with false.
  PResult<BoxExpr> parse_member_key(bool& computed) {
    if (p.is(TokenType::LBracket)) {
      p.advance();
      BoxExpr e;
      {
        // The key is an expression, so type mode is switched off and `in` is allowed as an
        // operator, whatever the surroundings say.
        ParseContext c = p.ctx();
        c.in_type = false;
        c.allow_in = true;
        TypeCtxScope g(p, c);
        e = QUARN_TRY(p.parse_assignment_expr());
      }
      QUARN_TRY(p.expect(TokenType::RBracket));
      computed = true;
      return e;
    }
    ParseContext c = p.ctx();
    // The flag covers the reading of the name only; the scope puts the context back on return,
    // before the member goes on with its type.
    c.in_property_name = true;
    TypeCtxScope g(p, c);
    const Token* t = p.cur_token();
    if (!t) return p.fail(Span(p.last_pos(), p.last_pos()), K::Eof);
    if (t->type() == TokenType::Str || t->type() == TokenType::Num) {
      ast::Lit lit = QUARN_TRY(p.parse_lit());
      return box_expr(ast::Expr(std::move(lit)));
    }
    if (t->type() == TokenType::Hash) {
      ast::PrivateName pn = QUARN_TRY(p.parse_private_name());
      // A private name is reported and still returned as the key, so the rest of the member is
      // parsed.
      p.emit_err(pn.span, K::PrivateNameInInterface);
      return box_expr(ast::Expr(std::move(pn)));
    }
    ast::IdentName n = QUARN_TRY(p.parse_ident_name());
    return box_expr(ast::Expr(make_ident(n.span, n.sym)));
  }

  // Fills the parts shared by call, construct and method signatures directly in the caller's node.
  // The separator after the signature is left to the caller, which sets its span afterwards.
  Status<ParseError> parse_signature(ast::Option<ast::Box<ast::TsTypeParamDecl>>& tps,
                                     ast::Vec<ast::TsFnParam>& params,
                                     ast::Option<ast::Box<ast::TsTypeAnn>>& ann) {
    if (p.is_bin(BinOpToken::Lt)) tps = QUARN_TRY(parse_type_params(false, true));
    params = QUARN_TRY(parse_sig_params());
    if (p.is(TokenType::Colon)) ann = QUARN_TRY(parse_return_type());
    return ok();
  }

  // `[name: T]: U` at the current `[`; nothing when it is not one.
  PResult<std::optional<ast::TsIndexSignature>> try_parse_index_signature(BytePos start,
                                                                          bool readonly,
                                                                          bool is_static) {
    using R = std::optional<ast::TsIndexSignature>;
    if (!p.ts() || !p.is(TokenType::LBracket)) return R();
    // The name has to be followed by `:` or `,`. In `[Symbol.iterator]: T` the next token is a
    // dot, so the member is read as one with a computed key.
    bool is_index = look_ahead([&] {
      p.advance();
      if (!p.is_ident_ref()) return false;
      p.advance();
      return p.is(TokenType::Colon) || p.is(TokenType::Comma);
    });
    if (!is_index) return R();
    p.advance();
    BytePos name_start = p.cur_pos();
    ast::IdentName n = QUARN_TRY(p.parse_ident_name());
    ast::BindingIdent bi = ast::binding_ident_from(n);
    // The annotation normally starts at the colon. With a comma in its place, which is reported
    // and skipped, it starts at the token after the comma, so that the span does not include it.
    BytePos type_start = p.cur_pos();
    if (p.is(TokenType::Comma)) {
      p.advance();
      p.emit_err(n.span, K::TS1096);
      type_start = p.cur_pos();
    } else {
      QUARN_TRY(p.expect(TokenType::Colon));
    }
    {
      TypeCtxScope g(p, type_ctx(p.ctx()));
      bi.type_ann = make_ann(type_start, QUARN_TRY(parse_type()));
    }
    // The identifier's span is widened to include its annotation, so it is set after the type has
    // been read and before the `]` is consumed.
    bi.id.span = p.span_from(name_start);
    QUARN_TRY(p.expect(TokenType::RBracket));
    ast::TsIndexSignature sig;
    sig.params.reserve(1);
    sig.params.push_back(ast::TsFnParam(std::move(bi)));
    if (p.is(TokenType::Colon)) sig.type_ann = QUARN_TRY(parse_type_ann());
    // The separator is consumed here, also when the signature stands in a class, so callers must
    // not ask for another.
    QUARN_TRY(parse_member_separator());
    sig.readonly = readonly;
    sig.is_static = is_static;
    sig.span = p.span_from(start);
    return R(std::move(sig));
  }

  // ---- declarations

  PResult<ast::Ident> parse_name_ident() {
    ast::IdentName n = QUARN_TRY(p.parse_ident_name());
    return make_ident(n.span, n.sym);
  }

  PResult<ast::Decl> parse_interface_decl(BytePos start) {
    // Names of built-in types that an interface may not take. One is reported and kept, and the
    // declaration is parsed to its end.
    static constexpr std::string_view kInvalid[] = {"string", "null",    "number",  "object",
                                                    "any",    "unknown", "boolean", "bigint",
                                                    "symbol", "void",    "never",   "intrinsic"};
    ast::TsInterfaceDecl d;
    d.id = QUARN_TRY(parse_name_ident());
    for (std::string_view bad : kInvalid)
      if (d.id.sym == bad) p.emit_err(d.id.span, K::TS2427);
    if (p.is_bin(BinOpToken::Lt)) d.type_params = QUARN_TRY(parse_type_params(true, false));
    if (p.eat_kw(Keyword::Extends)) d.extends = QUARN_TRY(parse_heritage_clause());
    if (p.is_kw(Keyword::Extends)) {
      // parse_heritage_clause stops at a second `extends`. It is reported once, and everything up
      // to the `{` is skipped so that the body can still be read.
      p.emit_err(p.cur_span(), K::TS1172);
      while (p.cur_token() && !p.is(TokenType::LBrace)) p.advance();
    }
    BytePos body_start = p.cur_pos();
    ast::TsInterfaceBody body;
    {
      TypeCtxScope g(p, type_ctx(p.ctx()));
      body.body = QUARN_TRY(parse_object_type_members());
    }
    body.span = p.span_from(body_start);
    d.body = std::move(body);
    d.span = p.span_from(start);
    return ast::Decl(ast::Box<ast::TsInterfaceDecl>(std::move(d)));
  }

  PResult<ast::Decl> parse_type_alias_decl(BytePos start) {
    ast::TsTypeAliasDecl d;
    d.id = QUARN_TRY(parse_name_ident());
    if (p.is_bin(BinOpToken::Lt)) d.type_params = QUARN_TRY(parse_type_params(true, false));
    {
      // The context is set before the `=` is consumed, since that lexes the first token of the
      // type. The scope ends before the semicolon is asked for.
      TypeCtxScope g(p, type_ctx(p.ctx()));
      if (!p.eat_assign_eq()) return unexpected_debug("=");
      d.type_ann = QUARN_TRY(parse_type());
    }
    QUARN_TRY(p.expect_semi());
    d.span = p.span_from(start);
    return ast::Decl(ast::Box<ast::TsTypeAliasDecl>(std::move(d)));
  }

  PResult<ast::Decl> parse_enum_decl(BytePos start, bool is_const) {
    ast::TsEnumDecl d;
    d.is_const = is_const;
    d.id = QUARN_TRY(parse_name_ident());
    QUARN_TRY(p.expect(TokenType::LBrace));
    d.members = QUARN_TRY(parse_list<ast::TsEnumMember>(TsListKind::EnumMembers,
                                                        [&] { return parse_enum_member(); }));
    QUARN_TRY(p.expect(TokenType::RBrace));
    d.span = p.span_from(start);
    return ast::Decl(ast::Box<ast::TsEnumDecl>(std::move(d)));
  }

  PResult<ast::TsEnumMember> parse_enum_member() {
    BytePos start = p.cur_pos();
    ast::TsEnumMember m;
    const Token* c = QUARN_TRY(p.require_cur());
    switch (c->type()) {
      case TokenType::Str: {
        ast::Lit lit = QUARN_TRY(p.parse_lit());
        m.id = ast::TsEnumMemberId(std::move(lit.as_str()));
        break;
      }
      case TokenType::Num: {
        SpannedToken t = p.bump();
        // A numeric name is reported and kept as a string with the number's decimal form. `0x10`
        // has the value 16, so the name is `16`, while its raw text is the source spelling in
        // quotes, `"0x10"`.
        std::string raw = "\"" + std::string(t.token.raw().str()) + "\"";
        p.emit_err(t.span, K::TS2452);
        m.id = ast::TsEnumMemberId(
            ast::Str(t.span, Atom(shortest_decimal(t.token.num_value())), Atom(raw)));
        break;
      }
      case TokenType::LBracket: {
        p.advance();
        // A computed name is parsed only to get past it: the expression is dropped and an
        // identifier that spans the brackets takes its place. The error is placed before the `]`
        // is consumed, so it covers the part from the bracket to the end of the expression.
        BoxExpr e;
        {
          ParseContext cc = p.ctx();
          cc.in_type = false;
          cc.allow_in = true;
          TypeCtxScope g(p, cc);
          e = QUARN_TRY(p.parse_expr());
        }
        p.emit_err(p.span_from(start), K::TS1164);
        QUARN_TRY(p.expect(TokenType::RBracket));
        m.id = ast::TsEnumMemberId(make_ident(p.span_from(start), cached_empty_atom()));
        break;
      }
      default:
        m.id = ast::TsEnumMemberId(QUARN_TRY(parse_name_ident()));
        break;
    }
    if (p.eat_assign_eq()) {
      // The value is an expression, so type mode is off and `in` is allowed while it is read.
      ParseContext cc = p.ctx();
      cc.in_type = false;
      cc.allow_in = true;
      TypeCtxScope g(p, cc);
      m.init = QUARN_TRY(p.parse_assignment_expr());
    } else if (p.cur_token() && !p.is(TokenType::Comma) && !p.is(TokenType::RBrace)) {
      // `A B`: the stray token stands for the missing comma.
      BytePos at = p.cur_pos();
      // parse_list asks for a comma next. Changing the current token into one lets it eat the
      // token and go on, so a single slip gives one error and not a failed enum.
      p.replace_cur_token(TokenType::Comma);
      p.emit_err(Span(at, at), K::TS1005);
    }
    m.span = p.span_from(start);
    return m;
  }

  // The shortest text that reads back as the same double, never with an exponent.
  static std::string shortest_decimal(double v) {
    // The limits of -400 and 400 lie outside the range of a double, whose powers of ten run from
    // about -324 to 308. The exponent form is therefore not used: 1e21 gives a 1 and 21 zeros. The
    // longest output is some 340 characters, which fits the buffer.
    static const double_conversion::DoubleToStringConverter conv(
        double_conversion::DoubleToStringConverter::NO_FLAGS, "inf", "NaN", 'e', -400, 400, 0, 0);
    char buf[512];
    double_conversion::StringBuilder sb(buf, sizeof buf);
    conv.ToShortest(v, &sb);
    return std::string(sb.Finalize());
  }

  PResult<ast::TsModuleBlock> parse_module_block() {
    BytePos start = p.cur_pos();
    QUARN_TRY(p.expect(TokenType::LBrace));
    ast::TsModuleBlock b;
    {
      ParseContext c = p.ctx();
      c.in_type = false;
      TypeCtxScope g(p, c);
      // A label outside the block is not visible to statements inside it, so the body starts with
      // an empty set. The result is held in `items` and the labels are put back before it is
      // tested, which restores them after a failure too.
      LabelSet labels = std::exchange(p.state().labels, {});
      // Namespaces nest through module items, which bypass the statement guard.
      auto items =
          ensure_sufficient_stack([&] { return p.parse_module_items(false, TokenType::RBrace); });
      p.state().labels = std::move(labels);
      if (items.is_err()) return Err{std::move(items).error()};
      b.body = std::move(items).value();
    }
    b.span = p.span_from(start);
    return b;
  }

  // `A.B.C { ... }`: a module declaration for A whose body nests the rest.
  PResult<ast::Decl> parse_namespace_decl(BytePos start) {
    ast::TsModuleDecl d;
    d.id = ast::TsModuleName(QUARN_TRY(parse_name_ident()));
    d.body = QUARN_TRY(parse_namespace_body());
    d.span = p.span_from(start);
    return ast::Decl(ast::Box<ast::TsModuleDecl>(std::move(d)));
  }

  // Nested and dotted namespaces recurse through here.
  PResult<ast::TsNamespaceBody> parse_namespace_body() {
    if (!p.eat(TokenType::Dot)) return ast::TsNamespaceBody(QUARN_TRY(parse_module_block()));
    // Each inner namespace starts at its own name, while the outermost one starts at the keyword
    // or at `declare`.
    BytePos inner_start = p.cur_pos();
    ast::TsNamespaceDecl nd;
    nd.id = QUARN_TRY(parse_name_ident());
    nd.body = ast::Box<ast::TsNamespaceBody>(
        QUARN_TRY(ensure_sufficient_stack([&] { return parse_namespace_body(); })));
    nd.span = p.span_from(inner_start);
    return ast::TsNamespaceBody(std::move(nd));
  }

  // At `global` or a string literal.
  PResult<ast::Decl> parse_ambient_module_decl(BytePos start) {
    ast::TsModuleDecl d;
    const Token* c = QUARN_TRY(p.require_cur());
    if (p.is_cw(ContextualWord::Global)) {
      d.id = ast::TsModuleName(QUARN_TRY(parse_name_ident()));
      d.global = true;
    } else if (c->type() == TokenType::Str) {
      ast::Lit lit = QUARN_TRY(p.parse_lit());
      d.id = ast::TsModuleName(std::move(lit.as_str()));
    } else {
      return p.unexpected("global or a string literal");
    }
    if (p.is(TokenType::LBrace))
      d.body = ast::TsNamespaceBody(QUARN_TRY(parse_module_block()));
    else
      QUARN_TRY(p.expect_semi());
    d.span = p.span_from(start);
    return ast::Decl(ast::Box<ast::TsModuleDecl>(std::move(d)));
  }

  // A declaration named by a contextual word. With `next` the word is the
  // current token; otherwise it has been consumed. Nothing, with nothing
  // consumed, when the word names none here.
  PResult<std::optional<ast::Decl>> parse_contextual_decl(BytePos start,
                                                          ast::Vec<ast::Decorator>& decos,
                                                          std::string_view word, bool next) {
    using R = std::optional<ast::Decl>;
    // The word is mapped to a kind first, so that a word that names no declaration returns before
    // a token is touched.
    enum { Abstract, Enum, Interface, Module, Namespace, Type, None } kind = None;
    if (word == "abstract") kind = Abstract;
    if (word == "enum") kind = Enum;
    if (word == "interface") kind = Interface;
    if (word == "module") kind = Module;
    if (word == "namespace") kind = Namespace;
    if (word == "type") kind = Type;
    if (kind == None) return R();
    // With `next`, after `declare`, the word is consumed without a look at what follows, as
    // `declare` has already set the course. Only `module` on a new line is refused.
    if (next) {
      if (kind == Module && p.had_line_break_before_cur()) return R();
      p.advance();
    } else {
      // The word has been consumed by parse_decl_at_word, and the token after it tells a
      // declaration from ordinary code: `type Foo = ...` holds, while `type = 5` and
      // `module.exports` do not. On a no, that caller puts the word back.
      bool holds = false;
      switch (kind) {
        case Abstract:
          holds = p.is_kw(Keyword::Class) && !p.had_line_break_before_cur();
          break;
        case Enum:
        case Interface:
        case Namespace:
          holds = p.is_ident_ref();
          break;
        case Module:
          holds = !p.had_line_break_before_cur() && (p.is(TokenType::Str) || p.is_ident_ref());
          break;
        case Type:
          holds = !p.had_line_break_before_cur() && p.is_ident_ref();
          break;
        case None:
          break;
      }
      if (!holds) return R();
    }
    switch (kind) {
      case Abstract:
        // The decorators are moved only here, where a class is sure to follow, so a return without
        // a declaration leaves them with the caller.
        return R(QUARN_TRY(p.parse_class_decl(start, start, std::move(decos), true)));
      case Enum:
        return R(QUARN_TRY(parse_enum_decl(start, false)));
      case Interface:
        return R(QUARN_TRY(parse_interface_decl(start)));
      case Module:
        // With `next` the word `module` is consumed by now and this test looks at the token after
        // it. The empty result makes parse_decl_at_word roll back to the start.
        if (p.had_line_break_before_cur()) return R();
        QUARN_TRY(p.require_cur());
        if (p.is(TokenType::Str)) return R(QUARN_TRY(parse_ambient_module_decl(start)));
        return R(QUARN_TRY(parse_namespace_decl(start)));
      case Namespace:
        return R(QUARN_TRY(parse_namespace_decl(start)));
      case Type:
        return R(QUARN_TRY(parse_type_alias_decl(start)));
      case None:
        break;
    }
    return R();
  }

  // After `declare`: the declaration it makes ambient, or nothing.
  PResult<std::optional<ast::Decl>> parse_declare_decl(BytePos start, Span declare_span,
                                                       ast::Vec<ast::Decorator>& decos) {
    using R = std::optional<ast::Decl>;
    // A `declare` inside an ambient context is reported unless the syntax is that of a declaration
    // file. Parsing goes on in both cases.
    if (p.ctx().in_declare && !p.syntax().ts.dts) p.emit_err(declare_span, K::TS1038);
    ParseContext c = p.ctx();
    // Set for the whole declaration, so whatever is nested in it is read as ambient too.
    c.in_declare = true;
    TypeCtxScope g(p, c);
    R d;
    const Token* t = p.cur_token();
    if (!t || t->type() != TokenType::Word) return R();
    if (p.is_kw(Keyword::Function)) {
      d = QUARN_TRY(p.parse_fn_decl(start, false, std::move(decos)));
    } else if (p.is_kw(Keyword::Class)) {
      d = QUARN_TRY(p.parse_class_decl(start, start, std::move(decos), false));
    } else if (p.is_kw(Keyword::Const) && p.peek_token() &&
               p.peek_token()->type() == TokenType::Word &&
               p.peek_token()->word_kind().is_known(ContextualWord::Enum)) {
      // `const enum` has to be tested before the variable forms, or `enum` would be taken for the
      // name of a constant. The two advances skip both words.
      p.advance();
      p.advance();
      d = QUARN_TRY(parse_enum_decl(start, true));
    } else if (p.is_kw(Keyword::Var) || p.is_kw(Keyword::Let) || p.is_kw(Keyword::Const)) {
      d = ast::Decl(QUARN_TRY(p.parse_var_stmt(false)));
    } else if (p.is_cw(ContextualWord::Global)) {
      d = QUARN_TRY(parse_ambient_module_decl(start));
    } else {
      Atom text = word_as_atom(t->word());
      d = QUARN_TRY(parse_contextual_decl(start, decos, text.str(), true));
    }
    // The parsers below do not know about `declare`, so the flag is added to the finished node.
    if (d) mark_ambient(*d, start);
    return d;
  }

  // Sets `declare` and moves the start of the span to `start`.
  void mark_ambient(ast::Decl& d, BytePos start) {
    auto widen = [&](Span& s) { s = Span(start, s.hi); };
    switch (d.kind()) {
      case ast::Decl::Kind::Class:
        d.as_class().declare = true;
        widen(d.as_class().class_->span);
        break;
      case ast::Decl::Kind::Fn:
        d.as_fn().declare = true;
        widen(d.as_fn().function->span);
        break;
      case ast::Decl::Kind::Var:
        d.as_var()->declare = true;
        widen(d.as_var()->span);
        break;
      case ast::Decl::Kind::Using:
        internal_error(
            "internal error: entered unreachable code: Using is not a valid declaration for "
            "`declare` keyword");
      case ast::Decl::Kind::TsInterface:
        d.as_ts_interface()->declare = true;
        widen(d.as_ts_interface()->span);
        break;
      case ast::Decl::Kind::TsTypeAlias:
        d.as_ts_type_alias()->declare = true;
        widen(d.as_ts_type_alias()->span);
        break;
      case ast::Decl::Kind::TsEnum:
        d.as_ts_enum()->declare = true;
        widen(d.as_ts_enum()->span);
        break;
      case ast::Decl::Kind::TsModule:
        d.as_ts_module()->declare = true;
        widen(d.as_ts_module()->span);
        break;
    }
  }

  // At a word that may start a TypeScript declaration (`declare`, `global`,
  // a contextual word, `const enum`). Nothing, with nothing consumed, otherwise.
  PResult<std::optional<ast::Decl>> parse_decl_at_word(BytePos start,
                                                       ast::Vec<ast::Decorator>& decos) {
    using R = std::optional<ast::Decl>;
    const Token* t = p.cur_token();
    if (!t || t->type() != TokenType::Word) return R();
    if (p.is_kw(Keyword::Const)) {
      const Token* n = p.peek_token();
      if (!n || n->type() != TokenType::Word || !n->word_kind().is_known(ContextualWord::Enum))
        return R();
      // Up to here `const` was only peeked past, so the return above needs no rollback.
      p.advance();
      p.advance();
      return R(QUARN_TRY(parse_enum_decl(start, true)));
    }
    if (!t->word_kind().is_ident()) return R();
    // The text is read before advance, which replaces the token it comes from.
    Atom text = word_as_atom(t->word());
    Parser::Checkpoint cp = p.checkpoint();
    p.advance();
    R d;
    if (text == std::string_view("declare")) {
      d = QUARN_TRY(parse_declare_decl(start, p.prev_span(), decos));
    } else if (text == std::string_view("global")) {
      // `global` opens a declaration only before a `{`. Otherwise `d` stays empty and the word is
      // read as a name. The identifier is made from the consumed word, whose span is the previous
      // one.
      if (p.is(TokenType::LBrace)) {
        ast::TsModuleDecl m;
        m.id = ast::TsModuleName(make_ident(p.prev_span(), text));
        m.global = true;
        m.body = ast::TsNamespaceBody(QUARN_TRY(parse_module_block()));
        m.span = p.span_from(start);
        d = ast::Decl(ast::Box<ast::TsModuleDecl>(std::move(m)));
      }
    } else {
      d = QUARN_TRY(parse_contextual_decl(start, decos, text.str(), false));
    }
    if (!d) p.restore(std::move(cp));
    return d;
  }

  // After `import [type] x`, at `=`.
  PResult<ast::ModuleDecl> parse_import_equals(BytePos start, ast::Ident id, bool is_export,
                                               bool is_type_only) {
    if (!p.eat_assign_eq()) return Err{p.expected_error(assign_token())};
    ast::TsImportEqualsDecl d;
    d.id = std::move(id);
    d.is_export = is_export;
    d.is_type_only = is_type_only;
    // `require` is special only before a `(`. In `import x = require.y` it is the first part of an
    // entity name and goes to the branch below.
    if (p.is_cw(ContextualWord::Require) && p.peek_is(TokenType::LParen)) {
      BytePos rs = p.cur_pos();
      p.advance();
      p.advance();
      const Token* c = QUARN_TRY(p.require_cur());
      if (c->type() != TokenType::Str) return p.unexpected("a string literal");
      ast::Lit lit = QUARN_TRY(p.parse_lit());
      QUARN_TRY(p.expect(TokenType::RParen));
      ast::TsExternalModuleRef r;
      r.expr = std::move(lit.as_str());
      r.span = p.span_from(rs);
      d.module_ref = ast::TsModuleRef(std::move(r));
    } else {
      d.module_ref = ast::TsModuleRef(QUARN_TRY(parse_entity_name(false)));
    }
    QUARN_TRY(p.expect_semi());
    d.span = p.span_from(start);
    return ast::ModuleDecl(ast::Box<ast::TsImportEqualsDecl>(std::move(d)));
  }
};

// ---- hooks called by the ECMAScript productions

void Parser::split_lshift() {
  QUARN_ASSERT(cur_ && cur_->token.type() == TokenType::BinOp &&
               cur_->token.bin_op() == BinOpToken::LShift);
  Span s = cur_->span;
  prev_span_ = Span(s.lo, s.lo + 1);
  cur_->token = Token::bin_op(BinOpToken::Lt);
  cur_->span = Span(s.lo + 1, s.hi);
  cur_->had_line_break = false;
}

PResult<ast::Box<ast::TsType>> Parser::ts_parse_type() {
  return TsGrammar(*this).parse_type();
}

PResult<ast::Box<ast::TsTypeAnn>> Parser::ts_parse_type_ann() {
  return TsGrammar(*this).parse_type_ann();
}

PResult<ast::Box<ast::TsTypeAnn>> Parser::ts_parse_return_type() {
  return TsGrammar(*this).parse_return_type();
}

PResult<ast::Box<ast::TsTypeParamInstantiation>> Parser::ts_parse_type_args() {
  return TsGrammar(*this).parse_type_args();
}

PResult<ast::Box<ast::TsTypeParamInstantiation>> Parser::ts_read_type_args() {
  return TsGrammar(*this).read_type_args();
}

ast::Option<ast::Box<ast::TsTypeParamInstantiation>> Parser::ts_try_parse_type_args() {
  return TsGrammar(*this).try_parse_type_args();
}

ast::Option<ast::Box<ast::TsTypeParamInstantiation>> Parser::ts_try_parse_call_type_args(
    bool for_new) {
  return TsGrammar(*this).try_parse_call_type_args(for_new);
}

PResult<ast::Box<ast::TsTypeParamDecl>> Parser::ts_parse_type_params(bool permit_in_out,
                                                                     bool permit_const) {
  return TsGrammar(*this).parse_type_params(permit_in_out, permit_const);
}

PResult<ast::Option<ast::Box<ast::TsTypeParamDecl>>> Parser::ts_try_parse_type_params(
    bool permit_in_out, bool permit_const) {
  // Gives an empty option, and consumes nothing, outside TypeScript or when no `<` is there. An
  // error therefore always comes from a list that was begun.
  if (!ts() || !(is_bin(BinOpToken::Lt) || is(TokenType::JSXTagStart)))
    return ast::Option<ast::Box<ast::TsTypeParamDecl>>();
  return ast::Option<ast::Box<ast::TsTypeParamDecl>>(
      QUARN_TRY(TsGrammar(*this).parse_type_params(permit_in_out, permit_const)));
}

std::optional<BoxExpr> Parser::ts_try_parse_generic_arrow(BytePos start, bool is_async,
                                                          bool permit_const) {
  return TsGrammar(*this).try_parse_generic_arrow(start, is_async, permit_const);
}

PResult<ast::Vec<ast::TsExprWithTypeArgs>> Parser::ts_parse_heritage_clause() {
  return TsGrammar(*this).parse_heritage_clause();
}

PResult<int> Parser::ts_parse_modifier(std::initializer_list<std::string_view> allowed,
                                       bool stop_on_static_block) {
  return TsGrammar(*this).parse_modifier(allowed, stop_on_static_block);
}

PResult<std::optional<ast::TsIndexSignature>> Parser::ts_try_parse_index_signature(BytePos start,
                                                                                   bool readonly,
                                                                                   bool is_static) {
  return TsGrammar(*this).try_parse_index_signature(start, readonly, is_static);
}

PResult<std::optional<ast::Decl>> Parser::ts_try_parse_decl(BytePos start,
                                                            ast::Vec<ast::Decorator>& decorators) {
  if (!ts()) return std::optional<ast::Decl>();
  return TsGrammar(*this).parse_decl_at_word(start, decorators);
}

PResult<ast::Decl> Parser::ts_parse_const_enum(BytePos start) {
  // Skips one token, the `enum`: the `const` must have been consumed before and `start` must point
  // to it.
  advance();
  return TsGrammar(*this).parse_enum_decl(start, true);
}

// Changes the kind of the current token in place. Its span stays, nothing is consumed, and the
// text it stood for is lost. The line break flag is cleared with it, so the new token counts as
// standing on the same line.
void Parser::replace_cur_token(TokenType t) {
  QUARN_ASSERT(cur_.has_value());
  cur_->token = Token(t);
  cur_->had_line_break = false;
}

PResult<ast::ModuleDecl> Parser::ts_parse_import_equals(BytePos start, ast::Ident id,
                                                        bool is_export, bool is_type_only) {
  return TsGrammar(*this).parse_import_equals(start, std::move(id), is_export, is_type_only);
}

PResult<BoxExpr> Parser::ts_parse_type_assertion(BytePos start) {
  // `<T>expr` and `<const>expr` in files without JSX.
  if (peek_is_kw(Keyword::Const)) {
    // The first advance skips the `<`, the second `const`. Only a `>` may follow, so `<const T>`
    // fails here and is not taken for an assertion.
    advance();
    advance();
    if (!is_bin(BinOpToken::Gt)) return Err{expected_error(bin_token(BinOpToken::Gt))};
    // An operand follows the `>`, so the flag is set before advance lexes the token after it.
    input_.set_expr_allowed(true);
    advance();
    BoxExpr expr = QUARN_TRY(parse_unary_expr());
    ast::TsConstAssertion ca;
    ca.span = span_from(start);
    ca.expr = std::move(expr);
    return box_expr(ast::Expr(std::move(ca)));
  }
  TsGrammar g(*this);
  ast::Box<ast::TsType> type;
  {
    // The type context is set before the `<` is skipped, because that lexes the first token of the
    // type. It ends before the `>` is consumed, which puts the operand in the expression context
    // again.
    CtxGuard cg(this, type_ctx(ctx()));
    advance();
    type = QUARN_TRY(g.parse_type());
  }
  if (!is_bin(BinOpToken::Gt)) return Err{expected_error(bin_token(BinOpToken::Gt))};
  input_.set_expr_allowed(true);
  advance();
  // The operand is a unary expression, so `<T>a + b` asserts `a` alone and adds `b` to it.
  BoxExpr expr = QUARN_TRY(parse_unary_expr());
  ast::TsTypeAssertion ta;
  ta.span = span_from(start);
  ta.expr = std::move(expr);
  ta.type_ann = std::move(type);
  return box_expr(ast::Expr(std::move(ta)));
}

void Parser::ts_set_pat_type_ann(ast::Pat& pat, ast::Box<ast::TsTypeAnn> ann) {
  // The end of the annotation is noted before `ann` is moved into the pattern. An identifier gets
  // the annotation and keeps its span; array, object and rest patterns are widened to the
  // annotation's end.
  Span as = ann->span;
  switch (pat.kind()) {
    case ast::Pat::Kind::Ident:
      pat.as_ident().type_ann = std::move(ann);
      break;
    case ast::Pat::Kind::Array:
      pat.as_array().type_ann = std::move(ann);
      pat.as_array().span = Span(pat.as_array().span.lo, as.hi);
      break;
    case ast::Pat::Kind::Object:
      pat.as_object().type_ann = std::move(ann);
      pat.as_object().span = Span(pat.as_object().span.lo, as.hi);
      break;
    case ast::Pat::Kind::Rest:
      pat.as_rest().type_ann = std::move(ann);
      pat.as_rest().span = Span(pat.as_rest().span.lo, as.hi);
      break;
    default:
      break;
  }
}

// The TypeScript steps of the expression productions live here, out of the
// frames of the recursive expression parsers.

PResult<BoxExpr> Parser::ts_parse_as_or_satisfies(BoxExpr left) {
  // Which of the two operators it is must be noted before the word is consumed. The caller has
  // checked that it is `as` or `satisfies`, so not being `as` is enough to mean `satisfies`.
  bool is_as = is_cw(ContextualWord::As);
  BytePos start = ast::span_of(*left).lo;
  advance();
  BoxExpr out;
  // `const` is special only after `as`. After `satisfies` it goes to the type parser like any
  // other token.
  if (is_as && is_kw(Keyword::Const)) {
    advance();
    ast::TsConstAssertion ca;
    ca.span = span_from(start);
    ca.expr = std::move(left);
    out = box_expr(ast::Expr(std::move(ca)));
  } else {
    ast::Box<ast::TsType> type = QUARN_TRY(ts_parse_type());
    if (is_as) {
      ast::TsAsExpr as;
      as.span = span_from(start);
      as.expr = std::move(left);
      as.type_ann = std::move(type);
      out = box_expr(ast::Expr(std::move(as)));
    } else {
      ast::TsSatisfiesExpr sat;
      sat.span = span_from(start);
      sat.expr = std::move(left);
      sat.type_ann = std::move(type);
      out = box_expr(ast::Expr(std::move(sat)));
    }
  }
  input_.set_expr_allowed(false);
  return out;
}

PResult<std::optional<BoxExpr>> Parser::ts_parse_type_args_suffix(BytePos start, BoxExpr& callee,
                                                                  bool no_call) {
  using R = std::optional<BoxExpr>;
  // A call is tried first, since `f<T>(x)` would otherwise have to be refused as an instantiation.
  // With no_call only the instantiation is tried, and arguments it refuses before a `(` can wait
  // in the stash for the caller. `callee` is moved only into a finished node, so an empty result
  // leaves it usable.
  if (!no_call) {
    auto targs = ts_try_parse_call_type_args(false);
    if (targs && is(TokenType::BackQuote))
      return R(QUARN_TRY(parse_tagged_tpl(std::move(callee), std::move(targs))));
    if (targs) {
      auto args = QUARN_TRY(parse_args());
      // An optional chain (looking through non-null assertions) stays one.
      const ast::Expr* base = &*callee;
      while (base->is_ts_non_null()) base = &*base->as_ts_non_null().expr;
      // `a?.b<T>(x)` and `a?.b!<T>(x)` continue the chain: the call becomes the base of a new
      // optional chain node, so it is still skipped when `a` is null or undefined.
      if (base->is_opt_chain()) {
        ast::OptCall oc;
        oc.span = span_from(start);
        oc.callee = std::move(callee);
        oc.args = std::move(args);
        oc.type_args = std::move(targs);
        ast::OptChainExpr chain;
        chain.span = span_from(start);
        chain.base = ast::Box<ast::OptChainBase>(ast::OptChainBase(std::move(oc)));
        return R(box_expr(ast::Expr(std::move(chain))));
      }
      ast::CallExpr call;
      call.span = span_from(start);
      call.callee = ast::Callee(std::move(callee));
      call.args = std::move(args);
      call.type_args = std::move(targs);
      return R(box_expr(ast::Expr(std::move(call))));
    }
  }
  auto inst = ts_try_parse_type_args();
  if (!inst) return R();
  ast::TsInstantiation ti;
  ti.span = span_from(start);
  ti.expr = std::move(callee);
  ti.type_args = std::move(inst.value());
  return R(box_expr(ast::Expr(std::move(ti))));
}

std::optional<BoxExpr> Parser::ts_try_parse_async_generic_arrow(BytePos start) {
  // The checkpoint is taken at `async`. The inner attempt rolls back only as far as the `<`, so
  // the word itself has to be given back here.
  Checkpoint cp = checkpoint();
  advance();
  if (auto arrow = ts_try_parse_generic_arrow(start, true, true)) return arrow;
  restore(std::move(cp));
  return std::nullopt;
}

ast::Option<ast::Box<ast::TsTypeAnn>> Parser::ts_try_parse_arrow_return_type(bool is_async) {
  // In the consequent of a conditional, `(a): b => c` is an arrow only when
  // the `:` of the conditional follows it.
  bool in_consequent = ctx().in_cond_expr && ctx().will_expect_colon_for_cond;
  auto rt = speculate<ast::Box<ast::TsTypeAnn>>([&]() -> PResult<ast::Box<ast::TsTypeAnn>> {
    auto t = QUARN_TRY(ts_parse_return_type());
    // The arrow must follow the type but is left for the caller to consume.
    if (!is(TokenType::Arrow)) return unexpected("=>");
    // In `a ? (b) : c => d` the body `d` is not followed by a colon, so the first `:` belongs to
    // the conditional and the return type is refused. In `a ? (b): c => d : e` a colon follows and
    // `c` is the return type. The body is read here only to find that colon and is rolled back;
    // the caller reads it again.
    if (in_consequent) {
      Checkpoint cp = checkpoint();
      advance();
      auto body = parse_arrow_fn_body(is_async, false);
      bool colon_follows = body.is_ok() && is(TokenType::Colon);
      restore(std::move(cp));
      if (!colon_follows) return unexpected(":");
    }
    return t;
  });
  if (!rt) return ast::None;
  return std::move(*rt);
}

PResult<ast::Option<ast::Accessibility>> Parser::parse_access_modifier() {
  // The switch goes by position in this list, in which `protected` comes before `private`, unlike
  // in parse_type_param. `in` and `out` are listed only to be reported: they are consumed, and the
  // result is the same as for no modifier.
  int m = QUARN_TRY(ts_parse_modifier({"public", "protected", "private", "in", "out"}, false));
  switch (m) {
    case 0:
      return ast::Option<ast::Accessibility>(ast::Accessibility::Public);
    case 1:
      return ast::Option<ast::Accessibility>(ast::Accessibility::Protected);
    case 2:
      return ast::Option<ast::Accessibility>(ast::Accessibility::Private);
    case 3:
    case 4:
      emit_err(prev_span(), SyntaxError::with_atom(K::TS1274, m == 3 ? "in" : "out"));
      break;
    default:
      break;
  }
  return ast::Option<ast::Accessibility>();
}

}  // namespace quarn::ecma
