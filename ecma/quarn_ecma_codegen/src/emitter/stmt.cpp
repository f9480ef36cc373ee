// Statements: lists (with empty statements and the directive prologue),
// blocks, control flow, loops and their heads.

#include "emitter/parts.h"

namespace quarn::codegen {

// Prints one statement with its trailing comments and the line end after it. A caller that has
// already worked out the statement's span passes it in; when it is null the end is computed here.
// The work runs through ensure_sufficient_stack because nested statements recurse through this
// function and emit_stmt_inner.
void Emitter::emit_stmt(const Stmt& s, const Span* span) {
  ensure_sufficient_stack([&] { emit_stmt_inner(s); });
  // A block returns without trailing comments or a line end, so whoever prints one supplies what
  // follows it: the `if` case writes the comments after its closing brace itself.
  if (s.is_block()) return;
  if (comments) trailing(span ? span->hi : span_of(s).hi);
  line();
}

// Minified, an empty statement of a list is dropped (its comments are not):
// keeping some and merging others made each print lose one more. Not in the
// directive prologue, where `;"use strict"` is no directive.
void Emitter::emit_list_stmt(const Stmt& s, bool& past_prologue, const Span* span) {
  // In a minified `;;a;;b` the two leading semicolons stay, because nothing has ended the prologue
  // yet, and the empty statement after `a` is dropped.
  bool drop = cfg.minify && s.is_empty() && past_prologue;
  // An empty statement or a bare string literal keeps the prologue open, so `"a";;b` keeps its
  // empty statement as well.
  if (!s.is_empty() &&
      !(s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str()))
    past_prologue = true;
  if (!drop) return emit_stmt(s, span);
  if (!comments) return;
  leading(s.as_empty().span.lo);
  trailing(s.as_empty().span.hi);
}

// The prologue state is local to one call, so the statements of a switch case also start with an
// open prologue.
void Emitter::emit_stmt_list(Span parent, const Vec<Stmt>& stmts, uint32_t format) {
  auto list = [&](uint32_t f) __attribute__((always_inline)) {
    bool past_prologue = false;
    // Set by the item callback once the statement is printed and read by the end callback, which
    // is therefore right only after its own item. On the next item it still holds the previous
    // statement's end for skip_between, so it must not be updated before that call.
    BytePos prev;
    emit_list(
        parent, &stmts, f,
        [&](const Stmt& s) {
          Span span = span_of(s);
          skip_between(prev, span.lo);
          emit_list_stmt(s, past_prologue, &span);
          prev = span.hi;
        },
        // Asked right after the statement is printed: its end.
        [&](const Stmt&) { return prev; });
  };
  // A block's usual format, constant in its own copy of the list.
  if (format == (lf::BreakLines | lf::IndentItems)) return list(lf::BreakLines | lf::IndentItems);
  list(format);
}

// Serves `return` and `throw`, where no line break may follow the keyword: `return` would end
// there and `throw` would be a syntax error. An opening parenthesis on the keyword's line keeps
// the argument attached whatever break comes next.
void Emitter::emit_return_arg(const Expr& arg) {
  if (line_break_before_first_token(arg)) {
    punct("(");
    emit_expr(arg);
    punct(")");
  } else {
    word_space_before(arg);
    emit_expr(arg);
  }
}

// Prints the left side of a for-in or for-of and nothing after it; the caller decides the space
// before `in` or `of`.
void Emitter::emit_for_head(const ForHead& h) {
  switch (h.kind()) {
    case ForHead::Kind::VarDecl:
      return emit_var_decl(*h.as_var_decl());
    case ForHead::Kind::UsingDecl:
      return emit_using_decl(*h.as_using_decl());
    case ForHead::Kind::Pat:
      return emit_pat(*h.as_pat());
  }
}

// Each case leaves the line end to emit_stmt, which adds it afterwards. Nested bodies go back
// through emit_stmt and so bring their own trailing comments and line end.
void Emitter::emit_stmt_inner(const Stmt& s) {
  switch (s.kind()) {
    case Stmt::Kind::Block:
      return emit_block_stmt(s.as_block());
    case Stmt::Kind::Empty:
      leading(s.as_empty().span.lo);
      punct(";");
      return;
    case Stmt::Kind::Debugger:
      commit();
      leading(s.as_debugger().span.lo);
      wr.write_keyword(s.as_debugger().span, "debugger");
      semi_of(s.as_debugger().span);
      return;
    case Stmt::Kind::With: {
      const WithStmt& w = s.as_with();
      commit();
      leading(w.span.lo);
      mark_lo(w.span);
      kw("with");
      soft_space();
      punct("(");
      emit_expr(*w.obj);
      punct(")");
      emit_stmt(*w.body);
      return;
    }
    case Stmt::Kind::Return: {
      const ReturnStmt& r = s.as_return();
      commit();
      leading(r.span.lo);
      mark_lo(r.span);
      kw("return");
      if (r.arg) emit_return_arg(**r.arg);
      semi_of(r.span);
      return;
    }
    case Stmt::Kind::Labeled: {
      const LabeledStmt& l = s.as_labeled();
      commit();
      leading(l.span.lo);
      emit_ident(l.label);
      punct(":");
      soft_space();
      emit_stmt(*l.body);
      return;
    }
    case Stmt::Kind::Break:
    case Stmt::Kind::Continue: {
      bool brk = s.is_break();
      Span span = brk ? s.as_break().span : s.as_continue().span;
      const Option<Ident>& label = brk ? s.as_break().label : s.as_continue().label;
      commit();
      leading(span.lo);
      mark_lo(span);
      kw(brk ? "break" : "continue");
      if (label) {
        // A line break after the keyword would end the statement.
        flush_below(label->span.lo.value);
        hard_space();
        emit_ident(*label);
      }
      semi_of(span);
      return;
    }
    case Stmt::Kind::If: {
      const IfStmt& i = s.as_if();
      leading(i.span.lo);
      commit();
      mark_lo(i.span);
      kw("if");
      soft_space();
      punct("(");
      emit_expr(*i.test);
      punct(")");
      soft_space();
      emit_stmt(*i.cons);
      if (i.alt) {
        // A consequent that is not a block has already had its trailing comments and line end
        // written by emit_stmt, so only a block needs them here.
        if (i.cons->is_block()) {
          // "} // c" before "else" stays there.
          trailing(span_of(*i.cons).hi);
          space_unless_line_start();
        }
        kw("else");
        // `else return` needs the space, `else{` and `else;` do not.
        if (stmt_starts_with_word_char(**i.alt))
          hard_space();
        else
          soft_space();
        emit_stmt(**i.alt);
      }
      return;
    }
    case Stmt::Kind::Switch: {
      const SwitchStmt& sw = s.as_switch();
      commit();
      leading(sw.span.lo);
      mark_lo(sw.span);
      kw("switch");
      punct("(");
      emit_expr(*sw.discriminant);
      punct(")");
      punct("{");
      emit_list(
          sw.span, &sw.cases, lf::BreakLines | lf::IndentItems,
          [&](const SwitchCase& c) { emit_switch_case(c); },
          [](const SwitchCase& c) { return c.span.hi; });
      flush_inside(sw.span);
      mark_hi_minus_one(sw.span);
      punct("}");
      return;
    }
    case Stmt::Kind::Throw: {
      const ThrowStmt& t = s.as_throw();
      leading(t.span.lo);
      mark_lo(t.span);
      kw("throw");
      emit_return_arg(*t.arg);
      semi_of(t.span);
      return;
    }
    case Stmt::Kind::Try: {
      auto span_guard = trace("emit_try_stmt");
      const TryStmt& t = *s.as_try();
      leading(t.span.lo);
      commit();
      mark_lo(t.span);
      kw("try");
      soft_space();
      emit_block_stmt(t.block);
      if (t.handler) {
        soft_space();
        emit_catch_clause(*t.handler);
      }
      if (t.finalizer) {
        // Comments after the last block go out before "finally": those at the handler's end if
        // there is one, otherwise those at the end of the try block.
        trailing(t.handler ? t.handler->span.hi : t.block.span.hi);
        space_unless_line_start();
        kw("finally");
        emit_block_stmt(*t.finalizer);
      }
      return;
    }
    case Stmt::Kind::While: {
      const WhileStmt& w = s.as_while();
      commit();
      leading(w.span.lo);
      mark_lo(w.span);
      kw("while");
      punct("(");
      emit_expr(*w.test);
      punct(")");
      emit_stmt(*w.body);
      return;
    }
    case Stmt::Kind::DoWhile: {
      const DoWhileStmt& d = s.as_do_while();
      commit();
      leading(d.span.lo);
      mark_lo(d.span);
      kw("do");
      if (stmt_starts_with_word_char(*d.body))
        hard_space();
      else
        soft_space();
      emit_stmt(*d.body);
      kw("while");
      soft_space();
      punct("(");
      emit_expr(*d.test);
      punct(")");
      // From ES2015 on a semicolon is inserted after the closing parenthesis of a do-while even
      // without a line break, so it is written only for older targets.
      if (cfg.target <= EsVersion::Es5) semi();
      mark_hi(d.span);
      return;
    }
    case Stmt::Kind::For: {
      const ForStmt& f = s.as_for();
      commit();
      leading(f.span.lo);
      mark_lo(f.span);
      kw("for");
      punct("(");
      if (f.init) {
        if (f.init->is_var_decl()) {
          emit_var_decl(*f.init->as_var_decl());
        } else {
          // `let[0] = 1` as the init would read as a declaration, so the name that needs
          // parentheses is marked first. The mark is cleared after printing so that it cannot
          // outlive this expression.
          set_paren_word(*f.init->as_expr(), false);
          emit_expr(*f.init->as_expr());
          paren_ident_ = nullptr;
        }
      }
      punct(";");
      if (f.test) {
        soft_space();
        emit_expr(**f.test);
      }
      punct(";");
      if (f.update) {
        soft_space();
        emit_expr(**f.update);
      }
      punct(")");
      emit_stmt(*f.body);
      return;
    }
    case Stmt::Kind::ForIn:
    case Stmt::Kind::ForOf: {
      bool in = s.is_for_in();
      Span span = in ? s.as_for_in().span : s.as_for_of().span;
      const ForHead& head = in ? s.as_for_in().left : s.as_for_of().left;
      const Expr& right = in ? *s.as_for_in().right : *s.as_for_of().right;
      const Stmt& body = in ? *s.as_for_in().body : *s.as_for_of().body;
      commit();
      leading(span.lo);
      mark_lo(span);
      kw("for");
      if (!in) {
        if (s.as_for_of().is_await) {
          hard_space();
          kw("await");
        }
        soft_space();
      }
      punct("(");
      // The second argument tells whether the head stands before `of`, where more names need
      // parentheses than before `in`.
      if (in || !s.as_for_of().is_await) set_paren_word(head, !in);
      // A head that is only the name in parentheses ends with `)`.
      bool wrapped = paren_ident_ && head.is_pat() &&
                     (head.as_pat()->is_ident() ||
                      (head.as_pat()->is_expr() && head.as_pat()->as_expr()->is_ident()));
      // `wrapped` has to be worked out before this call, because emit_paren_ident and the line
      // below both clear paren_ident_.
      emit_for_head(head);
      paren_ident_ = nullptr;
      // `for(var a of b)` needs the space, `for(var[a]of b)` and `for((async)of b)` do not.
      if (ends_with_word_char(head) && !wrapped)
        hard_space();
      else
        soft_space();
      kw(in ? "in" : "of");
      word_space_before(right);
      emit_expr(right);
      punct(")");
      emit_stmt(body);
      return;
    }
    case Stmt::Kind::Decl: {
      const Decl& d = s.as_decl();
      // The semicolon is written here and not left to emit_var_decl, which also prints
      // declarations in for heads, where an extra semicolon would break the head.
      if (d.is_var()) {
        emit_var_decl(*d.as_var());
        semi_of(d.as_var()->span);
      } else {
        emit_decl(d);
      }
      return;
    }
    case Stmt::Kind::Expr: {
      return traced("emit_expr_stmt", [&] {
        const ExprStmt& e = s.as_expr();
        leading(e.span.lo);
        // At the start of a statement `let[0] = 1` has to print as `(let)[0] = 1`. As in a for
        // init, the mark is set before printing and cleared after it.
        set_paren_word(*e.expr, false);
        emit_expr(*e.expr);
        paren_ident_ = nullptr;
        semi_of(e.span);
      });
    }
  }
}

void Emitter::emit_switch_case(const SwitchCase& c) {
  leading(c.span.lo);
  mark_lo(c.span);
  if (c.test) {
    kw("case");
    word_space_before(**c.test);
    emit_expr(**c.test);
  } else {
    kw("default");
  }
  punct(":");
  emit_stmt_list(c.span, c.cons,
                 lf::BreakLines | lf::IndentItems | lf::SkipIfEmpty | lf::NoClosingLineBreak);
}

void Emitter::emit_catch_clause(const CatchClause& c) {
  leading(c.span.lo);
  mark_lo(c.span);
  kw("catch");
  soft_space();
  // Without a binding the parentheses are left out altogether, since `catch()` is a syntax error.
  if (c.param) {
    punct("(");
    emit_pat(*c.param);
    punct(")");
  }
  soft_space();
  emit_block_stmt(c.body);
}

}  // namespace quarn::codegen
