// JSX elements, fragments, attributes and children.

#include <string>

#include "parser/parser.h"

namespace quarn::ecma {

namespace {

// Builds syntax tree nodes from the tokens of JSX by recursive descent. An expression enters
// through parse_jsx_element_expr, which consumes the "<" and calls parse_jsx_element_at, where
// failures are remembered; that calls parse_jsx_element_body, which reads the opening tag, the
// children and the closing tag and goes back to parse_jsx_element_at for nested elements. The
// lexer reads tags, children and code by different rules, so the parser sets its mode after a
// closing brace and at the end of an element. jsx_code_reads_ goes up before embedded code or type
// arguments are read, which later tells whether a failure came from markup alone.
void tag_name_text(const ast::JSXElementName& n, std::string& out);

// Recursion reaches the leftmost identifier first, so the text comes out in source order: for
// `a.b.c` the object adds "a" and then ".b", and tag_name_text adds the final ".c".
void object_text(const ast::JSXObject& o, std::string& out) {
  if (o.is_ident()) {
    out += o.as_ident().sym.str();
    return;
  }
  const ast::JSXMemberExpr& m = *o.as_jsx_member_expr();
  object_text(m.obj, out);
  out += '.';
  out += m.prop.sym.str();
}

void tag_name_text(const ast::JSXElementName& n, std::string& out) {
  switch (n.kind()) {
    case ast::JSXElementName::Kind::Ident:
      out += n.as_ident().sym.str();
      break;
    case ast::JSXElementName::Kind::JSXNamespacedName:
      out += n.as_jsx_namespaced_name().ns.sym.str();
      out += ':';
      out += n.as_jsx_namespaced_name().name.sym.str();
      break;
    case ast::JSXElementName::Kind::JSXMemberExpr:
      object_text(n.as_jsx_member_expr().obj, out);
      out += '.';
      out += n.as_jsx_member_expr().prop.sym.str();
      break;
  }
}

std::string tag_text(const ast::JSXElementName& n) {
  std::string s;
  tag_name_text(n, s);
  return s;
}

// Whether the closing tag names the opening one: their texts are the same. Most are one plain
// name each, compared without building either text.
bool same_tag(const ast::JSXElementName& open, const ast::JSXElementName& close) {
  using NK = ast::JSXElementName::Kind;
  if (open.kind() == NK::Ident && close.kind() == NK::Ident)
    return open.as_ident().sym == close.as_ident().sym ||
           open.as_ident().sym.str() == close.as_ident().sym.str();
  return tag_text(open) == tag_text(close);
}

}  // namespace

PResult<ast::IdentName> Parser::parse_jsx_ident() {
  BytePos start = cur_pos();
  const Token* c = QUARN_TRY(require_cur());
  if (c->type() == TokenType::JSXName) {
    Atom name = bump().token.value();
    return ast::IdentName(span_from(start), name);
  }
  // parse_jsx_element_expr sets in_forced_jsx when the element began with something other than a
  // JSXTagStart. Names may then arrive as ordinary words, and their text is taken as the name.
  if (ctx().in_forced_jsx && c->type() == TokenType::Word) {
    Atom name = word_as_atom(bump().token.word());
    return ast::IdentName(span_from(start), name);
  }
  return unexpected("jsx identifier");
}

namespace {

// A name with an optional `ns:` prefix.
struct AttrName {
  bool namespaced = false;
  ast::IdentName first;
  ast::IdentName second;
  Span span;
};

}  // namespace

PResult<ast::JSXElementName> Parser::parse_jsx_element_name() {
  BytePos start = cur_pos();
  ast::IdentName first = QUARN_TRY(parse_jsx_ident());
  if (eat(TokenType::Colon)) {
    ast::IdentName second = QUARN_TRY(parse_jsx_ident());
    // A namespaced name cannot be the object of a member, so `a:b.c` fails at the dot.
    if (is(TokenType::Dot)) return unexpected("jsx identifier");
    ast::JSXNamespacedName ns;
    ns.span = span_from(start);
    ns.ns = first;
    ns.name = second;
    return ast::JSXElementName(std::move(ns));
  }
  if (!is(TokenType::Dot)) return ast::JSXElementName(ast::ident_from_ident_name(first));
  ast::JSXObject obj(ast::ident_from_ident_name(first));
  // Entered only with a dot as the current token. Each turn wraps what was read so far as the
  // object of the next member: for `a.b.c` the first turn makes `a.b`, sees another dot and boxes
  // it, and the second returns `(a.b).c`. Every member's span starts at the first name.
  for (;;) {
    advance();
    ast::IdentName prop = QUARN_TRY(parse_jsx_ident());
    ast::JSXMemberExpr m;
    m.span = span_from(start);
    m.obj = std::move(obj);
    m.prop = prop;
    if (!is(TokenType::Dot)) return ast::JSXElementName(std::move(m));
    // Refills obj, which was moved into the member above, before the next turn uses it.
    obj = ast::JSXObject(ast::Box<ast::JSXMemberExpr>(std::move(m)));
  }
}

// Reads one attribute in the form `{...e}`, `name` or `ns:name`, the last two with an optional
// value. Without an equals sign, as in `<a b>`, value stays unset.
PResult<ast::JSXAttrOrSpread> Parser::parse_jsx_attr() {
  BytePos start = cur_pos();
  if (eat(TokenType::LBrace)) {
    BytePos d = cur_pos();
    QUARN_TRY(expect(TokenType::DotDotDot));
    Span dot3 = span_from(d);
    // Counted before the expression is parsed, so that a failure inside it also shows as having
    // read code and parse_jsx_element_at does not remember it.
    ++jsx_code_reads_;
    BoxExpr e = QUARN_TRY(parse_assignment_expr());
    QUARN_TRY(expect(TokenType::RBrace));
    // What follows the brace belongs to the tag again, so the mode changes before the next token
    // is asked for.
    input_.set_mode(LexMode::JsxOpeningTag);
    ast::SpreadElement s;
    s.dot3_token = dot3;
    s.expr = std::move(e);
    return ast::JSXAttrOrSpread(std::move(s));
  }
  ast::IdentName first = QUARN_TRY(parse_jsx_ident());
  ast::JSXAttr attr;
  if (eat(TokenType::Colon)) {
    ast::IdentName second = QUARN_TRY(parse_jsx_ident());
    ast::JSXNamespacedName ns;
    ns.span = span_from(start);
    ns.ns = first;
    ns.name = second;
    attr.name = ast::JSXAttrName(std::move(ns));
  } else {
    attr.name = ast::JSXAttrName(first);
  }
  if (eat_assign_eq()) {
    ParseContext c = ctx();
    // The value stands on its own even inside a conditional expression, so the flags about an
    // expected colon are cleared until the guard ends.
    c.in_cond_expr = c.will_expect_colon_for_cond = false;
    CtxGuard g(this, c);
    BytePos vs = cur_pos();
    // The "<" of a value such as `a=<b/>` may have been read as an operator. The rescan has to
    // come before the token's type is tested below.
    rescan_jsx_tag_start();
    const Token* t = QUARN_TRY(require_cur());
    if (t->type() == TokenType::LBrace) {
      advance();
      ast::JSXExprContainer cont;
      if (is(TokenType::RBrace)) {
        advance();
        // The closing brace is consumed first, so the error's span covers both braces. Among
        // children, by contrast, an empty `{}` is accepted.
        return fail(span_from(vs), K::EmptyJSXAttr);
      }
      eat(TokenType::DotDotDot);
      ++jsx_code_reads_;
      BoxExpr e = QUARN_TRY(parse_expr());
      QUARN_TRY(expect(TokenType::RBrace));
      input_.set_mode(LexMode::JsxOpeningTag);
      cont.span = span_from(vs);
      cont.expr = ast::JSXExpr(std::move(e));
      attr.value = ast::JSXAttrValue(std::move(cont));
    } else if (t->type() == TokenType::Str) {
      attr.value = ast::JSXAttrValue(QUARN_TRY(parse_lit()));
    } else if (t->type() == TokenType::JSXTagStart) {
      BoxExpr el = QUARN_TRY(parse_jsx_element_expr());
      // The element parser returns a general expression, while an attribute value holds the
      // fragment or the element itself.
      if (el->is_jsx_fragment())
        attr.value = ast::JSXAttrValue(std::move(el->as_jsx_fragment()));
      else
        attr.value = ast::JSXAttrValue(std::move(el->as_jsx_element()));
    } else {
      return fail(cur_span(), K::InvalidJSXValue);
    }
  }
  attr.span = span_from(start);
  return ast::JSXAttrOrSpread(std::move(attr));
}

// Consumes the current token as the "<" whatever its type, so the caller must already know that an
// element starts here. The type only decides whether the element counts as forced.
PResult<BoxExpr> Parser::parse_jsx_element_expr() {
  const Token* c = QUARN_TRY(require_cur());
  BytePos start = cur_pos();
  bool forced = c->type() != TokenType::JSXTagStart;
  advance();
  ParseContext cc = ctx();
  cc.in_forced_jsx = forced;
  cc.no_split_angle_brackets = false;
  CtxGuard g(this, cc);
  PResult<BoxExpr> r = parse_jsx_element_at(start, forced);
  if (r) {
    if (jsx_starts.empty()) jsx_starts.reserve(64);
    // Only elements that parsed are noted, and only after their contents: `<a b=<c/>/>` adds
    // offset 5 before offset 0. Children do not pass through here. An attempt read twice can add a
    // start twice, so run_parse sorts and removes duplicates.
    jsx_starts.push_back(start.value);
  }
  return r;
}

// Expects the "<" to be consumed already. The memo key holds the start above the low byte, the
// mode from bit 3 and three flags below it: start 5, a mode numbered 2 and only forced set give
// 1280 + 16 + 1 = 1297.
PResult<BoxExpr> Parser::parse_jsx_element_at(BytePos start, bool forced) {
  // What the lexer reads after the element: what it read before its "<".
  const LexMode outer = input_.state().tag_outer;
  // An element that holds no code parses the same wherever it stands, so its failure is a fact
  // about the text: attempts that meet it again (each level of `(<T>(x = (<T>(x = ...` tries the
  // rest of the file as JSX) fail at once instead of reading on to the end again.
  // Types and property names read "<" without JSX, so they are part of the key too.
  const uint64_t memo_key =
      (uint64_t{start.value} << 8) | (uint64_t{static_cast<uint8_t>(outer)} << 3) |
      (uint64_t{ctx().in_type} << 2) | (uint64_t{ctx().in_property_name} << 1) | forced;
  // Only speculative attempts are cut short. Outside speculation the body is parsed again, so the
  // error returned is the one with the real position and message.
  if (speculating() && !failed_jsx_elements_.empty() && failed_jsx_elements_.contains(memo_key))
    return unexpected("");
  const uint64_t code_reads = jsx_code_reads_;
  auto r = parse_jsx_element_body(start, forced, outer);
  // An unchanged count means that neither this element nor one nested in it read any code. The
  // entry outlives the attempt, since restore() does not remove it.
  if (!r && jsx_code_reads_ == code_reads) failed_jsx_elements_.insert(memo_key);
  return r;
}

PResult<BoxExpr> Parser::parse_jsx_element_body(BytePos start, bool forced, LexMode outer) {
  // Nested elements recurse through here. The switch to a larger stack happens before any token is
  // consumed, so starting the same call over loses nothing.
  if (remaining_stack() < kStackRedZone) [[unlikely]]
    return ensure_sufficient_stack([&] { return parse_jsx_element_body(start, forced, outer); });
  // Opening tag (the `<` is consumed).
  bool fragment = false;
  ast::JSXOpeningElement opening;
  // `<>` opens a fragment. The opening element keeps its defaults and is not self-closing, so the
  // children loop still runs.
  if (is(TokenType::JSXTagEnd)) {
    advance();
    fragment = true;
  } else {
    opening.name = QUARN_TRY(parse_jsx_element_name());
    if (ts() && is_bin(BinOpToken::Lt)) {
      ++jsx_code_reads_;
      opening.type_args = QUARN_TRY(ts_parse_type_args());
    }
    ast::VecBuilder<ast::JSXAttrOrSpread> attrs;
    // At the end of input cur_token() is null, which ends the loop and leaves the error to the
    // tag-end check below.
    while (cur_token() && !is_bin(BinOpToken::Div) && !is(TokenType::JSXTagEnd))
      attrs.push_back(QUARN_TRY(parse_jsx_attr()));
    opening.attrs = attrs.finish();
    if (is_bin(BinOpToken::Div)) {
      advance();
      opening.self_closing = true;
    }
    // A forced element may end its tag with an ordinary `>` operator, which the comma expression
    // consumes as part of the test.
    if (!eat(TokenType::JSXTagEnd) && !(forced && is_bin(BinOpToken::Gt) && (bump(), true)))
      return unexpected("> (jsx closing tag)");
    // A self-closing tag ends the element, so the lexer goes back to what it read before the "<".
    if (opening.self_closing) input_.set_mode(outer);
    opening.span = span_from(start);
  }
  Span opening_span = span_from(start);
  ast::VecBuilder<ast::JSXElementChild> children;
  bool closed_fragment = false;
  ast::Option<ast::JSXClosingElement> closing;
  Span closing_span;
  if (!opening.self_closing) {
    // Each turn reads one child or the closing tag. require_cur turns the end of input into an
    // error, so an unclosed element cannot loop forever.
    for (;;) {
      const Token* c = QUARN_TRY(require_cur());
      if (c->type() == TokenType::JSXTagStart) {
        BytePos ts_start = cur_pos();
        // The byte after the "<" mostly tells a closing tag from a child: a look-ahead for the
        // "/" only where it does not.
        const ChildTag tag = child_tag_here();
        bool closing_tag = tag == ChildTag::Closing;
        if (tag == ChildTag::Unknown) {
          const Token* p = peek_token();
          closing_tag = p && p->type() == TokenType::BinOp && p->bin_op() == BinOpToken::Div;
        }
        if (closing_tag) {
          advance();
          QUARN_TRY(bump_required());
          if (is(TokenType::JSXTagEnd)) {
            advance();
            input_.set_mode(outer);
            closed_fragment = true;
          } else {
            ast::JSXElementName name = QUARN_TRY(parse_jsx_element_name());
            if (!is(TokenType::JSXTagEnd)) {
              static const Token tag_end(TokenType::JSXTagEnd);
              return Err{expected_error(&tag_end)};
            }
            advance();
            input_.set_mode(outer);
            ast::JSXClosingElement ce;
            ce.span = span_from(ts_start);
            ce.name = std::move(name);
            closing = std::move(ce);
          }
          closing_span = span_from(ts_start);
          break;
        }
        advance();
        BoxExpr child;
        {
          ParseContext cc = ctx();
          // A child starts with a real JSXTagStart, so plain words are not accepted as its names
          // even when its parent was forced.
          cc.in_forced_jsx = false;
          CtxGuard g(this, cc);
          child = QUARN_TRY(parse_jsx_element_at(ts_start, false));
        }
        if (child->is_jsx_fragment())
          children.push_back(ast::JSXElementChild::adopt(child->release<ast::JSXFragment>()));
        else
          children.push_back(ast::JSXElementChild(std::move(child->as_jsx_element())));
        continue;
      }
      if (c->type() == TokenType::JSXText) {
        SpannedToken t = bump();
        ast::JSXText text;
        text.span = t.span;
        text.value = t.token.value();
        text.raw = t.token.raw();
        children.push_back(ast::JSXElementChild(std::move(text)));
        continue;
      }
      if (c->type() == TokenType::LBrace) {
        BytePos bs = cur_pos();
        advance();
        if (is(TokenType::DotDotDot)) {
          advance();
          ++jsx_code_reads_;
          BoxExpr e = QUARN_TRY(parse_expr());
          QUARN_TRY(expect(TokenType::RBrace));
          input_.set_mode(LexMode::JsxChild);
          ast::JSXSpreadChild sc;
          sc.span = span_from(bs);
          sc.expr = std::move(e);
          children.push_back(ast::JSXElementChild(std::move(sc)));
          continue;
        }
        ast::JSXExprContainer cont;
        if (is(TokenType::RBrace)) {
          // An empty container gets a zero-width expression at its closing brace: for `{}` at
          // offset 10 the expression spans 11 to 11 and the container 10 to 12.
          BytePos p = cur_pos();
          cont.expr = ast::JSXExpr(ast::JSXEmptyExpr(Span(p, p)));
        } else {
          ++jsx_code_reads_;
          cont.expr = ast::JSXExpr(QUARN_TRY(parse_expr()));
        }
        QUARN_TRY(expect(TokenType::RBrace));
        input_.set_mode(LexMode::JsxChild);
        cont.span = span_from(bs);
        children.push_back(ast::JSXElementChild(std::move(cont)));
        continue;
      }
      return unexpected("< (jsx tag start), jsx text or {");
    }
  }
  Span span = span_from(start);
  if (fragment) {
    // Only `</>` closes a fragment; `<>x</a>` leaves closed_fragment false and fails here.
    if (!closed_fragment) return fail(closing_span, K::JSXExpectedClosingTagForLtGt);
    ast::JSXFragment f;
    f.span = span;
    f.opening = ast::JSXOpeningFragment(opening_span);
    f.children = children.finish();
    f.closing = ast::JSXClosingFragment(closing_span);
    return box_expr(ast::Expr(std::move(f)));
  }
  // When the children loop ends, either closed_fragment or closing is set. Testing closed_fragment
  // first keeps closing from being read while it is empty, as for `<a>x</>`.
  if (!opening.self_closing) {
    if (closed_fragment || !same_tag(opening.name, closing->name))
      return fail(closing_span,
                  SyntaxError::with_atom(K::JSXExpectedClosingTag, Atom(tag_text(opening.name))));
  }
  ast::JSXElement el;
  el.span = span;
  el.opening = std::move(opening);
  el.children = children.finish();
  el.closing = std::move(closing);
  return box_expr(ast::Expr(ast::Box<ast::JSXElement>(std::move(el))));
}

PResult<ast::JSXElementChild> Parser::parse_jsx_child() {
  return unexpected("< (jsx tag start), jsx text or {");
}

}  // namespace quarn::ecma
