// Declarations (functions, variables, `using`) and functions: parameters,
// decorators and bodies.

#include "emitter/parts.h"

namespace quarn::codegen {

// Prints declarations, functions, parameters, decorators and braced blocks. emit_decl picks the
// printer by kind. Function declarations and function expressions write their own heads and then
// share emit_function_tail, which prints from the type parameters to the body. Variable and
// `using` declarations likewise share emit_var_declarators. Lists go through emit_list with two
// callbacks, one that prints an item and one that gives its end position, where comments after it
// are looked up.
void Emitter::emit_decl(const Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::Class:
      return emit_class_decl(d.as_class(), false);
    case Decl::Kind::Fn:
      return emit_fn_decl(d.as_fn());
    case Decl::Kind::Var:
      // emit_var_decl stops after the last declarator, so the semicolon is added here. Moving it
      // into that method would force one on each caller.
      emit_var_decl(*d.as_var());
      semi_of(d.as_var()->span);
      mark_hi(d.as_var()->span);
      return;
    case Decl::Kind::Using:
      emit_using_decl(*d.as_using());
      semi_of(d.as_using()->span);
      return;
    case Decl::Kind::TsInterface:
      return emit_ts_interface_decl(*d.as_ts_interface());
    case Decl::Kind::TsTypeAlias:
      return emit_ts_type_alias_decl(*d.as_ts_type_alias());
    case Decl::Kind::TsEnum:
      return emit_ts_enum_decl(*d.as_ts_enum());
    case Decl::Kind::TsModule:
      return emit_ts_module_decl(*d.as_ts_module());
  }
}

void Emitter::emit_fn_decl(const FnDecl& f) {
  const Function& fn = *f.function;
  // Comments go out before the start mark, so the mark falls on the first keyword and not on a
  // comment.
  leading(fn.span.lo);
  commit();
  mark_lo(fn.span);
  if (f.declare) {
    kw("declare");
    hard_space();
  }
  if (fn.is_async) {
    kw("async");
    hard_space();
  }
  kw("function");
  if (fn.is_generator) {
    // The star already parts the keyword from the name, so `function*f` is valid without a space.
    // Without the star the space is required, or `function f` would become one word.
    punct("*");
    soft_space();
  } else {
    hard_space();
  }
  emit_ident(f.ident);
  emit_function_tail(fn);
}

void Emitter::emit_var_decl(const VarDecl& v) {
  leading(v.span.lo);
  commit();
  mark_lo(v.span);
  if (v.declare) {
    kw("declare");
    hard_space();
  }
  kw(as_str(v.kind));
  // Only the first declarator touches the keyword. A bracket, brace or `...` cannot merge with it,
  // as in `let[a]=b`, so the space may go; a name needs it. The empty test must come first, since
  // it protects `decls[0]`.
  if (!v.decls.empty() &&
      (v.decls[0].name.is_array() || v.decls[0].name.is_object() || v.decls[0].name.is_rest()))
    soft_space();
  else
    hard_space();
  emit_var_declarators(v.span, v.decls);
}

void Emitter::emit_using_decl(const UsingDecl& u) {
  leading(u.span.lo);
  if (u.is_await) {
    kw("await");
    hard_space();
  }
  kw("using");
  hard_space();
  emit_var_declarators(u.span, u.decls);
}

void Emitter::emit_var_declarators(Span parent, const Vec<VarDeclarator>& decls) {
  emit_list(
      parent, &decls, lf::CommaSeparated | lf::SpaceBetweenItems,
      [&](const VarDeclarator& d) { emit_var_declarator(d); },
      [](const VarDeclarator& d) { return d.span.hi; });
}

