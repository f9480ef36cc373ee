// Statement lists, the statement dispatcher and every statement form, with
// variable and using declarations.

#include <algorithm>

#include "parser/parser.h"

namespace quarn::ecma {

namespace {

// False at the end of input, where c is null, and false when no end token was asked for; such a
// list runs until the input ends.
bool end_token_is(const Token* c, std::optional<TokenType> end) {
  return end && c && c->type() == *end;
}

ast::Stmt decl_stmt(ast::Decl d) {
  return ast::Stmt(std::move(d));
}

}  // namespace

// ---- lists

void Parser::check_not_labelled_function(const ast::Stmt& body) {
  // Looks through a chain of labels, as in `if (x) a: b: function f() {}`.
  const ast::Stmt* s = &body;
  while (s->is_labeled()) s = &*s->as_labeled().body;
  // A function with no label in front is passed over here: parse_stmt_internal has already
  // reported it, and it would be reported twice.
  if (s != &body && s->is_decl() && s->as_decl().is_fn())
    emit_err(ast::span_of(s->as_decl().as_fn()), K::DeclNotAllowed);
}

PResult<ast::Vec<ast::ModuleItem>> Parser::parse_module_items(bool top_level,
                                                              std::optional<TokenType> end) {
  // Kept by hand and not by a CtxGuard, because the context changes halfway through the list once
  // a directive is met. Both the error return and the normal one must set it back.
  ParseContext entry = ctx();
  ast::VecBuilder<ast::ModuleItem> items;
  bool directives = true;
  for (;;) {
    const Token* c = cur_token();
    if (!c) {
      // Reported but not fatal: the items read before the input ran out are still returned.
      if (end) emit_err(cur_span(), SyntaxError::expected_token(static_token(*end), "<eof>"));
      break;
    }
    if (end_token_is(c, end)) break;
    auto item = parse_module_item(top_level);
    if (item.is_err()) {
      set_ctx(entry);
      return Err{std::move(item).error()};
    }
    if (directives) {
      directives = false;
      if (item.value().is_stmt() && ast::is_use_strict(item.value().as_stmt())) {
        // Strict mode starts with the item after the directive and lasts until the entry context
        // is set again at the end, so it does not leak into the code around the list.
        ParseContext s = entry;
        s.strict = true;
        set_ctx(s);
      }
    }
    items.push_back(std::move(item).value());
  }
  // The list consumes its own closing token, so parse_block does not look for the brace again.
  if (end && cur_token()) advance();
  set_ctx(entry);
  return items.finish();
}

// The same loop as parse_module_items, for places where import and export declarations cannot
// stand. The caller decides whether a leading directive counts; for an ordinary block it does not.
PResult<ast::Vec<ast::Stmt>> Parser::parse_stmts(bool top_level, std::optional<TokenType> end,
                                                 bool allow_directives) {
  ParseContext entry = ctx();
  ShortList<ast::Stmt, 8> stmts;
  bool directives = allow_directives;
  for (;;) {
    const Token* c = cur_token();
    if (!c) {
      if (end) emit_err(cur_span(), SyntaxError::expected_token(static_token(*end), "<eof>"));
      break;
    }
    if (end_token_is(c, end)) break;
    auto stmt = parse_stmt_list_item(top_level);
    if (stmt.is_err()) {
      // The list may be in strict mode by now, so the context goes back before the error travels
      // up.
      set_ctx(entry);
      return Err{std::move(stmt).error()};
    }
    if (directives) {
      directives = false;
      if (ast::is_use_strict(stmt.value())) {
        ParseContext s = entry;
        s.strict = true;
        set_ctx(s);
      }
    }
    stmts.push_back(std::move(stmt).value());
  }
  if (end && cur_token()) advance();
  set_ctx(entry);
  return stmts.finish();
}

PResult<ast::ModuleItem> Parser::parse_module_item(bool top_level) {
  BytePos start = cur_pos();
  ast::Vec<ast::Decorator> decorators;
  if (is(TokenType::At)) decorators = QUARN_TRY(parse_decorators(true));
  // The text test comes first and spares a peek in the common case. Its false means undecided, for
  // instance when a comment follows, and then the next token decides.
  if (is_kw(Keyword::Import) &&
      (import_decl_follows() || (!peek_is(TokenType::LParen) && !peek_is(TokenType::Dot))))
    return ast::ModuleItem(QUARN_TRY(parse_import()));
  // What is left is `import(...)` or `import.meta`, which begins an expression.
  if (is_kw(Keyword::Import)) {
    BoxExpr e = QUARN_TRY(parse_expr());
    eat_semi();
    return ast::ModuleItem(QUARN_TRY(parse_expr_stmt(start, std::move(e))));
  }
  if (is_kw(Keyword::Export))
    return ast::ModuleItem(QUARN_TRY(parse_export(std::move(decorators))));
  ParseContext c = ctx();
  // A statement starts afresh, whatever conditional expression encloses it; a leftover flag would
  // bear on the colon of a label.
  c.will_expect_colon_for_cond = false;
  c.using_allowed = true;
  CtxGuard g(this, c);
  return ast::ModuleItem(
      QUARN_TRY(parse_stmt_internal(start, true, top_level, std::move(decorators))));
}

bool Parser::import_decl_follows() {
  // Spaces, then a name, `{`, `*` or a string: no `(` or `.` can be next.
  std::string_view text = input_.text_at(cur_span().hi, 32);
  size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
    ++i;
  // Blanks filled the whole 32-byte window. The caller falls back on the next token, so a false
  // answer costs time but changes no result.
  if (i == text.size()) return false;
  const char ch = text[i];
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == '$' ||
         ch == '{' || ch == '*' || ch == '"' || ch == '\'';
}

PResult<ast::Stmt> Parser::parse_stmt_list_item(bool top_level) {
  return parse_stmt_item(true, top_level);
}

// A nested statement: the body of if, loops, with and labels.
PResult<ast::Stmt> Parser::parse_stmt(bool top_level) {
  return parse_stmt_item(false, top_level);
}

// The shared way in for list items and nested statements. include_decl says whether a declaration
// may stand here, which is true in a list and false for the body of an if, a loop or a label.
PResult<ast::Stmt> Parser::parse_stmt_item(bool include_decl, bool top_level) {
  // Deep input recurses here: only then a fresh stack segment.
  if (remaining_stack() < kStackRedZone) [[unlikely]]
    return ensure_sufficient_stack([&] { return parse_stmt_item(include_decl, top_level); });
  BytePos start = cur_pos();
  ast::Vec<ast::Decorator> decorators;
  if (is(TokenType::At)) decorators = QUARN_TRY(parse_decorators(true));
  if (is_kw(Keyword::Import) || is_kw(Keyword::Export)) {
    // `import(...)` and `import.meta` are expressions and allowed in a script too; the
    // declarations fail below.
    if (is_kw(Keyword::Import) && (peek_is(TokenType::LParen) || peek_is(TokenType::Dot))) {
      BoxExpr e = QUARN_TRY(parse_expr());
      eat_semi();
      return parse_expr_stmt(start, std::move(e));
    }
    return fail(cur_span(), K::ImportExportInScript);
  }
  ParseContext c = ctx();
  c.will_expect_colon_for_cond = false;
  c.using_allowed = true;
  CtxGuard g(this, c);
  return parse_stmt_internal(start, include_decl, top_level, std::move(decorators));
}

// ---- dispatcher

bool Parser::is_using_decl_start() {
  const Token* p = peek_token();
  if (!p || has_line_break_before_peeked()) return false;
  return p->type() == TokenType::Word && !is_reserved(*p);
}

PResult<ast::Stmt> Parser::parse_stmt_internal(BytePos start, bool include_decl, bool top_level,
                                               ast::Vec<ast::Decorator> decorators) {
  // An `await using` declaration. Any other statement that starts with `await`
  // is read by the expression statement below, as a whole expression
  // (`await x, y`, `await using ? a : b`).
  bool top_await = top_level && !await_is_ident();
  if ((top_await || include_decl) && is_kw(Keyword::Await)) {
    const Token* p = peek_token();
    if (p && p->type() == TokenType::Word && p->word_kind().is_known(ContextualWord::Using)) {
      // Telling `await using x` from `await using ? a : b` takes the token after `using`, one more
      // than a peek gives. So `await` is consumed on trial and put back if no name follows.
      Checkpoint cp = checkpoint();
      BytePos await_pos = cur_pos();
      QUARN_TRY(bump_required());
      if (is_using_decl_start()) {
        if (top_await) {
          // Set after the trial has succeeded, since a top-level await marks the source as a
          // module. If the source may not be one, the error is recorded and parsing goes on.
          state_.found_module_item = true;
          if (!ctx().may_be_module) emit_err(prev_span_, K::TopLevelAwaitInScript);
        }
        auto u = QUARN_TRY(parse_using_decl(await_pos, true, false));
        return decl_stmt(ast::Decl(std::move(u)));
      }
      restore(std::move(cp));
    }
  }
  // Where a declaration may stand, parse_const_decl reads a `const enum` too.
  if (ts() && !include_decl && is_kw(Keyword::Const) && peek_token() &&
      peek_token()->type() == TokenType::Word &&
      peek_token()->word_kind().is_known(ContextualWord::Enum)) {
    auto d = QUARN_TRY(ts_try_parse_decl(start, decorators));
    if (d) return decl_stmt(std::move(*d));
  }
  // `module` is an ordinary name as well. When ts_try_parse_decl gives no declaration, the code
  // falls through and `module.exports = 1` is read as an expression.
  if (ts() && is_ident_text("module")) {
    auto d = QUARN_TRY(ts_try_parse_decl(start, decorators));
    if (d) return decl_stmt(std::move(*d));
  }
  const Token* c = QUARN_TRY(require_cur());
  if (c->type() == TokenType::Word && c->word_kind().is_keyword()) {
    switch (c->word_kind().as_keyword()) {
      case Keyword::Break:
        return parse_break_continue(true);
      case Keyword::Continue:
        return parse_break_continue(false);
      case Keyword::Catch:
      case Keyword::Finally: {
        // Error recovery for a `catch` or `finally` without a try. One error is reported at the
        // keyword, then the clause is read with errors ignored and thrown away, so that parsing
        // resumes behind it. An invalid expression that spans the keyword takes its place in the
        // tree.
        Span kw = cur_span();
        emit_err(kw, K::TS1005);
        // Has to be known before the recovery advances past the keyword.
        bool is_catch = c->word_kind().is_keyword(Keyword::Catch);
        {
          ParseContext ic = ctx();
          ic.ignore_errors = true;
          CtxGuard g(this, ic);
          if (is_catch) {
            advance();
            bool ok_part = true;
            if (eat(TokenType::LParen)) {
              ok_part =
                  parse_binding_pat_or_ident(false).is_ok() && expect(TokenType::RParen).is_ok();
            }
            // If the parameter did not parse, the cursor is at an unknown place, and no block is
            // tried from there.
            if (ok_part) (void)parse_block(false);
          }
          if (is_kw(Keyword::Finally)) {
            advance();
            (void)parse_block(false);
          }
        }
        ast::ExprStmt s;
        s.span = kw;
        s.expr = invalid_expr(kw);
        return ast::Stmt(std::move(s));
      }
      case Keyword::Debugger: {
        advance();
        QUARN_TRY(expect_semi());
        return ast::Stmt(ast::DebuggerStmt(span_from(start)));
      }
      case Keyword::Do:
        return parse_do_stmt();
      case Keyword::For:
        return parse_for_stmt();
      case Keyword::Function:
        // Recorded and not fatal: the function is still parsed and kept in the tree, so the rest
        // of the source gets checked.
        if (!include_decl) emit_err(cur_span(), K::DeclNotAllowed);
        return decl_stmt(QUARN_TRY(parse_fn_decl(start, false, std::move(decorators))));
      case Keyword::Class:
        if (!include_decl) emit_err(cur_span(), K::DeclNotAllowed);
        return decl_stmt(QUARN_TRY(parse_class_decl(start, start, std::move(decorators), false)));
      case Keyword::If:
        return parse_if_stmt();
      case Keyword::Return:
        return parse_return_stmt();
      case Keyword::Switch:
        return parse_switch_stmt();
      case Keyword::Throw:
        return parse_throw_stmt();
      case Keyword::Try:
        return parse_try_stmt();
      case Keyword::With:
        return parse_with_stmt();
      case Keyword::While:
        return parse_while_stmt();
      case Keyword::Var:
        return decl_stmt(ast::Decl(QUARN_TRY(parse_var_stmt(false))));
      case Keyword::Const:
        // In TypeScript `const` may start a `const enum`, which parse_const_decl tells apart. In
        // nested position the code drops to the expression statement below.
        if (include_decl)
          return decl_stmt(ts() ? QUARN_TRY(parse_const_decl(start))
                                : ast::Decl(QUARN_TRY(parse_var_stmt(false))));
        break;
      case Keyword::Let:
        if (include_decl) {
          const Token* p = peek_token();
          // `let` is also a valid name in sloppy code. It declares only when a binding can follow:
          // `let x`, `let [a]` and `let {a}` do, while `let = 5` and `let.x` are expressions.
          bool follows =
              p && (p->type() == TokenType::LBracket || p->type() == TokenType::LBrace ||
                    (p->type() == TokenType::Word &&
                     (p->word_kind().is_ident() || p->word_kind().is_keyword(Keyword::Let) ||
                      p->word_kind().is_keyword(Keyword::Yield) ||
                      p->word_kind().is_keyword(Keyword::Await))));
          if (follows) return decl_stmt(ast::Decl(QUARN_TRY(parse_var_stmt(false))));
        } else if (peek_is(TokenType::LBracket)) {
          // No expression statement starts with `let [`, line break or not.
          emit_err(cur_span(), K::DeclNotAllowed);
        }
        break;
      default:
        break;
    }
  } else if (c->type() == TokenType::Word && c->word_kind().is_known()) {
    ContextualWord w = c->word_kind().as_known();
    // `using` is no reserved word, so a use as a plain name falls through to the expression
    // statement.
    if (w == ContextualWord::Using && include_decl && is_using_decl_start()) {
      auto u = QUARN_TRY(parse_using_decl(start, false, false));
      return decl_stmt(ast::Decl(std::move(u)));
    }
    if (ts() &&
        (w == ContextualWord::Type || w == ContextualWord::Enum || w == ContextualWord::Interface ||
         w == ContextualWord::Declare || w == ContextualWord::Abstract ||
         w == ContextualWord::Namespace || w == ContextualWord::Global)) {
      // These words are ordinary names too. With no declaration found, a line such as `type = 1`
      // goes on to the expression statement.
      auto d = QUARN_TRY(ts_try_parse_decl(start, decorators));
      if (d) return decl_stmt(std::move(*d));
    }

    // The line break matters: `async` alone on its line is an expression statement, and the
    // function on the next line is an ordinary one.
    if (w == ContextualWord::Async && peek_is_kw(Keyword::Function) &&
        !has_line_break_before_peeked()) {
      if (!include_decl) emit_err(cur_span(), K::DeclNotAllowed);
      advance();
      return decl_stmt(QUARN_TRY(parse_fn_decl(start, true, std::move(decorators))));
    }
  } else if (c->type() == TokenType::LBrace) {
    // Tested before any expression is tried, so a `{` at the start of a statement opens a block
    // and not an object literal.
    ParseContext bc = ctx();
    bc.using_allowed = true;
    CtxGuard g(this, bc);
    return ast::Stmt(QUARN_TRY(parse_block(false)));
  } else if (c->type() == TokenType::Semi) {
    advance();
    return ast::Stmt(ast::EmptyStmt(span_from(start)));
  }
  // Expression statement.
  BoxExpr e;
  {
    // The operator `in` is allowed here even if the enclosing context has switched it off, as the
    // head of a for loop does.
    CtxGuard g(this, ctx_with_allow_in(true));
    e = QUARN_TRY(parse_expr());
  }
  // A label is read as an expression first and recognised by the colon after it, which needs no
  // look-ahead of its own.
  if (e->is_ident() && is(TokenType::Colon)) {
    advance();
    return parse_labelled_stmt(std::move(e->as_ident()));
  }
  if (e->is_ident()) {
    Atom name = e->as_ident().sym;
    // With `interface` alone on its line, what follows belongs to another statement. The statement
    // ends here without the usual test for a semicolon, and in strict code the name is an error.
    if (name == std::string_view("interface") && had_line_break_before_cur()) {
      emit_strict_err(e->as_ident().span, SyntaxError::with_atom(K::InvalidIdentInStrict, name));
      eat_semi();
      return parse_expr_stmt(start, std::move(e));
    }
    if (name == std::string_view("interface") || name == std::string_view("enum"))
      emit_strict_err(e->as_ident().span, SyntaxError::with_atom(K::InvalidIdentInStrict, name));
  }
  if (eat(TokenType::Semi) || is_semi()) return parse_expr_stmt(start, std::move(e));
  // parse_expr stopped before this operator. The error is recorded, then the rest is read with e
  // as the left operand, so one statement comes out instead of a failure.
  if (is(TokenType::BinOp)) {
    emit_err(cur_span(), K::TS1005);
    e = QUARN_TRY(parse_bin_op_recursively(std::move(e), 0));
    return parse_expr_stmt(start, std::move(e));
  }
  Span es = ast::span_of(*e);
  // Nothing can end the statement here, so it fails for good; the error carries the expression's
  // span.
  return fail(cur_span(), SyntaxError::expected_semi_for_expr_stmt(es));
}

PResult<ast::Stmt> Parser::parse_expr_stmt(BytePos start, BoxExpr expr) {
  // Built in its arena cell: no copy of the node through the stack.
  ast::Stmt stmt;
  ast::ExprStmt& s = stmt.emplace<ast::ExprStmt>();
  s.span = span_from(start);
  s.expr = std::move(expr);
  return stmt;
}

PResult<ast::Stmt> Parser::parse_break_continue(bool is_break) {
  BytePos start = cur_pos();
  advance();
  ast::Option<ast::Ident> label;
  // A semicolon written out ends the statement at once. Otherwise is_semi() decides before a label
  // is tried, so in `break` followed by a line with `foo`, `foo` is no label.
  if (is(TokenType::Semi)) {
    advance();
  } else if (!is_semi()) {
    label = QUARN_TRY(parse_checked_ident(!ctx().in_generator, !ctx().in_async));
    QUARN_TRY(expect_semi());
  }
  Span span = span_from(start);
  // Labels of the statements around this one: parse_labelled_stmt pushes a label before its body
  // and pops it after.
  auto known = [&](const ast::Ident& l) { return state_.labels.contains(l.sym); };
  if (is_break) {
    // An unknown label is reported first; break_allowed matters only to a break without a label.
    if (label && !known(*label))
      emit_err(span, K::TS1116);
    else if (!ctx().break_allowed && !label)
      emit_err(span, K::TS1105);
    return ast::Stmt(ast::BreakStmt(span, std::move(label)));
  }
  // One error at most, tested from the general to the particular: no loop around, then a label
  // that does not exist, then one that names no loop, as in `a: { for (;;) continue a; }`.
  if (!ctx().continue_allowed)
    emit_err(span, K::TS1115);
  else if (label && !known(*label))
    emit_err(span, K::TS1107);
  else if (label && !state_.labels.on_loop(label->sym))
    emit_err(span, K::TS1115);
  return ast::Stmt(ast::ContinueStmt(span, std::move(label)));
}

// ---- if

PResult<ast::Stmt> Parser::parse_if_stmt() {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  // Kept so that an error in the condition can point back at its `if`.
  Span if_span = prev_span_;
  QUARN_TRY(expect(TokenType::LParen));
  BoxExpr test;
  {
    ParseContext c = ctx();
    // The condition can hold a function whose own if statements need their else, so the flag of an
    // else-if link must not reach it.
    c.ignore_else_clause = false;
    c.allow_in = true;
    CtxGuard g(this, c);
    auto r = parse_expr();
    if (r.is_err()) {
      ParseError inner = std::move(r).error();
      // Read before inner is moved into the new error.
      Span is = inner.span();
      return Err{new_parse_error(is, SyntaxError::with_label(std::move(inner), if_span,
                                                             "Tried to parse the condition for an "
                                                             "if statement"))};
    }
    test = std::move(r).value();
  }
  QUARN_TRY(expect(TokenType::RParen));
  ast::Stmt cons = QUARN_TRY(ensure_sufficient_stack([&]() -> PResult<ast::Stmt> {
    ParseContext c = ctx();
    // The body takes its own else, which binds a dangling one to the nearest if: in `if (a) if (b)
    // x; else y;` the else goes with b.
    c.ignore_else_clause = false;
    CtxGuard g(this, c);
    return parse_stmt(false);
  }));
  check_not_labelled_function(cons);
  ast::Option<ast::Box<ast::Stmt>> alt;
  // Set when this if is a link of an else-if chain. It then stops before the `else` and leaves it
  // to the loop of the outermost if.
  if (!ctx().ignore_else_clause) {
    // An else-if chain is collected in a loop with a pointer to its last
    // link, so long chains need neither deep recursion nor repeated walks.
    ast::Box<ast::Stmt> head;
    ast::IfStmt* tail = nullptr;
    ast::Option<ast::Box<ast::Stmt>> last;
    // For `if (a) x; else if (b) y; else z`, the first pass reads `if (b) y` as head and tail, the
    // second finds no `if` after `else` and keeps z in last. Behind the loop z becomes the alt of
    // tail, and head the alt of the whole statement.
    while (eat_kw(Keyword::Else)) {
      if (!is_kw(Keyword::If)) {
        ParseContext c = ctx();
        c.ignore_else_clause = false;
        CtxGuard g(this, c);
        last = ast::Box<ast::Stmt>(QUARN_TRY(parse_stmt(false)));
        check_not_labelled_function(**last);
        break;
      }
      ast::Box<ast::Stmt> nested;
      {
        ParseContext c = ctx();
        c.ignore_else_clause = true;
        CtxGuard g(this, c);
        nested = ast::Box<ast::Stmt>(QUARN_TRY(parse_if_stmt()));
      }
      // Taken before the box is moved. Moving the box leaves the node where it is, so the pointer
      // stays good as tail.
      ast::IfStmt* link = &nested->as_if();
      if (head.is_null()) {
        head = std::move(nested);
      } else {
        tail->alt = std::move(nested);
      }
      tail = link;
    }
    if (!head.is_null()) {
      if (last) tail->alt = std::move(*last);
      // Every link of the chain ends where the whole statement ends.
      for (ast::IfStmt* n = &head->as_if();;) {
        // A link took its span before its else was read, so its end has to be moved on. The walk
        // stops at tail, whose alt may be a statement that is no if.
        n->span = Span(n->span.lo, last_pos());
        if (n == tail) break;
        n = &n->alt.value()->as_if();
      }
      alt = std::move(head);
    } else if (last) {
      alt = std::move(last);
    }
  }
  // Built in its arena cell, once its parts are read.
  ast::Stmt stmt;
  ast::IfStmt& s = stmt.emplace<ast::IfStmt>();
  s.span = span_from(start);
  s.test = std::move(test);
  s.cons = ast::Box<ast::Stmt>(std::move(cons));
  s.alt = std::move(alt);
  return stmt;
}

// ---- blocks and simple statements

PResult<ast::BlockStmt> Parser::parse_block(bool allow_directives) {
  BytePos start = cur_pos();
  QUARN_TRY(expect(TokenType::LBrace));
  // The list also consumes the closing brace, so the span taken below covers the whole block.
  auto stmts = QUARN_TRY(parse_stmts(false, TokenType::RBrace, allow_directives));
  ast::BlockStmt b;
  b.span = span_from(start);
  b.stmts = std::move(stmts);
  return b;
}

PResult<ast::Stmt> Parser::parse_return_stmt() {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  // A lambda, so that a failure inside returns only from it and the check for a return outside a
  // function runs in either case.
  auto body = [&]() -> PResult<ast::Stmt> {
    ast::Option<BoxExpr> arg;
    // A line break ends the statement: in `return` followed by a line with `x`, nothing is
    // returned.
    if (!is_semi()) {
      CtxGuard g(this, ctx_with_allow_in(true));
      arg = QUARN_TRY(parse_expr());
    }
    QUARN_TRY(expect_semi());
    // Built in its arena cell, once its argument is read.
    ast::Stmt stmt;
    ast::ReturnStmt& r = stmt.emplace<ast::ReturnStmt>();
    r.arg = std::move(arg);
    r.span = span_from(start);
    return stmt;
  };
  auto result = body();
  if (!ctx().in_function && !syntax().allow_return_outside_function())
    emit_err(span_from(start), K::ReturnNotAllowed);
  return result;
}

PResult<ast::Stmt> Parser::parse_throw_stmt() {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  // Unlike return, throw needs an operand, so ending the statement at the line break is no way out
  // and parsing fails.
  if (had_line_break_before_cur()) return fail(cur_span(), K::LineBreakInThrow);
  BoxExpr arg;
  {
    CtxGuard g(this, ctx_with_allow_in(true));
    arg = QUARN_TRY(parse_expr());
  }
  QUARN_TRY(expect_semi());
  ast::ThrowStmt t;
  t.span = span_from(start);
  t.arg = std::move(arg);
  return ast::Stmt(std::move(t));
}

PResult<ast::Stmt> Parser::parse_with_stmt() {
  if (ts()) emit_err(cur_span(), K::TS2410);
  // Both reports leave the statement to be parsed as usual. The emit calls come before the keyword
  // is consumed so that they point at it.
  emit_strict_err(cur_span(), K::WithInStrict);
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  QUARN_TRY(expect(TokenType::LParen));
  BoxExpr obj;
  {
    CtxGuard g(this, ctx_with_allow_in(true));
    obj = QUARN_TRY(parse_expr());
  }
  QUARN_TRY(expect(TokenType::RParen));
  ast::Stmt body;
  {
    ParseContext c = ctx();
    c.in_function = true;
    CtxGuard g(this, c);
    body = QUARN_TRY(parse_stmt(false));
  }
  check_not_labelled_function(body);
  ast::WithStmt w;
  w.span = span_from(start);
  w.obj = std::move(obj);
  w.body = ast::Box<ast::Stmt>(std::move(body));
  return ast::Stmt(std::move(w));
}

namespace {

// Works on a copy; nothing changes in the parser until a CtxGuard installs the result, and the
// guard undoes it after the body.
ParseContext loop_ctx(ParseContext c) {
  c.continue_allowed = c.break_allowed = true;
  return c;
}

}  // namespace

PResult<ast::Stmt> Parser::parse_while_stmt() {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  QUARN_TRY(expect(TokenType::LParen));
  BoxExpr test;
  {
    CtxGuard g(this, ctx_with_allow_in(true));
    test = QUARN_TRY(parse_expr());
  }
  QUARN_TRY(expect(TokenType::RParen));
  ast::Stmt body;
  {
    // Covers the body alone: the test is read in the context around the loop.
    CtxGuard g(this, loop_ctx(ctx()));
    body = QUARN_TRY(parse_stmt(false));
  }
  check_not_labelled_function(body);
  ast::WhileStmt w;
  w.span = span_from(start);
  w.test = std::move(test);
  w.body = ast::Box<ast::Stmt>(std::move(body));
  return ast::Stmt(std::move(w));
}

PResult<ast::Stmt> Parser::parse_do_stmt() {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  ast::Stmt body;
  {
    CtxGuard g(this, loop_ctx(ctx()));
    body = QUARN_TRY(parse_stmt(false));
  }
  check_not_labelled_function(body);
  QUARN_TRY(expect_kw(Keyword::While));
  QUARN_TRY(expect(TokenType::LParen));
  BoxExpr test;
  {
    CtxGuard g(this, ctx_with_allow_in(true));
    test = QUARN_TRY(parse_expr());
  }
  QUARN_TRY(expect(TokenType::RParen));
  // Optional even with no line break, since the closing parenthesis ends the statement: `do x();
  // while (y) z()` is two statements.
  eat(TokenType::Semi);
  ast::DoWhileStmt d;
  d.span = span_from(start);
  d.test = std::move(test);
  d.body = ast::Box<ast::Stmt>(std::move(body));
  return ast::Stmt(std::move(d));
}

// Called with the colon already consumed. The label is in state_.labels exactly while the body is
// parsed, which is how break and continue inside find it.
PResult<ast::Stmt> Parser::parse_labelled_stmt(ast::Ident label) {
  ParseContext c = ctx();
  c.break_allowed = true;
  c.using_allowed = false;
  CtxGuard g(this, c);
  std::optional<ParseError> dup;
  // Has to come before the push below, after which the label would be found in any case. The error
  // is held back until the body has parsed, and is dropped if the body fails.
  if (state_.labels.contains(label.sym))
    dup = new_parse_error(label.span, SyntaxError::with_atom(K::DuplicateLabel, label.sym));
  // Tells break and continue what the label stands on: a loop directly, or another label, as for a
  // in `a: b: for (;;) continue a;`.
  bool loop = is_kw(Keyword::For) || is_kw(Keyword::While) || is_kw(Keyword::Do);
  bool chained = is_word() && !is_reserved(*cur_token()) && peek_is(TokenType::Colon);
  state_.labels.push(label.sym, loop, chained);
  // A lambda keeps the early returns of QUARN_TRY inside, so the pop below runs for a failed body
  // too and no label is left behind.
  auto body_r = [&]() -> PResult<ast::Stmt> {
    // Read here and not through parse_stmt, which would report a function in nested position.
    // Sloppy code may label a plain function; strict mode and generators are errors.
    if (is_kw(Keyword::Function)) {
      ast::Decl d = QUARN_TRY(parse_fn_decl(cur_pos(), false, {}));
      if (d.is_fn()) {
        Span fs = ast::span_of(d.as_fn());
        if (ctx().strict) emit_err(fs, K::LabelledFunctionInStrict);
        if (d.as_fn().function->is_generator) emit_err(fs, K::LabelledGeneratorOrAsync);
      }
      return ast::Stmt(std::move(d));
    }
    return parse_stmt(false);
  }();
  state_.labels.pop(label.sym);
  if (body_r.is_err()) return Err{std::move(body_r).error()};
  if (dup) emit_error(std::move(*dup));
  met(SyntaxFeature::Label);
  ast::LabeledStmt ls;
  // Uses the label's span, so it must come before the label is moved into the node.
  ls.span = Span(label.span.lo, prev_span_.hi);
  ls.label = std::move(label);
  ls.body = ast::Box<ast::Stmt>(std::move(body_r).value());
  return ast::Stmt(std::move(ls));
}

// ---- for

PResult<ast::Stmt> Parser::parse_for_stmt() {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  BytePos await_start = cur_pos();
  std::optional<Span> await_span;
  // Kept as a span because `for await` can be judged only once the head has shown whether this is
  // a for-of.
  if (eat_kw(Keyword::Await)) await_span = span_from(await_start);
  QUARN_TRY(expect(TokenType::LParen));
  enum class HeadKind { For, In, Of } kind = HeadKind::For;
  ast::Option<ast::VarDeclOrExpr> init;
  ast::Option<BoxExpr> test, update;
  ast::ForHead left;
  BoxExpr right;
  {
    // These flags hold for the head only; the guard ends before the closing parenthesis and the
    // body.
    ParseContext hc = ctx();
    hc.in_for_init = true;
    hc.in_for_await_init = await_span.has_value();
    CtxGuard g(this, hc);
    // Finishes a for-in or for-of head; the cursor must be on the `in` or `of`. After `of` stands
    // a single assignment expression, so `for (x of a, b)` is not accepted, whereas `in` takes a
    // full expression with commas.
    auto each_head = [&](ast::ForHead l) -> Status<ParseError> {
      bool is_of = is_cw(ContextualWord::Of);
      advance();
      if (!is_of && l.is_using_decl())
        emit_err(l.as_using_decl()->span, K::UsingDeclNotAllowedForForInLoop);
      left = std::move(l);
      CtxGuard g2(this, ctx_with_allow_in(true));
      right = QUARN_TRY(is_of ? parse_assignment_expr() : parse_expr());
      kind = is_of ? HeadKind::Of : HeadKind::In;
      return ok();
    };
    // Finishes a classic head from behind its first semicolon. Either part may be absent: for
    // `(;;)` both test and update stay empty.
    auto normal_head = [&]() -> Status<ParseError> {
      CtxGuard g2(this, ctx_with_allow_in(true));
      if (!eat(TokenType::Semi)) {
        test = QUARN_TRY(parse_expr());
        QUARN_TRY(expect(TokenType::Semi));
      }
      if (!is(TokenType::RParen)) update = QUARN_TRY(parse_expr());
      return ok();
    };
    // The rule of the statement dispatcher: without a binding after it, `let` is a plain name, as
    // in `for (let = 0; ...)`.
    bool let_head = false;
    if (is_kw(Keyword::Let)) {
      const Token* p = peek_token();
      let_head = p && (p->type() == TokenType::LBracket || p->type() == TokenType::LBrace ||
                       (p->type() == TokenType::Word &&
                        (p->word_kind().is_ident() || p->word_kind().is_keyword(Keyword::Let) ||
                         p->word_kind().is_keyword(Keyword::Yield) ||
                         p->word_kind().is_keyword(Keyword::Await))));
    }
    if (is_kw(Keyword::Const) || is_kw(Keyword::Var) || let_head) {
      auto decl = QUARN_TRY(parse_var_stmt(true));
      if (is_cw(ContextualWord::Of) || is_kw(Keyword::In)) {
        // A for-in or for-of binds one variable. An empty list has been reported by
        // parse_var_stmt_after_kind, and the loop in the other branch adds nothing for it.
        if (decl->decls.size() == 1) {
          auto& d = decl->decls[0];
          // Sloppy code may write `for (var i = 0 in o)`; strict code may not, and with `of` an
          // initialiser is wrong in any mode.
          if ((ctx().strict || is_cw(ContextualWord::Of)) && d.init)
            emit_err(ast::span_of(d.name), K::VarInitializerInForInHead);
          if (ts() && d.name.is_ident() && d.name.as_ident().type_ann)
            emit_err(ast::span_of(d.name), K::TS2483);
        } else {
          for (uint32_t i = 1; i < decl->decls.size(); ++i)
            emit_err(ast::span_of(decl->decls[i].name), K::TooManyVarInForInHead);
        }
        QUARN_TRY(each_head(ast::ForHead(std::move(decl))));
      } else {
        if (!is(TokenType::Semi)) return Err{expected_error(static_token(TokenType::Semi))};
        advance();
        init = ast::VarDeclOrExpr(std::move(decl));
        QUARN_TRY(normal_head());
      }
    } else if (eat(TokenType::Semi)) {
      QUARN_TRY(normal_head());
    } else {
      BytePos init_start = cur_pos();
      BoxExpr e;
      {
        // With `in` as an operator, `x in o` would be swallowed as one expression and the head
        // would not be seen as a for-in.
        CtxGuard g2(this, ctx_with_allow_in(false));
        e = QUARN_TRY(parse_expr());
      }
      // `using` is no keyword, so in `for (using x of xs)` it has been read as the whole
      // expression and the cursor is on x. `await using` arrives as an await of that name.
      bool using_ident = false, using_await = false;
      if (syntax().explicit_resource_management()) {
        if (e->is_ident() && e->as_ident().sym == std::string_view("using")) using_ident = true;
        if (e->is_await() && e->as_await().arg->is_ident() &&
            e->as_await().arg->as_ident().sym == std::string_view("using"))
          using_ident = using_await = true;
      }
      // Needs a name and then `of` or `in`. With `of` right after `using`, as in `for (using of
      // xs)`, the name using is the loop's target and nothing is declared.
      if (using_ident && !is_cw(ContextualWord::Of) &&
          (peek_token() && peek_token()->type() == TokenType::Word &&
           (peek_token()->word_kind().is_known(ContextualWord::Of) ||
            peek_token()->word_kind().is_keyword(Keyword::In)))) {
        ast::BindingIdent name = QUARN_TRY(parse_binding_ident(false));
        // Built here and not in parse_using_decl, which expects to consume `using` itself. The one
        // declarator has no initialiser, since its value comes from the loop.
        ast::UsingDecl u;
        met_using_decl = true;
        u.span = span_from(init_start);
        u.is_await = using_await;
        ast::VarDeclarator d;
        d.span = u.span;
        d.name = ast::Pat(std::move(name));
        u.decls.reserve(1);
        u.decls.push_back(std::move(d));
        QUARN_TRY(require_cur());
        QUARN_TRY(each_head(ast::ForHead(ast::Box<ast::UsingDecl>(std::move(u)))));
      } else if (is_cw(ContextualWord::Of) || is_kw(Keyword::In)) {
        bool is_in = is_kw(Keyword::In);
        // The head was read as an expression before its kind was known. In `for ([a, b] of c)` the
        // array literal now turns into a pattern.
        ast::Pat pat = QUARN_TRY(reparse_expr_as_pat(PatternRole::AssignmentPattern, std::move(e)));
        if (ts() && is_in && !pat.is_ident() && !pat.is_expr())
          emit_err(ast::span_of(pat), K::TS2491);
        QUARN_TRY(each_head(ast::ForHead(ast::Box<ast::Pat>(std::move(pat)))));
      } else {
        if (!is(TokenType::Semi)) return Err{expected_error(static_token(TokenType::Semi))};
        advance();
        init = ast::VarDeclOrExpr(std::move(e));
        QUARN_TRY(normal_head());
      }
    }
  }
  QUARN_TRY(expect(TokenType::RParen));
  ast::Stmt body;
  {
    CtxGuard g(this, loop_ctx(ctx()));
    body = QUARN_TRY(parse_stmt(false));
  }
  check_not_labelled_function(body);
  Span span = span_from(start);
  // `await` fits only a for-of. This is a failure and not a recorded error, so the loop already
  // read is dropped.
  if (kind != HeadKind::Of && await_span) return fail(*await_span, K::AwaitForStmt);
  switch (kind) {
    case HeadKind::For: {
      ast::ForStmt f;
      f.span = span;
      f.init = std::move(init);
      f.test = std::move(test);
      f.update = std::move(update);
      f.body = ast::Box<ast::Stmt>(std::move(body));
      return ast::Stmt(std::move(f));
    }
    case HeadKind::In: {
      ast::ForInStmt f;
      f.span = span;
      f.left = std::move(left);
      f.right = std::move(right);
      f.body = ast::Box<ast::Stmt>(std::move(body));
      return ast::Stmt(std::move(f));
    }
    case HeadKind::Of: {
      ast::ForOfStmt f;
      // Outside async functions a for await is top-level await: module syntax.
      if (await_span && !ctx().in_async && !ctx().in_static_block) {
        // A function that is not async cannot await. Outside functions the loop marks the source
        // as a module, if it may be one.
        if (ctx().in_function)
          emit_err(*await_span, K::AwaitInFunction);
        else if (ctx().may_be_module)
          state_.found_module_item = true;
        else
          emit_err(*await_span, K::TopLevelAwaitInScript);
      }
      f.span = span;
      f.is_await = await_span.has_value();
      f.left = std::move(left);
      f.right = std::move(right);
      f.body = ast::Box<ast::Stmt>(std::move(body));
      return ast::Stmt(std::move(f));
    }
  }
  return fail(span, K::AwaitForStmt);
}

// ---- switch, try

PResult<ast::Stmt> Parser::parse_switch_stmt() {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  QUARN_TRY(expect(TokenType::LParen));
  BoxExpr disc;
  {
    CtxGuard g(this, ctx_with_allow_in(true));
    disc = QUARN_TRY(parse_expr());
  }
  QUARN_TRY(expect(TokenType::RParen));
  QUARN_TRY(expect(TokenType::LBrace));
  ast::VecBuilder<ast::SwitchCase> cases;
  {
    ParseContext c = ctx();
    // continue_allowed is left as it was: a continue inside a switch belongs to the loop around it
    // and is an error without one.
    c.break_allowed = true;
    CtxGuard g(this, c);
    std::optional<Span> previous_default;
    while (is_kw(Keyword::Case) || is_kw(Keyword::Default)) {
      BytePos case_start = cur_pos();
      bool is_case = is_kw(Keyword::Case);
      advance();
      ast::SwitchCase sc;
      if (is_case) {
        CtxGuard g2(this, ctx_with_allow_in(true));
        sc.test = QUARN_TRY(parse_expr());
      } else {
        // A second default fails; the error carries the span of the first, so both places can be
        // shown. The case without a test is the default one.
        if (previous_default)
          return fail(cur_span(), SyntaxError::multiple_default(*previous_default));
        previous_default = span_from(case_start);
      }
      QUARN_TRY(expect(TokenType::Colon));
      ast::VecBuilder<ast::Stmt> cons;
      // Also stops at the end of input, where expect() then reports the missing brace; without
      // that test the loop would go on asking for statements.
      while (cur_token() && !is_kw(Keyword::Case) && !is_kw(Keyword::Default) &&
             !is(TokenType::RBrace))
        cons.push_back(QUARN_TRY(parse_stmt_list_item(false)));
      sc.cons = cons.finish();
      sc.span = span_from(case_start);
      cases.push_back(std::move(sc));
    }
  }
  QUARN_TRY(expect(TokenType::RBrace));
  ast::SwitchStmt s;
  s.span = span_from(start);
  s.discriminant = std::move(disc);
  s.cases = cases.finish();
  return ast::Stmt(std::move(s));
}

PResult<ast::Stmt> Parser::parse_try_stmt() {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  ast::BlockStmt block = QUARN_TRY(parse_block(false));
  // The position right after the block, where an error for a try with neither clause is placed.
  BytePos catch_start = cur_pos();
  ast::Option<ast::CatchClause> handler;
  if (is_kw(Keyword::Catch)) {
    BytePos cs = cur_pos();
    advance();
    ast::CatchClause cc;
    if (eat(TokenType::LParen)) {
      ast::Pat p = QUARN_TRY(parse_binding_pat_or_ident(false));
      if (ts() && is(TokenType::Colon)) ts_set_pat_type_ann(p, QUARN_TRY(ts_parse_type_ann()));
      QUARN_TRY(expect(TokenType::RParen));
      cc.param = std::move(p);
    } else {
      // `catch {` without a parameter is newer syntax and is noted as a feature in use.
      met(SyntaxFeature::OptionalCatch);
    }
    cc.body = QUARN_TRY(parse_block(false));
    cc.span = span_from(cs);
    handler = std::move(cc);
  }
  ast::Option<ast::BlockStmt> finalizer;
  if (eat_kw(Keyword::Finally)) finalizer = QUARN_TRY(parse_block(false));
  // Recorded only: the try statement stays in the tree with both clauses empty.
  if (!handler && !finalizer) emit_err(Span(catch_start, catch_start), K::TS1005);
  ast::TryStmt t;
  t.span = span_from(start);
  t.block = std::move(block);
  t.handler = std::move(handler);
  t.finalizer = std::move(finalizer);
  return ast::Stmt(ast::Box<ast::TryStmt>(std::move(t)));
}

// ---- variable and using declarations

// Inlined into both callers: one call less for every variable statement.
[[gnu::always_inline]] inline PResult<ast::Box<ast::VarDecl>> Parser::parse_var_stmt_after_kind(
    BytePos start, ast::VarDeclKind kind, bool for_loop) {
  // Relies on the caller having just consumed the keyword; the errors for an empty list are placed
  // at its end.
  Span kw_span = prev_span_;
  ast::VarDecl decl;
  decl.kind = kind;
  // `of` may be a variable's name, so `for (var of` is ambiguous. The list is empty if one
  // expression and `)` follow, as in `for (var of xs)`. In `for (var of = 0; ...)` the trial fails
  // at the `=`, and in `for (var of of xs)` it stops at xs, so `of` is a name in both.
  if (ts() && for_loop && (is_kw(Keyword::In) || is_cw(ContextualWord::Of))) {
    // Only a look-ahead: whatever it read is rolled back.
    Checkpoint cp = checkpoint();
    ParseContext ic = ctx();
    ic.ignore_errors = true;
    set_ctx(ic);
    advance();
    // Must be settled before the restore, which takes the cursor back.
    bool looks_empty = parse_assignment_expr().is_ok() && is(TokenType::RParen);
    restore(std::move(cp));
    if (looks_empty) {
      emit_err(Span(kw_span.hi, kw_span.hi), K::TS1123);
      decl.span = span_from(start);
      return ast::Box<ast::VarDecl>(std::move(decl));
    }
  }
  bool first = true;
  ShortList<ast::VarDeclarator, 2> decls;
  for (;;) {
    if (!first && !eat(TokenType::Comma)) break;
    // Catches a missing name: `var ;` is reported just behind the keyword, `var a, ;` at the
    // comma. The declarators read so far are kept.
    if (is(TokenType::Semi) || !cur_token()) {
      emit_err(first ? Span(kw_span.hi, kw_span.hi) : prev_span_, K::TS1009);
      break;
    }
    first = false;
    if (kind == ast::VarDeclKind::Var && for_loop) {
      decls.push_back(QUARN_TRY(parse_var_declarator(for_loop, kind)));
    } else {
      CtxGuard g(this, ctx_with_allow_in(true));
      decls.push_back(QUARN_TRY(parse_var_declarator(for_loop, kind)));
    }
  }
  decl.decls = decls.finish();
  if (!for_loop && !eat_semi()) {
    // Recovery when the statement does not end: an expression is read and dropped, then tokens are
    // skipped up to the next end of statement. The input's end and an error token stop the
    // skipping too.
    emit_err(cur_span(), K::TS1005);
    (void)parse_expr();
    while (!eat_semi()) {
      if (!cur_token()) break;
      advance();
      if (is(TokenType::Error)) break;
    }
  }
  decl.span = span_from(start);
  return ast::Box<ast::VarDecl>(std::move(decl));
}

PResult<ast::Box<ast::VarDecl>> Parser::parse_var_stmt(bool for_loop) {
  BytePos start = cur_pos();
  // Must be read before the keyword is consumed. Anything but `var` and `let` counts as const, so
  // callers have to come here on one of the three.
  ast::VarDeclKind kind = is_kw(Keyword::Var)   ? ast::VarDeclKind::Var
                          : is_kw(Keyword::Let) ? ast::VarDeclKind::Let
                                                : ast::VarDeclKind::Const;
  advance();
  return parse_var_stmt_after_kind(start, kind, for_loop);
}

PResult<ast::Decl> Parser::parse_const_decl(BytePos decl_start) {
  // Two starts are in play: an enum begins at decl_start, where the statement began, a variable
  // declaration at the `const` itself.
  BytePos start = cur_pos();
  advance();
  if (is_cw(ContextualWord::Enum)) return ts_parse_const_enum(decl_start);
  return ast::Decl(QUARN_TRY(parse_var_stmt_after_kind(start, ast::VarDeclKind::Const, false)));
}

PResult<ast::VarDeclarator> Parser::parse_var_declarator(bool for_loop, ast::VarDeclKind kind,
                                                         bool using_decl) {
  BytePos start = cur_pos();
  ast::Pat name = QUARN_TRY(parse_binding_pat_or_ident(kind != ast::VarDeclKind::Var));
  // `let` and const may not bind the name let. The flag above is for a plain name; the names
  // inside a pattern are checked here.
  if (kind != ast::VarDeclKind::Var && !name.is_ident()) check_no_let_in_pattern(name);
  ast::VarDeclarator d;
  // TypeScript's definite assignment mark, as in `let x!: number`; it stands before the type.
  if (ts() && name.is_ident() && is(TokenType::Bang)) {
    advance();
    d.definite = true;
  }
  if (ts() && is(TokenType::Colon)) ts_set_pat_type_ann(name, QUARN_TRY(ts_parse_type_ann()));
  if (for_loop && (is_kw(Keyword::In) || is_cw(ContextualWord::Of))) {
    // No initialiser in a for-in/of head.
  } else if (eat_assign_eq()) {
    // A declarator in a classic for head comes here too, since the branch above asks for an `in`
    // or `of`.
    d.init = QUARN_TRY(parse_assignment_expr());
  } else if (!ctx().in_declare) {
    // Sloppy scripts too: the printed text may be read as a module.
    if (kind == ast::VarDeclKind::Const && !using_decl && (name.is_ident() || ctx().strict))
      emit_err(span_from(start), K::ConstDeclarationsRequireInitialization);
    else if (!name.is_ident())
      return fail(span_from(start), K::PatVarWithoutInit);
  }
  d.name = std::move(name);
  d.span = span_from(start);
  return d;
}

PResult<ast::Box<ast::UsingDecl>> Parser::parse_using_decl(BytePos start, bool is_await,
                                                           bool for_loop) {
  // Consumes `using`. For `await using` the caller has consumed the `await` already and passes its
  // position as start.
  QUARN_TRY(bump_required());
  ast::UsingDecl u;
  met_using_decl = true;
  u.is_await = is_await;
  bool first = true;
  ast::VecBuilder<ast::VarDeclarator> decls;
  for (;;) {
    if (!first && !eat(TokenType::Comma)) break;
    // The first round needs no such check: the callers have seen a name after `using` through
    // is_using_decl_start.
    if (!first && (is(TokenType::Semi) || !cur_token())) {
      emit_err(prev_span_, K::TS1009);
      break;
    }
    first = false;
    decls.push_back(QUARN_TRY(parse_var_declarator(for_loop, ast::VarDeclKind::Const, true)));
  }
  u.decls = decls.finish();
  // Taken before the semicolon is consumed, so the declaration's span leaves it out. The errors
  // below use the same span, whichever declarator they concern.
  Span span = span_from(start);
  if (!syntax().explicit_resource_management()) emit_err(span, K::UsingDeclNotEnabled);
  if (!ctx().using_allowed) emit_err(span, K::UsingDeclNotAllowed);
  // All of these are recorded and none stops the parse, so one declaration can give several.
  for (auto& d : u.decls) {
    if (!d.name.is_ident()) emit_err(span, K::InvalidNameInUsingDecl);
    if (!d.init) emit_err(span, K::InitRequiredForUsingDecl);
  }
  if (!for_loop) QUARN_TRY(expect_semi());
  u.span = span;
  return ast::Box<ast::UsingDecl>(std::move(u));
}

}  // namespace quarn::ecma
