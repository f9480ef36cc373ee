// Classes: heads, members, constructors, methods, properties, accessors and
// static blocks.

#include "emitter/parts.h"

namespace quarn::codegen {

// Prints a class in expression position. The name is optional, so the space after `class` is
// printed only along with a name: an anonymous class with a superclass gets its one separating
// space from emit_class_tail, giving `class extends A`.
void Emitter::emit_class_expr(const ClassExpr& c) {
  const Class& cls = *c.class_;
  // Pending comments go out before the mark, so the mapping for the class start lands on its first
  // token and not on a comment.
  leading(cls.span.lo);
  mark_lo(cls.span);
  for (const Decorator& d : cls.decorators) emit_decorator(d);
  if (cls.is_abstract) {
    kw("abstract");
    hard_space();
  }
  kw("class");
  if (c.ident) {
    hard_space();
    emit_ident(*c.ident);
  }
  if (cls.type_params) emit_ts_type_param_decl(**cls.type_params);
  emit_class_tail(cls);
}

// With skip_decorators set, no decorator is printed here, so the caller has to account for them.
// The name is mandatory in a declaration, hence the unconditional space after `class`.
void Emitter::emit_class_decl(const ClassDecl& c, bool skip_decorators) {
  const Class& cls = *c.class_;
  leading(cls.span.lo);
  mark_lo(cls.span);
  if (c.declare) {
    kw("declare");
    hard_space();
  }
  if (!skip_decorators)
    for (const Decorator& d : cls.decorators) emit_decorator(d);
  if (cls.is_abstract) {
    kw("abstract");
    hard_space();
  }
  kw("class");
  hard_space();
  emit_ident(c.ident);
  if (cls.type_params) emit_ts_type_param_decl(**cls.type_params);
  emit_class_tail(cls);
}

// Shared end of both class forms, called once the name and type parameters are out. Each heritage
// clause starts with its own space, so callers must not leave one behind.
void Emitter::emit_class_tail(const Class& c) {
  if (c.super_class) {
    hard_space();
    kw("extends");
    // Minified output keeps this space only if the superclass starts with a word character:
    // `extends A` needs it, while `extends(a,b)` still splits into the right tokens.
    if (!cfg.minify || starts_with_word_char(**c.super_class)) hard_space();
    emit_expr(**c.super_class);
    if (c.super_type_params) emit_ts_type_param_instantiation(**c.super_type_params);
  }
  if (!c.implements.empty()) {
    hard_space();
    kw("implements");
    hard_space();
    emit_expr_with_type_args_list(c.span, c.implements);
  }
  soft_space();
  punct("{");
  // End of the member printed last, shared by the two callbacks below. If that member ended at 20
  // and the next starts at 30, skip_slow prints comments keyed up to 20, passes over those keyed
  // 21 to 29 without printing them, and leaves 30 to the next member.
  BytePos prev;
  emit_list(
      c.span, &c.body, lf::BreakLines | lf::IndentItems,
      [&](const ClassMember& m) {
        Span span = span_of(m);
        skip_between(prev, span.lo);
        emit_class_member(m);
        prev = span.hi;
      },
      // Asked right after the member is printed: its end.
      [&](const ClassMember&) { return prev; });
  // Comments still pending inside the class have to come out before the brace, or they would land
  // after the class.
  flush_inside(c.span);
  // Span ends are exclusive: a class whose span ends at 40 has its `}` at 39, and that is the
  // position to map.
  mark_hi_minus_one(c.span);
  punct("}");
}

void Emitter::emit_expr_with_type_args_list(Span parent, const Vec<TsExprWithTypeArgs>& list) {
  emit_list(
      parent, &list, lf::CommaSeparated | lf::SpaceBetweenItems,
      [&](const TsExprWithTypeArgs& t) {
        leading(t.span.lo);
        emit_expr(*t.expr);
        if (t.type_args) emit_ts_type_param_instantiation(**t.type_args);
      },
      [](const TsExprWithTypeArgs& t) { return t.span.hi; });
}

// Prints the keyword together with its trailing space, or nothing at all when no accessibility is
// set, so callers add no separator of their own.
void Emitter::emit_accessibility(const Option<Accessibility>& a) {
  if (!a) return;
  switch (*a) {
    case Accessibility::Public:
      kw("public");
      break;
    case Accessibility::Protected:
      kw("protected");
      break;
    case Accessibility::Private:
      kw("private");
      break;
  }
  hard_space();
}

// The returns leave only the lambda, so control still goes back through traced. Index signatures
// get their semicolon here, whereas the property and method printers end their own output.
void Emitter::emit_class_member(const ClassMember& m) {
  traced("emit_class_member", [&] {
    switch (m.kind()) {
      case ClassMember::Kind::Constructor:
        return emit_class_constructor(m.as_constructor());
      case ClassMember::Kind::Method:
        return emit_class_method(m.as_method());
      case ClassMember::Kind::PrivateMethod:
        return emit_private_method(m.as_private_method());
      case ClassMember::Kind::ClassProp:
        return emit_class_prop(m.as_class_prop());
      case ClassMember::Kind::PrivateProp:
        return emit_private_prop(m.as_private_prop());
      case ClassMember::Kind::TsIndexSignature:
        emit_ts_index_signature(m.as_ts_index_signature());
        semi();
        return;
      case ClassMember::Kind::Empty:
        leading(m.as_empty().span.lo);
        punct(";");
        return;
      case ClassMember::Kind::StaticBlock:
        return emit_static_block(m.as_static_block());
      case ClassMember::Kind::AutoAccessor:
        return emit_auto_accessor(m.as_auto_accessor());
    }
  });
}

// The key supplies only a position: the word `constructor` is always written out, however the key
// was spelled.
void Emitter::emit_class_constructor(const Constructor& c) {
  auto span_guard = trace("emit_class_constructor");
  leading(c.span.lo);
  // A member's start may be a modifier the output drops (`public`, `readonly`,
  // `declare`): the member maps there only when something is printed before
  // its name, else the name's own mapping is the one at that column.
  mark_lo(c.accessibility ? c.span : span_of(c.key));
  emit_accessibility(c.accessibility);
  kw("constructor");
  punct("(");
  emit_constructor_params(c.span, c.params);
  punct(")");
  // A constructor without a body is an overload or ambient signature and ends in a semicolon.
  if (c.body)
    emit_block_stmt(*c.body);
  else
    semi();
}

void Emitter::emit_class_method(const ClassMethod& m) {
  const Function& f = *m.function;
  leading(m.span.lo);
  leading(span_of(m.key).lo);
  // This condition mirrors what is printed before the name below; a new prefix needs a term here
  // too. `a(){}` sets no mark, `*a(){}` does.
  if (!f.decorators.empty() || m.accessibility || m.is_static || m.is_abstract || m.is_override ||
      f.is_async || f.is_generator || m.kind != MethodKind::Method)
    mark_lo(m.span);
  for (const Decorator& d : f.decorators) emit_decorator(d);
  emit_accessibility(m.accessibility);
  if (m.is_static) {
    kw("static");
    if (m.kind != MethodKind::Method || f.is_async || (!f.is_generator && prop_name_is_word(m.key)))
      hard_space();
    else
      soft_space();
  }
  if (m.is_abstract) {
    kw("abstract");
    hard_space();
  }
  if (m.is_override) {
    kw("override");
    hard_space();
  }
  switch (m.kind) {
    case MethodKind::Method:
      if (f.is_async) {
        kw("async");
        hard_space();
      }
      if (f.is_generator) punct("*");
      break;
    case MethodKind::Getter:
    case MethodKind::Setter:
      kw(m.kind == MethodKind::Getter ? "get" : "set");
      if (prop_name_is_word(m.key))
        hard_space();
      else
        soft_space();
      break;
  }
  emit_prop_name(m.key);
  if (m.is_optional) punct("?");
  if (f.type_params) emit_ts_type_param_decl(**f.type_params);
  punct("(");
  emit_param_list(f.span, f.params);
  punct(")");
  if (f.return_type) {
    punct(":");
    soft_space();
    emit_ts_type_ann(**f.return_type);
  }
  // Overload signatures and abstract methods have no body, so a semicolon closes them.
  if (!f.body) {
    semi();
    return;
  }
  soft_space();
  emit_block_stmt(*f.body);
}

// Unlike emit_class_method, this marks the member start unconditionally and leaves parameters,
// return type and body to emit_function_tail.
void Emitter::emit_private_method(const PrivateMethod& m) {
  const Function& f = *m.function;
  leading(m.span.lo);
  mark_lo(m.span);
  for (const Decorator& d : f.decorators) emit_decorator(d);
  if (m.is_static) {
    kw("static");
    hard_space();
  }
  switch (m.kind) {
    case MethodKind::Method:
      if (f.is_async) {
        kw("async");
        hard_space();
      }
      if (f.is_generator) punct("*");
      break;
    case MethodKind::Getter:
      kw("get");
      hard_space();
      break;
    case MethodKind::Setter:
      kw("set");
      hard_space();
      break;
  }
  emit_private_name(m.key);
  emit_function_tail(f);
}

void Emitter::emit_prop_value(const Expr& value) {
  soft_space();
  punct("=");
  soft_space();
  // An initializer takes a single assignment expression, so a sequence needs parentheses: `a = (1,
  // 2)` is valid, while `a = 1, 2` would be a syntax error in a class body.
  if (value.is_seq()) {
    punct("(");
    emit_expr(value);
    punct(")");
  } else {
    emit_expr(value);
  }
}

void Emitter::modifier(bool on, std::string_view keyword) {
  if (on) {
    kw(keyword);
    hard_space();
  }
}

// Common ending of plain, private and accessor properties, called right after the name and any
// `?`. The order is fixed by the syntax: `!`, type, initializer, semicolon.
void Emitter::emit_prop_tail(bool definite, const Option<Box<TsTypeAnn>>& type_ann,
                             const Option<Box<Expr>>& value) {
  if (definite) punct("!");
  if (type_ann) {
    punct(":");
    hard_space();
    emit_ts_type_ann(**type_ann);
  }
  if (value) {
    // The two characters would be read as one inequality operator. A type annotation in between
    // already keeps them apart.
    if (definite && !type_ann && cfg.minify) hard_space();  // not `a!=`
    emit_prop_value(**value);
  }
  semi();
}

void Emitter::emit_class_prop(const ClassProp& p) {
  leading(p.span.lo);
  if (!p.decorators.empty() || p.declare || p.accessibility || p.is_static || p.is_abstract ||
      p.is_override || p.readonly)
    mark_lo(p.span);
  for (const Decorator& d : p.decorators) emit_decorator(d);
  if (p.declare) {
    kw("declare");
    hard_space();
  }
  // TypeScript rejects modifiers in the wrong order, so this sequence matters: accessibility
  // precedes `static`, then come `override` and `readonly`.
  emit_accessibility(p.accessibility);
  modifier(p.is_static, "static");
  modifier(p.is_abstract, "abstract");
  modifier(p.is_override, "override");
  modifier(p.readonly, "readonly");
  emit_prop_name(p.key);
  if (p.is_optional) punct("?");
  emit_prop_tail(p.definite, p.type_ann, p.value);
  // Marked after the semicolon, so the end of the property maps behind its whole text.
  mark_hi(p.span);
}

void Emitter::emit_private_prop(const PrivateProp& p) {
  leading(p.span.lo);
  if (!p.decorators.empty() || p.accessibility || p.is_static || p.is_override || p.readonly)
    mark_lo(p.span);
  emit_decorator_list(p.span, p.decorators);
  emit_accessibility(p.accessibility);
  modifier(p.is_static, "static");
  modifier(p.is_override, "override");
  modifier(p.readonly, "readonly");
  emit_private_name(p.key);
  if (p.is_optional) punct("?");
  emit_prop_tail(p.definite, p.type_ann, p.value);
  mark_hi(p.span);
}

void Emitter::emit_static_block(const StaticBlock& b) {
  leading(b.span.lo);
  mark_lo(b.span);
  kw("static");
  emit_block_stmt(b.body);
  mark_hi(b.span);
}

// The start is marked without a condition because `accessor` always stands before the name, so
// this mapping never competes with the name's own.
void Emitter::emit_auto_accessor(const AutoAccessor& a) {
  leading(a.span.lo);
  mark_lo(a.span);
  emit_decorator_list(a.span, a.decorators);
  emit_accessibility(a.accessibility);
  modifier(a.is_static, "static");
  modifier(a.is_abstract, "abstract");
  modifier(a.is_override, "override");
  kw("accessor");
  hard_space();
  // The key may be a `#name` or an ordinary property name, and each has its own printer;
  // everything after it is the same for both.
  if (a.key.is_private())
    emit_private_name(a.key.as_private());
  else
    emit_prop_name(a.key.as_public());
  emit_prop_tail(a.definite, a.type_ann, a.value);
  mark_hi(a.span);
}

}  // namespace quarn::codegen
