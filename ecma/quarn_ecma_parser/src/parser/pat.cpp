// Binding patterns, parameter lists, and the conversion of expressions that
// turned out to be patterns.

#include "parser/parser.h"

namespace quarn::ecma {

// Reads binding patterns and parameter lists from the token stream, and turns expressions that
// were parsed first into patterns when they prove to be assignment targets or parameters. On the
// token side, parse_binding_pat_or_ident picks the form by the current token, and the array and
// object parsers come back to it for each nested level; the parameter parsers add decorators,
// modifiers, types and defaults around that core. On the expression side, reparse_expr_as_pat
// walks a finished tree and moves its parts into pattern nodes, with a PatternRole that says which
// targets are allowed. In both halves emit_err reports a problem and carries on, while fail,
// unexpected and QUARN_TRY end the parse of the current construct.
PResult<ast::BindingIdent> Parser::parse_binding_ident(bool disallow_let) {
  if (disallow_let && is_kw(Keyword::Let))
    return unexpected("let is reserved in const, let, class declaration");
  ast::Ident id = QUARN_TRY(parse_checked_ident(true, true));
  QUARN_TRY(check_binding_name(id.span, id.sym, disallow_let));
  return ast::binding_ident_from(std::move(id));
}

// Only a forbidden `let` makes this return a failure. The other name checks report their error and
// still return ok, so the caller goes on to build the binding.
Status<ParseError> Parser::check_binding_name_of_length(Span span, Atom sym, bool disallow_let) {
  // `l\u0065t` too: an escape does not make it a name a declaration may bind.
  if (disallow_let && sym == cached_let_atom())
    return fail(span,
                SyntaxError::unexpected("let", "let is reserved in const, let, class declaration"));
  // Ambient declarations may name `eval` and `arguments` (the standard library does).
  if (is_eval_or_arguments(sym) && !syntax().dts() && !ctx().in_declare)
    emit_strict_err(span, K::EvalAndArgumentsInStrict);
  // `await` is refused as a name only where it acts as a keyword, that is in async code and class
  // static blocks; elsewhere in this function it remains a usable name.
  if ((ctx().in_async || ctx().in_static_block) && sym == cached_await_atom())
    emit_err(span, K::ExpectedIdent);
  if (sym == cached_await_atom()) note_head_await(span, false);
  if (ctx().in_generator && sym == cached_yield_atom()) emit_err(span, K::ExpectedIdent);
  return ok();
}

// disallow_let reaches only a name that stands directly here. Names nested in an array or object
// pattern are parsed with false, so `let [let] = []` passes this method and is left to
// check_no_let_in_pattern.
PResult<ast::Pat> Parser::parse_binding_pat_or_ident(bool disallow_let) {
  // Nested array and object binding patterns recurse here once per level.
  if (remaining_stack() < kStackRedZone)
    return ensure_sufficient_stack([&] { return parse_binding_pat_or_ident(disallow_let); });
  const Token* c = QUARN_TRY(require_cur());
  switch (c->type()) {
    case TokenType::Word: {
      if (!is_plain_name(*c)) return ast::Pat(QUARN_TRY(parse_binding_ident(disallow_let)));
      // The most common binding: read as parse_binding_ident reads it, the
      // node built in its arena cell (no copy of it through the stack).
      Atom sym = c->word().other;
      // The atom is taken from the token before this step, because c refers to the current token
      // and advance moves past it. prev_span_ then holds the span of the word just consumed, so it
      // has to be read before anything else is consumed.
      advance();
      Span span = prev_span_;
      // This short path does not go through parse_checked_ident, so the class field rule for
      // `arguments` is applied here.
      if (ctx().in_class_field && sym == std::string_view("arguments")) [[unlikely]]
        emit_err(span, K::ArgumentsInClassField);
      QUARN_TRY(check_binding_name(span, sym, disallow_let));
      ast::Pat pat;
      ast::BindingIdent& b = pat.emplace<ast::BindingIdent>();
      b.id.span = span;
      b.id.sym = sym;
      return pat;
    }
    case TokenType::LBracket:
      return parse_array_binding_pat();
    case TokenType::LBrace: {
      ParseContext cc = ctx();
      // Colons inside the braces separate keys from values, so the flag of an enclosing
      // conditional expression is switched off while the object pattern is parsed.
      cc.will_expect_colon_for_cond = false;
      CtxGuard g(this, cc);
      return parse_object_pat();
    }
    default:
      return unexpected("yield, an identifier, [ or {");
  }
}

// Expects the current token to be `[`, which it consumes unchecked. The comma after an element is
// consumed together with that element, so a comma seen at the top of the loop stands for a hole.
// For `[, a]` the first comma sets holes to 1, and reaching `a` pushes one None before it.
PResult<ast::Pat> Parser::parse_array_binding_pat() {
  BytePos start = cur_pos();
  advance();
  met(SyntaxFeature::Pattern);
  ast::ArrayPat arr;
  ast::VecBuilder<ast::Option<ast::Pat>> elems;
  uint32_t holes = 0;
  std::optional<Span> rest_span;
  // The loop also stops at the end of input; the check for the closing bracket after it then
  // fails.
  while (cur_token() && !is(TokenType::RBracket)) {
    if (eat(TokenType::Comma)) {
      ++holes;
      continue;
    }
    for (; holes > 0; --holes) elems.push_back(ast::None);
    // Getting here with rest_span set means another element follows a rest element, as in `[...a,
    // b]`. The error points at the rest element, and parsing continues.
    if (rest_span) emit_err(*rest_span, K::NonLastRestParam);
    BytePos el_start = cur_pos();
    bool is_rest = false;
    if (is(TokenType::DotDotDot)) {
      advance();
      Span dot3 = span_from(el_start);
      // The argument is parsed without a default. In `[...a = 1]` the `=` is therefore still the
      // current token when a comma is expected, and the parse fails there.
      ast::Pat arg = QUARN_TRY(parse_binding_pat_or_ident(false));
      ast::RestPat r;
      r.span = span_from(el_start);
      r.dot3_token = dot3;
      r.arg = ast::Box<ast::Pat>(std::move(arg));
      met_rest(r);
      rest_span = r.span;
      elems.push_back(ast::Pat(std::move(r)));
      is_rest = true;
    } else {
      elems.push_back(QUARN_TRY(parse_binding_element()));
    }
    if (!is(TokenType::RBracket)) {
      QUARN_TRY(expect(TokenType::Comma));
      // prev_span is the comma that expect has just consumed, so the error for `[...a,]` points at
      // the comma itself.
      if (is_rest && is(TokenType::RBracket)) emit_err(prev_span(), K::CommaAfterRestElement);
    }
  }
  // Trailing holes count: `[a, , ] = it` steps the iterator twice.
  for (; holes > 0; --holes) elems.push_back(ast::None);
  QUARN_TRY(expect(TokenType::RBracket));
  arr.elems = elems.finish();
  // Outside ambient code the question mark is left in place, so that parse_param_pattern can take
  // it as the mark of an optional parameter.
  if ((syntax().dts() || ctx().in_declare) && eat(TokenType::QuestionMark)) arr.optional = true;
  arr.span = span_from(start);
  return ast::Pat(std::move(arr));
}

// Expects the current token to be `{`, which it consumes unchecked. The position of a rest
// property is judged only after the loop, when the number of properties is known.
PResult<ast::Pat> Parser::parse_object_pat() {
  BytePos start = cur_pos();
  advance();
  met(SyntaxFeature::Pattern);
  ast::ObjectPat obj;
  ast::VecBuilder<ast::ObjectPatProp> props;
  std::optional<Span> trailing;
  while (!eat(TokenType::RBrace)) {
    // Input that ends before the closing brace fails here, which keeps the loop from running on
    // without tokens.
    QUARN_TRY(require_cur());
    BytePos m_start = cur_pos();
    if (is(TokenType::DotDotDot)) {
      advance();
      Span dot3 = span_from(m_start);
      ast::Pat arg = QUARN_TRY(parse_binding_pat_or_ident(false));
      ast::RestPat r;
      r.span = span_from(m_start);
      r.dot3_token = dot3;
      r.arg = ast::Box<ast::Pat>(std::move(arg));
      met_rest(r);
      props.push_back(ast::ObjectPatProp(std::move(r)));
    } else {
      // Must be asked before the key is consumed. The answer matters only if no colon follows: `{
      // if: x }` is a valid pattern, while `{ if }` would bind a reserved word.
      std::optional<SyntaxError> reserved_key = reserved_key_error();
      ast::PropName key = QUARN_TRY(parse_prop_name());
      if (eat(TokenType::Colon)) {
        ast::KeyValuePatProp kv;
        kv.key = std::move(key);
        kv.value = ast::Box<ast::Pat>(QUARN_TRY(parse_binding_element()));
        props.push_back(ast::ObjectPatProp(std::move(kv)));
      } else {
        // Shorthand uses the key as the bound name, so `{ "a" }` or `{ 1 }` without a colon fails.
        if (!key.is_ident()) return unexpected("an identifier");
        if (reserved_key) return fail(ast::span_of(key), *reserved_key);
        ast::Option<BoxExpr> value;
        if (eat_assign_eq()) {
          met(SyntaxFeature::DefaultValue);
          // The brackets around a default make `in` unambiguous, so it is allowed here even within
          // a for loop head, where the outer context may forbid it.
          CtxGuard g(this, ctx_with_allow_in(true));
          value = QUARN_TRY(parse_assignment_expr());
        }
        // Built in its arena cell, once its default is read.
        ast::ObjectPatProp prop;
        ast::AssignPatProp& ap = prop.emplace<ast::AssignPatProp>();
        ap.key = ast::binding_ident_from(key.as_ident());
        ap.value = std::move(value);
        ap.span = span_from(m_start);
        props.push_back(std::move(prop));
      }
    }
    if (!is(TokenType::RBrace)) {
      QUARN_TRY(expect(TokenType::Comma));
      // Remembered rather than reported, since a trailing comma is legal unless the last property
      // is a rest.
      if (is(TokenType::RBrace)) trailing = prev_span();
    }
  }
  obj.span = span_from(start);
  obj.props = props.finish();
  // For `{...a, b}` the rest is at index 0 of 2, so it is reported as not last. For `{...a,}` it
  // is at index 0 of 1, so only the trailing comma is reported. A last rest whose argument is not
  // a plain identifier, as in `{...[a]}`, fails the whole pattern.
  for (uint32_t i = 0; i < obj.props.size(); ++i) {
    auto& p = obj.props[i];
    if (!p.is_rest()) continue;
    if (i + 1 < obj.props.size()) {
      emit_err(p.as_rest().span, K::NonLastRestParam);
    } else {
      if (!p.as_rest().arg->is_ident()) return fail(p.as_rest().span, K::DotsWithoutIdentifier);
      if (trailing) emit_err(*trailing, K::CommaAfterRestElement);
    }
  }
  if ((syntax().dts() || ctx().in_declare) && eat(TokenType::QuestionMark)) obj.optional = true;
  return ast::Pat(std::move(obj));
}

// Parses a pattern with an optional default. Without `=` the pattern is returned as it is; with
// one it becomes the left side of an AssignPat whose span covers both.
PResult<ast::Pat> Parser::parse_binding_element() {
  BytePos start = cur_pos();
  ast::Pat pat = QUARN_TRY(parse_binding_pat_or_ident(false));
  if (!eat_assign_eq()) return pat;
  BoxExpr right;
  {
    // The inner block limits the changed context to the default expression, so the ambient check
    // below sees the caller's context again.
    CtxGuard g(this, ctx_with_allow_in(true));
    right = QUARN_TRY(parse_assignment_expr());
  }
  if (ctx().in_declare) emit_err(span_from(start), K::TS2371);
  met(SyntaxFeature::DefaultValue);
  ast::AssignPat a;
  a.span = span_from(start);
  a.left = ast::Box<ast::Pat>(std::move(pat));
  a.right = std::move(right);
  return ast::Pat(std::move(a));
}

// Consumes at most one modifier and tells whether it did. It leaves the token stream alone when it
// returns false.
PResult<bool> Parser::eat_any_ts_modifier() {
  if (!ts()) return false;
  const Token* c = QUARN_TRY(require_cur());
  // Most parameters start with a name that is no modifier: one look at the
  // word's kind tells.
  if (c->type() != TokenType::Word || !c->word_kind().is_known()) return false;
  const ContextualWord w = c->word_kind().as_known();
  if (w == ContextualWord::Public || w == ContextualWord::Protected ||
      w == ContextualWord::Private || w == ContextualWord::Readonly) {
    // These words are also ordinary names, so the next token decides. In `public x` or `readonly
    // [a]` the word is a modifier; in `public, x`, `public = 1` or `public: T` it is the name of
    // the parameter.
    const Token* p = peek_token();
    if (p && (p->type() == TokenType::Word || p->type() == TokenType::LBrace ||
              p->type() == TokenType::LBracket)) {
      advance();
      return true;
    }
  }
  return false;
}

// Reads one parameter that is not a rest. For `a = 1` parse_binding_element already takes the
// default. For `a?: T = 1` it stops at `?`, and the steps below read the question mark, the type
// and the default in that order.
PResult<ast::Pat> Parser::parse_param_pattern() {
  BytePos start = cur_pos();
  bool modifier = QUARN_TRY(eat_any_ts_modifier());
  ast::Pat pat = QUARN_TRY(parse_binding_element());
  if (ts() && is(TokenType::QuestionMark)) {
    advance();
    switch (pat.kind()) {
      case ast::Pat::Kind::Ident:
        pat.as_ident().id.optional = true;
        break;
      case ast::Pat::Kind::Array:
        pat.as_array().optional = true;
        break;
      case ast::Pat::Kind::Object:
        pat.as_object().optional = true;
        break;
      default:
        break;
    }
  }
  if (ts() && is(TokenType::Colon)) ts_set_pat_type_ann(pat, QUARN_TRY(ts_parse_type_ann()));
  // Reached with a pending `=` when a question mark or a type stood between the name and its
  // default. The pattern, including its type, then becomes the left side of the AssignPat.
  if (eat_assign_eq()) {
    BoxExpr right = QUARN_TRY(parse_assignment_expr());
    if (ctx().in_declare) emit_err(span_from(start), K::TS2371);
    met(SyntaxFeature::DefaultValue);
    ast::AssignPat a;
    a.span = span_from(start);
    a.left = ast::Box<ast::Pat>(std::move(pat));
    a.right = std::move(right);
    pat = ast::Pat(std::move(a));
  }
  // The modifier is not stored in the pattern, only reported. parse_constructor_params strips the
  // modifiers of a parameter property before it calls this method, so those do not cause the
  // error.
  if (modifier) emit_err(span_from(start), K::TS2369);
  return pat;
}

PResult<ast::Vec<ast::Param>> Parser::parse_formal_params() {
  ShortList<ast::Param, 4> params;
  QUARN_TRY(parse_formal_params_into(params));
  return params.finish();
}

// Appends to the caller's list and stops in front of `)` without consuming it. It also returns ok
// when the input ends, so the caller has to check for the parenthesis.
Status<ParseError> Parser::parse_formal_params_into(ShortList<ast::Param, 4>& params) {
  std::optional<Span> rest_span;
  while (cur_token() && !is(TokenType::RParen)) {
    if (rest_span) emit_err(*rest_span, K::TS1014);
    // Two start positions are kept: p_start includes the decorators and gives the span of the
    // parameter, while pat_start begins after them and gives the span of the pattern.
    BytePos p_start = cur_pos();
    ast::Vec<ast::Decorator> decorators;
    if (is(TokenType::At)) decorators = QUARN_TRY(parse_decorators(false));
    BytePos pat_start = cur_pos();
    ast::Param param;
    bool is_rest = false;
    if (is(TokenType::DotDotDot)) {
      advance();
      Span dot3 = span_from(pat_start);
      ast::Pat arg = QUARN_TRY(parse_binding_pat_or_ident(false));
      // A rest parameter may not have a default, but it is read and kept as an AssignPat inside
      // the rest. `(...a = [], b)` thus gets its errors without ending the parse at the `=`.
      if (eat_assign_eq()) {
        BoxExpr def = QUARN_TRY(parse_assignment_expr());
        emit_err(ast::span_of(arg), K::TS1048);
        met(SyntaxFeature::DefaultValue);
        ast::AssignPat a;
        a.span = span_from(pat_start);
        a.left = ast::Box<ast::Pat>(std::move(arg));
        a.right = std::move(def);
        arg = ast::Pat(std::move(a));
      }
      ast::RestPat r;
      // The question mark is looked for both before and after the type annotation, so `...a?: T`
      // and `...a: T?` style input can be reported and stepped over if the type parser leaves the
      // mark.
      if (ts() && is(TokenType::QuestionMark)) {
        advance();
        emit_err(prev_span(), K::TS1047);
      }
      if (ts() && is(TokenType::Colon)) r.type_ann = QUARN_TRY(ts_parse_type_ann());
      // Taken after the type annotation so that the span covers it. The same span is used later if
      // another parameter follows the rest.
      r.span = span_from(pat_start);
      r.dot3_token = dot3;
      r.arg = ast::Box<ast::Pat>(std::move(arg));
      met_rest(r);
      rest_span = r.span;
      if (ts() && is(TokenType::QuestionMark)) {
        advance();
        emit_err(prev_span(), K::TS1047);
      }
      param.pat = ast::Pat(std::move(r));
      is_rest = true;
    } else {
      param.pat = QUARN_TRY(parse_param_pattern());
    }
    param.decorators = std::move(decorators);
    param.span = span_from(p_start);
    params.push_back(std::move(param));
    if (!is(TokenType::RParen)) {
      QUARN_TRY(expect(TokenType::Comma));
      if (is_rest && is(TokenType::RParen)) emit_err(prev_span(), K::CommaAfterRestElement);
    }
  }
  return ok();
}

// Works like parse_formal_params_into, including the stop in front of `)`, but a parameter that
// carries modifiers becomes a TsParamProp instead of a Param.
PResult<ast::Vec<ast::ParamOrTsParamProp>> Parser::parse_constructor_params() {
  ast::VecBuilder<ast::ParamOrTsParamProp> out;
  std::optional<Span> rest_span;
  while (cur_token() && !is(TokenType::RParen)) {
    if (rest_span) emit_err(*rest_span, K::TS1014);
    BytePos p_start = cur_pos();
    ast::Vec<ast::Decorator> decorators;
    if (is(TokenType::At)) decorators = QUARN_TRY(parse_decorators(false));
    BytePos pat_start = cur_pos();
    ast::Param param;
    bool is_rest = false;
    if (is(TokenType::DotDotDot)) {
      advance();
      Span dot3 = span_from(pat_start);
      ast::Pat arg = QUARN_TRY(parse_binding_pat_or_ident(false));
      ast::RestPat r;
      if (ts() && is(TokenType::Colon)) r.type_ann = QUARN_TRY(ts_parse_type_ann());
      r.span = span_from(pat_start);
      r.dot3_token = dot3;
      r.arg = ast::Box<ast::Pat>(std::move(arg));
      met_rest(r);
      rest_span = r.span;
      param.pat = ast::Pat(std::move(r));
      is_rest = true;
    } else {
      if (ts() && (is_cw(ContextualWord::Public) || is_cw(ContextualWord::Private) ||
                   is_cw(ContextualWord::Protected) || is_cw(ContextualWord::Readonly) ||
                   is_cw(ContextualWord::Declare))) {
        // As in eat_any_ts_modifier, the word counts as a modifier only if a name or a pattern
        // follows, so `constructor(readonly)` still declares a parameter with that name.
        const Token* p = peek_token();
        if (p && (p->type() == TokenType::Word || p->type() == TokenType::LBrace ||
                  p->type() == TokenType::LBracket)) {
          // A parameter property: modifiers, then an identifier or an assignment.
          ast::TsParamProp prop;
          prop.decorators = std::move(decorators);
          // Takes modifiers until none is left. The result is an index into the list passed in: 0
          // to 2 are the accessibility words, 3 is readonly, 4 is override, and a negative value
          // ends the loop. `private readonly x` gives 1, then 3, then a negative value, and `x` is
          // left for the pattern.
          for (;;) {
            int m = QUARN_TRY(ts_parse_modifier(
                {"public", "protected", "private", "readonly", "override"}, false));
            if (m < 0) break;
            Span ms = prev_span();
            if (m <= 2) {
              // A second accessibility word is reported at its own position and then replaces the
              // first, so `public private x` ends up private.
              if (prop.accessibility)
                emit_err(ms, SyntaxError::with_atom(K::TS1030, Atom("public")));
              prop.accessibility = m == 0   ? ast::Accessibility::Public
                                   : m == 1 ? ast::Accessibility::Protected
                                            : ast::Accessibility::Private;
            } else if (m == 3) {
              prop.readonly = true;
            } else {
              prop.is_override = true;
            }
          }
          ast::Pat pat = QUARN_TRY(parse_param_pattern());
          // A parameter property has room only for an identifier or an assignment. For other
          // patterns the error is emitted and the property is still added, so the remaining
          // parameters are parsed.
          if (pat.is_ident()) {
            prop.param = ast::TsParamPropParam(std::move(pat.as_ident()));
          } else if (pat.is_assign()) {
            prop.param = ast::TsParamPropParam(std::move(pat.as_assign()));
          } else {
            emit_err(ast::span_of(pat), K::TsInvalidParamPropPat);
          }
          prop.span = span_from(p_start);
          out.push_back(ast::ParamOrTsParamProp(std::move(prop)));
          if (!is(TokenType::RParen)) QUARN_TRY(expect(TokenType::Comma));
          // Skips the shared tail of the loop, which would build a plain Param; the decorators
          // have already been moved into the property.
          continue;
        }
      }
      param.pat = QUARN_TRY(parse_param_pattern());
    }
    param.decorators = std::move(decorators);
    param.span = span_from(p_start);
    out.push_back(ast::ParamOrTsParamProp(std::move(param)));
    if (!is(TokenType::RParen)) {
      QUARN_TRY(expect(TokenType::Comma));
      if (is_rest && is(TokenType::RParen)) emit_err(prev_span(), K::CommaAfterRestElement);
    }
  }
  return out.finish();
}

// ---- expression to pattern

namespace {

// Gives the role for the parts of a pattern. The two binding roles lead to BindingElement and the
// rest to AssignmentElement, so a conversion never changes between binding names and assigning to
// targets on its way down.
PatternRole element_role(PatternRole r) {
  return r == PatternRole::BindingPattern || r == PatternRole::BindingElement
             ? PatternRole::BindingElement
             : PatternRole::AssignmentElement;
}

bool is_binding_role(PatternRole r) {
  return r == PatternRole::BindingPattern || r == PatternRole::BindingElement;
}

}  // namespace

// Binding roles are left out because convert_paren_items_to_params checks parameter names itself,
// through check_param_names_in_strict, once the patterns are built.
void Parser::check_shorthand_target(PatternRole role, const ast::Ident& id) {
  // `({ eval } = o)` assigns to `eval` as `[eval] = o` does.
  if (!is_binding_role(role) && ctx().strict && is_eval_or_arguments(id.sym))
    emit_err(id.span, K::NotSimpleAssign);
}

// Owns the expression and moves its parts into the result, so spans and kinds must be read before
// the matching part is moved. The role decides what is accepted: a binding role takes names and
// nested patterns only, while an assignment role also takes targets such as `a.b`, kept as an
// expression inside the pattern.
PResult<ast::Pat> Parser::reparse_expr_as_pat(PatternRole role, BoxExpr e) {
  // Nested array and object patterns recurse here once per level.
  if (remaining_stack() < kStackRedZone)
    return ensure_sufficient_stack([&] { return reparse_expr_as_pat(role, std::move(e)); });
  using EK = ast::Expr::Kind;
  if (e->is_invalid()) return ast::Pat(ast::Invalid(e->as_invalid().span));
  if (role == PatternRole::AssignmentPattern && !e->is_array() && !e->is_object())
    check_assign_target(*e, true);
  Span span = ast::span_of(*e);
  if (role == PatternRole::AssignmentElement) {
    switch (e->kind()) {
      case EK::Fn:
      case EK::Member:
      case EK::SuperProp:
      case EK::Call:
      case EK::New:
      case EK::Ident:
      case EK::Lit:
      case EK::Tpl:
      case EK::Class:
      case EK::Paren:
      case EK::TsAs:
        // A bad target is reported but still returned as a pattern, so the elements after it are
        // converted and checked too.
        if (!is_valid_simple_assignment_target(*e, ctx().strict))
          emit_err(span, K::NotSimpleAssign);
        if (e->is_ident()) return ast::Pat(ast::binding_ident_from(std::move(e->as_ident())));
        return ast::Pat(std::move(e));
      // These kinds need taking apart, so they go on to the second switch below.
      case EK::Array:
      case EK::Object:
      case EK::Assign:
        break;
      default:
        emit_err(span, K::InvalidPat);
        break;
    }
  }
  // At the top of an assignment only arrays and objects are taken apart. Any other target was
  // checked above and is wrapped whole, as in `a.b = 1`.
  if (role == PatternRole::AssignmentPattern && !e->is_array() && !e->is_object()) {
    if (e->is_ident()) return ast::Pat(ast::binding_ident_from(std::move(e->as_ident())));
    return ast::Pat(std::move(e));
  }
  // `[...a,]` is a valid literal but not a valid pattern, and the tree keeps no trace of the
  // comma. The comma's span is therefore looked up by the start position of the literal.
  auto& trailing = state().trailing_commas;
  switch (e->kind()) {
    case EK::Array: {
      ast::ArrayLit& arr = e->as_array();
      met(SyntaxFeature::Pattern);
      ast::ArrayPat pat;
      pat.span = arr.span;
      uint32_t n = arr.elems.size();
      // Leaves early because the code below computes n - 1 and reads the last element.
      if (n == 0) return ast::Pat(std::move(pat));
      pat.elems.reserve(n);
      // Counts the holes at the end. With none, the last element is kept out of the loop because
      // it alone may be a rest: `[a, ...b]` has n = 2, t = 0 and loop_n = 1. With some, everything
      // before them goes through the loop: the elements a, b and one hole have n = 3, t = 1 and
      // loop_n = 2, and one None is added afterwards.
      uint32_t t = 0;
      while (t < n && !arr.elems[n - 1 - t]) ++t;
      uint32_t loop_n = t == 0 ? n - 1 : n - t;
      PatternRole er = element_role(role);
      for (uint32_t i = 0; i < loop_n; ++i) {
        auto& el = arr.elems[i];
        if (!el) {
          pat.elems.push_back(ast::None);
          continue;
        }
        // A spread reached in the loop has something after it, be it an element or a hole. It is
        // reported and left out of the pattern.
        if (el->spread) {
          emit_err(Span(el->spread->lo, ast::span_of(*el->expr).hi), K::NonLastRestParam);
          continue;
        }
        pat.elems.push_back(QUARN_TRY(reparse_expr_as_pat(er, std::move(el->expr))));
      }
      for (uint32_t i = 0; i < t; ++i) pat.elems.push_back(ast::None);
      if (t == 0) {
        auto& el = arr.elems[n - 1];
        if (!el) {
          pat.elems.push_back(ast::None);
        } else if (!el->spread) {
          pat.elems.push_back(QUARN_TRY(reparse_expr_as_pat(er, std::move(el->expr))));
        } else {
          Span es = ast::span_of(*el->expr);
          if (el->expr->is_assign()) emit_err(Span(el->spread->lo, es.hi), K::TS1048);
          auto it = trailing.find(arr.span.lo.value);
          if (it != trailing.end()) emit_err(it->second, K::CommaAfterRestElement);
          ast::RestPat r;
          // The span covers the argument alone; the position of the dots is kept in dot3_token.
          r.span = es;
          r.dot3_token = *el->spread;
          r.arg = ast::Box<ast::Pat>(QUARN_TRY(reparse_expr_as_pat(er, std::move(el->expr))));
          met_rest(r);
          pat.elems.push_back(ast::Pat(std::move(r)));
        }
      }
      return ast::Pat(std::move(pat));
    }
    case EK::Object: {
      ast::ObjectLit& obj = e->as_object();
      met(SyntaxFeature::Pattern);
      // Repeating `__proto__` is an error in an object literal but not in a pattern. Once the
      // literal proves to be a pattern, the entry recorded under its start position is overwritten
      // with a default Span.
      if (auto it = state().proto_twice.find(obj.span.lo.value); it != state().proto_twice.end())
        state().proto_twice.record(obj.span.lo.value, Span());
      ast::ObjectPat pat;
      pat.span = obj.span;
      uint32_t n = obj.props.size();
      pat.props.reserve(n);
      PatternRole er = element_role(role);
      for (uint32_t i = 0; i < n; ++i) {
        auto& member = obj.props[i];
        if (member.is_spread()) {
          ast::SpreadElement& s = member.as_spread();
          Span ms(s.dot3_token.lo, ast::span_of(*s.expr).hi);
          if (i + 1 == n) {
            auto it = trailing.find(obj.span.lo.value);
            if (it != trailing.end()) emit_err(it->second, K::CommaAfterRestElement);
          } else {
            emit_err(ms, K::NonLastRestParam);
          }
          ast::Pat arg;
          // A binding rest in an object must be a plain identifier; anything else is replaced by
          // an Invalid pattern so the conversion can finish. An assignment rest may be another
          // target, as in `({...a.b} = c)`, but not one with a default.
          if (is_binding_role(role)) {
            if (s.expr->is_ident()) {
              arg = ast::Pat(ast::binding_ident_from(std::move(s.expr->as_ident())));
            } else {
              emit_err(ms, K::DotsWithoutIdentifier);
              arg = ast::Pat(ast::Invalid(ms));
            }
          } else {
            arg = QUARN_TRY(reparse_expr_as_pat(PatternRole::AssignmentElement, std::move(s.expr)));
            if (arg.is_assign()) emit_err(ms, K::TS1048);
          }
          ast::RestPat r;
          r.span = ms;
          r.dot3_token = s.dot3_token;
          r.arg = ast::Box<ast::Pat>(std::move(arg));
          met_rest(r);
          pat.props.push_back(ast::ObjectPatProp(std::move(r)));
          continue;
        }
        ast::Prop& prop = *member.as_prop();
        Span ps = ast::span_of(prop);
        switch (prop.kind()) {
          case ast::Prop::Kind::Shorthand: {
            met(SyntaxFeature::DefaultValue);
            ast::AssignPatProp ap;
            ap.span = prop.as_shorthand().span;
            check_shorthand_target(role, prop.as_shorthand());
            ap.key = ast::binding_ident_from(std::move(prop.as_shorthand()));
            pat.props.push_back(ast::ObjectPatProp(std::move(ap)));
            break;
          }
          // The key is kept and only the value is converted, so in `{ a: [b] }` the array goes
          // through this method again with the element role.
          case ast::Prop::Kind::KeyValue: {
            ast::KeyValuePatProp kv;
            kv.key = std::move(prop.as_key_value().key);
            kv.value = ast::Box<ast::Pat>(
                QUARN_TRY(reparse_expr_as_pat(er, std::move(prop.as_key_value().value))));
            pat.props.push_back(ast::ObjectPatProp(std::move(kv)));
            break;
          }
          // `{ a = 1 }` has meaning only as a pattern. The default is an ordinary expression and
          // is moved over unconverted.
          case ast::Prop::Kind::Assign: {
            met(SyntaxFeature::DefaultValue);
            ast::AssignPatProp ap;
            ap.span = prop.as_assign().span;
            check_shorthand_target(role, prop.as_assign().key);
            ap.key = ast::binding_ident_from(std::move(prop.as_assign().key));
            ap.value = std::move(prop.as_assign().value);
            pat.props.push_back(ast::ObjectPatProp(std::move(ap)));
            break;
          }
          // Other kinds of property have no pattern form. This ends the whole conversion with a
          // failure, unlike most problems here, which are only reported.
          default:
            return fail(ps, K::InvalidPat);
        }
      }
      return ast::Pat(std::move(pat));
    }
    case EK::Assign: {
      ast::AssignExpr& a = e->as_assign();
      // Only a plain `=` can be read as a default, so `[a += 1] = b` gives an error and an Invalid
      // pattern.
      if (a.op != ast::AssignOp::Assign) {
        emit_err(span, K::InvalidPat);
        return ast::Pat(ast::Invalid(span));
      }
      ast::Pat left;
      // A simple target is turned back into an expression and converted under the same role, so
      // `[a.b = 1] = c` has `a.b` checked like an element without a default. A left side that is
      // already a pattern is used as it stands.
      if (a.left.is_simple()) {
        BoxExpr le = ast::expr_from_simple_assign_target(std::move(a.left.as_simple()));
        left = QUARN_TRY(reparse_expr_as_pat(role, std::move(le)));
      } else {
        left = std::move(*ast::pat_from_assign_target_pat(std::move(a.left.as_pat())));
      }
      met(SyntaxFeature::DefaultValue);
      ast::AssignPat ap;
      ap.span = span;
      ap.left = ast::Box<ast::Pat>(std::move(left));
      ap.right = std::move(a.right);
      return ast::Pat(std::move(ap));
    }
    // Serves the binding roles; under the two assignment roles an identifier has already been
    // returned above.
    case EK::Ident:
      return ast::Pat(ast::binding_ident_from(std::move(e->as_ident())));
    default:
      emit_err(span, K::InvalidPat);
      return ast::Pat(ast::Invalid(span));
  }
}

// Turns the contents of a parenthesized list into parameters. Each item is either a finished
// pattern or an expression that may carry a spread. Items before the last may not be a rest:
// `(...a, b)` reports the rest and yields only `b`.
PResult<ast::Vec<ast::Pat>> Parser::convert_paren_items_to_params(
    ParenItems items, std::optional<Span> trailing_comma) {
  ast::VecBuilder<ast::Pat> params;
  uint32_t n = items.size();
  for (uint32_t i = 0; i < n; ++i) {
    ParenItem& it = items[i];
    bool last = i + 1 == n;
    if (!last) {
      if (!it.is_pat && it.expr.spread) {
        emit_err(Span(it.expr.spread->lo, ast::span_of(*it.expr.expr).hi), K::TS1014);
        continue;
      }
      if (it.is_pat && it.pat.is_rest()) {
        emit_err(ast::span_of(it.pat), K::TS1014);
        continue;
      }
      if (it.is_pat) {
        params.push_back(std::move(it.pat));
      } else {
        params.push_back(
            QUARN_TRY(reparse_expr_as_pat(PatternRole::BindingPattern, std::move(it.expr.expr))));
      }
      continue;
    }
    if (!it.is_pat && it.expr.spread) {
      Span es = ast::span_of(*it.expr.expr);
      if (it.expr.expr->is_assign()) emit_err(Span(it.expr.spread->lo, es.hi), K::TS1048);
      // The caller passes the comma's span because the items do not show it. The comma is harmless
      // after an ordinary parameter and is reported only after a rest.
      if (trailing_comma) emit_err(*trailing_comma, K::CommaAfterRestElement);
      ast::RestPat r;
      r.span = es;
      r.dot3_token = *it.expr.spread;
      r.arg = ast::Box<ast::Pat>(
          QUARN_TRY(reparse_expr_as_pat(PatternRole::BindingPattern, std::move(it.expr.expr))));
      met_rest(r);
      params.push_back(ast::Pat(std::move(r)));
    } else if (!it.is_pat) {
      params.push_back(
          QUARN_TRY(reparse_expr_as_pat(PatternRole::BindingPattern, std::move(it.expr.expr))));
    } else {
      if (trailing_comma && it.pat.is_rest()) emit_err(*trailing_comma, K::CommaAfterRestElement);
      params.push_back(std::move(it.pat));
    }
  }
  // Runs after the conversion, which does not check for `eval` and `arguments` under the binding
  // roles.
  if (ctx().strict)
    for (auto& p : params) check_param_names_in_strict(p);
  return params.finish();
}

// Visits the names a parameter binds. Property keys followed by a colon and default expressions
// are passed over, since `{ eval: x }` binds only `x`.
void Parser::check_param_names_in_strict(const ast::Pat& p) {
  switch (p.kind()) {
    case ast::Pat::Kind::Ident:
      if (is_eval_or_arguments(p.as_ident().id.sym))
        emit_strict_err(p.as_ident().id.span, K::EvalAndArgumentsInStrict);
      break;
    case ast::Pat::Kind::Array:
      for (auto& el : p.as_array().elems)
        if (el) check_param_names_in_strict(*el);
      break;
    case ast::Pat::Kind::Object:
      for (auto& m : p.as_object().props) {
        if (m.is_key_value()) check_param_names_in_strict(*m.as_key_value().value);
        if (m.is_rest()) check_param_names_in_strict(*m.as_rest().arg);
        // A shorthand property binds its key, so the key itself is the name to check.
        if (m.is_assign() && is_eval_or_arguments(m.as_assign().key.id.sym))
          emit_strict_err(m.as_assign().key.id.span, K::EvalAndArgumentsInStrict);
      }
      break;
    case ast::Pat::Kind::Rest:
      check_param_names_in_strict(*p.as_rest().arg);
      break;
    case ast::Pat::Kind::Assign:
      check_param_names_in_strict(*p.as_assign().left);
      break;
    default:
      break;
  }
}

// A lexical declaration binds no `let`, however deep in its pattern (`let [let] = []`).
// Patterns nest deeply: a work list, not recursion.
void Parser::check_no_let_in_pattern(const ast::Pat& root) {
  // The list holds pointers into the caller's tree and owns nothing, so the tree must stay
  // unchanged during the walk. For `{ a: [let] }` it holds the object, then the array, then the
  // identifier, which is reported.
  std::vector<const ast::Pat*> work{&root};
  auto found = [&](const ast::Ident& id) {
    if (id.sym == cached_let_atom())
      emit_err(id.span,
               SyntaxError::unexpected("let", "let is reserved in const, let, class declaration"));
  };
  while (!work.empty()) {
    // The entry pushed last is handled first, so when several names are wrong the errors need not
    // come in source order.
    const ast::Pat& p = *work.back();
    work.pop_back();
    switch (p.kind()) {
      case ast::Pat::Kind::Ident:
        found(p.as_ident().id);
        break;
      case ast::Pat::Kind::Array:
        for (auto& el : p.as_array().elems)
          if (el) work.push_back(&*el);
        break;
      case ast::Pat::Kind::Object:
        for (auto& m : p.as_object().props) {
          if (m.is_key_value()) work.push_back(&*m.as_key_value().value);
          if (m.is_rest()) work.push_back(&*m.as_rest().arg);
          // A shorthand name has no pattern below it, so it is checked at once rather than put on
          // the list.
          if (m.is_assign()) found(m.as_assign().key.id);
        }
        break;
      case ast::Pat::Kind::Rest:
        work.push_back(&*p.as_rest().arg);
        break;
      case ast::Pat::Kind::Assign:
        // Only the left side is followed; the default is an expression and binds nothing in this
        // pattern.
        work.push_back(&*p.as_assign().left);
        break;
      default:
        break;
    }
  }
}

}  // namespace quarn::ecma
