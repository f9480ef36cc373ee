// Object literals and property names.

#include "parser/parser.h"

namespace quarn::ecma {

namespace {

// The key of a `__proto__: value` member (a name or a string, not computed, no shorthand).
const ast::PropName* proto_key(const ast::PropOrSpread& p) {
  // Spreads, methods and shorthand members give null, and so does the computed key in
  // `["__proto__"]: v`. The result points into `p`, so use it before the list that holds `p`
  // changes.
  if (!p.is_prop() || !p.as_prop()->is_key_value()) return nullptr;
  const ast::PropName& k = p.as_prop()->as_key_value().key;
  bool is_proto = (k.is_ident() && k.as_ident().sym == std::string_view("__proto__")) ||
                  (k.is_str() && k.as_str().value == std::string_view("__proto__"));
  return is_proto ? &k : nullptr;
}

}  // namespace

// Reads an object literal whose opening brace is the current token; callers check for the brace,
// as it is skipped unseen here. The same text may later prove to be a pattern, so a doubled
// `__proto__` and a trailing comma are recorded in the parser state under the literal's start
// position instead of being reported.
PResult<BoxExpr> Parser::parse_object_lit() {
  ParseContext cc = ctx();
  // Inside the braces a colon belongs to a property, so the flag set for an enclosing conditional
  // is cleared until the guard ends.
  cc.will_expect_colon_for_cond = false;
  CtxGuard g(this, cc);
  QUARN_TRY(require_cur());
  BytePos start = cur_pos();
  advance();
  ast::ObjectLit obj;
  ShortList<ast::PropOrSpread, 4> props;
  std::optional<Span> trailing;
  int protos = 0;
  for (;;) {
    if (eat(TokenType::RBrace)) break;
    props.push_back(QUARN_TRY(parse_object_prop()));
    // `__proto__: v` sets the prototype: twice is an error, unless this becomes a pattern.
    if (const ast::PropName* k = proto_key(props.back())) {
      // Testing for exactly 2 records the second `__proto__` once; a third one adds nothing.
      if (++protos == 2) state().proto_twice.record(start.value, ast::span_of(*k));
    }
    // The brace is left for the eat at the top of the loop. For `{ a, b, }` the comma after `b` is
    // eaten, the brace is seen, and prev_span() is the span of that last comma.
    if (is(TokenType::RBrace)) continue;
    QUARN_TRY(expect(TokenType::Comma));
    if (is(TokenType::RBrace)) trailing = prev_span();
  }
  obj.props = props.finish();
  obj.span = span_from(start);
  if (trailing) state().trailing_commas.record(start.value, *trailing);
  return box_expr(ast::Expr(std::move(obj)));
}

// Reads a key: a word, a string, a number, a bigint or a computed `[expr]`. Reserved words pass
// without an error, since `{ class: 1 }` is valid; parse_object_prop rejects them where the key is
// also a reference.
PResult<ast::PropName> Parser::parse_prop_name() {
  // A name read already: read in place, and nothing below would read the context set for it.
  if (cur_ && cur_->token.type() == TokenType::Word) {
    const Token& c = cur_->token;
    // `c` refers to the token stored in cur_, which advance() replaces, so the name and span are
    // copied out first.
    const Atom sym = c.word_kind().is_other() ? c.word().other : word_as_atom(c.word());
    const Span span = cur_->span;
    advance();
    return ast::PropName(ast::IdentName(span, sym));
  }
  ParseContext cc = ctx();
  // Reached when no token is loaded yet or it is not a word. In the first case require_cur() reads
  // the token with this flag set.
  cc.in_property_name = true;
  CtxGuard g(this, cc);
  const Token* c = QUARN_TRY(require_cur());
  BytePos start = cur_pos();
  switch (c->type()) {
    case TokenType::Word: {
      // Read in place: no copy of the token, and no call for a plain name.
      const Atom sym = c->word_kind().is_other() ? c->word().other : word_as_atom(c->word());
      advance();
      return ast::PropName(ast::IdentName(span_from(start), sym));
    }
    case TokenType::Str:
    case TokenType::Num:
    case TokenType::BigInt: {
      ast::Lit lit = QUARN_TRY(parse_lit());
      if (lit.is_str()) return ast::PropName(std::move(lit.as_str()));
      if (lit.is_num()) return ast::PropName(std::move(lit.as_num()));
      // The case labels let in three kinds of literal, so what is left here is a bigint.
      return ast::PropName(std::move(lit.as_big_int()));
    }
    case TokenType::LBracket: {
      advance();
      BytePos inner = cur_pos();
      BoxExpr key;
      {
        // Brackets delimit the key, so `in` is an ordinary operator inside them even where the
        // surrounding code forbids it.
        CtxGuard g2(this, ctx_with_allow_in(true));
        key = QUARN_TRY(parse_assignment_expr());
        // TypeScript reports `[a, b]` but keeps both parts as a sequence expression, so parsing
        // can go on. In plain JavaScript the comma is left unread and the expect for `]` fails.
        if (ts() && is(TokenType::Comma)) {
          ast::VecBuilder<BoxExpr> exprs;
          exprs.push_back(std::move(key));
          while (eat(TokenType::Comma)) exprs.push_back(QUARN_TRY(parse_assignment_expr()));
          emit_err(span_from(inner), K::TS1171);
          ast::SeqExpr seq;
          seq.span = span_from(inner);
          seq.exprs = exprs.finish();
          key = box_expr(ast::Expr(std::move(seq)));
        }
      }
      QUARN_TRY(expect(TokenType::RBracket));
      ast::ComputedPropName cp;
      cp.span = span_from(start);
      cp.expr = std::move(key);
      return ast::PropName(std::move(cp));
    }
    default:
      return unexpected("identifier, string literal, numeric literal or [ for the computed key");
  }
}

namespace {

// Changes a copy of the context for an object method, allowing `super.x` and leaving class field
// mode. Callers install it after the key has been read, so a computed key still sees the outer
// context.
ParseContext method_ctx(ParseContext c) {
  c.in_class_field = false;
  c.super_property_allowed = true;
  return c;
}

}  // namespace

// Parses one member and leaves the comma or closing brace to parse_object_lit. Apart from spreads
// and `*` methods, a name is read first and the token after it picks the kind. `get`, `set` and
// `async` are therefore read as plain names and reinterpreted near the end.
PResult<ast::PropOrSpread> Parser::parse_object_prop() {
  QUARN_TRY(require_cur());
  BytePos start = cur_pos();
  if (is(TokenType::DotDotDot)) {
    advance();
    Span dot3 = span_from(start);
    CtxGuard g(this, ctx_with_allow_in(true));
    BoxExpr e = QUARN_TRY(parse_assignment_expr());
    ast::SpreadElement s;
    s.dot3_token = dot3;
    s.expr = std::move(e);
    return ast::PropOrSpread(std::move(s));
  }
  auto boxed = [](ast::Prop p) { return ast::PropOrSpread(ast::Box<ast::Prop>(std::move(p))); };
  if (is_bin(BinOpToken::Mul)) {
    met(SyntaxFeature::Generator);
    advance();
    ast::PropName key = QUARN_TRY(parse_prop_name());
    Span ks = ast::span_of(key);
    CtxGuard g(this, method_ctx(ctx()));
    auto fn =
        QUARN_TRY(parse_fn_signature_and_body({}, start, ParamsKind::Formal, false, true, ks));
    met(SyntaxFeature::Method);
    ast::MethodProp m;
    m.key = std::move(key);
    m.function = std::move(fn);
    return boxed(ast::Prop(std::move(m)));
  }
  bool modifier = QUARN_TRY(eat_any_ts_modifier());
  // Saved now because prev_span() moves on with the next token. It is read below if `modifier` is
  // true.
  Span modifier_span = prev_span();
  // A shorthand property is a reference too: its name may not be reserved.
  std::optional<SyntaxError> reserved_key = reserved_key_error();
  bool escaped_key = is_word() && cur_token()->escaped();
  ast::PropName key = QUARN_TRY(parse_prop_name());
  if (ts()) {
    const Token* c = cur_token();
    bool ok_next = false;
    if (c) {
      switch (c->type()) {
        case TokenType::LParen:
        case TokenType::LBracket:
        case TokenType::Colon:
        case TokenType::Comma:
        case TokenType::QuestionMark:
        case TokenType::Word:
        case TokenType::Str:
        case TokenType::Num:
          ok_next = true;
          break;
        case TokenType::AssignOp:
          ok_next = c->assign_op() == AssignOp::Assign;
          break;
        case TokenType::BinOp:
          ok_next = c->bin_op() == BinOpToken::Mul || c->bin_op() == BinOpToken::Lt;
          break;
        case TokenType::RBrace:
          // `{ a }` is a shorthand, but a string, number or computed key cannot stand alone before
          // the brace.
          ok_next = key.is_ident();
          break;
        default:
          break;
      }
    }
    // End of input lands here too, since `c` is then null. The token is reported but not eaten,
    // and the key is kept with an invalid value.
    if (!ok_next) {
      emit_err(cur_span(), K::TS1005);
      ast::KeyValueProp kv;
      kv.key = std::move(key);
      kv.value = invalid_expr(span_from(start));
      return boxed(ast::Prop(std::move(kv)));
    }
  }
  if (eat(TokenType::Colon)) {
    CtxGuard g(this, ctx_with_allow_in(true));
    BoxExpr value = QUARN_TRY(parse_assignment_expr());
    // Built in its arena cell, once its value is read.
    ast::Prop prop;
    ast::KeyValueProp& kv = prop.emplace<ast::KeyValueProp>();
    kv.key = std::move(key);
    kv.value = std::move(value);
    return boxed(std::move(prop));
  }
  if (is(TokenType::LParen) || (ts() && is_bin(BinOpToken::Lt))) {
    Span ks = ast::span_of(key);
    CtxGuard g(this, method_ctx(ctx()));
    auto fn =
        QUARN_TRY(parse_fn_signature_and_body({}, start, ParamsKind::Formal, false, false, ks));
    met(SyntaxFeature::Method);
    ast::MethodProp m;
    m.key = std::move(key);
    m.function = std::move(fn);
    return boxed(ast::Prop(std::move(m)));
  }
  // The forms still possible are a shorthand, a default value and the `get`, `set` or `async`
  // prefixes, all of which start with a plain word. `{ 1 }` stops here.
  if (!key.is_ident()) return unexpected("identifier");
  ast::IdentName name = key.as_ident();
  if (is(TokenType::QuestionMark)) {
    advance();
    emit_err(prev_span(), K::TS1162);
  }
  // One of these three tokens shows that the name refers to a variable, so the held error now
  // applies.
  if (is(TokenType::Comma) || is(TokenType::RBrace) || is_assign_eq()) {
    if (reserved_key) return fail(name.span, *reserved_key);
    if (name.sym == cached_await_atom()) note_head_await(name.span, false);
  }
  if (eat_assign_eq()) {
    CtxGuard g(this, ctx_with_allow_in(true));
    BoxExpr value = QUARN_TRY(parse_assignment_expr());
    met(SyntaxFeature::DefaultValue);
    // `{ a = 1 }` is valid if the braces become a pattern, as in `({ a = 1 } = b)`. It is kept as
    // an AssignProp, and that question is not settled here.
    ast::AssignProp a;
    a.span = span_from(start);
    a.key = ast::ident_from_ident_name(name);
    a.value = std::move(value);
    return boxed(ast::Prop(std::move(a)));
  }
  if (is(TokenType::Comma) || is(TokenType::RBrace)) {
    met(SyntaxFeature::Shorthand);
    return boxed(ast::Prop(ast::ident_from_ident_name(name)));
  }
  std::string_view text = name.sym.str();
  // `{ get: 1 }`, `{ get() {} }` and `{ get }` have all returned by now, so the word is a prefix
  // of the real key. A word spelled with an escape does not count as one.
  if (!escaped_key && (text == "get" || text == "set" || text == "async")) {
    if (modifier) emit_err(modifier_span, K::TS1042);
    bool is_generator = false;
    if (text == "async" && is_bin(BinOpToken::Mul)) {
      advance();
      is_generator = true;
      met(SyntaxFeature::Generator);
    }
    ast::PropName real = QUARN_TRY(parse_prop_name());
    Span ks = ast::span_of(real);
    CtxGuard g(this, method_ctx(ctx()));
    if (text == "get") {
      auto fn =
          QUARN_TRY(parse_fn_signature_and_body({}, start, ParamsKind::Getter, false, false, ks));
      if (ts() && input().target() == EsVersion::Es3) emit_err(ks, K::TS1056);
      ast::GetterProp gp;
      gp.span = span_from(start);
      gp.key = std::move(real);
      // The getter is parsed as a whole function, and the two parts that its node keeps are then
      // moved out.
      gp.type_ann = std::move(fn->return_type);
      gp.body = std::move(fn->body);
      return boxed(ast::Prop(std::move(gp)));
    }
    if (text == "set") {
      auto fn =
          QUARN_TRY(parse_fn_signature_and_body({}, start, ParamsKind::Setter, false, false, ks));
      ast::SetterProp sp;
      sp.span = span_from(start);
      sp.key = std::move(real);
      auto& params = fn->params;
      uint32_t i = 0;
      // With two or more parameters the first is stored as `this`: for `set x(this: T, v)`, `i`
      // becomes 1 and `v` is the value. For `set x(v)` it stays 0 and `v` is taken directly.
      if (params.size() >= 2) sp.this_param = std::move(params[i++].pat);
      if (i < params.size()) {
        sp.param = ast::Box<ast::Pat>(std::move(params[i].pat));
      } else {
        emit_err(ks, K::SetterParam);
        // With no parameter the error is emitted, and an invalid pattern fills the slot so that
        // `param` is still set.
        sp.param = ast::Box<ast::Pat>(ast::Pat(ast::Invalid(Span())));
      }
      sp.body = std::move(fn->body);
      return boxed(ast::Prop(std::move(sp)));
    }
    // `get` and `set` have returned, so the prefix is `async`, with or without a star.
    auto fn = QUARN_TRY(
        parse_fn_signature_and_body({}, start, ParamsKind::Formal, true, is_generator, ks));
    met(SyntaxFeature::Method);
    ast::MethodProp m;
    m.key = std::move(real);
    m.function = std::move(fn);
    return boxed(ast::Prop(std::move(m)));
  }
  if (ts())
    return unexpected(
        "... , *,  (, [, :, , ?, =, an identifier, public, protected, private, readonly, <.");
  return unexpected("... , *,  (, [, :, , ?, = or an identifier");
}

}  // namespace quarn::ecma
