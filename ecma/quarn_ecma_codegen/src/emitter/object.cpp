// Object literals, properties, property names and spread elements.

#include "emitter/parts.h"
#include "quarn/ecma/codegen/escape.h"

namespace quarn::codegen {

// Prints one property per line when not minifying, and everything on one line otherwise. An empty
// object without comments stays `{}` in both modes.
void Emitter::emit_object_lit(const ObjectLit& o) {
  leading(o.span.lo);
  mark_lo(o.span);
  punct("{");
  uint32_t compact =
      lf::CommaSeparated | lf::SpaceInsideBrackets | lf::SpaceBetweenItems | lf::NoSpaceWhenEmpty;
  // A comment inside an otherwise empty object also opens it up, so that the comment gets lines of
  // its own.
  bool multi = !cfg.minify && (!o.props.empty() || has_comment_before_close(o.span));
  auto list = [&](uint32_t format) __attribute__((always_inline)) {
    emit_list(
        o.span, &o.props, format,
        [&](const PropOrSpread& p) {
          if (p.is_spread())
            emit_spread_element(p.as_spread());
          else
            emit_prop(*p.as_prop());
        },
        [](const PropOrSpread& p) { return span_of(p).hi; });
  };
  // Each format constant in its own copy of the list.
  if (multi) {
    wr.write_line();
    list(compact | lf::BreakLines | lf::IndentItems);
    wr.write_line();
  } else {
    list(compact);
  }
  // Comments still waiting inside the object must come out before the brace, or they would end up
  // after it.
  flush_inside(o.span);
  mark_hi_minus_one(o.span);
  punct("}");
}

// Numbers count as words too: `get 1(){}` without its space would read as a method named `get1`. A
// string starts with a quote and a computed name with a bracket, so both may touch the keyword.
bool prop_name_is_word(const PropName& k) {
  return !k.is_str() && !k.is_computed();
}

void Emitter::emit_prop(const Prop& p) {
  switch (p.kind()) {
    case Prop::Kind::Shorthand:
      return emit_ident(p.as_shorthand());
    case Prop::Kind::KeyValue: {
      const KeyValueProp& kv = p.as_key_value();
      Span ks = span_of(kv.key);
      Span vs = span_of(*kv.value);
      leading(ks.lo);
      // A dummy span means the key has no source position. The property is then marked at its
      // value's start, if that has one. The key's end is marked only when the value has no
      // position.
      if (!ks.is_dummy()) {
        mark_lo(ks);
        emit_prop_name(kv.key);
        if (vs.is_dummy()) mark_hi(ks);
      } else {
        emit_prop_name(kv.key);
      }
      punct(":");
      soft_space();
      if (ks.is_dummy() && !vs.is_dummy()) mark_lo(vs);
      emit_expr(*kv.value);
      return;
    }
    // The form `{ a = 1 }` is valid only where the object is read as an assignment pattern.
    case Prop::Kind::Assign: {
      const AssignProp& a = p.as_assign();
      leading(a.span.lo);
      mark_lo(a.span);
      emit_ident(a.key);
      punct("=");
      emit_expr(*a.value);
      return;
    }
    // Both accessors share the head up to the opening parenthesis and differ only in parameters,
    // return type and body. A missing body leaves just the signature.
    case Prop::Kind::Getter:
    case Prop::Kind::Setter: {
      bool getter = p.is_getter();
      Span span = getter ? p.as_getter().span : p.as_setter().span;
      const PropName& key = getter ? p.as_getter().key : p.as_setter().key;
      leading(span.lo);
      mark_lo(span);
      kw(getter ? "get" : "set");
      // Minified output drops the space where the key cannot merge with the keyword, as in
      // `get"a"(){}`.
      if (!cfg.minify || prop_name_is_word(key)) hard_space();
      emit_prop_name(key);
      soft_space();
      punct("(");
      if (getter) {
        punct(")");
        // The tree keeps a getter's return type; TypeScript output keeps it.
        if (p.as_getter().type_ann) {
          punct(":");
          soft_space();
          emit_ts_type_ann(**p.as_getter().type_ann);
        }
        soft_space();
        if (p.as_getter().body) emit_block_stmt(*p.as_getter().body);
      } else {
        const SetterProp& s = p.as_setter();
        // TypeScript allows a `this` parameter ahead of the value, so it is printed first with its
        // own comma.
        if (s.this_param) {
          emit_pat(*s.this_param);
          punct(",");
          soft_space();
        }
        emit_pat(*s.param);
        punct(")");
        if (s.body) emit_block_stmt(*s.body);
      }
      return;
    }
    case Prop::Kind::Method: {
      const MethodProp& m = p.as_method();
      const Function& f = *m.function;
      leading(f.span.lo);
      mark_lo(f.span);
      // The modifiers have a fixed order, as in `async *a() {}`: keyword, star, then name.
      if (f.is_async) {
        kw("async");
        hard_space();
      }
      if (f.is_generator) punct("*");
      emit_prop_name(m.key);
      soft_space();
      emit_function_tail(f);
      return;
    }
  }
}

// Property names may be reserved words and need not be bindings, so plain names have their own
// path here instead of going through emit_ident.
void Emitter::emit_prop_name(const PropName& p) {
  switch (p.kind()) {
    case PropName::Kind::Ident: {
      const IdentName& i = p.as_ident();
      if (!cfg.ascii_only) return emit_ident_name(i);
      leading(i.span.lo);
      // Pending output has to be written before the mark, so that the mark falls on the name
      // itself.
      commit();
      mark_lo(i.span);
      std::string_view text = i.sym.str();
      if (i.sym.has_backslash() && !wr.can_ignore_invalid_unicodes() &&
          collapse_backslash_nul(text, scratch_))
        text = scratch_;
      // The result goes to scratch2_ because text may still be a view into scratch_ from the step
      // above. Using one buffer for both would overwrite the input while it is read.
      if (escape_ident_ascii_only(text, true, cfg.target, scratch2_)) text = scratch2_;
      wr.write_symbol({}, text);
      return;
    }
    case PropName::Kind::Str:
      return emit_str_lit(p.as_str());
    case PropName::Kind::Num:
      return emit_num_lit(p.as_num());
    case PropName::Kind::BigInt:
      return emit_big_int(p.as_big_int());
    case PropName::Kind::Computed: {
      const ComputedPropName& c = p.as_computed();
      mark_lo(c.span);
      punct("[");
      emit_expr(*c.expr);
      // Comments left inside a computed name are written before its closing bracket.
      flush_inside(c.span);
      punct("]");
      mark_hi(c.span);
      return;
    }
  }
}

void Emitter::emit_spread_element(const SpreadElement& s) {
  Span span = span_of(s);
  if (comments) leading(span.lo);
  mark_lo(span);
  punct("...");
  emit_expr(*s.expr);
  mark_hi(span);
}

}  // namespace quarn::codegen
