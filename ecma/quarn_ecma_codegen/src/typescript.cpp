// The TypeScript half of the printer: types, type-level expressions, type
// members and the TypeScript declarations.
#include "emitter.h"

namespace quarn::codegen {

namespace {

// The views point at string literals, so they stay valid however long a caller keeps them. The
// switch has no default, which lets a compiler that checks enum switches report a kind added
// without its text.
std::string_view keyword_type_text(TsKeywordTypeKind k) {
  switch (k) {
    case TsKeywordTypeKind::TsAnyKeyword:
      return "any";
    case TsKeywordTypeKind::TsUnknownKeyword:
      return "unknown";
    case TsKeywordTypeKind::TsNumberKeyword:
      return "number";
    case TsKeywordTypeKind::TsObjectKeyword:
      return "object";
    case TsKeywordTypeKind::TsBooleanKeyword:
      return "boolean";
    case TsKeywordTypeKind::TsBigIntKeyword:
      return "bigint";
    case TsKeywordTypeKind::TsStringKeyword:
      return "string";
    case TsKeywordTypeKind::TsSymbolKeyword:
      return "symbol";
    case TsKeywordTypeKind::TsVoidKeyword:
      return "void";
    case TsKeywordTypeKind::TsUndefinedKeyword:
      return "undefined";
    case TsKeywordTypeKind::TsNullKeyword:
      return "null";
    case TsKeywordTypeKind::TsNeverKeyword:
      return "never";
    case TsKeywordTypeKind::TsIntrinsicKeyword:
      return "intrinsic";
  }
  // Reached only by a value outside the cases above. It gives every path a return value and falls
  // back to the widest type.
  return "any";
}

// Shared by type arguments and type parameter declarations. The angle brackets are not part of the
// format: the callers print `<` and `>` themselves, around whatever the list yields.
constexpr uint32_t kTypeListFormat =
    lf::CommaSeparated | lf::SpaceBetweenItems | lf::SkipIfAbsent | lf::SkipIfEmpty;

}  // namespace

// The way in for every type, nested ones included. The cases of emit_ts_type_inner come back here
// for their children rather than calling themselves, so each level of a deep type such as
// `A[][][]` passes the stack check. A new case should recurse the same way.
void Emitter::emit_ts_type(const TsType& t) {
  ensure_sufficient_stack([&] { emit_ts_type_inner(t); });
}

// Lists of boxed types share this adapter; the caller's format picks the separator. The second
// callback gives the list printer the end of an item, and span_of finds it whatever kind of type
// the box holds.
void Emitter::emit_ts_type_list(Span parent, const Vec<Box<TsType>>& types, uint32_t format) {
  emit_list(
      parent, &types, format, [&](const Box<TsType>& t) { emit_ts_type(*t); },
      [](const Box<TsType>& t) { return span_of(*t).hi; });
}

// No case adds parentheses for precedence: they are printed only where the tree holds a
// TsParenthesizedType. `(A | B)[]` is an array whose element is such a node; an array built
// directly over the union would print as `A | B[]`, which is a different type. Code that builds or
// rewrites types has to insert the node itself.
void Emitter::emit_ts_type_inner(const TsType& t) {
  switch (t.kind()) {
    case TsType::Kind::TsKeywordType: {
      const TsKeywordType& k = t.as_ts_keyword_type();
      leading(k.span.lo);
      wr.write_keyword(k.span, keyword_type_text(k.kind));
      return;
    }
    case TsType::Kind::TsThisType:
      leading(t.as_ts_this_type().span.lo);
      wr.write_keyword(t.as_ts_this_type().span, "this");
      return;
    case TsType::Kind::TsFnOrConstructorType: {
      // There is no leading() here because both functions below start with their own.
      const TsFnOrConstructorType& f = t.as_ts_fn_or_constructor_type();
      if (f.is_ts_fn_type())
        emit_ts_fn_type(f.as_ts_fn_type());
      else
        emit_ts_constructor_type(f.as_ts_constructor_type());
      return;
    }
    case TsType::Kind::TsTypeRef: {
      const TsTypeRef& r = t.as_ts_type_ref();
      leading(r.span.lo);
      emit_ts_entity_name(r.type_name);
      // The same steps as emit_ts_type_param_instantiation, except that leading() is not called
      // for the start of the argument list.
      if (r.type_params) {
        punct("<");
        space_before_type_args(r.type_params->params);
        emit_ts_type_list(r.type_params->span, r.type_params->params, kTypeListFormat);
        // Comments left between the last argument and the bracket have to go out before the `>`,
        // or they would end up behind the type. The other bracketed forms flush before their
        // closing token for the same reason.
        flush_inside(r.type_params->span);
        punct(">");
      }
      return;
    }
    case TsType::Kind::TsTypeQuery: {
      const TsTypeQuery& q = t.as_ts_type_query();
      leading(q.span.lo);
      kw("typeof");
      // Two words in a row need a real space: without it `typeof x` would be read as the single
      // identifier `typeofx`. The same holds for the other hard_space() calls between words.
      hard_space();
      // The operand is either a name, as in `typeof a.b`, or an import, as in `typeof
      // import("m")`. Type arguments may follow the operand.
      if (q.expr_name.is_ts_entity_name())
        emit_ts_entity_name(q.expr_name.as_ts_entity_name());
      else
        emit_ts_import_type(q.expr_name.as_import());
      if (q.type_args) emit_ts_type_param_instantiation(**q.type_args);
      return;
    }
    case TsType::Kind::TsTypeLit: {
      const TsTypeLit& l = t.as_ts_type_lit();
      leading(l.span.lo);
      punct("{");
      // The braces belong to the caller, here and in emit_ts_interface_decl; the line breaks,
      // indentation and inner comments belong to emit_ts_type_elements.
      emit_ts_type_elements(l.span, l.members);
      punct("}");
      return;
    }
    case TsType::Kind::TsArrayType: {
      const TsArrayType& a = t.as_ts_array_type();
      leading(a.span.lo);
      emit_ts_type(*a.elem_type);
      punct("[");
      punct("]");
      return;
    }
    case TsType::Kind::TsTupleType: {
      const TsTupleType& tt = t.as_ts_tuple_type();
      leading(tt.span.lo);
      punct("[");
      emit_list(
          tt.span, &tt.elem_types, lf::CommaSeparated | lf::SpaceBetweenItems | lf::IndentItems,
          [&](const TsTupleElement& el) {
            leading(el.span.lo);
            // A labelled element prints as `[start: number]`. The label is a pattern, so it goes
            // through emit_pat; without one only the type is printed.
            if (el.label) {
              emit_pat(*el.label);
              punct(":");
              soft_space();
            }
            emit_ts_type(*el.ty);
          },
          [](const TsTupleElement& el) { return el.span.hi; });
      flush_inside(tt.span);
      punct("]");
      return;
    }
    case TsType::Kind::TsOptionalType: {
      const TsOptionalType& o = t.as_ts_optional_type();
      leading(o.span.lo);
      emit_ts_type(*o.type_ann);
      // The mark follows the type, as in `[string?]`, while the dots of a rest type come before
      // it, as in `[...T]`.
      punct("?");
      return;
    }
    case TsType::Kind::TsRestType: {
      const TsRestType& r = t.as_ts_rest_type();
      leading(r.span.lo);
      punct("...");
      emit_ts_type(*r.type_ann);
      return;
    }
    case TsType::Kind::TsUnionOrIntersectionType: {
      const TsUnionOrIntersectionType& u = t.as_ts_union_or_intersection_type();
      // The two kinds differ in their separator alone. An intersection binds tighter than a union,
      // so a union inside an intersection depends on a parenthesized node in the tree.
      if (u.is_ts_union_type()) {
        const TsUnionType& x = u.as_ts_union_type();
        leading(x.span.lo);
        emit_ts_type_list(x.span, x.types, lf::BarSeparated | lf::SpaceBetweenItems);
      } else {
        const TsIntersectionType& x = u.as_ts_intersection_type();
        leading(x.span.lo);
        emit_ts_type_list(x.span, x.types, lf::AmpersandSeparated | lf::SpaceBetweenItems);
      }
      return;
    }
    case TsType::Kind::TsConditionalType: {
      const TsConditionalType& c = t.as_ts_conditional_type();
      leading(c.span.lo);
      emit_ts_type(*c.check_type);
      hard_space();
      kw("extends");
      hard_space();
      emit_ts_type(*c.extends_type);
      hard_space();
      punct("?");
      hard_space();
      emit_ts_type(*c.true_type);
      hard_space();
      punct(":");
      hard_space();
      // A conditional type in the false branch needs no parentheses, since the form groups to the
      // right: `A extends B ? C : D extends E ? F : G` has the second conditional as its false
      // branch.
      emit_ts_type(*c.false_type);
      return;
    }
    case TsType::Kind::TsInferType: {
      const TsInferType& i = t.as_ts_infer_type();
      leading(i.span.lo);
      kw("infer");
      hard_space();
      // Goes through the type parameter printer so that a constraint is kept, as in `infer U
      // extends string`.
      emit_ts_type_param(i.type_param);
      return;
    }
    case TsType::Kind::TsParenthesizedType: {
      const TsParenthesizedType& p = t.as_ts_parenthesized_type();
      leading(p.span.lo);
      punct("(");
      emit_ts_type(*p.type_ann);
      flush_inside(p.span);
      punct(")");
      return;
    }
    case TsType::Kind::TsTypeOperator: {
      const TsTypeOperator& o = t.as_ts_type_operator();
      leading(o.span.lo);
      // The operator is a word such as `keyof`, so a space has to separate it from its operand.
      kw(as_str(o.op));
      hard_space();
      emit_ts_type(*o.type_ann);
      return;
    }
    case TsType::Kind::TsIndexedAccessType: {
      const TsIndexedAccessType& i = t.as_ts_indexed_access_type();
      leading(i.span.lo);
      emit_ts_type(*i.obj_type);
      punct("[");
      emit_ts_type(*i.index_type);
      flush_inside(i.span);
      punct("]");
      return;
    }
    case TsType::Kind::TsMappedType:
      return emit_ts_mapped_type(t.as_ts_mapped_type());
    case TsType::Kind::TsLitType:
      leading(t.as_ts_lit_type().span.lo);
      return emit_ts_lit(t.as_ts_lit_type().lit);
    case TsType::Kind::TsTypePredicate: {
      const TsTypePredicate& p = t.as_ts_type_predicate();
      leading(p.span.lo);
      if (p.asserts) {
        kw("asserts");
        hard_space();
      }
      // `this` is a node of its own here, as in `this is T`, and is not printed as an identifier.
      if (p.param_name.is_ts_this_type()) {
        const TsThisType& th = p.param_name.as_ts_this_type();
        leading(th.span.lo);
        wr.write_keyword(th.span, "this");
      } else {
        emit_ident(p.param_name.as_ident());
      }
      // Without a type the predicate ends after the name, which gives the form `asserts x`. With
      // one it reads `x is T` or `asserts x is T`.
      if (p.type_ann) {
        hard_space();
        kw("is");
        hard_space();
        emit_ts_type_ann(**p.type_ann);
      }
      return;
    }
    case TsType::Kind::TsImportType:
      return emit_ts_import_type(t.as_ts_import_type());
  }
}

// "(", the parameters, ")", "=>" and the result of a function or constructor
// type.
void Emitter::emit_ts_signature_tail(Span span, const Vec<TsFnParam>& params,
                                     const TsTypeAnn& result) {
  punct("(");
  // The parameter list is given the span of the whole function or constructor type as its parent.
  // With no parameters the parentheses are still printed, as in `() => void`.
  emit_ts_fn_params(span, params);
  punct(")");
  soft_space();
  punct("=>");
  soft_space();
  emit_ts_type_ann(result);
}

void Emitter::emit_ts_fn_type(const TsFnType& t) {
  leading(t.span.lo);
  // Type parameters come first, with nothing before them: `<T>(x: T) => T`.
  if (t.type_params) emit_ts_type_param_decl(**t.type_params);
  emit_ts_signature_tail(t.span, t.params, *t.type_ann);
}

void Emitter::emit_ts_constructor_type(const TsConstructorType& t) {
  leading(t.span.lo);
  if (t.is_abstract) {
    kw("abstract");
    hard_space();
  }
  kw("new");
  // The space is printed only ahead of type parameters: `new <T>(x: T) => T`, but `new(x: string)
  // => T`.
  if (t.type_params) {
    hard_space();
    emit_ts_type_param_decl(**t.type_params);
  }
  emit_ts_signature_tail(t.span, t.params, *t.type_ann);
}

// Prints `{ -readonly [K in T as U]-?: V }`, with each part but the brackets and the key name
// optional. The indentation may be raised after the line break because the writer reads the
// current level when the first text of a line is written, not when the line is broken.
void Emitter::emit_ts_mapped_type(const TsMappedType& m) {
  leading(m.span.lo);
  punct("{");
  line();
  wr.increase_indent();
  // The option holds one of three values: plus prints `+readonly`, minus prints `-readonly`, and
  // the third prints no sign, leaving plain `readonly`. The lambda dereferences its argument
  // unchecked, so call it only after testing that the option is set.
  auto modifier = [&](const Option<TruePlusMinus>& v) {
    if (*v == TruePlusMinus::Plus) punct("+");
    if (*v == TruePlusMinus::Minus) punct("-");
  };
  if (m.readonly) {
    modifier(m.readonly);
    kw("readonly");
    hard_space();
  }
  punct("[");
  // The type parameter is printed piece by piece instead of through emit_ts_type_param because its
  // constraint follows `in` here, not `extends`.
  emit_ident(m.type_param.name);
  if (m.type_param.constraint) {
    hard_space();
    kw("in");
    hard_space();
    emit_ts_type(**m.type_param.constraint);
  }
  if (m.type_param.default_) {
    soft_space();
    punct("=");
    soft_space();
    emit_ts_type(**m.type_param.default_);
  }
  // The renaming clause belongs inside the brackets, after the constraint: `[K in T as U]`.
  if (m.name_type) {
    hard_space();
    kw("as");
    hard_space();
    emit_ts_type(**m.name_type);
  }
  punct("]");
  if (m.optional) {
    modifier(m.optional);
    punct("?");
  }
  if (m.type_ann) {
    punct(":");
    soft_space();
    emit_ts_type(**m.type_ann);
  }
  // Minified, the lone member needs no ";" before the "}".
  if (!cfg.minify) semi();
  line();
  // The order matters: comments are flushed while the level is still raised, so they line up with
  // the member, and the level drops before the `}` so that it lines up with the start of the type.
  flush_inside(m.span);
  wr.decrease_indent();
  punct("}");
}

// Numbers, strings and big integers go to the printers of the same literals in expressions.
// Booleans and templates are printed here, since the holes of a template literal type contain
// types rather than expressions.
void Emitter::emit_ts_lit(const TsLit& l) {
  switch (l.kind()) {
    case TsLit::Kind::Number:
      return emit_num_lit(l.as_number());
    case TsLit::Kind::Str:
      return emit_str_lit(l.as_str());
    case TsLit::Kind::BigInt:
      return emit_big_int(l.as_big_int());
    case TsLit::Kind::Bool:
      leading(l.as_bool().span.lo);
      wr.write_keyword(l.as_bool().span, l.as_bool().value ? "true" : "false");
      return;
    case TsLit::Kind::Tpl: {
      const TsTplLitType& t = l.as_tpl();
      leading(t.span.lo);
      punct("`");
      // Text pieces and types alternate, starting with text, and a template has one more piece
      // than types. For `a${T}b${U}c` that is 3 + 2 = 5 steps: 0, 2 and 4 print pieces 0, 1 and 2,
      // while 1 and 3 print types 0 and 1. If the tree breaks this balance, i / 2 can run past the
      // end of either list.
      uint32_t steps = t.quasis.size() + t.types.size();
      for (uint32_t i = 0; i < steps; ++i) {
        if (i % 2 == 0) {
          emit_tpl_element(t.quasis[i / 2], true);
        } else {
          punct("${");
          emit_ts_type(*t.types[i / 2]);
          punct("}");
        }
      }
      punct("`");
      return;
    }
  }
}

// Prints the type without any introducing token, because that varies by caller: `:` in a member,
// `=>` in a function type, `is` in a predicate. A new caller has to print its own.
void Emitter::emit_ts_type_ann(const TsTypeAnn& a) {
  leading(a.span.lo);
  emit_ts_type(*a.type_ann);
}

void Emitter::emit_ts_type_param_decl(const TsTypeParamDecl& d, bool of_arrow) {
  leading(d.span.lo);
  punct("<");
  // `<T,>() => x` keeps its comma: TSX reads `<T>(` as an element.
  uint32_t format = kTypeListFormat;
  if (of_arrow) format |= lf::TrailingCommaFromSource;
  emit_list(
      d.span, &d.params, format, [&](const TsTypeParam& p) { emit_ts_type_param(p); },
      [](const TsTypeParam& p) { return p.span.hi; });
  // Comes after the list and before the bracket, so a comment behind the last parameter stays
  // inside `<...>`.
  flush_inside(d.span);
  punct(">");
}

void Emitter::emit_ts_type_param(const TsTypeParam& p) {
  leading(p.span.lo);
  if (p.is_const) {
    kw("const");
    hard_space();
  }
  // TypeScript accepts the variance marks only as `in out T`, so `in` has to be printed before
  // `out`.
  if (p.is_in) {
    kw("in");
    hard_space();
  }
  if (p.is_out) {
    kw("out");
    hard_space();
  }
  emit_ident(p.name);
  if (p.constraint) {
    hard_space();
    kw("extends");
    hard_space();
    emit_ts_type(**p.constraint);
  }
  // The default follows the constraint: `T extends U = V`.
  if (p.default_) {
    soft_space();
    punct("=");
    soft_space();
    emit_ts_type(**p.default_);
  }
}

// "<// c" reads as a closing tag in TSX.
void Emitter::space_before_type_args(const Vec<Box<TsType>>& params) {
  // Only the first argument matters, since only its comment can directly follow the `<`. The test
  // for an empty list must stay ahead of the access to element 0, and the pointer test ahead of
  // the lookup.
  if (comments && !params.empty() && comments->has_leading_comments(span_of(*params[0]).lo))
    hard_space();
}

void Emitter::emit_ts_type_param_instantiation(const TsTypeParamInstantiation& i) {
  leading(i.span.lo);
  punct("<");
  // Must run between the `<` and the list: the space is of use only directly after the bracket.
  space_before_type_args(i.params);
  emit_ts_type_list(i.span, i.params, kTypeListFormat);
  flush_inside(i.span);
  punct(">");
}

void Emitter::emit_ts_entity_name(const TsEntityName& n) {
  if (n.is_ident()) return emit_ident(n.as_ident());
  // A qualified name nests on its left: `A.B.C` is `A.B` followed by `C`. The recursion goes down
  // to `A` first and prints `.B` and `.C` on the way back. Its depth is the number of dots, hence
  // the stack check.
  const TsQualifiedName& q = *n.as_ts_qualified_name();
  leading(q.span.lo);
  ensure_sufficient_stack([&] { emit_ts_entity_name(q.left); });
  punct(".");
  emit_ident_name(q.right);
}

void Emitter::emit_ts_import_type(const TsImportType& t) {
  leading(t.span.lo);
  kw("import");
  punct("(");
  emit_str_lit(t.arg);
  // The attributes print as a second argument, an object literal after the module string.
  if (t.attributes) {
    punct(",");
    soft_space();
    emit_object_lit(**t.attributes);
  }
  punct(")");
  // The entity name printer emits no leading dot, so it is added here. Type arguments come last,
  // giving `import("m").A.B<T>`.
  if (t.qualifier) {
    punct(".");
    emit_ts_entity_name(*t.qualifier);
  }
  if (t.type_args) emit_ts_type_param_instantiation(**t.type_args);
}

void Emitter::emit_ts_fn_param(const TsFnParam& p) {
  // There is no case for a parameter with a default value: a parameter in a type may not have an
  // initializer.
  switch (p.kind()) {
    case TsFnParam::Kind::Ident:
      return emit_binding_ident(p.as_ident());
    case TsFnParam::Kind::Array:
      return emit_array_pat(p.as_array());
    case TsFnParam::Kind::Rest:
      return emit_rest_pat(p.as_rest());
    case TsFnParam::Kind::Object:
      return emit_object_pat(p.as_object());
  }
}

// Leaves the brackets to the caller, because signatures put `(` and `)` around the parameters
// while an index signature puts `[` and `]`.
void Emitter::emit_ts_fn_params(Span parent, const Vec<TsFnParam>& params) {
  emit_list(
      parent, &params, lf::CommaSeparated | lf::SpaceBetweenItems,
      [&](const TsFnParam& p) { emit_ts_fn_param(p); },
      [](const TsFnParam& p) { return span_of(p).hi; });
}

void Emitter::emit_ts_member_key(const Expr& key, bool computed) {
  // A computed key keeps its brackets, as in `[Symbol.iterator]`; without them the same expression
  // would be a different member name or no valid key at all.
  if (computed) {
    punct("[");
    emit_expr(key);
    punct("]");
  } else {
    emit_expr(key);
  }
}

void Emitter::emit_ts_type_elements(Span parent, const Vec<TsTypeElement>& members) {
  if (members.empty()) {
    line();
    // The level is raised only if the next pending key lies before the end of this body, so that
    // comments in an otherwise empty body are indented inside the braces. The bounds test has to
    // precede the indexing, as all keys may have been used up.
    if (!cfg.minify && next_key_ < keys_.size() && keys_[next_key_] < parent.hi.value) {
      wr.increase_indent();
      flush_inside(parent);
      wr.decrease_indent();
    }
    // Also reached in minified output, where the branch above is skipped.
    flush_inside(parent);
    return;
  }
  if (!cfg.minify) {
    wr.write_line();
    wr.increase_indent();
  }
  bool first = true;
  for (const TsTypeElement& m : members) {
    // Breaks the line between members and not after the last one, whose break comes from the block
    // below the loop.
    if (!first) line();
    first = false;
    emit_ts_type_element(m);
    semi();
    // Comes after the semicolon so that a comment behind a member stays behind its `;`, as in `a:
    // string; // note`.
    trailing(span_of(m).hi);
  }
  if (!cfg.minify) {
    // The comments after the last member, on its level.
    wr.write_line();
    flush_inside(parent);
    wr.decrease_indent();
    wr.write_line();
  }
  // Minified output skips the block above, so its remaining comments are flushed here, still ahead
  // of the caller's `}`.
  flush_inside(parent);
}

// Prints one member without its final `;`, which emit_ts_type_elements adds for all kinds alike.
void Emitter::emit_ts_type_element(const TsTypeElement& e) {
  switch (e.kind()) {
    case TsTypeElement::Kind::TsCallSignatureDecl: {
      const TsCallSignatureDecl& s = e.as_ts_call_signature_decl();
      leading(s.span.lo);
      if (s.type_params) emit_ts_type_param_decl(**s.type_params);
      punct("(");
      emit_ts_fn_params(s.span, s.params);
      punct(")");
      if (s.type_ann) {
        // Unlike the other members, a call signature has a space on both sides of the colon: `(x:
        // string) : T`.
        hard_space();
        punct(":");
        hard_space();
        emit_ts_type_ann(**s.type_ann);
      }
      return;
    }
    case TsTypeElement::Kind::TsConstructSignatureDecl: {
      const TsConstructSignatureDecl& s = e.as_ts_construct_signature_decl();
      leading(s.span.lo);
      kw("new");
      // As with constructor types, the space after `new` is printed only when type parameters
      // follow.
      if (s.type_params) {
        hard_space();
        emit_ts_type_param_decl(**s.type_params);
      }
      punct("(");
      emit_ts_fn_params(s.span, s.params);
      punct(")");
      if (s.type_ann) {
        punct(":");
        hard_space();
        emit_ts_type_ann(**s.type_ann);
      }
      return;
    }
    case TsTypeElement::Kind::TsPropertySignature: {
      const TsPropertySignature& s = e.as_ts_property_signature();
      leading(s.span.lo);
      if (s.readonly) {
        kw("readonly");
        hard_space();
      }
      emit_ts_member_key(*s.key, s.computed);
      if (s.optional) punct("?");
      if (s.type_ann) {
        punct(":");
        soft_space();
        emit_ts_type_ann(**s.type_ann);
      }
      return;
    }
    case TsTypeElement::Kind::TsGetterSignature: {
      const TsGetterSignature& s = e.as_ts_getter_signature();
      leading(s.span.lo);
      kw("get");
      hard_space();
      emit_ts_member_key(*s.key, s.computed);
      // A getter takes no parameters, so the parentheses are fixed.
      punct("(");
      punct(")");
      if (s.type_ann) {
        punct(":");
        soft_space();
        // Goes straight to the type inside the annotation, so the leading() of emit_ts_type_ann is
        // not run for this member.
        emit_ts_type(*s.type_ann->type_ann);
      }
      return;
    }
    case TsTypeElement::Kind::TsSetterSignature: {
      const TsSetterSignature& s = e.as_ts_setter_signature();
      leading(s.span.lo);
      kw("set");
      hard_space();
      emit_ts_member_key(*s.key, s.computed);
      punct("(");
      // A setter holds exactly one parameter, so no list is needed, and TypeScript allows it no
      // return type.
      emit_ts_fn_param(s.param);
      punct(")");
      return;
    }
    case TsTypeElement::Kind::TsMethodSignature: {
      const TsMethodSignature& s = e.as_ts_method_signature();
      leading(s.span.lo);
      emit_ts_member_key(*s.key, s.computed);
      // The mark sits between the key and the type parameters: `m?<T>(x: T): U`.
      if (s.optional) punct("?");
      if (s.type_params) emit_ts_type_param_decl(**s.type_params);
      punct("(");
      emit_ts_fn_params(s.span, s.params);
      punct(")");
      if (s.type_ann) {
        punct(":");
        soft_space();
        emit_ts_type_ann(**s.type_ann);
      }
      return;
    }
    case TsTypeElement::Kind::TsIndexSignature:
      return emit_ts_index_signature(e.as_ts_index_signature());
  }
}

void Emitter::emit_ts_index_signature(const TsIndexSignature& s) {
  leading(s.span.lo);
  if (s.readonly) {
    kw("readonly");
    // A bracket follows, so the tokens stay apart even without a space; before a property name,
    // `readonly` needs hard_space().
    soft_space();
  }
  punct("[");
  emit_ts_fn_params(s.span, s.params);
  punct("]");
  if (s.type_ann) {
    punct(":");
    soft_space();
    emit_ts_type_ann(**s.type_ann);
  }
}

void Emitter::emit_ts_param_prop(const TsParamProp& p) {
  leading(p.span.lo);
  emit_accessibility(p.accessibility);
  for (const Decorator& d : p.decorators) emit_decorator(d);
  // TypeScript requires the accessibility word before `override` and `override` before `readonly`,
  // so these steps cannot be swapped.
  if (p.is_override) {
    kw("override");
    hard_space();
  }
  if (p.readonly) {
    kw("readonly");
    hard_space();
  }
  // A parameter property is a plain name or a name with a default, as in `private x = 1`.
  // TypeScript does not allow destructuring here, so two branches are enough.
  if (p.param.is_ident()) {
    leading(p.param.as_ident().id.span.lo);
    emit_binding_ident(p.param.as_ident());
  } else {
    leading(p.param.as_assign().span.lo);
    emit_assign_pat(p.param.as_assign());
  }
}

// Plain parameters and parameter properties may be mixed, as in `constructor(a, private b)`. One
// list prints both kinds, so the commas come out right whichever stands next to which.
void Emitter::emit_constructor_params(Span parent, const Vec<ParamOrTsParamProp>& params) {
  emit_list(
      parent, &params, lf::CommaSeparated | lf::SpaceBetweenItems,
      [&](const ParamOrTsParamProp& p) {
        if (p.is_param())
          emit_param(p.as_param());
        else
          emit_ts_param_prop(p.as_ts_param_prop());
      },
      [](const ParamOrTsParamProp& p) { return span_of(p).hi; });
}

void Emitter::emit_ts_as_expr(const TsAsExpr& e) {
  leading(e.span.lo);
  // No parentheses are added around the operand. `(a = b) as T` needs them in the tree, since `a =
  // b as T` would apply the assertion to `b` alone.
  emit_expr(*e.expr);
  hard_space();
  kw("as");
  hard_space();
  emit_ts_type(*e.type_ann);
}

void Emitter::emit_ts_satisfies_expr(const TsSatisfiesExpr& e) {
  leading(e.span.lo);
  emit_expr(*e.expr);
  hard_space();
  kw("satisfies");
  hard_space();
  emit_ts_type(*e.type_ann);
}

// Both source forms print as `x as const`. The extra mark maps the word `const` to its source,
// five bytes before the end of the span. If `x as const` spans 10 to 20, the operand ends at 11
// and 15 is marked. If `<const>x` spans 10 to 18, the operand also ends at 18, so 13 fails the
// test and nothing is marked. The test for at least 5 keeps the subtraction from going below zero.
void Emitter::emit_ts_const_assertion(const TsConstAssertion& e) {
  leading(e.span.lo);
  emit_expr(*e.expr);
  hard_space();
  kw("as");
  hard_space();
  // `<const>x` has no `const` after the expression to map to.
  if (e.span.hi.value >= 5 && e.span.hi - 5 >= span_of(*e.expr).hi) mark(e.span.hi - 5);
  kw("const");
}

void Emitter::emit_ts_non_null_expr(const TsNonNullExpr& e) {
  leading(e.span.lo);
  // `new A()!` keeps its `()`: `new A!` reads as `new (A!)`.
  emit_expr_maybe_new(*e.expr);
  // A comment after an inner `!` is kept for this one: print it before it, where it was.
  flush_leading_below(e.span.hi.value);
  punct("!");
}

// Keeps the prefix form `<T>x` instead of turning it into `x as T`.
void Emitter::emit_ts_type_assertion(const TsTypeAssertion& e) {
  leading(e.span.lo);
  punct("<");
  emit_ts_type(*e.type_ann);
  punct(">");
  emit_expr(*e.expr);
}

void Emitter::emit_ts_instantiation(const TsInstantiation& e) {
  leading(e.span.lo);
  emit_expr(*e.expr);
  // The arguments are dereferenced without a test: this node, as in `f<string>` without a call,
  // must have them.
  emit_ts_type_param_instantiation(*e.type_args);
}

// ---------------------------------------------------------------- declarations

void Emitter::emit_ts_interface_decl(const TsInterfaceDecl& d) {
  leading(d.span.lo);
  if (d.declare) {
    kw("declare");
    hard_space();
  }
  kw("interface");
  hard_space();
  emit_ident(d.id);
  if (d.type_params) emit_ts_type_param_decl(**d.type_params);
  if (!d.extends.empty()) {
    hard_space();
    kw("extends");
    hard_space();
    emit_expr_with_type_args_list(d.span, d.extends);
  }
  soft_space();
  // The body has a span of its own, so comments between the heading and the `{` are handled at
  // this point, before the brace.
  leading(d.body.span.lo);
  punct("{");
  emit_ts_type_elements(d.body.span, d.body.body);
  punct("}");
}

void Emitter::emit_ts_type_alias_decl(const TsTypeAliasDecl& d) {
  leading(d.span.lo);
  if (d.declare) {
    kw("declare");
    hard_space();
  }
  kw("type");
  hard_space();
  emit_ident(d.id);
  if (d.type_params) emit_ts_type_param_decl(**d.type_params);
  soft_space();
  punct("=");
  soft_space();
  emit_ts_type(*d.type_ann);
  semi_of(d.span);
}

void Emitter::emit_ts_enum_decl(const TsEnumDecl& d) {
  leading(d.span.lo);
  if (d.declare) {
    kw("declare");
    hard_space();
  }
  // The words have a fixed order: `declare const enum E`.
  if (d.is_const) {
    kw("const");
    hard_space();
  }
  kw("enum");
  hard_space();
  emit_ident(d.id);
  soft_space();
  punct("{");
  emit_list(
      d.span, &d.members, lf::BreakLines | lf::CommaSeparated | lf::IndentItems,
      [&](const TsEnumMember& m) {
        leading(m.span.lo);
        // A member name that is not an identifier is a string and is printed as one, as in `"a-b"
        // = 1`. A member without an initializer prints just its name, which leaves its value to
        // TypeScript's numbering.
        if (m.id.is_ident())
          emit_ident(m.id.as_ident());
        else
          emit_str_lit(m.id.as_str());
        if (m.init) {
          soft_space();
          punct("=");
          soft_space();
          emit_expr(**m.init);
        }
      },
      [](const TsEnumMember& m) { return m.span.hi; });
  punct("}");
}

void Emitter::emit_ts_module_decl(const TsModuleDecl& d) {
  leading(d.span.lo);
  mark_lo(d.span);
  if (d.declare) {
    kw("declare");
    hard_space();
  }
  // `declare global` prints the keyword in place of the name. The identifier's start is still
  // marked, so the position is not lost from the mapping.
  if (d.global) {
    if (d.id.is_ident()) mark_lo(d.id.as_ident().span);
    kw("global");
  } else {
    // The keyword follows from the kind of name, not from the source text: a string gives `module
    // "m"` and an identifier gives `namespace N`.
    kw(d.id.is_str() ? "module" : "namespace");
    hard_space();
    if (d.id.is_ident())
      emit_ident(d.id.as_ident());
    else
      emit_str_lit(d.id.as_str());
  }
  // A declaration may end without a block, as in `declare module "m";`. The return also protects
  // the dereference of the body below.
  if (!d.body) {
    semi();
    return;
  }
  // `namespace A.B.C {}` is stored as nested declarations: A's body is the declaration of B, whose
  // body is that of C, whose body is the block. The loop prints `.B` and `.C` and stops at the
  // block. The pointer only borrows from the tree and owns nothing.
  const TsNamespaceBody* body = &*d.body;
  while (body->is_ts_namespace_decl()) {
    const TsNamespaceDecl& n = body->as_ts_namespace_decl();
    punct(".");
    emit_ident(n.id);
    body = &*n.body;
  }
  soft_space();
  emit_ts_module_block(body->as_ts_module_block());
}

void Emitter::emit_ts_module_block(const TsModuleBlock& b) {
  leading(b.span.lo);
  punct("{");
  // The level is raised by hand, and the list format has no IndentItems, so that it also covers
  // the comments flushed after the list.
  wr.increase_indent();
  // Exported namespaces nest through module items, past the statement guard.
  bool past_prologue = false;
  // One prologue flag serves all items of this block and starts afresh for each nested block.
  ensure_sufficient_stack([&] {
    emit_list(
        b.span, &b.body, lf::BreakLines | lf::NoClosingLineBreak,
        [&](const ModuleItem& item) { emit_module_item(item, past_prologue); },
        [](const ModuleItem& item) { return span_of(item).hi; });
    flush_inside(b.span);
  });
  wr.decrease_indent();
  punct("}");
}

void Emitter::emit_ts_import_equals_decl(const TsImportEqualsDecl& d) {
  leading(d.span.lo);
  if (d.is_export) {
    kw("export");
    hard_space();
  }
  kw("import");
  hard_space();
  if (d.is_type_only) {
    kw("type");
    hard_space();
  }
  emit_ident(d.id);
  soft_space();
  punct("=");
  soft_space();
  // Two forms share the heading: an alias of a name, `import a = B.C`, and an external module,
  // `import a = require("m")`.
  if (d.module_ref.is_ts_entity_name()) {
    const TsEntityName& n = d.module_ref.as_ts_entity_name();
    leading(span_of(n).lo);
    emit_ts_entity_name(n);
  } else {
    const TsExternalModuleRef& r = d.module_ref.as_ts_external_module_ref();
    leading(r.span.lo);
    kw("require");
    punct("(");
    emit_str_lit(r.expr);
    punct(")");
  }
  semi_of(d.span);
}

void Emitter::emit_ts_export_assignment(const TsExportAssignment& d) {
  leading(d.span.lo);
  kw("export");
  // `export =` needs no space to be read correctly, unlike `export as namespace N`, where words
  // follow one another.
  soft_space();
  punct("=");
  soft_space();
  emit_expr(*d.expr);
  semi_of(d.span);
}

void Emitter::emit_ts_namespace_export_decl(const TsNamespaceExportDecl& d) {
  leading(d.span.lo);
  kw("export");
  hard_space();
  kw("as");
  hard_space();
  kw("namespace");
  hard_space();
  emit_ident(d.id);
  semi_of(d.span);
}

}  // namespace quarn::codegen
