// The expression grammar: sequences, assignment, conditional, yield, binary
// and unary operators, await, parenthesised lists and arrows, primary
// expressions, member/call/new suffixes and templates.

#include <string>

#include "parser/parser.h"

namespace quarn::ecma {

namespace {

uint8_t bin_prec(BinOpToken op) {
  switch (op) {
    case BinOpToken::LogicalOr:
    case BinOpToken::NullishCoalescing:
      return 1;
    case BinOpToken::LogicalAnd:
      return 2;
    case BinOpToken::BitOr:
      return 3;
    case BinOpToken::BitXor:
      return 4;
    case BinOpToken::BitAnd:
      return 5;
    case BinOpToken::EqEq:
    case BinOpToken::NotEq:
    case BinOpToken::EqEqEq:
    case BinOpToken::NotEqEq:
      return 6;
    case BinOpToken::Lt:
    case BinOpToken::LtEq:
    case BinOpToken::Gt:
    case BinOpToken::GtEq:
      return 7;
    case BinOpToken::LShift:
    case BinOpToken::RShift:
    case BinOpToken::ZeroFillRShift:
      return 8;
    case BinOpToken::Add:
    case BinOpToken::Sub:
      return 9;
    case BinOpToken::Mul:
    case BinOpToken::Div:
    case BinOpToken::Mod:
      return 10;
    case BinOpToken::Exp:
      return 11;
  }
  // Reached only by a value outside the enumerators above. Zero is never greater than a minimum
  // precedence, so the operator loop would stop there instead of building a node.
  return 0;
}

// Maps one to one from the lexer's operator to the tree's. A new BinOpToken needs a case here and
// one in bin_prec, since the loop calls both for the same token.
ast::BinaryOp to_ast_bin(BinOpToken op) {
  using B = ast::BinaryOp;
  switch (op) {
    case BinOpToken::EqEq:
      return B::EqEq;
    case BinOpToken::NotEq:
      return B::NotEq;
    case BinOpToken::EqEqEq:
      return B::EqEqEq;
    case BinOpToken::NotEqEq:
      return B::NotEqEq;
    case BinOpToken::Lt:
      return B::Lt;
    case BinOpToken::LtEq:
      return B::LtEq;
    case BinOpToken::Gt:
      return B::Gt;
    case BinOpToken::GtEq:
      return B::GtEq;
    case BinOpToken::LShift:
      return B::LShift;
    case BinOpToken::RShift:
      return B::RShift;
    case BinOpToken::ZeroFillRShift:
      return B::ZeroFillRShift;
    case BinOpToken::Add:
      return B::Add;
    case BinOpToken::Sub:
      return B::Sub;
    case BinOpToken::Mul:
      return B::Mul;
    case BinOpToken::Div:
      return B::Div;
    case BinOpToken::Mod:
      return B::Mod;
    case BinOpToken::BitOr:
      return B::BitOr;
    case BinOpToken::BitXor:
      return B::BitXor;
    case BinOpToken::BitAnd:
      return B::BitAnd;
    case BinOpToken::Exp:
      return B::Exp;
    case BinOpToken::LogicalOr:
      return B::LogicalOr;
    case BinOpToken::LogicalAnd:
      return B::LogicalAnd;
    case BinOpToken::NullishCoalescing:
      return B::NullishCoalescing;
  }
  // Not used for a node: a value that falls through here also gets 0 from bin_prec, and the loop
  // returns before it looks at the operator.
  return B::Add;
}

bool is_logical_bin(const ast::Expr& e) {
  const ast::BinExpr* b = e.get_bin();
  return b && (b->op == ast::BinaryOp::LogicalAnd || b->op == ast::BinaryOp::LogicalOr);
}

bool is_nullish_bin(const ast::Expr& e) {
  const ast::BinExpr* b = e.get_bin();
  return b && b->op == ast::BinaryOp::NullishCoalescing;
}

// An optional chain, looking through non-null assertions.
bool is_opt_chain_deep(const ast::Expr& e) {
  // In "a?.b!.c" the "!" wraps the chain in a non-null node; stepping through it shows that ".c"
  // still belongs to the chain. A ParenExpr is not stepped through, so "(a?.b).c" ends the chain
  // and ".c" becomes an ordinary member.
  const ast::Expr* p = &e;
  while (p->is_ts_non_null()) p = &*p->as_ts_non_null().expr;
  return p->is_opt_chain();
}

BoxExpr ident_expr(ast::Ident i) {
  return box_expr(ast::Expr(std::move(i)));
}

// Whether a token can begin an expression (the argument test of `yield`).
bool starts_expr(const Token& t) {
  // "/" and "/=" are not in this list although they can open a regular expression;
  // parse_yield_expr tests them on its own. Of the binary operators only "+", "-" and "<" count,
  // as unary signs and as the start of a type assertion, a generic arrow or a JSX tag.
  switch (t.type()) {
    case TokenType::Bang:
    case TokenType::LParen:
    case TokenType::LBracket:
    case TokenType::LBrace:
    case TokenType::BackQuote:
    case TokenType::DollarLBrace:
    case TokenType::PlusPlus:
    case TokenType::MinusMinus:
    case TokenType::Tilde:
    case TokenType::Str:
    case TokenType::Regex:
    case TokenType::Num:
    case TokenType::BigInt:
    case TokenType::JSXTagStart:
    case TokenType::Hash:
    case TokenType::At:
      return true;
    case TokenType::BinOp:
      return t.bin_op() == BinOpToken::Add || t.bin_op() == BinOpToken::Sub ||
             t.bin_op() == BinOpToken::Lt;
    case TokenType::Word: {
      WordKind w = t.word_kind();
      // Names and contextual words can all be operands, so only true keywords need sorting out
      // below.
      if (!w.is_keyword()) return true;
      switch (w.as_keyword()) {
        case Keyword::Await:
        case Keyword::Function:
        case Keyword::Throw:
        case Keyword::New:
        case Keyword::This:
        case Keyword::Super:
        case Keyword::Class:
        case Keyword::Import:
        case Keyword::Yield:
        case Keyword::TypeOf:
        case Keyword::Void:
        case Keyword::Delete:
        case Keyword::Let:
          return true;
        default:
          return false;
      }
    }
    default:
      return false;
  }
}

}  // namespace

// ---- sequences, assignment, conditional, yield

PResult<BoxExpr> Parser::parse_expr() {
  // A lone expression is handed back as it is; a SeqExpr is built only once a comma has been seen.
  // "a, b, c" gives one flat node with three entries, and a failure in one of them fails the whole
  // sequence.
  BoxExpr first = QUARN_TRY(parse_assignment_expr());
  if (!is(TokenType::Comma)) return first;
  BytePos start = ast::span_of(*first).lo;
  ast::VecBuilder<BoxExpr> exprs;
  exprs.push_back(std::move(first));
  while (eat(TokenType::Comma)) exprs.push_back(QUARN_TRY(parse_assignment_expr()));
  ast::SeqExpr seq;
  seq.span = span_from(start);
  seq.exprs = exprs.finish();
  return box_expr(ast::Expr(std::move(seq)));
}

// While a TypeScript construct is being tried out, the same text may be read again by the next
// attempt, so failures are remembered there. Outside speculation, and in plain JavaScript, the
// direct path is taken.
PResult<BoxExpr> Parser::parse_assignment_expr() {
  if (ts() && speculating()) return parse_assignment_expr_memoized();
  return parse_assignment_expr_unmemoized();
}

PResult<BoxExpr> Parser::parse_assignment_expr_memoized() {
  // The result is dropped: the call makes sure the current token has been read before the key is
  // taken from the parser's state.
  cur_token();
  const AttemptKey key = attempt_key(Attempt::AssignExpr);
  // Most parses record no failure: no hashing then.
  if (!failed_exprs_.empty())
    if (auto it = failed_exprs_.find(key); it != failed_exprs_.end()) return Err{it->second};
  // Only failures are stored. A success must be parsed again on the next visit, because it also
  // moves the input forward and builds nodes, which a stored error does not need to do.
  PResult<BoxExpr> r = parse_assignment_expr_unmemoized();
  if (r.is_err()) failed_exprs_.emplace(key, r.error());
  return r;
}

// Inlined into parse_assignment_expr, which then keeps no frame of its own on
// the common path: the rarer branches are calls of their own.
[[gnu::always_inline]] inline PResult<BoxExpr> Parser::parse_assignment_expr_unmemoized() {
  // Deep input recurses here: only then a fresh stack segment.
  if (remaining_stack() < kStackRedZone) [[unlikely]]
    return parse_assignment_expr_on_fresh_stack();
  // In TSX a "<" may open a JSX element or the type parameters of an arrow, so the token is
  // rescanned first and the tag case gets its own two-step reading.
  if (ts() && syntax().ts.tsx) {
    rescan_jsx_tag_start();
    if (is(TokenType::JSXTagStart)) return parse_assignment_expr_at_jsx_tag();
  }
  return parse_assignment_expr_base();
}

PResult<BoxExpr> Parser::parse_assignment_expr_on_fresh_stack() {
  // Runs the same function again on the new segment. The stack check at its top then finds room,
  // so this does not loop.
  return ensure_sufficient_stack([&] { return parse_assignment_expr_unmemoized(); });
}

// Reads an expression that begins with a JSX tag start in two steps: first on trial, then, if that
// fails, once more for good. The failure is recorded under the position's key, so an outer attempt
// that comes back to the same place skips the trial and goes straight to the second reading.
PResult<BoxExpr> Parser::parse_assignment_expr_at_jsx_tag() {
  const AttemptKey key = attempt_key(Attempt::JsxExpr);
  if (!attempt_failed_before(key)) {
    auto r = speculate<BoxExpr>([&] { return parse_assignment_expr_base(); });
    if (r) return std::move(*r);
    record_failed_attempt(key);
  }
  // Read on as the code around the "<" is read.
  input_.set_mode(input_.state().tag_outer);
  // This reading is not a trial, so its error is what the caller gets.
  return parse_assignment_expr_base();
}

PResult<BoxExpr> Parser::parse_assignment_expr_base() {
  // A generic arrow such as "<T>(x: T) => x" is tried before anything else, and only when a name
  // follows the "<". If the attempt yields nothing, the same token is read below as a JSX element
  // or a type assertion.
  if (ts() && (is_bin(BinOpToken::Lt) || is(TokenType::JSXTagStart))) {
    const Token* p = peek_token();
    if (p && (p->type() == TokenType::Word || p->type() == TokenType::JSXName)) {
      BytePos arrow_start = cur_pos();
      if (auto arrow = ts_try_parse_generic_arrow(arrow_start, false, true))
        return std::move(*arrow);
    }
  }
  // Only inside a generator is "yield" an operator. Elsewhere the word goes on to the operand
  // path, where it may be a name, which is also why it counts as a possible arrow start below.
  if (ctx().in_generator && is_kw(Keyword::Yield)) return parse_yield_expr();
  const Token* c = QUARN_TRY(require_cur());
  // An arrow can begin only with "(" or with a name, including "yield" and "await" used as names.
  bool arrow_start = c->type() == TokenType::LParen ||
                     (c->type() == TokenType::Word &&
                      (c->word_kind().is_ident() || c->word_kind().is_keyword(Keyword::Yield) ||
                       c->word_kind().is_keyword(Keyword::Await)));
  // Records where an arrow may begin; parse_unary_expr and parse_primary_expr compare their own
  // start with it. In "a + (b) => c" the recorded position is that of "a", so the "(" is not at an
  // arrow start and the "=>" is refused. Setting it to nullopt in the other case clears a position
  // left by an earlier expression.
  state_.potential_arrow_start = arrow_start ? std::optional<BytePos>(cur_pos()) : std::nullopt;
  BytePos start = cur_pos();
  BoxExpr cond;
  if (is_simple_operand(*c)) {
    // Most operands are a name or a literal: none of the levels between here
    // and the operand does anything for one, so read it at once and finish
    // each level after it.
    const bool allow_in = ctx().allow_in;
    PResult<BoxExpr> lhs = parse_simple_lhs_expr(start, arrow_start);
    if (lhs.is_ok()) {
      // An arrow is taken whole by every level; before a token that no level
      // continues with, each would give back the operand.
      if (lhs.value()->is_arrow()) return lhs;
      const Token* n = cur_token();
      // End of the input after the operand: nothing can continue it.
      if (!n) return lhs;
      // Suffixes such as "." and "[" were already taken with the operand, so what remains are "++"
      // and "--", binary operators, "?" and assignment. A new infix or postfix token has to be
      // added here, or the operand would be returned before its level is tried.
      switch (n->type()) {
        case TokenType::PlusPlus:
        case TokenType::MinusMinus:
        case TokenType::BinOp:
        case TokenType::QuestionMark:
        case TokenType::AssignOp:
          break;
        case TokenType::Word: {
          // Of the words only these go on with an operand; any other starts what follows it
          // (the next statement, where semicolons are left out).
          const WordKind w = n->word_kind();
          if (w.is_keyword(Keyword::In) || w.is_keyword(Keyword::InstanceOf) ||
              w.is_known(ContextualWord::As) || w.is_known(ContextualWord::Satisfies))
            break;
          return lhs;
        }
        default:
          return lhs;
      }
    }
    // A failed operand comes through here too: finish_unary_expr passes the error on and
    // finish_bin_expr decides whether an operator after it allows recovery.
    BoxExpr test = QUARN_TRY(finish_bin_expr(finish_unary_expr(std::move(lhs)), allow_in));
    cond = QUARN_TRY(finish_cond_expr(start, std::move(test)));
  } else if (is_bracketed_operand(*c)) {
    // Taken before the operand is read and passed along, as the error path uses it to decide
    // whether a following "in" counts as an operator.
    const bool allow_in = ctx().allow_in;
    BoxExpr test =
        QUARN_TRY(finish_bin_expr(finish_unary_expr(parse_bracketed_lhs_expr(start)), allow_in));
    cond = QUARN_TRY(finish_cond_expr(start, std::move(test)));
  } else {
    cond = QUARN_TRY(parse_cond_expr());
  }
  // None of these kinds can stand left of an assignment, so a following "=" is left in the input.
  // In "a + b = c" the caller gets "a + b" and meets the "=" itself.
  switch (cond->kind()) {
    case ast::Expr::Kind::Arrow:
    case ast::Expr::Kind::Cond:
    case ast::Expr::Kind::Bin:
    case ast::Expr::Kind::Unary:
    case ast::Expr::Kind::Update:
      return cond;
    default:
      if (!is(TokenType::AssignOp)) return cond;
      return finish_assignment_expr(start, std::move(cond));
  }
}

// Turns an already parsed left side into an assignment if an assignment operator follows, and
// gives it back unchanged if not. The right side is read by parse_assignment_expr, which makes the
// operator right associative: "a = b = c" becomes "a = (b = c)". It is also called from
// parse_args_or_pats for items read only up to their binary operators.
PResult<BoxExpr> Parser::finish_assignment_expr(BytePos start, BoxExpr left) {
  const Token* c = cur_token();
  if (!c || c->type() != TokenType::AssignOp) return left;
  AssignOp op = c->assign_op();
  ast::AssignTarget target;
  if (op == AssignOp::Assign) {
    // With a plain "=" the left side may be a destructuring pattern. "[a, b] = c" was first read
    // as an array literal and is converted here, now that the operator is known.
    ast::Pat pat = QUARN_TRY(reparse_expr_as_pat(PatternRole::AssignmentPattern, std::move(left)));
    // Taken before the pattern is moved into the conversion, since the error below still needs it.
    Span ps = ast::span_of(pat);
    auto t = ast::assign_target_from_pat(std::move(pat));
    if (t.is_err()) return fail(ps, K::InvalidAssignTarget);
    target = std::move(t).value();
  } else {
    Span ls = ast::span_of(*left);
    // Compound operators such as "+=" take no patterns. An unsuitable target is reported and
    // parsing goes on; only a left side that cannot be turned into a target at all stops the
    // expression a few lines below.
    if (!is_valid_simple_assignment_target(*left, ctx().strict))
      emit_err(ls, ts() ? K::TS2406 : K::NotSimpleAssign);
    if (ts() && left->is_ident()) {
      Atom s = left->as_ident().sym;
      if (s == std::string_view("eval") || s == std::string_view("arguments"))
        emit_strict_mode_err(ls, K::TS1100);
    }
    auto t = ast::assign_target_from_expr(std::move(left));
    if (t.is_err()) return fail(ls, K::InvalidAssignTarget);
    target = std::move(t).value();
  }
  // The operator is consumed only after the target has been accepted; its kind was copied into
  // "op" before, because the current token changes here.
  advance();
  BoxExpr right = QUARN_TRY(parse_assignment_expr());
  ast::AssignExpr a;
  a.span = span_from(start);
  // Converted by number, so the lexer's AssignOp and ast::AssignOp must keep their enumerators in
  // the same order.
  a.op = static_cast<ast::AssignOp>(op);
  a.left = std::move(target);
  a.right = std::move(right);
  return box_expr(ast::Expr(std::move(a)));
}

// Reads "yield", "yield x" and "yield* x". The caller has checked that the parser is in a
// generator and stands on the keyword. A yield without an argument is complete at once, so the
// main work is deciding whether the next token starts one.
PResult<BoxExpr> Parser::parse_yield_expr() {
  BytePos start = cur_pos();
  advance();
  Span yield_span = prev_span_;
  // A generator's own parameters may not contain "yield". A function nested in those parameters
  // sets in_function and is not affected.
  if (ctx().in_parameters && !ctx().in_function) return fail(yield_span, K::YieldParamInGen);
  bool has_arg = false;
  // The token is used without a null test, which relies on is_semi() being true at the end of the
  // input.
  if (!is_semi()) {
    const Token* c = cur_token();
    // "*" announces delegation. "/" and "/=" can only open a regular expression at this place, as
    // in "yield /=a/", where the lexer first sees the "/=" operator.
    has_arg = (c->type() == TokenType::BinOp && c->bin_op() == BinOpToken::Mul) ||
              (c->type() == TokenType::BinOp && c->bin_op() == BinOpToken::Div) ||
              (c->type() == TokenType::AssignOp && c->assign_op() == AssignOp::DivAssign) ||
              starts_expr(*c);
  }
  ast::YieldExpr y;
  if (!has_arg) {
    y.span = span_from(start);
    return box_expr(ast::Expr(std::move(y)));
  }
  if (is_bin(BinOpToken::Mul)) {
    advance();
    y.delegate = true;
  }
  // Taken before the argument is read, so the label covers just "yield" or "yield *". A failing
  // argument is reported at its own position, with this label pointing back to the operator.
  Span label = span_from(start);
  auto arg = parse_assignment_expr();
  if (arg.is_err()) {
    ParseError inner = std::move(arg).error();
    Span is = inner.span();
    return Err{new_parse_error(is, SyntaxError::with_label(std::move(inner), label,
                                                           "Tried to parse an argument of yield"))};
  }
  y.arg = std::move(arg).value();
  y.span = span_from(start);
  return box_expr(ast::Expr(std::move(y)));
}

// One caller, on every operand's path: no call of its own.
[[gnu::always_inline]] inline PResult<BoxExpr> Parser::parse_cond_expr() {
  BytePos start = cur_pos();
  return finish_cond_expr(start, QUARN_TRY(parse_bin_expr()));
}

// On every operand's path, and most have no `?` after them: no call for those.
[[gnu::always_inline]] inline PResult<BoxExpr> Parser::finish_cond_expr(BytePos start,
                                                                        BoxExpr test) {
  // An arrow function takes all that belongs to its body, so it cannot be the test of a
  // conditional; a "?" after it is left for the caller.
  if (test->is_arrow() || !is(TokenType::QuestionMark)) return test;
  return parse_cond_branches(start, std::move(test));
}

// Reads "? cons : alt" after a finished test. Both branches go through parse_assignment_expr, so
// "a ? b : c ? d : e" nests to the right: the second conditional is the alternate of the first.
PResult<BoxExpr> Parser::parse_cond_branches(BytePos start, BoxExpr test) {
  advance();
  BoxExpr cons;
  {
    // While the consequent is read, a ":" is expected to close it. The flag tells the arrow code
    // that in "a ? (b) : c" the colon after "(b)" need not start a return type. "in" is allowed
    // here even in a for header, since the "?" and ":" enclose the branch.
    ParseContext c = ctx();
    c.in_cond_expr = c.will_expect_colon_for_cond = c.allow_in = true;
    CtxGuard g(this, c);
    cons = QUARN_TRY(parse_assignment_expr());
  }
  QUARN_TRY(expect(TokenType::Colon));
  BoxExpr alt;
  {
    // The alternate ends where this conditional ends: inside an outer
    // consequent, `(d): e => f` there is an arrow only before that `:`.
    ParseContext c = ctx();
    // This line must come before in_cond_expr is set, as it reads the outer value. At the
    // outermost conditional in_cond_expr is false and the result is false; within an outer
    // consequent both flags are true and the colon stays expected. allow_in is not touched, so in
    // a for header "in" still ends the alternate.
    c.will_expect_colon_for_cond = c.in_cond_expr && c.will_expect_colon_for_cond;
    c.in_cond_expr = true;
    CtxGuard g(this, c);
    alt = QUARN_TRY(parse_assignment_expr());
  }
  ast::CondExpr e;
  // The alternate is the last part of the expression, so its end is the end of the whole.
  e.span = Span(start, ast::span_of(*alt).hi);
  e.test = std::move(test);
  e.cons = std::move(cons);
  e.alt = std::move(alt);
  return box_expr(ast::Expr(std::move(e)));
}

// ---- binary, unary, update, await

PResult<BoxExpr> Parser::parse_bin_expr() {
  bool allow_in = ctx().allow_in;
  return finish_bin_expr(parse_unary_expr(), allow_in);
}

// On every operand's path: no call for an operand no operator follows.
[[gnu::always_inline]] inline PResult<BoxExpr> Parser::finish_bin_expr(PResult<BoxExpr>&& left_r,
                                                                       bool allow_in) {
  if (left_r.is_err()) [[unlikely]]
    return finish_bin_expr_after_error(std::move(left_r).error(), allow_in);
  BoxExpr left = std::move(left_r).value();
  // "x => x" is not an operand of a binary operator, so what follows it is not read as one.
  if (left->is_arrow()) return left;
  if (!bin_op_may_follow()) return left;
  // The minimum of 0 lets every operator in, as the weakest has precedence 1.
  return parse_bin_op_recursively(std::move(left), 0);
}

// For "* b" with no left operand, the operand fails with TS1109 at the "*" without consuming it.
// The "*" is an operator, so the error is emitted, a placeholder stands in for the left side and
// "* b" is read as usual.
PResult<BoxExpr> Parser::finish_bin_expr_after_error(ParseError err, bool allow_in) {
  // Only a missing operand is recovered from; a more precise error, or the
  // end of the input, keeps the operand's own error.
  if (err.kind().kind != K::TS1109) return Err{std::move(err)};
  auto c = require_cur();
  if (c.is_err()) return Err{std::move(err)};
  const Token* t = c.value();
  // "in" counts only where it was allowed before the operand, so the "in" of a for header is not
  // mistaken for an operator that lacks its left side.
  bool op_follows =
      t->type() == TokenType::BinOp ||
      (t->type() == TokenType::Word && (t->word_kind().is_keyword(Keyword::InstanceOf) ||
                                        (allow_in && t->word_kind().is_keyword(Keyword::In))));
  if (!op_follows) return Err{std::move(err)};
  emit_err(cur_span(), K::TS1109);
  BoxExpr left = invalid_expr(err.span());
  if (!bin_op_may_follow()) return left;
  return parse_bin_op_recursively(std::move(left), 0);
}

// Precedence climbing: takes operators that bind tighter than min_prec and folds them into "left".
// For "a + b * c - d", "+" (9) is taken at minimum 0 and "b" read; the nested call at minimum 9
// takes "*" (10) and stops at "-" (9). The loop then holds "a + (b * c)" and takes "-" with "d".
// It expects "left" to be a complete operand.
PResult<BoxExpr> Parser::parse_bin_op_recursively(BoxExpr left, uint8_t min_prec) {
  for (;;) {
    // TypeScript postfix `as` / `satisfies`.
    if (ts() && !had_line_break_before_cur() && min_prec < 7 &&
        (is_cw(ContextualWord::As) || is_cw(ContextualWord::Satisfies))) {
      // "as" and "satisfies" bind like "<" at level 7. In "a + b as T" the nested call has minimum
      // 9 and leaves the word, so the cast covers the sum; in "a == b as T" the minimum is 6 and
      // only "b" is cast. The loop goes on, so casts can be chained.
      left = QUARN_TRY(ts_parse_as_or_satisfies(std::move(left)));
      continue;
    }
    const Token* c = cur_token();
    if (!c) return left;
    ast::BinaryOp op;
    uint8_t prec;
    if (c->type() == TokenType::BinOp) {
      op = to_ast_bin(c->bin_op());
      prec = bin_prec(c->bin_op());
    } else if (c->type() == TokenType::Word && c->word_kind().is_keyword(Keyword::InstanceOf)) {
      op = ast::BinaryOp::InstanceOf;
      prec = 7;
    } else if (c->type() == TokenType::Word && c->word_kind().is_keyword(Keyword::In) &&
               ctx().allow_in) {
      // Where allow_in is off the word falls to the branch below and ends the expression, which
      // leaves it to a header such as "for (x in o)".
      op = ast::BinaryOp::In;
      prec = 7;
    } else {
      return left;
    }
    // Equal precedence stops the nested call, which is what makes operators left associative: in
    // "a - b - c" the inner call returns "b" at the second "-", and the outer loop builds "(a - b)
    // - c".
    if (prec <= min_prec) return left;
    advance();
    // "-a ** b" is refused by the language because its grouping would be unclear. "(-a) ** b"
    // passes, as its left side is a ParenExpr, and so does "a ** -b", as only the left operand is
    // tested.
    if (op == ast::BinaryOp::Exp && (left->is_unary() || left->is_await())) {
      Span ls = ast::span_of(*left);
      return fail(cur_span(), SyntaxError::unary_in_exp(ast::dump(*left), ls));
    }
    BoxExpr right = QUARN_TRY(parse_unary_expr());
    // Right-nested operators ("a ** a ** ...") recurse here once per operator.
    if (bin_op_may_follow()) {
      right = QUARN_TRY(ensure_sufficient_stack([&] {
        // "**" (11) passes 10 instead of its own level, so a second "**" is still tighter than the
        // minimum and goes to the right: "a ** b ** c" becomes "a ** (b ** c)". A "*" (10) is not,
        // so it ends the power.
        return parse_bin_op_recursively(std::move(right), op == ast::BinaryOp::Exp ? 10 : prec);
      }));
    }
    // A private name may stand only left of "in". parse_primary_expr accepts "#x" when "in" comes
    // next, but in "1 + #x in o" the "in" (7) is weaker than "+" (9), so "#x" becomes the right
    // operand of "+" and is caught here.
    if (right->is_private_name()) emit_err(ast::span_of(*right), K::PrivateNameNotBeforeIn);
    if (op == ast::BinaryOp::NullishCoalescing) {
      if (is_logical_bin(*left)) emit_err(ast::span_of(*left), K::NullishCoalescingWithLogicalOp);
      if (is_logical_bin(*right)) emit_err(ast::span_of(*right), K::NullishCoalescingWithLogicalOp);
    }
    // Built in its arena cell: no copy of the node through the stack.
    ast::Expr e;
    ast::BinExpr& b = e.emplace<ast::BinExpr>();
    b.span = Span(ast::span_of(*left).lo, ast::span_of(*right).hi);
    b.op = op;
    b.left = std::move(left);
    b.right = std::move(right);
    bool mixed = (op == ast::BinaryOp::LogicalAnd || op == ast::BinaryOp::LogicalOr) &&
                 is_nullish_bin(*b.left);
    // Copied out now: "b" lives inside "e", which is moved from on the next line, and the error is
    // emitted after that.
    Span bs = b.span;
    left = BoxExpr(std::move(e));
    if (mixed) emit_err(bs, K::NullishCoalescingWithLogicalOp);
  }
}

PResult<BoxExpr> Parser::parse_unary_expr() {
  const Token* first = cur_token();
  // A name or simple literal cannot have a prefix operator before it, so the tests for them are
  // skipped and only the postfix operators are left to look for.
  if (first && is_simple_operand(*first)) {
    // Nothing below recurses without a guard of its own.
    BytePos start = cur_->span.lo;
    bool can_be_arrow = state_.potential_arrow_start && *state_.potential_arrow_start == start;
    PResult<BoxExpr> lhs = parse_simple_lhs_expr(start, can_be_arrow);
    const Token* n = lhs.is_ok() ? cur_token() : nullptr;
    // An error and an operand at the end of the input both leave "n" null and are returned as they
    // are. Whether a line break stands before the "++" is decided in finish_unary_expr.
    if (!n || (n->type() != TokenType::PlusPlus && n->type() != TokenType::MinusMinus)) return lhs;
    return finish_unary_expr(std::move(lhs));
  }
  // Deep input recurses here: only then a fresh stack segment.
  if (remaining_stack() < kStackRedZone) [[unlikely]]
    return ensure_sufficient_stack([&] { return parse_unary_expr(); });
  BytePos start = cur_pos();
  // With JSX off, a "<" at the start of an operand is a type assertion, "<T>x". The option for
  // ambiguous syntax reports it but still parses it, and leaves out "<const>" assertions.
  if (ts() && !syntax().jsx() && is_bin(BinOpToken::Lt)) {
    if (syntax().ts.disallow_ambiguous_jsx_like && !peek_is_kw(Keyword::Const))
      emit_err(cur_span(), K::ReservedTypeAssertion);
    return ts_parse_type_assertion(start);
  }
  if (is(TokenType::PlusPlus) || is(TokenType::MinusMinus)) {
    ast::UpdateOp op =
        is(TokenType::PlusPlus) ? ast::UpdateOp::PlusPlus : ast::UpdateOp::MinusMinus;
    advance();
    // The operand is again a unary expression, so "++-a" is read in full and then reported by
    // check_assign_target instead of failing at the "-".
    BoxExpr arg = QUARN_TRY(parse_unary_expr());
    check_assign_target(*arg, false);
    ast::UpdateExpr u;
    u.span = span_from(start);
    u.op = op;
    u.prefix = true;
    u.arg = std::move(arg);
    return box_expr(ast::Expr(std::move(u)));
  }
  const Token* c = cur_token();
  // Stays empty when the token is no prefix operator. "++" and "--" never get here, as they build
  // an UpdateExpr above and need a target that can be assigned to.
  std::optional<ast::UnaryOp> uop;
  if (c) {
    if (c->type() == TokenType::Word) {
      WordKind w = c->word_kind();
      if (w.is_keyword(Keyword::TypeOf)) uop = ast::UnaryOp::TypeOf;
      if (w.is_keyword(Keyword::Void)) uop = ast::UnaryOp::Void;
      if (w.is_keyword(Keyword::Delete)) uop = ast::UnaryOp::Delete;
    } else if (c->type() == TokenType::Bang) {
      uop = ast::UnaryOp::Bang;
    } else if (c->type() == TokenType::Tilde) {
      uop = ast::UnaryOp::Tilde;
    } else if (c->type() == TokenType::BinOp && c->bin_op() == BinOpToken::Add) {
      uop = ast::UnaryOp::Plus;
    } else if (c->type() == TokenType::BinOp && c->bin_op() == BinOpToken::Sub) {
      uop = ast::UnaryOp::Minus;
    }
  }
  if (uop) {
    advance();
    // One position before the token after the operator, used only as the place of an empty
    // placeholder: with that token at 11 the placeholder spans 10 to 10.
    BytePos arg_start = BytePos(cur_pos().value - 1);
    auto arg_r = parse_unary_expr();
    BoxExpr arg;
    // The operand's error is emitted, not returned, so the caller still gets a unary node, with a
    // placeholder as its argument, and goes on with the rest of the expression.
    if (arg_r.is_err()) {
      emit_error(std::move(arg_r).error());
      arg = invalid_expr(Span(arg_start, arg_start));
    } else {
      arg = std::move(arg_r).value();
    }
    if (*uop == ast::UnaryOp::Delete) {
      if (arg->is_ident()) emit_strict_err(ast::span_of(*arg), K::TS1102);
      {
        // Parentheses are removed first, so "delete (this.#x)" is caught like "delete this.#x".
        // The optional form "a?.#x" hides its member in the chain's base and needs the second
        // look.
        const ast::Expr& inner = ast::unwrap_parens(*arg);
        const ast::MemberExpr* m = inner.is_member() ? &inner.as_member()
                                   : inner.is_opt_chain() && inner.as_opt_chain().base->is_member()
                                       ? &inner.as_opt_chain().base->as_member()
                                       : nullptr;
        if (m && m->prop.is_private_name()) emit_err(ast::span_of(*arg), K::DeletePrivateName);
      }
      if (ts()) {
        const ast::Expr& inner = ast::unwrap_parens(*arg);
        // TypeScript accepts only a property as the operand of delete, written plainly or as the
        // end of an optional chain. "delete a?.b()" has a call as its base and is reported.
        bool member =
            inner.is_member() || (inner.is_opt_chain() && inner.as_opt_chain().base->is_member());
        if (!member) emit_err(ast::span_of(*arg), K::TS2703);
      }
    }
    ast::UnaryExpr u;
    u.span = span_from(start);
    u.op = *uop;
    u.arg = std::move(arg);
    return box_expr(ast::Expr(std::move(u)));
  }
  if (is_kw(Keyword::Await)) {
    // In code where the word is reserved, or where an operand follows, it is the operator.
    // Otherwise it falls through to parse_lhs_expr, which reads it as a name, so "await.x" and
    // "await(x)" get their suffixes in a script.
    if (!await_is_ident()) return parse_await_expr(std::nullopt);
    check_ambient_await_name();
  }
  return finish_unary_expr(parse_lhs_expr());
}

// On every operand's path, and few have `++` or `--` after them: no call for the others.
[[gnu::always_inline]] inline PResult<BoxExpr> Parser::finish_unary_expr(
    PResult<BoxExpr>&& operand) {
  if (operand.is_err()) [[unlikely]]
    return Err{std::move(operand).error()};
  BoxExpr e = std::move(operand).value();
  // An arrow cannot take a postfix operator, so a "++" after it stays in the input.
  if (e->is_arrow()) return e;
  const Token* c = cur_token();
  // The language allows no line break before a postfix operator: "a" followed by "++b" on the next
  // line is two statements, so the "++" is left alone there.
  if (c && !cur_->had_line_break &&
      (c->type() == TokenType::PlusPlus || c->type() == TokenType::MinusMinus)) [[unlikely]]
    return finish_postfix_update(std::move(e));
  return e;
}

// The operand is checked before the operator is consumed. An unsuitable one is reported and the
// node is built all the same. The span ends at prev_span_, the operator just read.
PResult<BoxExpr> Parser::finish_postfix_update(BoxExpr e) {
  check_assign_target(*e, false);
  ast::UpdateOp op = is(TokenType::PlusPlus) ? ast::UpdateOp::PlusPlus : ast::UpdateOp::MinusMinus;
  advance();
  ast::UpdateExpr u;
  u.span = Span(ast::span_of(*e).lo, prev_span_.hi);
  u.op = op;
  u.prefix = false;
  u.arg = std::move(e);
  return box_expr(ast::Expr(std::move(u)));
}

// Whether the keyword await at the current token is a name. In module code
// and async functions it never is. In a script outside async functions it is,
// unless a token follows on its line that can start an operand but cannot
// continue a name ("await x"; reported where it is parsed). A text that may be
// a module reads it at the top level as a module would wherever an operand
// follows ("await (x)" makes a module), and elsewhere as a script would.
bool Parser::await_is_ident() {
  const ParseContext& c = ctx();
  // A static block reserves the word as well. Answering false sends it to parse_await_expr, which
  // gives the errors for that case.
  if (c.in_async || c.in_static_block || c.module_code) return false;
  const bool top_level_module = c.may_be_module && !c.in_function;
  // Once a program is known to be a module, it reads the rest as one.
  if (top_level_module && state_.found_module_item) return false;
  const Token* p = peek_token();
  // With nothing behind it, or only on the next line, the word stands alone and is a name.
  if (!p || has_line_break_before_peeked()) return true;
  switch (p->type()) {
    case TokenType::Word: {
      WordKind w = p->word_kind();
      // These words go on after a name: "await in o", "await instanceof C" and the "of" in a for
      // header. Any other word on the same line, as in "await x", has to be an operand.
      if (w.is_keyword(Keyword::In) || w.is_keyword(Keyword::InstanceOf) ||
          w.is_known(ContextualWord::Of))
        return true;
      if (ts() && (w.is_known(ContextualWord::As) || w.is_known(ContextualWord::Satisfies)))
        return true;
      return false;
    }
    case TokenType::Str:
    case TokenType::Num:
    case TokenType::BigInt:
    case TokenType::Regex:
    case TokenType::LBrace:
    case TokenType::Tilde:
    case TokenType::Hash:
    case TokenType::At:
    case TokenType::JSXTagStart:
    case TokenType::Error:
      return false;
    case TokenType::Bang:
      // "await!" is a non-null assertion on a name in a TypeScript script. At the top level of a
      // possible module, and in plain JavaScript, "!" starts an operand.
      return ts() && !top_level_module;
    case TokenType::LParen:
    case TokenType::LBracket:
    case TokenType::BackQuote:
    case TokenType::PlusPlus:
    case TokenType::MinusMinus:
      // These tokens fit both readings: "await (x)" is a call in a script and an awaited operand
      // in a module. The signs, "/" and "<" below are decided in the same way.
      return !top_level_module;
    case TokenType::BinOp:
      switch (p->bin_op()) {
        case BinOpToken::Add:
        case BinOpToken::Sub:
        case BinOpToken::Div:
        case BinOpToken::Lt:
          return !top_level_module;
        default:
          return true;
      }
    case TokenType::AssignOp:
      // "await = 1" assigns to a name in either reading. Only "/=" is in doubt, as it can also
      // open a regular expression, as in "await /=a/".
      return !top_level_module || p->assign_op() != AssignOp::DivAssign;
    default:
      return true;
  }
}

// Ambient code names `await` freely as a script, but a module reads it as a
// name only where nothing follows (see parse_await_expr). A text that may be a
// module and names it elsewhere ("await: ;") is refused if it turns out to be
// one, as the same text read as a module would be.
void Parser::check_ambient_await_name() {
  const ParseContext& c = ctx();
  if (!c.in_declare || !c.may_be_module || c.module_code || c.in_function) return;
  const Token* p = peek_token();
  if (!p) return;
  // The closing tokens are the ones parse_await_expr lists in "ends"; the two lists have to agree
  // for a possible module to be judged as a module would be.
  switch (p->type()) {
    case TokenType::RParen:
    case TokenType::RBracket:
    case TokenType::Comma:
    case TokenType::Semi:
    case TokenType::RBrace:
      return;
    default:
      emit_strict_mode_err(cur_span(), K::InvalidIdentInAsync);
  }
}

// Reads an await expression, or the word as a plain name if no operand follows. With start_opt
// given, the keyword has already been consumed and that is its position; without it, the keyword
// is the current token and is consumed here. Misplaced awaits are emitted as errors but still read
// with their operand, so parsing can go on behind them.
PResult<BoxExpr> Parser::parse_await_expr(std::optional<BytePos> start_opt) {
  BytePos start;
  if (start_opt) {
    start = *start_opt;
  } else {
    start = cur_pos();
    QUARN_TRY(bump_required());
  }
  if (is_bin(BinOpToken::Mul)) return fail(cur_span(), K::AwaitStar);
  // Covers only the word itself, as the operand has not been read; most of the errors below point
  // here.
  Span span = span_from(start);
  // In module code an operand may follow on the next line.
  const bool module =
      ctx().module_code || (ctx().may_be_module && !ctx().in_function && state_.found_module_item);
  // True if no operand can follow. Outside module code is_semi() is asked too, which lets a line
  // break end it; in a module the operand may stand on the next line.
  const bool ends = is(TokenType::RParen) || is(TokenType::RBracket) || is(TokenType::Comma) ||
                    !cur_token() || is(TokenType::Semi) || is(TokenType::RBrace) ||
                    (!module && is_semi());
  // Inside an async function the word is never a name, so "await;" there skips this branch and
  // fails in parse_unary_expr for want of an operand.
  if (!ctx().in_async && ends) {
    // Ambient code may name `await` as it may declare it, in modules too.
    if (module && !ctx().in_declare) emit_err(span, K::InvalidIdentInAsync);
    // A static block reserves the word as an async function does.
    if (ctx().in_static_block) emit_err(span, K::ExpectedIdent);
    note_head_await(span, false);
    return ident_expr(make_ident(span, cached_await_atom()));
  }
  note_head_await(span, true);
  // The cases go from the innermost scope outwards and at most one reports. Only a top-level await
  // in a text that may be a module is accepted; it settles that the text is one, and from then on
  // await_is_ident returns false at the top level.
  if (ctx().in_function && !ctx().in_async) {
    emit_err(cur_span(), K::AwaitInFunction);
  } else if (ctx().in_parameters && !ctx().in_function) {
    emit_err(span, K::AwaitParamInAsync);
  } else if (ctx().in_static_block) {
    emit_err(span, K::AwaitInStaticBlock);
  } else if (!ctx().in_async) {
    // A top-level await: module syntax.
    if (ctx().may_be_module)
      state_.found_module_item = true;
    else
      emit_err(span, K::TopLevelAwaitInScript);
  }
  BoxExpr arg = QUARN_TRY(parse_unary_expr());
  ast::AwaitExpr a;
  a.span = span_from(start);
  a.arg = std::move(arg);
  return box_expr(ast::Expr(std::move(a)));
}

// ---- parenthesised lists and arrows

PResult<std::pair<ParenItems, std::optional<Span>>> Parser::parse_args_or_pats() {
  // Reads the list between parentheses before it is known whether it holds expressions or the
  // parameters of an arrow. Items are kept as expressions; one becomes a pattern only when
  // TypeScript syntax shows a parameter, as in "(a?: T)" or "(a: T)". The caller converts the
  // others if "=>" follows. The second result is the span of a trailing comma, if there is one.
  QUARN_TRY(expect(TokenType::LParen));
  ParenItems items;
  std::optional<Span> trailing;
  while (cur_token() && !is(TokenType::RParen)) {
    bool is_async = false;
    if (is_cw(ContextualWord::Async)) {
      const Token* p = peek_token();
      is_async = p && (p->type() == TokenType::Word || p->type() == TokenType::LParen);
    }
    BytePos start = cur_pos();
    // Each item may itself be an arrow, as in "(a, b => c)", so the recorded start moves with
    // every item.
    state_.potential_arrow_start = start;
    // Modifiers such as "public" belong only to constructor parameters. They are consumed so that
    // the item can be read, and reported below with TS2369.
    bool has_modifier = QUARN_TRY(eat_any_ts_modifier());
    BytePos pat_start = cur_pos();
    ParenItem item;
    // A TypeScript item that begins with a name or "...name" is read only up to its binary
    // operators, so a "?" after it is still in the input and can be told apart: a marker in "(a?:
    // T)", a conditional in "(a ? b : c)". Other items are read whole.
    if (ts() && (is_ident_ref() || (is(TokenType::DotDotDot) && [&] {
                   const Token* p = peek_token();
                   return p && p->type() == TokenType::Word && !is_reserved(*p);
                 }()))) {
      if (is(TokenType::DotDotDot)) {
        advance();
        item.expr.spread = prev_span_;
        CtxGuard g(this, ctx_with_allow_in(true));
        item.expr.expr = QUARN_TRY(parse_bin_expr());
      } else {
        BoxExpr e = QUARN_TRY(parse_bin_expr());
        if (is(TokenType::AssignOp)) e = QUARN_TRY(finish_assignment_expr(start, std::move(e)));
        item.expr.expr = std::move(e);
      }
    } else {
      CtxGuard g(this, ctx_with_allow_in(true));
      item.expr = QUARN_TRY(parse_expr_or_spread());
    }
    bool optional = false;
    if (ts() && is(TokenType::QuestionMark)) {
      const Token* p = peek_token();
      // A "?" directly before ",", ":", ")" or "=" cannot start a conditional, because no
      // consequent begins with one of these. So it marks an optional parameter.
      if (p && (p->type() == TokenType::Comma || p->type() == TokenType::Colon ||
                p->type() == TokenType::RParen ||
                (p->type() == TokenType::AssignOp && p->assign_op() == AssignOp::Assign))) {
        advance();
        if (item.expr.spread) emit_err(prev_span_, K::TS1047);
        // Only a plain name can be marked optional here. "(a.b?)" fails, with a span that includes
        // the dots if the item had any.
        if (!item.expr.expr->is_ident()) {
          Span s(item.expr.spread ? item.expr.spread->lo : ast::span_of(*item.expr.expr).lo,
                 ast::span_of(*item.expr.expr).hi);
          return fail(s, K::TsBindingPatCannotBeOptional);
        }
        optional = true;
      } else if (!item.expr.spread) {
        // `(a ? b : c)`: the item was read only up to its binary operators.
        BytePos test_start = ast::span_of(*item.expr.expr).lo;
        advance();
        BoxExpr cons, alt;
        {
          ParseContext c = ctx();
          c.in_cond_expr = c.allow_in = true;
          c.will_expect_colon_for_cond = true;
          CtxGuard g(this, c);
          cons = QUARN_TRY(parse_assignment_expr());
        }
        QUARN_TRY(expect(TokenType::Colon));
        {
          ParseContext c = ctx();
          c.in_cond_expr = c.allow_in = true;
          c.will_expect_colon_for_cond = false;
          CtxGuard g(this, c);
          alt = QUARN_TRY(parse_assignment_expr());
        }
        ast::CondExpr ce;
        ce.span = Span(test_start, ast::span_of(*alt).hi);
        ce.test = std::move(item.expr.expr);
        ce.cons = std::move(cons);
        ce.alt = std::move(alt);
        item.expr.expr = box_expr(ast::Expr(std::move(ce)));
      }
    }
    // A ":" left over in TypeScript after an item is a type annotation, so the item must be a
    // parameter, and its expression is converted to a binding pattern.
    if (optional || (ts() && is(TokenType::Colon))) {
      ast::Pat pat =
          QUARN_TRY(reparse_expr_as_pat(PatternRole::BindingPattern, std::move(item.expr.expr)));
      if (optional && pat.is_ident()) pat.as_ident().id.optional = true;
      if (item.expr.spread) {
        // The rest node is wrapped around the name before the annotation is read, so in "(...a:
        // T[])" the type is set on the rest element as a whole.
        ast::RestPat r;
        r.span = span_from(pat_start);
        r.dot3_token = *item.expr.spread;
        r.arg = ast::Box<ast::Pat>(std::move(pat));
        met_rest(r);
        pat = ast::Pat(std::move(r));
      }
      if (is(TokenType::Colon)) ts_set_pat_type_ann(pat, QUARN_TRY(ts_parse_type_ann()));
      // After an annotation the default value is still unread, as in "(a: T = 1)". Without one, "a
      // = 1" was already read as an assignment and is converted later with the other items.
      if (eat_assign_eq()) {
        BoxExpr right = QUARN_TRY(parse_assignment_expr());
        met(SyntaxFeature::DefaultValue);
        ast::AssignPat a;
        a.span = span_from(pat_start);
        a.left = ast::Box<ast::Pat>(std::move(pat));
        a.right = std::move(right);
        pat = ast::Pat(std::move(a));
      }
      if (has_modifier) emit_err(span_from(start), K::TS2369);
      item.is_pat = true;
      item.pat = std::move(pat);
    } else if (has_modifier) {
      emit_err(span_from(start), K::TS2369);
    }
    items.push_back(std::move(item));
    if (is(TokenType::Arrow)) {
      advance();
      const ParenItem& first = items[0];
      bool first_ident = first.is_pat ? (first.pat.is_ident() ||
                                         (first.pat.is_expr() && first.pat.as_expr()->is_ident()))
                                      : first.expr.expr->is_ident();
      if (first_ident) {
        ParenItems copy;
        for (auto& it : items) {
          ParenItem c;
          c.is_pat = it.is_pat;
          if (it.is_pat) {
            c.pat = ast::clone(it.pat);
          } else {
            c.expr.spread = it.expr.spread;
            c.expr.expr = ast::clone(it.expr.expr, ast::current_arena());
          }
          copy.push_back(std::move(c));
        }
        auto params = QUARN_TRY(convert_paren_items_to_params(std::move(copy), std::nullopt));
        if (is_async) check_no_await_param(params, state_.head_awaits.size());
        bool simple = true;
        for (auto& p : params) simple = simple && p.is_ident();
        auto body = QUARN_TRY(parse_arrow_fn_body(false, simple));
        check_params(params, true, body->is_block_stmt() ? &body->as_block_stmt() : nullptr);
        ast::ArrowExpr arrow;
        arrow.span = span_from(start);
        arrow.params = std::move(params);
        arrow.body = std::move(body);
        arrow.is_async = is_async;
        ParenItem ai;
        ai.expr.expr = box_expr(ast::Expr(std::move(arrow)));
        items.push_back(std::move(ai));
      }
    }
    if (!is(TokenType::RParen)) {
      QUARN_TRY(expect(TokenType::Comma));
      // Set only when ")" comes right after the comma, so it is the comma that ends the list. It
      // is passed on to the conversion to parameters.
      if (is(TokenType::RParen)) trailing = prev_span_;
    }
  }
  QUARN_TRY(expect(TokenType::RParen));
  return std::make_pair(std::move(items), trailing);
}

// Reads a "(" to one of three results: an arrow function, a call of the name "async", or a
// parenthesised expression. With async_span given, the word "async" has already been consumed. The
// list is read first; what follows the ")" and the kind of its items decide which result it is.
PResult<BoxExpr> Parser::parse_paren_expr_or_arrow_fn(bool can_be_arrow,
                                                      std::optional<Span> async_span) {
  BytePos expr_start = async_span ? async_span->lo : cur_pos();
  ParenItems items;
  std::optional<Span> trailing;
  // The arguments of `async(...)` may turn out to be an async arrow's parameters.
  const size_t head_awaits_start = state_.head_awaits.size();
  const bool outer_head = ctx().in_async_arrow_head;
  {
    ParseContext c = ctx();
    // Inside the parentheses a ":" cannot close a conditional that began outside, and "in" is an
    // operator again even in a for header.
    c.will_expect_colon_for_cond = false;
    c.allow_in = true;
    if (async_span) c.in_async_arrow_head = true;
    CtxGuard g(this, c);
    auto r = QUARN_TRY(parse_args_or_pats());
    items = std::move(r.first);
    trailing = r.second;
  }
  bool has_pattern = false;
  for (auto& it : items) has_pattern = has_pattern || it.is_pat;
  ast::Option<ast::Box<ast::TsTypeAnn>> return_type;
  // Tried only where an arrow may start. In "x ? (a) : b" the colon belongs to the conditional, so
  // the attempt may come back empty, and the list is then treated as an ordinary expression.
  if (ts() && can_be_arrow && is(TokenType::Colon)) {
    return_type = ts_try_parse_arrow_return_type(async_span.has_value());
  }
  // An annotated or optional item has no meaning in an expression, so has_pattern alone commits to
  // an arrow; if "=>" is then missing, expect() fails.
  if (has_pattern || is(TokenType::Arrow) || return_type) {
    if (had_line_break_before_cur()) return fail(span_from(expr_start), K::LineBreakBeforeArrow);
    // The list was not at the recorded arrow start, as for the second operand of "a + (b) => c".
    if (!can_be_arrow) return fail(span_from(expr_start), K::ArrowNotAllowed);
    QUARN_TRY(expect(TokenType::Arrow));
    auto params = QUARN_TRY(convert_paren_items_to_params(std::move(items), trailing));
    // Read as the arguments of a call to `async`, where `await` was a name.
    if (async_span) {
      check_no_await_param(params, head_awaits_start);
      // The noted awaits are dropped once this head is checked, unless an async arrow head further
      // out still has to check them.
      if (!outer_head) state_.head_awaits.resize(head_awaits_start);
    }
    // True if each parameter is a plain name, without a default, rest or destructuring. An empty
    // list counts as simple too.
    bool simple = true;
    for (auto& p : params) simple = simple && p.is_ident();
    auto body = QUARN_TRY(parse_arrow_fn_body(async_span.has_value(), simple));
    // Done after the body is read, because the check also takes the block of the body. An
    // expression body has no block, so null is passed.
    check_params(params, true, body->is_block_stmt() ? &body->as_block_stmt() : nullptr);
    bool block_body = body->is_block_stmt();
    ast::ArrowExpr arrow;
    arrow.span = span_from(expr_start);
    arrow.params = std::move(params);
    arrow.body = std::move(body);
    arrow.is_async = async_span.has_value();
    arrow.return_type = std::move(return_type);
    BoxExpr e = box_expr(ast::Expr(std::move(arrow)));
    // After a block body the arrow is complete, so "() => {} + 1" is an error. It is reported, and
    // the rest is still read as a binary expression so that parsing continues behind it.
    if (block_body && is(TokenType::BinOp)) {
      emit_err(cur_span(), K::TS1005);
      e = QUARN_TRY(parse_bin_op_recursively(std::move(e), 0));
      if (!is_semi()) emit_err(cur_span(), K::TS1005);
    }
    return e;
  }
  // "{a = 1}" is legal only as a pattern. At this point the list is known not to be parameters, so
  // an object that is still an item by itself is reported. In "({a = 1} = x)" the item is an
  // assignment, not an object, and is left alone.
  for (auto& it : items) {
    if (it.is_pat || !it.expr.expr->is_object()) continue;
    for (auto& p : it.expr.expr->as_object().props)
      if (p.is_prop() && p.as_prop()->is_assign())
        emit_err(ast::span_of(*p.as_prop()), K::AssignProperty);
  }
  if (async_span) {
    // A plain call: its `await`s matter only to an async arrow head around it.
    if (!outer_head) state_.head_awaits.resize(head_awaits_start);
    ast::CallExpr call;
    call.span = span_from(expr_start);
    call.callee = ast::Callee(
        ident_expr(make_ident(*async_span, contextual_word_atom(ContextualWord::Async))));
    // The items are used directly as arguments, with their spreads: "async(...a)" is a valid call,
    // while a spread in plain parentheses is refused below.
    call.args.reserve(items.size());
    for (auto& it : items) call.args.push_back(std::move(it.expr));
    return box_expr(ast::Expr(std::move(call)));
  }
  if (items.empty()) return fail(span_from(expr_start), K::EmptyParenExpr);
  for (auto& it : items)
    if (it.expr.spread) return fail(ast::span_of(*it.expr.expr), K::SpreadInParenExpr);
  ast::ParenExpr paren;
  // One item is wrapped as it is; several become a SeqExpr. For "(a, b)" the sequence spans from
  // "a" to "b", and the ParenExpr around it includes the parentheses.
  if (items.size() == 1) {
    paren.expr = std::move(items[0].expr.expr);
  } else {
    ast::SeqExpr seq;
    seq.span = Span(ast::span_of(*items[0].expr.expr).lo, ast::span_of(*items.back().expr.expr).hi);
    seq.exprs.reserve(items.size());
    for (auto& it : items) seq.exprs.push_back(std::move(it.expr.expr));
    paren.expr = box_expr(ast::Expr(std::move(seq)));
  }
  paren.span = span_from(expr_start);
  return box_expr(ast::Expr(std::move(paren)));
}

// ---- primary expressions

PResult<ast::Lit> Parser::parse_lit() {
  // Reads null, a boolean, a string, a number or a big integer. For a word the caller must have
  // checked that it is null, true or false: one that is neither null nor true is returned as
  // false. Regular expressions are not handled here but in parse_primary_expr.
  BytePos start = cur_pos();
  const Token* c = QUARN_TRY(require_cur());
  switch (c->type()) {
    case TokenType::Word: {
      WordKind w = c->word_kind();
      advance();
      if (w == WordKind::null_word()) return ast::Lit(ast::Null(span_from(start)));
      return ast::Lit(ast::Bool(span_from(start), w == WordKind::true_word()));
    }
    case TokenType::Str: {
      SpannedToken t = bump();
      ast::Str s;
      s.span = span_from(start);
      s.value = t.token.value();
      s.raw = t.token.raw();
      return ast::Lit(std::move(s));
    }
    case TokenType::Num: {
      SpannedToken t = bump();
      ast::Number n;
      n.span = span_from(start);
      n.value = t.token.num_value();
      n.raw = t.token.raw();
      return ast::Lit(std::move(n));
    }
    case TokenType::BigInt: {
      SpannedToken t = bump();
      ast::BigInt b;
      b.span = span_from(start);
      ast::BigIntValue v;
      ast::BigIntValue::parse(t.token.big_value().to_string(), 10, ast::current_arena(), v);
      b.value = ast::Box<ast::BigIntValue>(std::move(v));
      b.raw = t.token.raw();
      return ast::Lit(std::move(b));
    }
    default:
      return unexpected("literal");
  }
}

// Reads the "#" and the name after it, which have to touch. For "# x" with the "#" at 0,
// prev_span_ ends at 1 but the name starts at 2, so it fails.
PResult<ast::PrivateName> Parser::parse_private_name() {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  if (cur_pos() != prev_span_.hi) return fail(span_from(start), K::SpaceBetweenHashAndIdent);
  auto name = QUARN_TRY(parse_ident_name());
  return ast::PrivateName(span_from(start), name.sym);
}

PResult<BoxExpr> Parser::parse_array_lit() {
  // Elements are read with `in` allowed, and the commas between them read
  // the same whatever that flag is: one context for the whole list.
  ParseContext c = ctx();
  c.will_expect_colon_for_cond = false;
  c.allow_in = true;
  CtxGuard g(this, c);
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  ast::ArrayLit arr;
  ast::VecBuilder<ast::Option<ast::ExprOrSpread>> elems;
  while (cur_token() && !is(TokenType::RBracket)) {
    // A comma where an element is expected stands for a hole. In "[a,,b]" the first comma is
    // consumed after "a" and the second one lands here, giving "a", a hole and "b". "[a,]" gets no
    // hole, because its comma is consumed after the element.
    if (eat(TokenType::Comma)) {
      elems.push_back(ast::None);
      continue;
    }
    elems.push_back(QUARN_TRY(parse_expr_or_spread()));
    if (!is(TokenType::RBracket)) {
      QUARN_TRY(expect(TokenType::Comma));
      // Recorded under the array's start, as the literal may later be reread as a pattern, and the
      // language forbids a comma after a rest element in a pattern.
      if (is(TokenType::RBracket)) state_.trailing_commas.record(start.value, prev_span_);
    }
  }
  QUARN_TRY(expect(TokenType::RBracket));
  arr.elems = elems.finish();
  arr.span = span_from(start);
  return box_expr(ast::Expr(std::move(arr)));
}

// Reads an operand without its suffixes. The switch takes the forms that one token identifies and
// returns; words that match none of its cases break out to the class and name handling below, and
// a token that fits nothing ends in TS1109. At the recorded arrow start it may return a whole
// arrow function, which callers must not extend with suffixes.
PResult<BoxExpr> Parser::parse_primary_expr() {
  cur_token();
  BytePos start = cur_pos();
  bool can_be_arrow = state_.potential_arrow_start && *state_.potential_arrow_start == start;
  const Token* c = cur_token();
  if (c) {
    switch (c->type()) {
      case TokenType::Word: {
        WordKind w = c->word_kind();
        if (is_plain_name(*c)) return parse_plain_name(start, can_be_arrow, c->word().other);
        if (w.is_keyword(Keyword::This)) {
          advance();
          return box_expr(ast::Expr(ast::ThisExpr(span_from(start))));
        }
        if (w.is_keyword(Keyword::Function)) return parse_fn_expr(start, false, {});
        if (w == WordKind::null_word() || w == WordKind::true_word() || w == WordKind::false_word())
          return box_expr(ast::Expr(QUARN_TRY(parse_lit())));
        // The word is an ordinary name unless the next token says otherwise, so the forms are
        // tried in turn: "async function" on one line, the generic arrow "async <T>(x) => x", then
        // "async (", which may be a call or an arrow. "async x => x" is handled further down with
        // the names.
        if (w.is_known(ContextualWord::Async)) {
          const Token* p = peek_token();
          if (p && p->type() == TokenType::Word && p->word_kind().is_keyword(Keyword::Function) &&
              !has_line_break_before_peeked()) {
            advance();
            return parse_fn_expr(start, true, {});
          }
          if (can_be_arrow && ts() && p && p->type() == TokenType::BinOp &&
              p->bin_op() == BinOpToken::Lt) {
            if (auto arrow = ts_try_parse_async_generic_arrow(start)) return std::move(*arrow);
          }
          // With a line break before the "(" the word is read as a name and the parentheses become
          // a normal call of it.
          if (can_be_arrow && p && p->type() == TokenType::LParen &&
              !has_line_break_before_peeked()) {
            advance();
            return parse_paren_expr_or_arrow_fn(true, prev_span_);
          }
        }
        break;
      }
      case TokenType::Str:
      case TokenType::Num:
      case TokenType::BigInt:
        return box_expr(ast::Expr(QUARN_TRY(parse_lit())));
      case TokenType::LBracket:
        return parse_array_lit();
      case TokenType::LBrace:
        return parse_object_lit();
      case TokenType::BackQuote: {
        ParseContext cc = ctx();
        // The template has its own closing tokens, so a ":" inside "${...}" cannot belong to a
        // conditional around it.
        cc.will_expect_colon_for_cond = false;
        CtxGuard g(this, cc);
        return box_expr(ast::Expr(QUARN_TRY(parse_tpl(false))));
      }
      case TokenType::LParen:
        return parse_paren_expr_or_arrow_fn(can_be_arrow, std::nullopt);
      case TokenType::BinOp:
      case TokenType::AssignOp: {
        // The lexer delivered an operator, but none can stand where an operand is expected, so the
        // slash must open a regular expression. "/=" is included for patterns that begin with "=".
        bool slash = (c->type() == TokenType::BinOp && c->bin_op() == BinOpToken::Div) ||
                     (c->type() == TokenType::AssignOp && c->assign_op() == AssignOp::DivAssign);
        if (!slash) break;
        // The expression starts at the "/" itself: after an HTML-like comment
        // the token's span starts at the comment.
        BytePos slash_pos = cur_span().hi - (c->type() == TokenType::AssignOp ? 2 : 1);
        // A token already looked ahead was read as if the slash were a division, so it is thrown
        // away. The request for a regular expression must be in place before cur_token() reads on,
        // and it is withdrawn once the token has arrived.
        drop_peeked();
        advance();
        input_.set_next_regexp(slash_pos);
        const Token* r = cur_token();
        if (r && r->type() == TokenType::Regex) {
          input_.set_next_regexp(std::nullopt);
          SpannedToken t = bump();
          Span span = span_from(start);
          std::string_view flags = t.token.flags().str();
          // Known flags count under their own bit; anything else is unknown.
          static constexpr std::string_view kFlags = "dgimsuvy";
          uint32_t seen = 0;
          bool unknown = false;
          std::optional<char32_t> dup;
          for (char ch : flags) {
            // The index in kFlags is the flag's bit, so "g" is bit 1 and "i" bit 2. For the flags
            // "gig" the second "g" finds bit 1 already set and is noted as a duplicate.
            size_t i = kFlags.find(ch);
            if (i == std::string_view::npos) {
              unknown = true;
              continue;
            }
            if (seen & (1u << i)) dup = static_cast<char32_t>(ch);
            seen |= 1u << i;
          }
          if (unknown) emit_err(span, K::UnknownRegExpFlags);
          if (dup) emit_err(span, SyntaxError::duplicated_regexp_flags(*dup));
          // The pattern's grammar depends on the "u" and "v" flags, so it is checked only when the
          // flags themselves are in order.
          if (!unknown && !dup) {
            const bool u = seen & (1u << kFlags.find('u')), v = seen & (1u << kFlags.find('v'));
            if (auto why = regexp_pattern_error(t.token.pattern().str(), u, v))
              emit_err(span, SyntaxError::with_atom(K::InvalidRegExpPattern, Atom(*why)));
          }
          ast::Regex re;
          re.span = span;
          re.exp = t.token.pattern();
          re.flags = t.token.flags();
          return box_expr(ast::Expr(ast::Lit(std::move(re))));
        }
        break;
      }
      default:
        break;
    }
  }
  // Nearly every operand gets here: no call for the decorators it seldom has.
  ast::Vec<ast::Decorator> decorators;
  if (is(TokenType::At)) decorators = QUARN_TRY(parse_decorators(false));
  // Decorators read above go to the class expression, which is the only expression that takes
  // them.
  if (is_kw(Keyword::Class)) return parse_class_expr(start, std::move(decorators));
  c = cur_token();
  // "let" is a keyword to the lexer but may be a name in sloppy code, so it is let in and reported
  // for strict code below. TypeScript also lets "await" through, and parse_checked_ident judges
  // it.
  if (c && c->type() == TokenType::Word &&
      (c->word_kind().is_keyword(Keyword::Let) || !is_reserved(*c) ||
       (ts() && c->word_kind().is_keyword(Keyword::Await)))) {
    bool escaped = c->escaped();
    // The lexer gives every keyword and known word its own kind, so a name it
    // read as another identifier, without escapes, is none of those below.
    const bool other_word = !escaped && c->word_kind().is_other();
    ast::Ident id = QUARN_TRY(parse_checked_ident(!ctx().in_generator, !ctx().in_async));
    Atom name = id.sym;
    std::string_view n = other_word ? std::string_view() : name.str();
    // `await` is reserved by modules only, the others by strict code.
    if (ctx().module_code && !ctx().in_declare && n == "await")
      emit_strict_mode_err(id.span, SyntaxError::with_atom(K::InvalidIdentInStrict, name));
    else if (n == "implements" || n == "interface" || n == "let" || n == "package" ||
             n == "private" || n == "protected" || n == "public" || n == "static" || n == "yield")
      emit_strict_err(id.span, SyntaxError::with_atom(K::InvalidIdentInStrict, name));
    // "async x => ..." needs the unescaped word and its parameter on the same line. If no name
    // follows, the word itself is the operand.
    if (can_be_arrow && n == "async" && !escaped && !had_line_break_before_cur() &&
        is_ident_ref()) {
      // In "for (async of list)" the word after "async" is the loop's "of", not a parameter,
      // unless "=>" comes after it. The language forbids this start except in for await, so it is
      // reported there, and "of" stays in the input for the header.
      if (ctx().in_for_init && is_cw(ContextualWord::Of) && !peek_is(TokenType::Arrow)) {
        if (!ctx().in_for_await_init) emit_err(id.span, K::TS1106);
        return ident_expr(std::move(id));
      }
      ast::BindingIdent param = QUARN_TRY(parse_binding_ident(false));
      if (ts() && param.id.sym == std::string_view("as") && !is(TokenType::Arrow)) {
        // `async as T`: a type assertion on the name `async`.
        ast::TsAsExpr as;
        as.expr = ident_expr(std::move(id));
        as.type_ann = QUARN_TRY(ts_parse_type());
        as.span = span_from(start);
        return box_expr(ast::Expr(std::move(as)));
      }
      QUARN_TRY(expect(TokenType::Arrow));
      auto body = QUARN_TRY(parse_arrow_fn_body(true, true));
      ast::ArrowExpr arrow;
      arrow.span = span_from(start);
      arrow.params.reserve(1);
      arrow.params.push_back(ast::Pat(std::move(param)));
      check_params(arrow.params, true, body->is_block_stmt() ? &body->as_block_stmt() : nullptr);
      arrow.body = std::move(body);
      arrow.is_async = true;
      return box_expr(ast::Expr(std::move(arrow)));
    }
    // No line break may stand before "=>"; if there is one, the name is returned alone and the
    // arrow token is left unread.
    if (can_be_arrow && !had_line_break_before_cur() && is(TokenType::Arrow))
      return parse_ident_arrow(start, std::move(id));
    return ident_expr(std::move(id));
  }
  if (is(TokenType::Hash)) {
    advance();
    auto name = QUARN_TRY(parse_ident_name());
    ast::PrivateName n(span_from(start), name.sym);
    note_private_name_use(n);
    // `#x in o` is the only expression a private name starts.
    if (!is_kw(Keyword::In)) emit_err(n.span, K::PrivateNameNotBeforeIn);
    return box_expr(ast::Expr(std::move(n)));
  }
  return fail(cur_span(), K::TS1109);
}

// A plain name, the most common operand: none of the words the general path
// of parse_primary_expr checks, and never reserved.
[[gnu::always_inline]] inline PResult<BoxExpr> Parser::parse_plain_name(BytePos start,
                                                                        bool can_be_arrow,
                                                                        Atom sym) {
  advance();
  // "arguments" has no meaning in a class field's initializer, so its use is reported there, and
  // the name is still returned.
  if (ctx().in_class_field && sym == std::string_view("arguments")) [[unlikely]]
    emit_err(prev_span_, K::ArgumentsInClassField);
  if (can_be_arrow && !had_line_break_before_cur() && is(TokenType::Arrow))
    return parse_ident_arrow(start, make_ident(prev_span_, sym));
  return ident_box(prev_span_, sym);
}

// Two callers, each on the path of most operands: no call of its own.
[[gnu::always_inline]] inline PResult<BoxExpr> Parser::parse_simple_lhs_expr(BytePos start,
                                                                             bool can_be_arrow) {
  // The short path for an operand that is_simple_operand has accepted, with its members and call.
  // The caller must have the current token loaded. Tokens that are neither words nor strings are
  // read as numbers, so a new kind accepted by is_simple_operand needs a case of its own in the
  // switch.
  BoxExpr callee;
  {
    // As parse_new_or_member_expr reads it.
    ParseContext cc = ctx();
    cc.no_split_angle_brackets = true;
    CtxGuard g(this, cc);
    // Refers to the current token itself, so each case copies the value and the raw text out of it
    // before advance() replaces it.
    const Token& t = cur_->token;
    switch (t.type()) {
      case TokenType::Word:
        if (const WordKind w = t.word_kind(); w.is_ident()) {
          const Atom sym = w.is_other() ? t.word().other : contextual_word_atom(w.as_known());
          callee = QUARN_TRY(parse_plain_name(start, can_be_arrow, sym));
          if (callee->is_arrow()) return callee;
        } else if (w.is_keyword(Keyword::This)) {
          advance();
          callee = box_expr(ast::Expr(ast::ThisExpr(span_from(start))));
        } else {
          advance();
          callee = box_expr(
              ast::Expr(w == WordKind::null_word()
                            ? ast::Lit(ast::Null(span_from(start)))
                            : ast::Lit(ast::Bool(span_from(start), w == WordKind::true_word()))));
        }
        break;
      case TokenType::Str: {
        // Built in their arena cells: no copy of the node through the stack.
        ast::Lit lit;
        ast::Str& str = lit.emplace<ast::Str>();
        str.value = t.value();
        str.raw = t.raw();
        advance();
        str.span = span_from(start);
        callee = box_expr(ast::Expr(std::move(lit)));
        break;
      }
      default: {
        ast::Lit lit;
        ast::Number& n = lit.emplace<ast::Number>();
        n.value = t.num_value();
        n.raw = t.raw();
        advance();
        n.span = span_from(start);
        callee = box_expr(ast::Expr(std::move(lit)));
        break;
      }
    }
    // Calls are left out here and read by finish_lhs_expr below, after the guard has restored the
    // context, so no_split_angle_brackets does not reach into the arguments.
    if (subscript_may_follow())
      callee = QUARN_TRY(parse_subscripts(ast::Callee(std::move(callee)), true, false));
  }
  // Only a call or type arguments continue it.
  const Token* n = cur_token();
  if (n && (n->type() == TokenType::LParen ||
            (n->type() == TokenType::BinOp && ts() &&
             (n->bin_op() == BinOpToken::Lt || n->bin_op() == BinOpToken::LShift))))
    return finish_lhs_expr(start, std::move(callee));
  return callee;
}

// The counterpart of parse_simple_lhs_expr for operands that start with a bracket. An arrow read
// from "(...)" is returned at once, so neither a member nor a call is attached to it.
PResult<BoxExpr> Parser::parse_bracketed_lhs_expr(BytePos start) {
  BoxExpr callee;
  {
    // As parse_new_or_member_expr reads it.
    ParseContext cc = ctx();
    cc.no_split_angle_brackets = true;
    CtxGuard g(this, cc);
    BoxExpr obj = QUARN_TRY(parse_primary_expr());
    if (obj->is_arrow()) return obj;
    callee = QUARN_TRY(parse_expr_subscripts(std::move(obj), true, false));
  }
  return finish_lhs_expr(start, std::move(callee));
}

// Called with the "=>" as the current token and the only parameter already read. The strict check
// uses the context outside the body; check_params follows once the body, and with it any block,
// has been read.
PResult<BoxExpr> Parser::parse_ident_arrow(BytePos start, ast::Ident id) {
  advance();
  if (ctx().strict && is_eval_or_arguments(id.sym))
    emit_strict_err(id.span, K::EvalAndArgumentsInStrict);
  auto body = QUARN_TRY(parse_arrow_fn_body(false, true));
  ast::ArrowExpr arrow;
  arrow.span = span_from(start);
  arrow.params.reserve(1);
  arrow.params.push_back(ast::Pat(ast::binding_ident_from(std::move(id))));
  check_params(arrow.params, true, body->is_block_stmt() ? &body->as_block_stmt() : nullptr);
  arrow.body = std::move(body);
  return box_expr(ast::Expr(std::move(arrow)));
}

// ---- member, call, new

PResult<BoxExpr> Parser::parse_lhs_expr() {
  // Reads an operand with all its members and calls. JSX comes first, because "<" would otherwise
  // be taken for an operator. "super" and "import" are no values by themselves, so they go
  // straight to parse_subscripts as special callees, with calls allowed.
  BytePos start = cur_pos();
  if (syntax().jsx()) {
    rescan_jsx_tag_start();
    const Token* c = QUARN_TRY(require_cur());
    if (c->type() == TokenType::JSXText) {
      SpannedToken t = bump();
      ast::JSXText text;
      text.span = t.span;
      text.value = t.token.value();
      text.raw = t.token.raw();
      return box_expr(ast::Expr(ast::Lit(std::move(text))));
    }
    if (c->type() == TokenType::JSXTagStart) return parse_jsx_element_expr();
    if (c->type() == TokenType::BinOp && c->bin_op() == BinOpToken::Lt) {
      const Token* p = peek_token();
      if (!p || p->type() != TokenType::Bang) return parse_jsx_element_expr();
    }
  }
  if (is_kw(Keyword::Super)) {
    advance();
    return parse_subscripts(ast::Callee(ast::Super(span_from(start))), false, false);
  }
  if (is_kw(Keyword::Import)) {
    advance();
    return parse_dynamic_import_or_import_meta(start, false);
  }
  return finish_lhs_expr(start, QUARN_TRY(parse_new_or_member_expr()));
}

// Adds the first call, and the type arguments before it, to a member expression read without
// calls. Everything after that call, further calls included, is left to parse_expr_subscripts with
// no_call off. A callee that has no call after it is returned unchanged.
PResult<BoxExpr> Parser::finish_lhs_expr(BytePos start, BoxExpr callee) {
  if (callee->is_arrow()) return callee;
  ast::Option<ast::Box<ast::TsTypeParamInstantiation>> type_args;
  if (ts() && (is_bin(BinOpToken::Lt) || is_bin(BinOpToken::LShift))) {
    // An attempt only: in "a < b" no type arguments come out, and the "<" is left for the binary
    // operators.
    type_args = ts_try_parse_call_type_args(false);
    if (type_args && is(TokenType::BackQuote)) {
      BoxExpr tagged = QUARN_TRY(parse_tagged_tpl(std::move(callee), std::move(type_args)));
      return parse_expr_subscripts(std::move(tagged), false, false);
    }
  }
  if (callee->is_new() && !callee->as_new().args) return callee;
  if (is(TokenType::LParen)) {
    bool is_import = callee->is_ident() && callee->as_ident().sym == std::string_view("import");
    if (is_import) {
      Span s = ast::span_of(*callee);
      auto args = QUARN_TRY(parse_args());
      ast::CallExpr call;
      call.span = span_from(start);
      call.callee = ast::Callee(ast::Import(s, ast::ImportPhase::Evaluation));
      call.args = std::move(args);
      return parse_expr_subscripts(box_expr(ast::Expr(std::move(call))), false, false);
    }
    auto args = QUARN_TRY(parse_args());
    BoxExpr call_expr;
    // In "a?.b(c)" the call belongs to the chain, so that it is skipped along with the rest when
    // "a" is null or undefined. The node is an OptChainExpr, with "optional" false because the
    // call has no "?." of its own.
    if (is_opt_chain_deep(*callee)) {
      ast::OptCall oc;
      oc.span = span_from(start);
      oc.callee = std::move(callee);
      oc.args = std::move(args);
      oc.type_args = std::move(type_args);
      ast::OptChainExpr chain;
      chain.span = span_from(start);
      chain.optional = false;
      chain.base = ast::Box<ast::OptChainBase>(ast::OptChainBase(std::move(oc)));
      call_expr = box_expr(ast::Expr(std::move(chain)));
    } else {
      ast::Expr e;
      ast::CallExpr& call = e.emplace<ast::CallExpr>();
      call.span = span_from(start);
      call.callee = ast::Callee(std::move(callee));
      call.args = std::move(args);
      call.type_args = std::move(type_args);
      call_expr = BoxExpr(std::move(e));
    }
    return parse_expr_subscripts(std::move(call_expr), false, false);
  }
  return callee;
}

// Reads "new" and member suffixes but leaves plain calls alone, so that the parentheses go to the
// right "new". For "new a.b(c)" the nested call returns "a.b" and this one takes "(c)". For "new
// new a(1)(2)" the inner one takes "(1)" and the outer one "(2)".
PResult<BoxExpr> Parser::parse_new_or_member_expr() {
  ParseContext cc = ctx();
  cc.no_split_angle_brackets = true;
  CtxGuard g(this, cc);
  BytePos start = cur_pos();
  if (is_kw(Keyword::New)) {
    advance();
    if (eat(TokenType::Dot)) {
      if (is_cw(ContextualWord::Target)) {
        advance();
        Span span = span_from(start);
        ast::MetaPropExpr mp;
        mp.span = span;
        mp.kind = ast::MetaPropKind::NewTarget;
        met(SyntaxFeature::NewTarget);
        // Accepted inside a function that is not an arrow, in parameters and in a class; elsewhere
        // it is reported, and the node is still built.
        if (!ctx().inside_non_arrow_function && !ctx().in_parameters && !ctx().in_class)
          emit_err(span, K::InvalidNewTarget);
        return parse_subscripts(ast::Callee(box_expr(ast::Expr(std::move(mp)))), true, false);
      }
      return unexpected("target");
    }
    // "new new new ... a" recurses here once per "new".
    BoxExpr callee = QUARN_TRY(ensure_sufficient_stack([&] { return parse_new_or_member_expr(); }));
    if (callee->is_arrow()) return callee;
    {
      // "new a?.b()" is not allowed. The optional link may be the callee itself or the object of a
      // plain member read after it, so both places are looked at.
      const ast::Expr* link = nullptr;
      if (callee->is_opt_chain() && callee->as_opt_chain().optional) link = &*callee;
      if (callee->is_member() && callee->as_member().obj->is_opt_chain() &&
          callee->as_member().obj->as_opt_chain().optional)
        link = &*callee->as_member().obj;
      if (link) return fail(ast::span_of(*link), K::OptChainCannotFollowConstructorCall);
    }
    ast::NewExpr ne;
    if (ts() && (is_bin(BinOpToken::Lt) || is_bin(BinOpToken::LShift)))
      ne.type_args = ts_try_parse_call_type_args(true);
    if (is(TokenType::LParen)) {
      auto args = QUARN_TRY(parse_args());
      ne.span = span_from(start);
      ne.callee = std::move(callee);
      ne.args = std::move(args);
      // Members after the arguments belong to the new object, as in "new a().b". A further call is
      // still left out, for an outer "new" or for finish_lhs_expr.
      return parse_expr_subscripts(box_expr(ast::Expr(std::move(ne))), true, false);
    }
    // "new a" without parentheses is complete. The arguments stay unset, which differs from the
    // empty list of "new a()".
    ne.span = span_from(start);
    ne.callee = std::move(callee);
    return box_expr(ast::Expr(std::move(ne)));
  }
  if (is_kw(Keyword::Super)) {
    advance();
    return parse_subscripts(ast::Callee(ast::Super(span_from(start))), true, false);
  }
  if (is_kw(Keyword::Import)) {
    advance();
    return parse_dynamic_import_or_import_meta(start, true);
  }
  BoxExpr obj = QUARN_TRY(parse_primary_expr());
  if (obj->is_arrow()) return obj;
  return parse_expr_subscripts(std::move(obj), true, false);
}

// Called after "import" has been consumed. "import.meta" becomes a finished expression; plain
// "import" and "import.source" become an Import callee that still needs its call. With no_call on,
// as after "new", parse_subscript does not take the "(", so "new import(x)" ends in InvalidImport.
PResult<BoxExpr> Parser::parse_dynamic_import_or_import_meta(BytePos start, bool no_call) {
  if (eat(TokenType::Dot)) {
    state_.found_module_item = true;
    auto name = QUARN_TRY(parse_ident_name());
    if (name.sym == std::string_view("source")) {
      return parse_subscripts(ast::Callee(ast::Import(span_from(start), ast::ImportPhase::Source)),
                              no_call, false);
    }
    if (name.sym == std::string_view("meta")) {
      Span span = span_from(start);
      if (!ctx().may_be_module) emit_err(span, K::ImportMetaInScript);
      ast::MetaPropExpr mp;
      mp.span = span;
      mp.kind = ast::MetaPropKind::ImportMeta;
      return parse_subscripts(ast::Callee(box_expr(ast::Expr(std::move(mp)))), no_call, false);
    }
    return unexpected("meta");
  }
  return parse_subscripts(ast::Callee(ast::Import(span_from(start), ast::ImportPhase::Evaluation)),
                          no_call, false);
}

// Applies suffixes one after another, each result becoming the object of the next: "a.b[c]" makes
// the member "a.b" first and then the computed member on it. With no_call a plain "(" ends the
// chain; no_computed_member does the same for "[".
PResult<BoxExpr> Parser::parse_subscripts(ast::Callee callee, bool no_call,
                                          bool no_computed_member) {
  // Most chains end at a token no suffix starts with: no call to find that
  // out, and no look for the chain's start.
  auto may_continue = [this] { return subscript_may_follow(); };
  // Only a real expression may end here. "super" and "import" need at least one suffix, so they
  // always enter the loop, where parse_subscript reports a missing one.
  if (callee.kind() == ast::Callee::Kind::Expr && !may_continue())
    return std::move(callee.as_expr());
  // The chain's start, looked up where a suffix needs it: every member the loop below builds
  // starts where its object does, so the chain's head gives it at any point.
  std::optional<BytePos> start_pos;
  auto start = [&] {
    if (!start_pos) start_pos = ast::span_of(callee).lo;
    return *start_pos;
  };
  for (;;) {
    if (callee.kind() == ast::Callee::Kind::Expr && is(TokenType::Dot)) {
      // `.name`, the most common suffix: none of the others parse_subscript
      // looks for first can start with a dot.
      advance();
      BoxExpr member;
      const Token* c = cur_token();
      // A private name, or a member of an optional chain, needs the checks and the chain node of
      // finish_member.
      if (c && c->type() == TokenType::Word && !is_opt_chain_deep(*callee.as_expr())) [[likely]] {
        // A name on an object outside an optional chain, built as finish_member builds it.
        const Atom sym = c->word_kind().is_other() ? c->word().other : word_as_atom(c->word());
        advance();
        ast::Expr e;
        ast::MemberExpr& m = e.emplace<ast::MemberExpr>();
        BoxExpr& o = callee.as_expr();
        m.span = span_from(ast::span_of(*o).lo);
        m.obj = std::move(o);
        m.prop = ast::MemberProp(ast::IdentName(prev_span_, sym));
        member = BoxExpr(std::move(e));
      } else {
        member = QUARN_TRY(finish_member(start(), callee, false, no_call));
      }
      if (!may_continue()) return member;
      callee = ast::Callee(std::move(member));
      continue;
    }
    // Looked up before the callee is moved into the call, since the position is read from the
    // callee itself.
    const BytePos at = start();
    auto r = QUARN_TRY(parse_subscript(at, std::move(callee), no_call, no_computed_member));
    // False means that no suffix was found and the object came back unchanged.
    if (!r.second) return std::move(r.first);
    if (!may_continue()) return std::move(r.first);
    callee = ast::Callee(std::move(r.first));
  }
}

// Tries one suffix on "obj" and returns the resulting expression, with true if a suffix was
// consumed. The order of the tests matters: "!" and type arguments come first, then a "?." is
// noted, and computed member, call and named member each check whether it applies to them. "super"
// and "import" without a suitable suffix fail at the end.
PResult<std::pair<BoxExpr, bool>> Parser::parse_subscript(BytePos start, ast::Callee obj,
                                                          bool no_call, bool no_computed_member) {
  using CK = ast::Callee::Kind;
  cur_token();
  auto done = [](BoxExpr e, bool more) { return std::make_pair(std::move(e), more); };
  // With a line break before it, the "!" starts a new statement, as in "a" followed by "!b", and
  // is not an assertion.
  if (ts() && !had_line_break_before_cur() && is(TokenType::Bang)) {
    if (obj.kind() == CK::Super)
      return fail(cur_span(), SyntaxError::with_atom(K::TsNonNullAssertionNotAllowed, "super"));
    if (obj.kind() == CK::Import)
      return fail(cur_span(), SyntaxError::with_atom(K::TsNonNullAssertionNotAllowed, "import"));
    // What follows the assertion is an operator position, so the "/" in "a! / b" must be read as a
    // division. It is set before advance() moves on.
    input_.set_expr_allowed(false);
    advance();
    ast::TsNonNullExpr nn;
    nn.span = span_from(start);
    nn.expr = std::move(obj.as_expr());
    return done(box_expr(ast::Expr(std::move(nn))), true);
  }
  if (ts() && obj.kind() == CK::Expr && (is_bin(BinOpToken::Lt) || is_bin(BinOpToken::LShift))) {
    // The object is passed by reference and is still needed below when no type arguments are
    // found.
    auto r = QUARN_TRY(ts_parse_type_args_suffix(start, obj.as_expr(), no_call));
    if (r) return done(std::move(*r), true);
  }
  if (obj.kind() == CK::Import && !is(TokenType::Dot) && !is(TokenType::LParen))
    return unexpected("`.` or `(`");
  bool optional = false;
  // "?." arrives as two tokens. Only the "?" is consumed here, so in an optional suffix the
  // current token is the "."; each of the three forms below then consumes it.
  if (is(TokenType::QuestionMark) && peek_is(TokenType::Dot)) {
    advance();
    optional = true;
    met(SyntaxFeature::OptionalChain);
  }
  auto super_allowed = [&] {
    return ctx().super_property_allowed || syntax().allow_super_outside_method();
  };
  // Computed member.
  bool computed = false;
  if (!no_computed_member) {
    if (optional && is(TokenType::Dot) && peek_is(TokenType::LBracket)) {
      advance();
      advance();
      computed = true;
    } else if (is(TokenType::LBracket)) {
      advance();
      computed = true;
    }
  }
  if (computed) {
    // In both branches above the "[" was the last token consumed, so prev_span_ is the bracket.
    BytePos bracket = prev_span_.lo;
    BoxExpr prop;
    {
      CtxGuard g(this, ctx_with_allow_in(true));
      prop = QUARN_TRY(parse_expr());
    }
    QUARN_TRY(expect(TokenType::RBracket));
    ast::ComputedPropName cp;
    cp.span = span_from(bracket);
    cp.expr = std::move(prop);
    if (obj.kind() == CK::Super) {
      if (!super_allowed()) return fail(cur_span(), K::InvalidSuper);
      if (optional) return fail(cur_span(), no_call ? K::InvalidSuperCall : K::InvalidSuper);
      ast::SuperPropExpr sp;
      sp.span = span_from(start);
      sp.obj = obj.as_super();
      sp.prop = ast::SuperProp(std::move(cp));
      return done(box_expr(ast::Expr(std::move(sp))), true);
    }
    if (obj.kind() == CK::Import) return fail(cur_span(), K::InvalidImport);
    BoxExpr o = std::move(obj.as_expr());
    // In "a?.b[c]" the last link has no "?." but still belongs to the chain, so it is wrapped with
    // "optional" false. "a?.[c]" is wrapped with true.
    bool chain = optional || is_opt_chain_deep(*o);
    ast::MemberExpr m;
    m.span = span_from(ast::span_of(*o).lo);
    m.obj = std::move(o);
    m.prop = ast::MemberProp(std::move(cp));
    if (chain) {
      ast::OptChainExpr oc;
      oc.span = m.span;
      oc.optional = optional;
      oc.base = ast::Box<ast::OptChainBase>(ast::OptChainBase(std::move(m)));
      return done(box_expr(ast::Expr(std::move(oc))), true);
    }
    return done(box_expr(ast::Expr(std::move(m))), true);
  }
  // Call.
  bool call = false;
  // "?.(" is read as a call even with no_call on. For "new a?.()" this gives an optional chain,
  // which parse_new_or_member_expr then refuses with a fitting error.
  if (optional && is(TokenType::Dot) &&
      (peek_is(TokenType::LParen) || (ts() && peek_is_bin(BinOpToken::Lt)))) {
    advance();
    call = true;
  } else if (!no_call && is(TokenType::LParen)) {
    call = true;
  }
  if (call) {
    if (obj.kind() == CK::Super && !ctx().super_call_allowed &&
        !syntax().allow_super_outside_method())
      emit_err(obj.as_super().span, K::InvalidSuperCall);
    // `f?.<T>()`: the only call path that reads type arguments itself.
    ast::Option<ast::Box<ast::TsTypeParamInstantiation>> targs;
    if (ts() && is_bin(BinOpToken::Lt)) targs = QUARN_TRY(ts_parse_type_args());
    auto args = QUARN_TRY(parse_args());
    if (obj.kind() == CK::Import) {
      bool spread = false;
      for (const auto& a : args) spread = spread || static_cast<bool>(a.spread);
      // A dynamic import takes the module and at most one more argument, and no spread. Other
      // counts are reported, and the call is kept in the tree.
      if (args.empty() || args.size() > 2 || spread)
        emit_err(span_from(start), K::InvalidImportCallArgs);
    }
    bool chain = optional || (obj.kind() == CK::Expr && is_opt_chain_deep(*obj.as_expr()));
    if (chain) {
      // "super?.()" and "import?.()" have no object to test for null, so an optional call needs a
      // real expression as its callee.
      if (obj.kind() != CK::Expr) return fail(cur_span(), K::SuperCallOptional);
      ast::OptCall oc;
      oc.span = span_from(start);
      oc.callee = std::move(obj.as_expr());
      oc.args = std::move(args);
      oc.type_args = std::move(targs);
      ast::OptChainExpr ch;
      ch.span = span_from(start);
      ch.optional = optional;
      ch.base = ast::Box<ast::OptChainBase>(ast::OptChainBase(std::move(oc)));
      return done(box_expr(ast::Expr(std::move(ch))), true);
    }
    ast::Expr e;
    ast::CallExpr& ce = e.emplace<ast::CallExpr>();
    ce.span = span_from(start);
    ce.callee = std::move(obj);
    ce.args = std::move(args);
    return done(BoxExpr(std::move(e)), true);
  }
  // Member.
  if (optional || is(TokenType::Dot)) {
    advance();
    return done(QUARN_TRY(finish_member(start, obj, optional, no_call)), true);
  }
  // No suffix.
  switch (obj.kind()) {
    case CK::Expr: {
      // A tagged template counts as a suffix and may be followed by more of them. It is tried last
      // and only on expressions, so "super" and "import" cannot be tags.
      if (is(TokenType::BackQuote)) {
        ParseContext cc = ctx();
        cc.will_expect_colon_for_cond = false;
        CtxGuard g(this, cc);
        BoxExpr t = QUARN_TRY(parse_tagged_tpl(std::move(obj.as_expr()), ast::None));
        return done(std::move(t), true);
      }
      return done(std::move(obj.as_expr()), false);
    }
    case CK::Super:
      return fail(cur_span(), no_call ? K::InvalidSuperCall : K::InvalidSuper);
    case CK::Import:
      return fail(cur_span(), K::InvalidImport);
  }
  return fail(cur_span(), K::InvalidImport);
}

// After the `.` (or `?.`) of a member of `obj`.
PResult<BoxExpr> Parser::finish_member(BytePos start, ast::Callee& obj, bool optional,
                                       bool no_call) {
  using CK = ast::Callee::Kind;
  // The same permission as in parse_subscript: inside a method, or anywhere if the syntax options
  // lift the limit.
  auto super_allowed = [&] {
    return ctx().super_property_allowed || syntax().allow_super_outside_method();
  };
  ast::MemberProp prop;
  bool private_name = is(TokenType::Hash);
  if (private_name) {
    prop = ast::MemberProp(QUARN_TRY(parse_private_name()));
    note_private_name_use(prop.as_private_name());
  } else {
    prop = ast::MemberProp(QUARN_TRY(parse_ident_name()));
  }
  if (obj.kind() == CK::Import) {
    if (private_name) return unexpected("meta");
    if (!ctx().may_be_module) emit_err(span_from(start), K::ImportMetaInScript);
    if (prop.as_ident().sym == std::string_view("meta")) {
      ast::MetaPropExpr mp;
      mp.span = span_from(start);
      mp.kind = ast::MetaPropKind::ImportMeta;
      return box_expr(ast::Expr(std::move(mp)));
    }
    auto args = QUARN_TRY(parse_args());
    ast::CallExpr ce;
    ce.span = span_from(start);
    ce.callee = std::move(obj);
    ce.args = std::move(args);
    return box_expr(ast::Expr(std::move(ce)));
  }
  // "super" takes plain names only: an optional access and a private name are both refused,
  // because the language defines neither for it.
  if (obj.kind() == CK::Super) {
    if (!super_allowed()) return fail(cur_span(), K::InvalidSuper);
    if (optional) return fail(cur_span(), no_call ? K::InvalidSuperCall : K::InvalidSuper);
    if (private_name) return fail(cur_span(), K::InvalidSuperCall);
    ast::SuperPropExpr sp;
    sp.span = span_from(start);
    sp.obj = obj.as_super();
    sp.prop = ast::SuperProp(std::move(prop.as_ident()));
    return box_expr(ast::Expr(std::move(sp)));
  }
  BoxExpr o = std::move(obj.as_expr());
  // Inside a chain each further member is wrapped as well: "a?.b.c" gives an outer chain node for
  // ".c" with "optional" false, whose object is the chain node for "?.b" with true.
  if (optional || is_opt_chain_deep(*o)) {
    ast::MemberExpr m;
    m.span = span_from(ast::span_of(*o).lo);
    m.obj = std::move(o);
    m.prop = std::move(prop);
    ast::OptChainExpr oc;
    oc.span = span_from(start);
    oc.optional = optional;
    oc.base = ast::Box<ast::OptChainBase>(ast::OptChainBase(std::move(m)));
    return box_expr(ast::Expr(std::move(oc)));
  }
  // Built in its arena cell: no copy of the node through the stack.
  ast::Expr e;
  ast::MemberExpr& m = e.emplace<ast::MemberExpr>();
  m.span = span_from(ast::span_of(*o).lo);
  m.obj = std::move(o);
  m.prop = std::move(prop);
  return BoxExpr(std::move(e));
}

PResult<ast::Vec<ast::ExprOrSpread>> Parser::parse_args() {
  // Every argument is read with `in` allowed; the commas and parentheses
  // between them read the same whatever that flag is, so one context serves
  // the whole list.
  ParseContext cc = ctx();
  cc.will_expect_colon_for_cond = false;
  cc.allow_in = true;
  CtxGuard g(this, cc);
  QUARN_TRY(expect(TokenType::LParen));
  ShortList<ast::ExprOrSpread, 4> args;
  bool first = true;
  while (cur_token() && !is(TokenType::RParen)) {
    // A comma is required between arguments, so "f(a,,b)" consumes one comma and then fails at the
    // second, where an argument is expected. A call has no holes as an array has.
    if (!first) {
      QUARN_TRY(expect(TokenType::Comma));
      // A trailing comma is allowed, in `import(...)` too.
      if (is(TokenType::RParen)) break;
    }
    first = false;
    // Built here, not returned whole by parse_expr_or_spread: most arguments
    // are no spread.
    if (!is(TokenType::DotDotDot))
      args.push_back(ast::ExprOrSpread(ast::None, QUARN_TRY(parse_assignment_expr())));
    else
      args.push_back(QUARN_TRY(parse_expr_or_spread()));
  }
  QUARN_TRY(expect(TokenType::RParen));
  return args.finish();
}

// For array elements and list items: reads one expression, with the span of the "..." before it,
// if there is one. A missing operand is reported where it fails, with a label on the dots.
PResult<ast::ExprOrSpread> Parser::parse_expr_or_spread() {
  BytePos start = cur_pos();
  if (!is(TokenType::DotDotDot))
    return ast::ExprOrSpread(ast::None, QUARN_TRY(parse_assignment_expr()));
  advance();
  Span spread = span_from(start);
  CtxGuard g(this, ctx_with_allow_in(true));
  auto e = parse_assignment_expr();
  if (e.is_err()) {
    ParseError inner = std::move(e).error();
    Span is = inner.span();
    return Err{new_parse_error(is, SyntaxError::with_label(std::move(inner), spread,
                                                           "An expression should follow '...'"))};
  }
  return ast::ExprOrSpread(spread, std::move(e).value());
}

void Parser::check_assign_target(const ast::Expr& e, bool deny_call) {
  bool valid = is_valid_simple_assignment_target(e, ctx().strict);
  if (!valid) emit_err(ast::span_of(e), K::TS2406);
  if (!ts() || !syntax().early_errors()) return;
  // "eval" and "arguments" are names and so may pass the general test, but strict code may not
  // write to them. They get an error of their own and no further check.
  if (e.is_ident() && is_eval_or_arguments(e.as_ident().sym)) {
    emit_strict_mode_err(ast::span_of(e), K::TS1100);
    return;
  }
  if (valid) return;
  const ast::Expr& inner = ast::unwrap_parens(e);
  if (inner.is_lit() || inner.is_bin()) return;
  if (inner.is_call() && !deny_call) return;
  emit_err(ast::span_of(e), K::TS2406);
}

// Judges the current token, and looks one further where a single token does not settle it: "#"
// needs a name after it, and "import" needs "(", "." or "<", which rules out an import
// declaration. Nothing is consumed.
bool Parser::is_start_of_expr() {
  const Token* c = cur_token();
  if (!c) return false;
  switch (c->type()) {
    case TokenType::Num:
    case TokenType::BigInt:
    case TokenType::Str:
    case TokenType::BackQuote:
    case TokenType::LParen:
    case TokenType::LBracket:
    case TokenType::LBrace:
    case TokenType::Regex:
    case TokenType::Tilde:
    case TokenType::Bang:
    case TokenType::PlusPlus:
    case TokenType::MinusMinus:
      return true;
    case TokenType::BinOp:
      return c->bin_op() == BinOpToken::Add || c->bin_op() == BinOpToken::Sub ||
             c->bin_op() == BinOpToken::Lt;
    case TokenType::Hash:
      return peek_is(TokenType::Word);
    case TokenType::Word: {
      WordKind w = c->word_kind();
      // Names that are not reserved in the current context come first, so below only reserved
      // words that can still open an expression are sorted out.
      if (!is_reserved(*c)) return true;
      if (w == WordKind::null_word() || w == WordKind::true_word() || w == WordKind::false_word())
        return true;
      if (!w.is_keyword()) return false;
      switch (w.as_keyword()) {
        case Keyword::This:
        case Keyword::Super:
        case Keyword::Function:
        case Keyword::Class:
        case Keyword::New:
        case Keyword::Delete:
        case Keyword::TypeOf:
        case Keyword::Void:
        case Keyword::Await:
        case Keyword::Yield:
          return true;
        case Keyword::Import:
          return peek_is(TokenType::LParen) || peek_is(TokenType::Dot) ||
                 (peek_token() && peek_token()->type() == TokenType::BinOp &&
                  peek_token()->bin_op() == BinOpToken::Lt);
        default:
          return false;
      }
    }
    default:
      return false;
  }
}

// ---- templates

PResult<ast::TplElement> Parser::parse_tpl_element(bool is_tagged) {
  // Reads one stretch of literal text in a template. The lexer must deliver a Template token even
  // where the text is empty, as before the "${" in a template that starts with a substitution.
  BytePos start = cur_pos();
  const Token* c = QUARN_TRY(require_cur());
  if (c->type() != TokenType::Template) return unexpected("template token");
  SpannedToken t = bump();
  ast::TplElement el;
  el.raw = t.token.raw();
  // A bad escape leaves no cooked value. A tagged template allows this, as the tag can still read
  // the raw text, so "cooked" just stays unset; in an untagged one it is an error.
  if (t.token.cooked_ok()) {
    el.cooked = t.token.value();
  } else if (!is_tagged) {
    return Err{t.token.take_error()};
  }
  // Asked after the text has been consumed: a closing backquote next means that this was the last
  // piece, and parse_tpl ends its loop on it.
  el.tail = is(TokenType::BackQuote);
  el.span = span_from(start);
  return el;
}

// Text pieces and expressions alternate, starting and ending with text, so there is always one
// more piece than there are expressions. Text "a", substitution b, text "c" gives two pieces and
// one expression; a template without substitutions gives one piece and none.
PResult<ast::Tpl> Parser::parse_tpl(bool is_tagged) {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  ast::Tpl tpl;
  ast::TplElement first = QUARN_TRY(parse_tpl_element(is_tagged));
  bool tail = first.tail;
  ShortList<ast::TplElement, 4> quasis;
  ShortList<BoxExpr, 4> exprs;
  quasis.push_back(std::move(first));
  while (!tail) {
    QUARN_TRY(expect(TokenType::DollarLBrace));
    {
      CtxGuard g(this, ctx_with_allow_in(true));
      exprs.push_back(QUARN_TRY(parse_expr()));
    }
    // The "}" has a check of its own because template text, not an ordinary token, follows it.
    QUARN_TRY(expect_template_brace());
    ast::TplElement el = QUARN_TRY(parse_tpl_element(is_tagged));
    tail = el.tail;
    quasis.push_back(std::move(el));
  }
  tpl.exprs = exprs.finish();
  tpl.quasis = quasis.finish();
  QUARN_TRY(expect(TokenType::BackQuote));
  tpl.span = span_from(start);
  return tpl;
}

PResult<BoxExpr> Parser::parse_tagged_tpl(
    BoxExpr tag, ast::Option<ast::Box<ast::TsTypeParamInstantiation>> targs) {
  // Taken while the tag is still whole, as it is moved into the node further down. The span runs
  // from the tag to the closing backquote.
  BytePos tag_start = ast::span_of(*tag).lo;
  ast::Tpl tpl = QUARN_TRY(parse_tpl(true));
  Span span = span_from(tag_start);
  // The language forbids a template as a link of an optional chain, as on "a?.b". The error is
  // emitted and the node is still built, so parsing goes on.
  if (tag->is_opt_chain()) emit_err(span, K::TaggedTplInOptChain);
  ast::TaggedTpl t;
  t.span = span;
  t.tag = std::move(tag);
  t.type_params = std::move(targs);
  t.tpl = ast::Box<ast::Tpl>(std::move(tpl));
  return box_expr(ast::Expr(std::move(t)));
}

}  // namespace quarn::ecma
