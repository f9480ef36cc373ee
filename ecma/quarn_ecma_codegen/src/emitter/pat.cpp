// Patterns: array, object, rest and assignment patterns and binding names.

#include "emitter/parts.h"

namespace quarn::codegen {

// Patterns nest without limit, as in `[[[a]]]`, and each level comes back through here, so the
// stack is checked on every entry. Comments after the pattern are taken once, whatever its kind.
void Emitter::emit_pat(const Pat& p) {
  ensure_sufficient_stack([&] { emit_pat_inner(p); });
  if (comments) trailing(span_of(p).hi);
}

// Meant to be reached through emit_pat, which adds the stack check and the trailing comments.
void Emitter::emit_pat_inner(const Pat& p) {
  switch (p.kind()) {
    case Pat::Kind::Ident:
      return emit_binding_ident(p.as_ident());
    case Pat::Kind::Array:
      return emit_array_pat(p.as_array());
    case Pat::Kind::Rest:
      return emit_rest_pat(p.as_rest());
    case Pat::Kind::Object:
      return emit_object_pat(p.as_object());
    case Pat::Kind::Assign:
      return emit_assign_pat(p.as_assign());
    case Pat::Kind::Invalid:
      return emit_invalid(p.as_invalid().span);
    // An assignment target can be an expression instead of a new binding, as in `[a.b] = c`.
    case Pat::Kind::Expr:
      return emit_expr(*p.as_expr());
  }
}

void Emitter::emit_array_pat(const ArrayPat& p) {
  leading(p.span.lo);
  mark_lo(p.span);
  punct("[");
  uint32_t format = lf::CommaSeparated | lf::SpaceBetweenItems | lf::NoSpaceWhenEmpty;
  // An empty element is a hole. A hole at the end needs one more comma, because a single trailing
  // comma adds no element: for `a` and a hole, `[a, ]` would read back as one element, `[a, ,]` as
  // two.
  if (!p.elems.empty() && !p.elems.back()) format |= lf::AlwaysTrailingComma;
  emit_list(
      p.span, &p.elems, format,
      [&](const Option<Pat>& el) {
        if (el) emit_pat(*el);
      },
      [](const Option<Pat>& el) { return el ? span_of(*el).hi : BytePos(); });
  // When a question mark or type follows, the span's end no longer stands for the bracket, so the
  // flush is made only without them.
  if (!p.optional && !p.type_ann) flush_inside(p.span);
  punct("]");
  if (p.optional) punct("?");
  if (p.type_ann) {
    punct(":");
    hard_space();
    emit_ts_type_ann(**p.type_ann);
  }
  mark_hi(p.span);
}

// The dots carry their own source position, separate from the pattern's. A type comes after the
// whole argument, as in `...a: T[]`.
void Emitter::emit_rest_pat(const RestPat& p) {
  leading(p.span.lo);
  wr.write_punct(p.dot3_token, "...");
  emit_pat(*p.arg);
  if (p.type_ann) {
    punct(":");
    soft_space();
    emit_ts_type_ann(**p.type_ann);
  }
}

void Emitter::emit_object_pat(const ObjectPat& p) {
  leading(p.span.lo);
  mark_lo(p.span);
  punct("{");
  emit_list(
      p.span, &p.props,
      lf::CommaSeparated | lf::SpaceInsideBrackets | lf::SpaceBetweenItems | lf::NoSpaceWhenEmpty,
      [&](const ObjectPatProp& prop) {
        switch (prop.kind()) {
          case ObjectPatProp::Kind::KeyValue: {
            const KeyValuePatProp& kv = prop.as_key_value();
            Span span = span_of(kv);
            leading(span.lo);
            mark_lo(span);
            // In `{ a: b }` the key is only a property name. The value goes back through emit_pat,
            // so it may be a nested pattern or carry a default.
            emit_prop_name(kv.key);
            punct(":");
            soft_space();
            emit_pat(*kv.value);
            mark_hi(span);
            return;
          }
          case ObjectPatProp::Kind::Assign: {
            // In `{ a = 1 }` the key is both the property read and the name bound. Without a
            // default only the name is printed.
            const AssignPatProp& a = prop.as_assign();
            leading(a.span.lo);
            mark_lo(a.span);
            emit_binding_ident(a.key);
            if (a.value) {
              soft_space();
              punct("=");
              soft_space();
              emit_expr(**a.value);
            }
            mark_hi(a.span);
            return;
          }
          case ObjectPatProp::Kind::Rest:
            return emit_rest_pat(prop.as_rest());
        }
      },
      [](const ObjectPatProp& prop) { return span_of(prop).hi; });
  // The same rule as for arrays: the flush relies on the span ending at the brace.
  if (!p.optional && !p.type_ann) flush_inside(p.span);
  punct("}");
  if (p.optional) punct("?");
  if (p.type_ann) {
    punct(":");
    hard_space();
    emit_ts_type_ann(**p.type_ann);
  }
  mark_hi(p.span);
}

// The left side is printed through emit_pat, so comments that trail it come out before the equals
// sign.
void Emitter::emit_assign_pat(const AssignPat& p) {
  leading(p.span.lo);
  mark_lo(p.span);
  emit_pat(*p.left);
  soft_space();
  punct("=");
  soft_space();
  emit_expr(*p.right);
  mark_hi(p.span);
}

// A type follows the name directly, as in `a: T`, so a default value in emit_assign_pat lands
// after the type: `a: T = 1`.
void Emitter::emit_binding_ident(const BindingIdent& b) {
  emit_ident(b.id);
  if (b.type_ann) {
    punct(":");
    soft_space();
    emit_ts_type_ann(**b.type_ann);
  }
}

}  // namespace quarn::codegen