void Emitter::emit_var_declarator(const VarDeclarator& d) {
  leading(d.span.lo);
  mark_lo(d.span);
  if (d.definite && d.name.is_ident()) {
    // `let x!: T`: the `!` goes between the name and its type.
    const BindingIdent& b = d.name.as_ident();
    emit_ident(b.id);
    punct("!");
    if (b.type_ann) {
      punct(":");
      soft_space();
      emit_ts_type_ann(**b.type_ann);
    }
  } else {
    emit_pat(d.name);
  }
  // With a type the `!` is followed by a colon, so `x!:T=1` needs no space before `=`; without one
  // the result must be `x! =1`.
  if (d.init) {
    // `x! =` must not print as `x!=`.
    if (d.definite && d.name.is_ident() && !d.name.as_ident().type_ann)
      hard_space();
    else
      soft_space();
    punct("=");
    soft_space();
    emit_expr(**d.init);
  }
}

// ---- functions

void Emitter::emit_fn_expr(const FnExpr& f) {
  const Function& fn = *f.function;
  leading(fn.span.lo);
  commit();
  mark_lo(fn.span);
  if (fn.is_async) {
    kw("async");
    hard_space();
  }
  kw("function");
  if (fn.is_generator) punct("*");
  // An unnamed function goes straight on to its parameters, as in `function(` or `function*(`. A
  // named one gets the space even after a star.
  if (f.ident) {
    hard_space();
    emit_ident(*f.ident);
  }
  emit_function_tail(fn);
}

void Emitter::emit_function_tail(const Function& f) {
  if (f.type_params) emit_ts_type_param_decl(**f.type_params);
  punct("(");
  emit_param_list(f.span, f.params);
  punct(")");
  if (f.return_type) {
    punct(":");
    soft_space();
    emit_ts_type_ann(**f.return_type);
  }
  // A signature without a body, such as `declare function f(): T;`, ends in a semicolon. With a
  // body there is none, as the closing brace ends the function.
  if (!f.body) {
    semi();
    return;
  }
  soft_space();
  emit_braced_block(*f.body, true);
}

void Emitter::emit_param_list(Span parent, const Vec<Param>& params) {
  emit_list(
      parent, &params, lf::CommaSeparated | lf::SpaceBetweenItems,
      [&](const Param& p) { emit_param(p); }, [](const Param& p) { return p.span.hi; });
}

void Emitter::emit_param(const Param& p) {
  leading(p.span.lo);
  mark_lo(p.span);
  emit_decorator_list(p.span, p.decorators);
  emit_pat(p.pat);
  mark_hi(p.span);
}

void Emitter::emit_decorator(const Decorator& d) {
  leading(d.span.lo);
  mark_lo(d.span);
  punct("@");
  emit_expr(*d.expr);
  wr.write_line();
  mark_hi(d.span);
}

void Emitter::emit_decorator_list(Span parent, const Vec<Decorator>& ds) {
  emit_list(
      parent, &ds, lf::BreakLines | lf::SkipIfAbsent | lf::SkipIfEmpty,
      [&](const Decorator& d) { emit_decorator(d); }, [](const Decorator& d) { return d.span.hi; });
}

void Emitter::emit_braced_block(const BlockStmt& b, bool skip_start_mark) {
  traced("emit_block_stmt", [&] {
    leading(b.span.lo);
    if (!skip_start_mark) mark_lo(b.span);
    punct("{");
    // With no format flags an empty block stays `{}`. Outside minified output, a block that holds
    // only a comment still gets the line layout, so the comment has a line of its own.
    uint32_t format = 0;
    if (!cfg.minify && (!b.stmts.empty() || has_comment_before_close(b.span)))
      format = lf::BreakLines | lf::IndentItems;
    emit_stmt_list(b.span, b.stmts, format);
    // Comments recorded at the block's end belong inside it, so they are printed before the brace.
    emit_leading_comments(b.span.hi, true);
    // The end is exclusive: for a block spanning 5 to 12 the closing brace stands at 11.
    mark_hi_minus_one(b.span);
    punct("}");
  });
}

}  // namespace quarn::codegen
