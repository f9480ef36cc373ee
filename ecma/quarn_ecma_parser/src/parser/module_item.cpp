// Import and export declarations.

#include "parser/parser.h"

namespace quarn::ecma {

namespace {

// Switches the parser to strict module code by writing the changed context back with set_ctx.
// There is no CtxGuard here, so both flags are still on when this returns and cover the rest of
// the declaration.
void enter_module_code(Parser& p) {
  ParseContext c = p.ctx();
  c.module_code = true;
  c.strict = true;
  p.set_ctx(c);
}

}  // namespace

// Reads an optional `with { ... }` or `assert { ... }` after a module string. An empty option
// comes back, with nothing consumed, when the syntax is off, a line break comes first, or neither
// word is present. Once the word is eaten, a missing brace is an error.
PResult<ast::Option<ast::Box<ast::ObjectLit>>> Parser::parse_import_attributes() {
  if (!syntax().import_attributes()) return ast::Option<ast::Box<ast::ObjectLit>>();
  // A word on the next line belongs to the next statement: after `import "m"`, a new line starting
  // `assert(x)` must not be taken for attributes.
  if (had_line_break_before_cur()) return ast::Option<ast::Box<ast::ObjectLit>>();
  if (!is_kw(Keyword::With) && !is_cw(ContextualWord::Assert))
    return ast::Option<ast::Box<ast::ObjectLit>>();
  advance();
  // parse_object_lit skips its first token without looking at its type, so the brace has to be
  // checked here.
  if (!is(TokenType::LBrace)) return Err{expected_error(static_token(TokenType::LBrace))};
  BoxExpr obj = QUARN_TRY(parse_object_lit());
  // parse_object_lit boxes an ObjectLit on success, which is why as_object() needs no test.
  return ast::Option<ast::Box<ast::ObjectLit>>(
      ast::Box<ast::ObjectLit>(std::move(obj->as_object())));
}

// Reads the tail shared by imports and re-exports: the module string, its optional attributes and
// the semicolon. Callers eat `from` themselves, because `import "m"` has none. On success `with`
// has been assigned, with an empty option if there were no attributes.
PResult<ast::Box<ast::Str>> Parser::parse_from_clause_and_semi(
    ast::Option<ast::Box<ast::ObjectLit>>* with) {
  const Token* c = QUARN_TRY(require_cur());
  // parse_lit also accepts numbers, so this test is what makes lit.as_str() below valid.
  if (c->type() != TokenType::Str) return unexpected("a string literal");
  ast::Lit lit = QUARN_TRY(parse_lit());
  *with = QUARN_TRY(parse_import_attributes());
  QUARN_TRY(expect_semi());
  return ast::Box<ast::Str>(std::move(lit.as_str()));
}

// Parses a whole import, starting on the `import` keyword. After the bare `import "m"` form come
// the modifiers (`type`, then a phase), the default name, then either `* as ns` or a brace list,
// and last the `from` tail. In TypeScript, `import a = ...` leaves early through
// ts_parse_import_equals.
PResult<ast::ModuleDecl> Parser::parse_import() {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  // The token after `import` is read outside module code, as a look-ahead at it reads it.
  cur_token();
  enter_module_code(*this);
  ast::ImportDecl decl;
  decl.phase = ast::ImportPhase::Evaluation;
  // Local names are read with the async and generator flags cleared. The change is made on a copy
  // under a guard, so it covers the one name and not the tokens around it.
  auto parse_local = [&]() -> PResult<ast::Ident> {
    ParseContext c = ctx();
    c.in_async = c.in_generator = false;
    CtxGuard g(this, c);
    ast::BindingIdent b = QUARN_TRY(parse_binding_ident(false));
    return b.id;
  };
  // With no specifiers there is no `from` to ask for, so this form goes straight to the shared
  // tail.
  if (is(TokenType::Str)) {
    decl.src = QUARN_TRY(parse_from_clause_and_semi(&decl.with));
    decl.span = span_from(start);
    return ast::ModuleDecl(std::move(decl));
  }
  // `type` can be a modifier or a default binding, and the next token decides. `import type T from
  // "m"` and `import type { T } from "m"` are type-only. `import type from "m"` and `import type,
  // { a } from "m"` fail the test, so `type` stays unread and is bound as the default name below.
  if (ts() && is_cw(ContextualWord::Type)) {
    const Token* n = peek_token();
    bool type_only =
        n && (n->type() == TokenType::LBrace ||
              (n->type() == TokenType::BinOp && n->bin_op() == BinOpToken::Mul) ||
              (n->type() == TokenType::Word && !n->word_kind().is_known(ContextualWord::From)));
    if (type_only) {
      advance();
      decl.type_only = true;
    }
  }
  // Phase modifiers: `source x` and `defer * as ns`.
  if (is_word() && (cur_token()->word_kind().is_other()) && !is_reserved(*cur_token())) {
    Atom w = word_as_atom(cur_token()->word());
    if (w == std::string_view("source") || w == std::string_view("defer")) {
      const Token* p = peek_token();
      // `source` counts as a phase when a word other than `from` follows, `defer` when `*`
      // follows. So `import source x from "m"` has the Source phase, while `import source from
      // "m"` and `import defer from "m"` bind those words as default names.
      bool takes = w == std::string_view("source")
                       ? (p && p->type() == TokenType::Word &&
                          !p->word_kind().is_known(ContextualWord::From))
                       : (p && p->type() == TokenType::BinOp && p->bin_op() == BinOpToken::Mul);
      if (!takes && w == std::string_view("source") && p && p->type() == TokenType::Word &&
          p->word_kind().is_known(ContextualWord::From)) {
        // `import source from from "m"` binds `from`.
        peek_token();
      }
      if (takes) {
        advance();
        decl.phase =
            w == std::string_view("source") ? ast::ImportPhase::Source : ast::ImportPhase::Defer;
      }
    }
  }
  // Set once a default name, a namespace or a brace list has been read, since each of these must
  // be followed by `from`.
  bool need_from = false;
  ShortList<ast::ImportSpecifier, 4> specifiers;
  if (is_word()) {
    ast::Ident local = QUARN_TRY(parse_local());
    // `start` is passed on so that the result can span from `import`. The `false` says that this
    // is not the `export import` form, for which parse_export passes `true`.
    if (ts() && is_assign_eq())
      return ts_parse_import_equals(start, std::move(local), false, decl.type_only);
    ast::ImportDefaultSpecifier d;
    d.span = local.span;
    d.local = std::move(local);
    specifiers.push_back(ast::ImportSpecifier(std::move(d)));
    need_from = true;
    // `from` is left in place for the test after the specifiers. Any other token must be a comma,
    // so `import a b` fails here.
    if (!is_cw(ContextualWord::From)) QUARN_TRY(expect(TokenType::Comma));
  }
  // The namespace and the brace list are alternatives: after `* as ns` a comma is not accepted,
  // and `import * as ns, { a }` fails at the `from` test.
  if (is_bin(BinOpToken::Mul)) {
    BytePos s = cur_pos();
    advance();
    if (!eat_cw(ContextualWord::As))
      return Err{expected_error([] {
        // expected_error takes a pointer, so the token is static and outlives this call. The
        // lambda delays building it until the error is first needed.
        static const Token t = Token::word(Word::known(ContextualWord::As));
        return &t;
      }())};
    ast::Ident local = QUARN_TRY(parse_local());
    ast::ImportStarAsSpecifier ns;
    ns.span = span_from(s);
    ns.local = std::move(local);
    specifiers.push_back(ast::ImportSpecifier(std::move(ns)));
    need_from = true;
  } else if (is(TokenType::LBrace)) {
    advance();
    while (!is(TokenType::RBrace)) {
      // At end of input there is no token to dereference in the loop body. Leaving the loop lets
      // the expect below report the missing brace.
      if (!cur_token()) break;
      BytePos s = cur_pos();
      ast::ImportNamedSpecifier spec;
      if (is(TokenType::Str)) {
        ast::ModuleExportName imported = QUARN_TRY(parse_module_export_name());
        // A string cannot be a local binding, so it needs a rename: `{ "a-b" as x }` passes, `{
        // "a-b" }` fails with the error placed on the string.
        if (!eat_cw(ContextualWord::As)) {
          Span ss = ast::span_of(imported);
          return fail(ss,
                      SyntaxError::with_atom(K::ImportBindingIsString, imported.as_str().value));
        }
        spec.local = QUARN_TRY(parse_local());
        spec.imported = std::move(imported);
      } else {
        BytePos name_start = cur_pos();
        // A plain name (no keyword, no known word, no escape) is none of the
        // words tested below but eval and arguments: most specifiers are one.
        bool plain = is_plain_name(*cur_token());
        ast::IdentName orig = QUARN_TRY(parse_ident_name());
        // Inside the braces `type` is a modifier if another word follows, except for a lone `as`.
        // `{ type T }` is type-only and `{ type }` imports a thing named `type`. `{ type as x }`
        // renames `type` to `x`, because the word after `as` is not a second `as`. `{ type as as x
        // }` is type-only and renames `as` to `x`.
        if (ts() && !plain && orig.sym == std::string_view("type") && is_word() &&
            (!is_cw(ContextualWord::As) ||
             (peek_token() && peek_token()->type() == TokenType::Word &&
              peek_token()->word_kind().is_known(ContextualWord::As)))) {
          spec.is_type_only = true;
          // `import type { type T }` has the modifier twice. The error is emitted, not returned,
          // so parsing goes on; it must come before `orig` is overwritten, as its span is that of
          // the inner `type`.
          if (decl.type_only) emit_err(orig.span, K::TS2206);
          // The start, the plain flag and the name are taken again, because the checks below
          // concern the name after `type` and not `type` itself.
          name_start = cur_pos();
          plain = is_plain_name(*cur_token());
          orig = QUARN_TRY(parse_ident_name());
        }
        if (eat_cw(ContextualWord::As)) {
          // With a rename the imported name may be any word, as in `{ default as x }`; the local
          // name alone has to be a valid binding. Without one, `imported` stays unset and `local`
          // holds the name.
          spec.imported = ast::ModuleExportName(ast::ident_from_ident_name(orig));
          spec.local = QUARN_TRY(parse_local());
        } else {
          // The name binds itself: it must be a valid binding.
          if (!plain &&
              (is_reserved_name(orig.sym.str()) || orig.sym == std::string_view("await") ||
               (orig.sym == std::string_view("yield") && ctx().strict)))
            emit_err(Span(name_start, orig.span.hi), K::ReservedWordInImport);
          if (is_eval_or_arguments(orig.sym))
            emit_strict_mode_err(orig.span, K::EvalAndArgumentsInStrict);
          spec.local = ast::ident_from_ident_name(orig);
        }
      }
      spec.span = span_from(s);
      specifiers.push_back(ast::ImportSpecifier(std::move(spec)));
      // A comma may be left out just before the closing brace. In `{ a, }` the comma is eaten and
      // the loop test then sees the brace, so a trailing comma adds no specifier.
      if (!is(TokenType::RBrace)) QUARN_TRY(expect(TokenType::Comma));
    }
    QUARN_TRY(expect(TokenType::RBrace));
    need_from = true;
  }
  // If nothing was bound, as in `import 5`, this is skipped and the tail reports that a string
  // literal was expected.
  if (need_from) {
    if (!eat_cw(ContextualWord::From))
      return Err{expected_error([] {
        static const Token t = Token::word(Word::known(ContextualWord::From));
        return &t;
      }())};
  }
  decl.specifiers = specifiers.finish();
  decl.src = QUARN_TRY(parse_from_clause_and_semi(&decl.with));
  decl.span = span_from(start);
  return ast::ModuleDecl(std::move(decl));
}

// Parses every form of export, starting on the `export` keyword; `decorators` holds those read
// before it. The forms are tried in a fixed order and each returns its own node: TypeScript forms,
// `*`, `default`, declarations, and finally specifier lists. A declaration is wrapped in an
// ExportDecl, while lists and `* as ns` become a NamedExport.
PResult<ast::ModuleDecl> Parser::parse_export(ast::Vec<ast::Decorator> decorators) {
  BytePos start = cur_pos();
  QUARN_TRY(bump_required());
  enter_module_code(*this);
  // Input that ends right after `export` fails here, before any form is tried.
  QUARN_TRY(require_cur());
  static const Token from_token = Token::word(Word::known(ContextualWord::From));
  static const Token as_token = Token::word(Word::known(ContextualWord::As));
  auto expect_from = [&]() -> Status<ParseError> {
    if (eat_cw(ContextualWord::From)) return ok();
    return Err{expected_error(&from_token)};
  };
  // Decorators may stand before or after `export`, but not on both sides. A second set is still
  // parsed, so that the error can span all of it.
  if (is(TokenType::At)) {
    if (!decorators.empty()) {
      BytePos ds = cur_pos();
      (void)QUARN_TRY(parse_decorators(false));
      return fail(span_from(ds), K::TS8038);
    }
    decorators = QUARN_TRY(parse_decorators(false));
  }
  bool export_type_only = false;
  // These forms come first because their opening words would otherwise reach the declaration and
  // specifier code below.
  if (ts()) {
    if (is_assign_eq()) {
      advance();
      ast::TsExportAssignment ea;
      {
        // The inner block ends the guard before the semicolon is read, so allowing `in` applies to
        // the expression alone.
        CtxGuard g(this, ctx_with_allow_in(true));
        ea.expr = QUARN_TRY(parse_assignment_expr());
      }
      QUARN_TRY(expect_semi());
      ea.span = span_from(start);
      return ast::ModuleDecl(std::move(ea));
    }
    if (is_cw(ContextualWord::As)) {
      advance();
      if (!eat_cw(ContextualWord::Namespace)) return unexpected("namespace");
      ast::TsNamespaceExportDecl ne;
      ne.id = QUARN_TRY(parse_checked_ident(false, false));
      QUARN_TRY(expect_semi());
      ne.span = span_from(start);
      return ast::ModuleDecl(std::move(ne));
    }
    if (is_kw(Keyword::Import)) {
      advance();
      bool type_only = false;
      // `export import type A = ...` has a modifier because a word follows `type`. In `export
      // import type = ...` the next token is `=`, so `type` is the name being bound.
      if (is_cw(ContextualWord::Type) && peek_token() && peek_token()->type() == TokenType::Word) {
        advance();
        type_only = true;
      }
      ast::BindingIdent id = QUARN_TRY(parse_binding_ident(false));
      return ts_parse_import_equals(start, std::move(id.id), true, type_only);
    }
    // Just `export type {` and `export type *` are handled here. For `export type T = ...` the
    // next token is a word, so `type` stays unread for the declaration branch further down.
    if (is_cw(ContextualWord::Type) && peek_token() &&
        (peek_token()->type() == TokenType::LBrace ||
         (peek_token()->type() == TokenType::BinOp && peek_token()->bin_op() == BinOpToken::Mul))) {
      advance();
      export_type_only = true;
    }
  }
  // export * from / export * as ns from
  if (is_bin(BinOpToken::Mul)) {
    BytePos star = cur_pos();
    advance();
    if (eat_cw(ContextualWord::As)) {
      ast::ModuleExportName name = QUARN_TRY(parse_module_export_name());
      met(SyntaxFeature::ExportNamespaceFrom);
      ast::ExportNamespaceSpecifier ns;
      // Taken before `from` is eaten, so the specifier's span covers `* as ns` and no more.
      ns.span = span_from(star);
      ns.name = std::move(name);
      QUARN_TRY(expect_from());
      ast::NamedExport ne;
      ne.type_only = export_type_only;
      ne.specifiers.reserve(1);
      ne.specifiers.push_back(ast::ExportSpecifier(std::move(ns)));
      ne.src = QUARN_TRY(parse_from_clause_and_semi(&ne.with));
      ne.span = span_from(start);
      return ast::ModuleDecl(std::move(ne));
    }
    QUARN_TRY(expect_from());
    // A bare `export *` has no specifier to hold, so it gets its own node type instead of a
    // NamedExport.
    ast::ExportAll all;
    all.type_only = export_type_only;
    all.src = QUARN_TRY(parse_from_clause_and_semi(&all.with));
    all.span = span_from(start);
    return ast::ModuleDecl(std::move(all));
  }
  // export default ...
  if (is_kw(Keyword::Default)) {
    advance();
    // The rule for decorators after `export` holds after `default` too: one set in total, counting
    // any already collected.
    if (is(TokenType::At)) {
      if (!decorators.empty()) {
        BytePos ds = cur_pos();
        (void)QUARN_TRY(parse_decorators(false));
        return fail(span_from(ds), K::TS8038);
      }
      decorators = QUARN_TRY(parse_decorators(false));
    }
    BytePos decl_start = cur_pos();
    if (is_kw(Keyword::Class)) {
      BoxExpr e = QUARN_TRY(parse_class_expr(decl_start, std::move(decorators)));
      ast::ExportDefaultDecl d;
      d.span = span_from(start);
      d.decl = ast::DefaultDecl(std::move(e->as_class()));
      return ast::ModuleDecl(std::move(d));
    }
    // The line break matters: with `async` on one line and `function f() {}` on the next, `async`
    // is the exported expression and the function is a separate statement.
    bool async_fn = is_cw(ContextualWord::Async) && peek_is_kw(Keyword::Function) &&
                    !has_line_break_before_peeked();
    if (is_kw(Keyword::Function) || async_fn) {
      if (async_fn) advance();
      // Names are optional here, so the expression parser serves.
      BoxExpr e = QUARN_TRY(parse_fn_expr(decl_start, async_fn, std::move(decorators), true));
      ast::ExportDefaultDecl d;
      d.span = span_from(start);
      d.decl = ast::DefaultDecl(std::move(e->as_fn()));
      return ast::ModuleDecl(std::move(d));
    }
    if (ts() && is_cw(ContextualWord::Interface) && peek_token() &&
        peek_token()->type() == TokenType::Word && !has_line_break_before_peeked()) {
      auto d = QUARN_TRY(ts_try_parse_decl(decl_start, decorators));
      if (d && d->is_ts_interface()) {
        ast::ExportDefaultDecl ed;
        ed.span = span_from(start);
        ed.decl = ast::DefaultDecl(std::move(d->as_ts_interface()));
        return ast::ModuleDecl(std::move(ed));
      }
    }
    if (ts() && is_cw(ContextualWord::Abstract) && peek_is_kw(Keyword::Class) &&
        !has_line_break_before_peeked()) {
      advance();
      BoxExpr e = QUARN_TRY(parse_class_expr(decl_start, std::move(decorators), true));
      // decl_start was taken before `abstract` was eaten, so this makes the class span begin at
      // that word.
      e->as_class().class_->span = span_from(decl_start);
      ast::ExportDefaultDecl d;
      d.span = span_from(start);
      d.decl = ast::DefaultDecl(std::move(e->as_class()));
      return ast::ModuleDecl(std::move(d));
    }
    BoxExpr e;
    {
      CtxGuard g(this, ctx_with_allow_in(true));
      e = QUARN_TRY(parse_assignment_expr());
    }
    QUARN_TRY(expect_semi());
    ast::ExportDefaultExpr d;
    d.span = span_from(start);
    d.expr = std::move(e);
    return ast::ModuleDecl(std::move(d));
  }
  // Declarations.
  BytePos decl_start = cur_pos();
  // Stays empty when no branch below recognises a declaration, and control then falls through to
  // the specifier forms.
  std::optional<ast::Decl> decl;
  if (is_kw(Keyword::Class)) {
    decl = QUARN_TRY(parse_class_decl(decl_start, decl_start, std::move(decorators), false));
  } else if (is_kw(Keyword::Function)) {
    decl = QUARN_TRY(parse_fn_decl(decl_start, false, std::move(decorators)));
  } else if (is_cw(ContextualWord::Async) && peek_is_kw(Keyword::Function) &&
             !has_line_break_before_peeked()) {
    advance();
    decl = QUARN_TRY(parse_fn_decl(decl_start, true, std::move(decorators)));
  } else if (is_kw(Keyword::Var) || is_kw(Keyword::Const) || is_kw(Keyword::Let)) {
    // If this leaves `decl` empty, parse_var_stmt below reads the `const` statement instead.
    if (ts() && is_kw(Keyword::Const)) decl = QUARN_TRY(parse_const_decl(decl_start));
    if (is_kw(Keyword::Let)) {
      const Token* p = peek_token();
      // `let` must be followed by something that can start a binding: `[`, `{`, an identifier, or
      // one of `let`, `yield` and `await`. For `export let = 1` the advance makes `=` the current
      // token before the error is built.
      bool follows = p && (p->type() == TokenType::LBracket || p->type() == TokenType::LBrace ||
                           (p->type() == TokenType::Word &&
                            (p->word_kind().is_ident() || p->word_kind().is_keyword(Keyword::Let) ||
                             p->word_kind().is_keyword(Keyword::Yield) ||
                             p->word_kind().is_keyword(Keyword::Await))));
      if (!follows) {
        advance();
        return Err{expected_error(static_token(TokenType::LBrace))};
      }
    }
    if (!decl) decl = ast::Decl(QUARN_TRY(parse_var_stmt(false)));
  } else if (is_cw(ContextualWord::Using) && is_using_decl_start()) {
    decl = ast::Decl(QUARN_TRY(parse_using_decl(decl_start, false, false)));
  } else if (ts() && (is_cw(ContextualWord::Declare) || is_cw(ContextualWord::Abstract) ||
                      is_cw(ContextualWord::Interface) || is_cw(ContextualWord::Enum) ||
                      is_cw(ContextualWord::Namespace) || is_cw(ContextualWord::Type) ||
                      is_ident_text("module"))) {
    decl = QUARN_TRY(ts_try_parse_decl(decl_start, decorators));
    // Once one of these words has been seen, having no declaration is an error; there is no
    // falling back to a specifier list.
    if (!decl) return unexpected("a declaration");
  }
  if (decl) {
    ast::ExportDecl ed;
    ed.span = span_from(start);
    ed.decl = std::move(*decl);
    return ast::ModuleDecl(std::move(ed));
  }
  // export v from "m" (export-default-from), optionally followed by more specifiers.
  ast::NamedExport ne;
  bool has_default_or_ns = false;
  if (syntax().export_default_from() && is_word() && !is_cw(ContextualWord::From) &&
      !is_kw(Keyword::Default)) {
    const Token* p = peek_token();
    // The name is taken when `from` or a comma comes next, as in `export v from "m"`, `export v, {
    // a } from "m"` and `export v, * as ns from "m"`. Otherwise nothing is consumed.
    bool ok_next =
        p && ((p->type() == TokenType::Word && p->word_kind().is_known(ContextualWord::From)) ||
              p->type() == TokenType::Comma);
    if (ok_next) {
      ast::IdentName n = QUARN_TRY(parse_ident_name());
      ast::ExportDefaultSpecifier ds;
      ds.exported = ast::ident_from_ident_name(n);
      ne.specifiers.push_back(ast::ExportSpecifier(std::move(ds)));
      has_default_or_ns = true;
      if (eat(TokenType::Comma)) {
        if (is_bin(BinOpToken::Mul)) {
          BytePos star = cur_pos();
          advance();
          if (!eat_cw(ContextualWord::As)) return Err{expected_error(&as_token)};
          met(SyntaxFeature::ExportNamespaceFrom);
          ast::ExportNamespaceSpecifier ns;
          ns.name = QUARN_TRY(parse_module_export_name());
          ns.span = span_from(star);
          ne.specifiers.push_back(ast::ExportSpecifier(std::move(ns)));
        } else if (!is(TokenType::LBrace)) {
          return Err{expected_error(static_token(TokenType::LBrace))};
        }
      }
    }
  }
  // With no brace list, a default name, alone or with a namespace, goes straight to its `from`
  // tail. If nothing has been read, a brace was the last possible form.
  if (!is(TokenType::LBrace)) {
    if (has_default_or_ns) {
      QUARN_TRY(expect_from());
      ne.src = QUARN_TRY(parse_from_clause_and_semi(&ne.with));
      ne.span = span_from(start);
      return ast::ModuleDecl(std::move(ne));
    }
    return Err{expected_error(static_token(TokenType::LBrace))};
  }
  advance();
  // Names that would need `from` to stand as exports of other modules.
  std::vector<std::pair<Span, SyntaxError>> need_from;
  ast::VecBuilder<ast::ExportSpecifier> specifiers;
  // finish() below replaces ne.specifiers, so a default specifier read earlier is moved into the
  // builder first; this also keeps it at the head of the list.
  for (auto& sp : ne.specifiers) specifiers.push_back(std::move(sp));
  while (!is(TokenType::RBrace)) {
    if (!cur_token()) break;
    BytePos s = cur_pos();
    ast::ExportNamedSpecifier spec;
    bool orig_is_str = is(TokenType::Str);
    // Here a string may follow the `type` modifier, unlike in an import. `{ type T }` is
    // type-only, while `{ type as x }` exports `type` under the name `x`.
    if (ts() && is_cw(ContextualWord::Type) && peek_token() &&
        (peek_token()->type() == TokenType::Str ||
         (peek_token()->type() == TokenType::Word &&
          (!peek_token()->word_kind().is_known(ContextualWord::As))))) {
      advance();
      spec.is_type_only = true;
      // The current token is now the one after `type`, so the earlier answer no longer applies.
      orig_is_str = is(TokenType::Str);
    }
    ast::ModuleExportName orig = QUARN_TRY(parse_module_export_name());
    Span os = ast::span_of(orig);
    // Whether the list has a `from` is unknown until its closing brace has passed, so errors are
    // stored with their spans. `export { default }` is wrong, but `export { default } from "m"` is
    // fine.
    if (orig_is_str) {
      need_from.emplace_back(os, SyntaxError(K::ExportBindingIsString));
    } else if (is_reserved_name(orig.as_ident().sym.str())) {
      need_from.emplace_back(os, SyntaxError::with_atom(K::ExportExpectFrom, orig.as_ident().sym));
    }
    spec.orig = std::move(orig);
    // `exported` stays unset when there is no `as`, which means that the name is exported
    // unchanged.
    if (eat_cw(ContextualWord::As)) spec.exported = QUARN_TRY(parse_module_export_name());
    spec.span = span_from(s);
    specifiers.push_back(ast::ExportSpecifier(std::move(spec)));
    if (!is(TokenType::RBrace)) QUARN_TRY(expect(TokenType::Comma));
  }
  QUARN_TRY(expect(TokenType::RBrace));
  ne.specifiers = specifiers.finish();
  ne.type_only = export_type_only;
  if (eat_cw(ContextualWord::From)) {
    ne.src = QUARN_TRY(parse_from_clause_and_semi(&ne.with));
  } else {
    // A default or namespace specifier refers to another module, so `export v, { a }` without
    // `from` cannot stand. For a plain list the stored errors now apply and are all emitted.
    if (has_default_or_ns) return Err{expected_error(&from_token)};
    for (auto& [span, kind] : need_from) emit_err(span, std::move(kind));
    QUARN_TRY(expect_semi());
  }
  ne.span = span_from(start);
  return ast::ModuleDecl(std::move(ne));
}

}  // namespace quarn::ecma
