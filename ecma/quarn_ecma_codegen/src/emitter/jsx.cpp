// JSX: elements, names, attributes, children, fragments and expression
// containers.

#include "emitter/parts.h"
#include "quarn/common/utf8.h"

namespace quarn::codegen {

// Prints JSX elements, fragments, names, attributes and children. Elements and fragments share
// emit_jsx_children, which calls back into them for nested markup and into emit_expr for code in
// braces. Nested elements and nested fragments each pass a stack guard on the way down, so deep
// markup does not exhaust the stack. Children are written with no separators, because added space
// could become part of the text. Attribute strings and text hold decoded values, which are turned
// back into source form when printed.
void Emitter::emit_jsx_element(const JSXElement& e) {
  ensure_sufficient_stack([&] { emit_jsx_element_inner(e); });
}

void Emitter::emit_jsx_element_inner(const JSXElement& e) {
  emit_jsx_opening_element(e.opening);
  emit_jsx_children(e.span, e.children);
  // The closing tag depends on this field and the slash in the opening tag on `self_closing`, so
  // the two must agree in the tree.
  if (e.closing) {
    punct("</");
    emit_jsx_element_name(e.closing->name);
    punct(">");
  }
}

void Emitter::emit_jsx_opening_element(const JSXOpeningElement& e) {
  punct("<");
  emit_jsx_element_name(e.name);
  if (e.type_args) emit_ts_type_param_instantiation(**e.type_args);
  if (!e.attrs.empty()) {
    hard_space();
    bool first = true;
    for (const JSXAttrOrSpread& a : e.attrs) {
      if (!first) hard_space();
      first = false;
      if (a.is_spread_element()) {
        punct("{");
        emit_spread_element(a.as_spread_element());
        punct("}");
      } else {
        const JSXAttr& attr = a.as_jsx_attr();
        if (attr.name.is_ident())
          emit_ident_name(attr.name.as_ident());
        else
          emit_jsx_namespaced_name(attr.name.as_jsx_namespaced_name());
        if (attr.value) {
          punct("=");
          emit_jsx_attr_value(*attr.value);
        }
      }
      // Comments after an attribute are printed inside the tag, where they are still comments;
      // after the `>` they would be read as text.
      if (comments) emit_trailing_comments(span_of(a).hi, false);
    }
  }
  flush_inside(e.span);
  if (e.self_closing) punct("/");
  punct(">");
}

void Emitter::emit_jsx_element_name(const JSXElementName& n) {
  switch (n.kind()) {
    case JSXElementName::Kind::Ident:
      return emit_ident(n.as_ident());
    case JSXElementName::Kind::JSXMemberExpr:
      return emit_jsx_member_expr(n.as_jsx_member_expr());
    case JSXElementName::Kind::JSXNamespacedName:
      return emit_jsx_namespaced_name(n.as_jsx_namespaced_name());
  }
}

void Emitter::emit_jsx_member_expr(const JSXMemberExpr& m) {
  // The object nests to the left: `a.b.c` is the object `a.b` with the property `c`. The inner
  // call prints `a.b`, and then `.c` is added. Each level passes the stack guard, since this
  // recursion does not go through emit_expr.
  if (m.obj.is_jsx_member_expr())
    ensure_sufficient_stack([&] { emit_jsx_member_expr(*m.obj.as_jsx_member_expr()); });
  else
    emit_ident(m.obj.as_ident());
  punct(".");
  emit_ident_name(m.prop);
}

void Emitter::emit_jsx_namespaced_name(const JSXNamespacedName& n) {
  emit_ident_name(n.ns);
  punct(":");
  emit_ident_name(n.name);
}

void Emitter::emit_jsx_expr_container(const JSXExprContainer& c) {
  punct("{");
  if (c.expr.is_expr()) emit_expr(*c.expr.as_expr());
  flush_inside(c.span);
  punct("}");
}

void Emitter::emit_jsx_fragment(const JSXFragment& f) {
  punct("<>");
  emit_jsx_children(f.span, f.children);
  punct("</>");
}

// JSX attribute strings have entities but no escapes: written from the
// value, `&` must become an entity again.
void Emitter::emit_jsx_attr_str(const Str& s) {
  commit();
  leading(s.span.lo);
  mark_lo(s.span);
  // The source text, quotes included, is reused outside minified output, unless only ASCII is
  // allowed and it holds other characters.
  if (!cfg.minify && s.raw && (!cfg.ascii_only || is_ascii(s.raw->str()))) {
    wr.write_str_lit({}, s.raw->str());
    return;
  }
  std::string_view v = s.value.str();
  // Single quotes are used only if the value has a double quote and no single one: `a"b` becomes
  // 'a"b'. A value with both, such as `it's "x"`, gets double quotes and prints as "it's
  // &quot;x&quot;".
  char quote =
      v.find('"') != std::string_view::npos && v.find('\'') == std::string_view::npos ? '\'' : '"';
  std::string t(1, quote);
  for (size_t i = 0; i < v.size();) {
    size_t at = i;
    size_t len = 0;
    char32_t c = decode_utf8(v, i, len);
    // Moves on by at least one byte, so the loop ends even if decoding reports a length of zero.
    i += len ? len : 1;
    if (c == '&') {
      t += "&amp;";
    } else if (c == static_cast<char32_t>(quote)) {
      // Always the entity for a double quote: single quotes are chosen only for a value that
      // contains none, so this case cannot arise with them.
      t += "&quot;";
    } else if (cfg.ascii_only && c >= 0x80) {
      // Writes the code point in decimal: `é`, U+00E9, becomes `&#233;`.
      t += "&#";
      t += std::to_string(static_cast<uint32_t>(c));
      t += ';';
    } else {
      // Copies the original bytes of the character instead of encoding it again.
      t.append(v.substr(at, i - at));
    }
  }
  t += quote;
  wr.write_str_lit({}, t);
}

void Emitter::emit_jsx_attr_value(const JSXAttrValue& v) {
  switch (v.kind()) {
    case JSXAttrValue::Kind::Lit:
      // Strings go to the entity-writing printer, while other literals print as they do in
      // expressions.
      if (v.as_lit().is_str()) return emit_jsx_attr_str(v.as_lit().as_str());
      return emit_lit(v.as_lit());
    case JSXAttrValue::Kind::JSXExprContainer:
      return emit_jsx_expr_container(v.as_jsx_expr_container());
    case JSXAttrValue::Kind::JSXElement:
      return emit_jsx_element(*v.as_jsx_element());
    case JSXAttrValue::Kind::JSXFragment:
      return emit_jsx_fragment(v.as_jsx_fragment());
  }
}

void Emitter::emit_jsx_children(Span parent, const Vec<JSXElementChild>& children) {
  (void)parent;
  for (const JSXElementChild& c : children) {
    switch (c.kind()) {
      case JSXElementChild::Kind::JSXText: {
        // The value is decoded text: "&lt;" in the source is "<" here.
        std::string buf;
        wr.write_str_lit(c.as_jsx_text().span,
                         jsx_text_for_print(c.as_jsx_text().value.str(), buf));
        break;
      }
      case JSXElementChild::Kind::JSXExprContainer:
        emit_jsx_expr_container(c.as_jsx_expr_container());
        break;
      case JSXElementChild::Kind::JSXSpreadChild:
        punct("{");
        punct("...");
        emit_expr(*c.as_jsx_spread_child().expr);
        flush_inside(c.as_jsx_spread_child().span);
        punct("}");
        break;
      case JSXElementChild::Kind::JSXElement:
        // No guard is set here because emit_jsx_element brings its own.
        emit_jsx_element(*c.as_jsx_element());
        break;
      // Nested fragments recurse here directly, not through emit_expr.
      case JSXElementChild::Kind::JSXFragment:
        ensure_sufficient_stack([&] { emit_jsx_fragment(c.as_jsx_fragment()); });
        break;
    }
  }
}

}  // namespace quarn::codegen
