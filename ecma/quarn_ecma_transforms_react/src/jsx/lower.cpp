#include "jsx/jsx_pass.h"
#include "jsx/text.h"
#include "nodes.h"
#include "quarn/common/handler.h"
#include "quarn/common/hygiene.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::transforms::react {

namespace {

using ast::Box;
using ast::Expr;
using ast::Vec;

const char kNamespaceError[] =
    "JSX Namespace is disabled by default because react does not support it yet. You can "
    "specify jsc.transform.react.throwIfNamespace to false to override default behavior";

// Made once for the process: atoms made during a compilation are interned anew in each.
const Atom kChildren("children");
const Atom kJsxLocal("_jsx");
const Atom kJsxsLocal("_jsxs");
const Atom kJsxDevLocal("_jsxDEV");
const Atom kFragmentLocal("_Fragment");
const Atom kCreateElementLocal("_createElement");

void emit_error(Span span, std::string_view message) {
  HANDLER.get().struct_span_err(span, message).emit();
}

// The pure annotation goes at the call's start; a generated node, and a call
// at the program's start (where the runtime import is put), get a position
// of their own for it.
Span annotate_pure(JsxPass& pass, Span span) {
  // Without a comment store there is nothing to attach, so the span keeps its own position.
  Comments* comments = pass.comments_store();
  if (!comments) return span;
  // Only `lo` is replaced. The comment is keyed by this position, so callers must give the
  // returned span, not the element's, to the call they build.
  if (span.lo.value == 0 || span.lo == pass.program_start) span.lo = dummy_with_cmt().lo;
  comments->add_pure_comment(span.lo);
  return span;
}

// Fills the slot once and hands out the same identifier from then on, so all calls in a program
// refer to one binding. A slot that is still empty means that the helper was not needed.
Box<Expr> local(std::optional<ast::Ident>& slot, Atom name) {
  if (!slot) slot = ast::ident_new_private(name, Span());
  return nodes::ident_expr(*slot);
}

// The development and production names share one slot; whichever is asked for first stays for the
// rest of the pass.
Box<Expr> jsx_local(JsxPass& pass) {
  return local(pass.jsx_local, pass.development ? kJsxDevLocal : kJsxLocal);
}

// Looks at the first byte only: "div" is true, while "Foo", "_x", "$x" and names that start with a
// non-ASCII letter are false and become variable references.
bool starts_lower(Atom sym) {
  std::string_view s = sym.str();
  return !s.empty() && s[0] >= 'a' && s[0] <= 'z';
}

Atom namespaced_text(const ast::JSXNamespacedName& n) {
  return Atom(n.ns.sym.to_string() + ":" + n.name.sym.to_string());
}

// Builds the object of a member name from the left: `a.b.c` recurses down to `a` and wraps it on
// the way back. Lower-case identifiers stay references here, since `<a.b>` reads a property of the
// variable `a`, not of a tag.
Box<Expr> jsx_object_to_expr(ast::JSXObject obj) {
  if (ast::Ident* id = obj.get_ident()) {
    if (id->sym == "this") return nodes::boxed(Expr(ast::ThisExpr(id->span)));
    return nodes::ident_expr(std::move(*id));
  }
  ast::JSXMemberExpr& m = *obj.as_jsx_member_expr();
  // The depth of this recursion follows the source text, so it goes through `ast::deep`, as does
  // the nesting of elements below.
  Box<Expr> inner = ast::deep([&] { return jsx_object_to_expr(std::move(m.obj)); });
  return nodes::boxed(Expr(ast::MemberExpr(m.span, std::move(inner), ast::MemberProp(m.prop))));
}

// `<div>` gives the string "div", `<Foo>` the identifier `Foo`, `<a.b>` a member expression and
// `<a:b>` the string "a:b".
Box<Expr> element_name_to_expr(JsxPass& pass, ast::JSXElementName name) {
  if (ast::Ident* id = name.get_ident()) {
    // Must come before the lower-case test, which would turn `this` into the string "this".
    if (id->sym == "this") return nodes::boxed(Expr(ast::ThisExpr(id->span)));
    if (starts_lower(id->sym)) return nodes::boxed(nodes::str_expr(id->sym, id->span));
    return nodes::ident_expr(std::move(*id));
  }
  if (ast::JSXMemberExpr* m = name.get_jsx_member_expr()) {
    Box<Expr> obj = jsx_object_to_expr(std::move(m->obj));
    return nodes::boxed(Expr(ast::MemberExpr(m->span, std::move(obj), ast::MemberProp(m->prop))));
  }
  const ast::JSXNamespacedName& n = name.as_jsx_namespaced_name();
  // The error is reported and lowering goes on with the joined string, so the caller still gets a
  // complete call.
  if (pass.throw_if_namespace) emit_error(n.span, kNamespaceError);
  return nodes::boxed(nodes::str_expr(namespaced_text(n), n.span));
}

// Decides between a single value and an array for the automatic runtime. A lone spread child
// counts as static because `...xs` cannot stand as a bare property value, only inside an array.
bool is_static_children(const Vec<ast::JSXElementChild>& children) {
  size_t count = count_rendered_children(children);
  return count > 1 || (count == 1 && children[0].is_jsx_spread_child());
}

// Gives nullopt for a child that renders nothing, such as indentation between elements or an empty
// `{}`; `lower_children` then leaves it out.
std::optional<ast::ExprOrSpread> lower_jsx_child(JsxPass& pass, ast::JSXElementChild child) {
  switch (child.kind()) {
    case ast::JSXElementChild::Kind::JSXText: {
      const ast::JSXText& text = child.as_jsx_text();
      std::string_view raw = text.value.str();
      // Most texts are the line breaks and indentation between elements.
      if (is_blank_jsx_text(raw)) return std::nullopt;
      // Text on one line without tabs is its own value: no new string, no new atom.
      bool one_line = true;
      for (char c : raw)
        if (c == '\n' || c == '\t') {
          one_line = false;
          break;
        }
      if (one_line) {
        if (raw.empty()) return std::nullopt;
        return nodes::arg(nodes::boxed(nodes::str_expr(text.value, text.span)));
      }
      // Normalizing can leave nothing of a text, so emptiness is tested again on the result.
      std::string value = normalize_jsx_text(raw);
      if (value.empty()) return std::nullopt;
      return nodes::arg(nodes::boxed(nodes::str_expr(Atom(value), text.span)));
    }
    case ast::JSXElementChild::Kind::JSXExprContainer: {
      ast::JSXExprContainer& c = child.as_jsx_expr_container();
      // A container holding only a comment has no expression and adds no argument.
      if (!c.expr.is_expr()) return std::nullopt;
      return nodes::arg(std::move(c.expr.as_expr()));
    }
    case ast::JSXElementChild::Kind::JSXSpreadChild: {
      ast::JSXSpreadChild& s = child.as_jsx_spread_child();
      // Keeps the spread, so the child becomes `...xs` in the argument list or in the children
      // array.
      return ast::ExprOrSpread(s.span, std::move(s.expr));
    }
    case ast::JSXElementChild::Kind::JSXElement: {
      ast::JSXElement el = std::move(*child.as_jsx_element());
      return nodes::arg(
          nodes::boxed(ast::deep([&] { return lower_jsx_element(pass, std::move(el)); })));
    }
    case ast::JSXElementChild::Kind::JSXFragment: {
      ast::JSXFragment frag = std::move(child.as_jsx_fragment());
      return nodes::arg(
          nodes::boxed(ast::deep([&] { return lower_jsx_fragment(pass, std::move(frag)); })));
    }
  }
  QUARN_UNREACHABLE();
}

// Keeps source order and leaves no holes for dropped children. The result can be shorter than the
// input, so later choices must use its size.
Vec<ast::ExprOrSpread> lower_children(JsxPass& pass, Vec<ast::JSXElementChild>& children) {
  Vec<ast::ExprOrSpread> out;
  for (ast::JSXElementChild& child : children)
    if (auto lowered = lower_jsx_child(pass, std::move(child))) out.push_back(std::move(*lowered));
  return out;
}

// Array elements are optional because a literal may have holes; none are made here. Spread
// children stay spread, as in `[a, ...xs]`.
Box<Expr> children_array(Vec<ast::ExprOrSpread> children) {
  Vec<ast::Option<ast::ExprOrSpread>> elems;
  elems.reserve(children.size());
  for (ast::ExprOrSpread& c : children) elems.push_back(std::move(c));
  return nodes::boxed(ast::build::expr_array({.elems = std::move(elems)}));
}

// Object-literal spreads contribute their own properties.
void push_spread(Vec<ast::PropOrSpread>& props, ast::SpreadElement spread) {
  // `{...{a: 1}}` puts `a: 1` straight into the props at the same place, so properties written
  // later still override it.
  if (ast::ObjectLit* obj = spread.expr->get_object()) {
    props.append(std::move(obj->props));
    return;
  }
  props.push_back(ast::PropOrSpread(std::move(spread)));
}

// Names that are not valid identifiers become quoted keys: `data-id` gives "data-id" and `a:b`
// gives "a:b".
ast::PropName jsx_attr_name_to_prop_name(const ast::JSXAttrName& name) {
  if (const ast::IdentName* id = name.get_ident()) {
    if (id->sym.str().find('-') != std::string_view::npos)
      return ast::PropName(nodes::str(id->sym, id->span));
    return nodes::ident_key(id->sym, id->span);
  }
  const ast::JSXNamespacedName& n = name.as_jsx_namespaced_name();
  return ast::PropName(nodes::str(namespaced_text(n), n.span));
}

Box<Expr> string_value(const ast::Str& s) {
  std::string_view text = s.value.str();
  // Only control characters below 14 change; most values have none and keep their atom.
  bool plain = true;
  // The cast matters where `char` is signed: bytes of non-ASCII text would be negative there and
  // count as below 14.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 14) {
      plain = false;
      break;
    }
  if (plain) return nodes::boxed(nodes::str_expr(s.value, s.span));
  return nodes::boxed(nodes::str_expr(Atom(normalize_attr_string(text)), s.span));
}

// Only strings need their text normalized; other literals pass through as they are.
Box<Expr> lit_value(ast::Lit lit) {
  if (const ast::Str* s = lit.get_str()) return string_value(*s);
  return nodes::boxed(Expr(std::move(lit)));
}

// Builds a property for the classic runtime. `<a b />` gives `b: true`, with the literal placed at
// the key's span, and elements or fragments used as values are lowered here rather than on a later
// visit.
ast::PropOrSpread attr_to_prop(JsxPass& pass, ast::JSXAttr attr) {
  ast::PropName key = jsx_attr_name_to_prop_name(attr.name);
  if (!attr.value)
    return nodes::key_value(std::move(key),
                            nodes::boxed(nodes::bool_expr(true, ast::span_of(key))));
  ast::JSXAttrValue& v = *attr.value;
  Box<Expr> value;
  switch (v.kind()) {
    case ast::JSXAttrValue::Kind::Lit:
      value = lit_value(std::move(v.as_lit()));
      break;
    case ast::JSXAttrValue::Kind::JSXExprContainer: {
      ast::JSXExprContainer& c = v.as_jsx_expr_container();
      // `b={}` is treated as impossible at this point, so it ends in an internal error and not in
      // a diagnostic.
      if (!c.expr.is_expr())
        internal_error("internal error: entered unreachable code: attr_to_prop(JSXEmptyExpr)");
      value = std::move(c.expr.as_expr());
      break;
    }
    case ast::JSXAttrValue::Kind::JSXElement: {
      ast::JSXElement el = std::move(*v.as_jsx_element());
      value = nodes::boxed(ast::deep([&] { return lower_jsx_element(pass, std::move(el)); }));
      break;
    }
    case ast::JSXAttrValue::Kind::JSXFragment: {
      ast::JSXFragment frag = std::move(v.as_jsx_fragment());
      value = nodes::boxed(ast::deep([&] { return lower_jsx_fragment(pass, std::move(frag)); }));
      break;
    }
  }
  return nodes::key_value(std::move(key), std::move(value));
}

// The automatic runtime's value; elements and fragments stay JSX and are
// lowered when the finished call is visited.
ast::Option<Box<Expr>> lower_attr_value(ast::JSXAttrValue v) {
  switch (v.kind()) {
    case ast::JSXAttrValue::Kind::Lit:
      return lit_value(std::move(v.as_lit()));
    case ast::JSXAttrValue::Kind::JSXExprContainer: {
      ast::JSXExprContainer& c = v.as_jsx_expr_container();
      // The only case that gives None: the attribute was written with an empty container, as in
      // `a={}`.
      if (!c.expr.is_expr()) return ast::None;
      return std::move(c.expr.as_expr());
    }
    case ast::JSXAttrValue::Kind::JSXElement:
      return nodes::boxed(Expr(std::move(v.as_jsx_element())));
    case ast::JSXAttrValue::Kind::JSXFragment:
      return nodes::boxed(Expr(std::move(v.as_jsx_fragment())));
  }
  QUARN_UNREACHABLE();
}

// None covers both `a` and `a={}`. Callers that treat the two differently must look at
// `attr.value` as well.
ast::Option<Box<Expr>> attr_value_or_none(ast::JSXAttr& attr) {
  if (!attr.value) return ast::None;
  return lower_attr_value(std::move(*attr.value));
}

Expr lower_classic_element(JsxPass& pass, ast::JSXElement el) {
  Box<Expr> name = element_name_to_expr(pass, std::move(el.opening.name));
  Span span = annotate_pure(pass, el.span);
  Vec<ast::ExprOrSpread> args;
  args.push_back(nodes::arg(std::move(name)));
  Vec<ast::JSXAttrOrSpread>& attrs = el.opening.attrs;
  // The second argument is present even without attributes, since children start at the third.
  if (attrs.empty()) {
    args.push_back(nodes::arg(nodes::boxed(nodes::null_expr())));
  } else if (attrs.size() == 1 && attrs[0].is_spread_element()) {
    // A lone spread passes its expression itself: `<A {...p} />` gives `p`, with no object literal
    // around it.
    args.push_back(nodes::arg(std::move(attrs[0].as_spread_element().expr)));
  } else {
    Vec<ast::PropOrSpread> props;
    // Source order is kept because in an object literal the later of two equal keys wins,
    // including keys that come from spreads.
    for (ast::JSXAttrOrSpread& a : attrs) {
      if (a.is_spread_element())
        push_spread(props, std::move(a.as_spread_element()));
      else
        props.push_back(attr_to_prop(pass, std::move(a.as_jsx_attr())));
    }
    args.push_back(nodes::arg(nodes::boxed(ast::build::expr_object({.props = std::move(props)}))));
  }
  args.append(lower_children(pass, el.children));
  return nodes::call(span, ast::clone(jsx_pragma(pass)), std::move(args));
}

// `<div id="a" key="k">hi</div>` becomes `_jsx("div", {id: "a", children: "hi"}, "k")`; in
// development it is `_jsxDEV("div", {id: "a", children: "hi"}, "k", false, void 0, void 0)`.
Expr lower_automatic_element(JsxPass& pass, ast::JSXElement el) {
  Box<Expr> name = element_name_to_expr(pass, std::move(el.opening.name));
  Span span = annotate_pure(pass, el.span);
  // In `<A {...p} key="k" />` the spread may bring its own key, and which one wins depends on
  // order. Such elements use createElement, with the key left in the props at its place.
  bool create_element = has_key_after_spread(el.opening.attrs);
  // Has to be read before `lower_children` moves the children out.
  bool is_static = is_static_children(el.children);
  Vec<ast::PropOrSpread> props;
  ast::Option<Box<Expr>> key, source, self;
  for (ast::JSXAttrOrSpread& a : el.opening.attrs) {
    if (a.is_spread_element()) {
      push_spread(props, std::move(a.as_spread_element()));
      continue;
    }
    ast::JSXAttr& attr = a.as_jsx_attr();
    if (const ast::JSXNamespacedName* ns = attr.name.get_jsx_namespaced_name()) {
      if (pass.throw_if_namespace) emit_error(span, kNamespaceError);
      Atom text = namespaced_text(*ns);
      ast::Option<Box<Expr>> v = attr_value_or_none(attr);
      // Read after the value was taken: only the content moved, and the option itself is expected
      // to stay set. This tells `a:b`, which means true, from `a:b={}`, which is an internal
      // error.
      bool absent = !attr.value;
      if (!absent && !v) internal_error("empty expression container?");
      props.push_back(
          nodes::key_value(ast::PropName(nodes::str(text, span)),
                           absent ? nodes::boxed(nodes::bool_expr(true)) : std::move(*v)));
      continue;
    }
    const ast::IdentName& attr_name = attr.name.as_ident();
    std::string_view text = attr_name.sym.str();
    // The key leaves the props and becomes an argument of its own. If it is written twice, the
    // later value replaces the earlier one.
    if (text == "key" && !create_element) {
      ast::Option<Box<Expr>> v = attr_value_or_none(attr);
      // Both `key` and `key={}` end here; the error is reported and the element is lowered without
      // a key.
      if (!v)
        emit_error(attr_name.span, "The value of property 'key' should not be empty");
      else
        key = std::move(v);
      continue;
    }
    // Taken out as arguments only for the development call. Otherwise these two fall through and
    // become ordinary properties.
    if ((text == "__source" || text == "__self") && !create_element && pass.development) {
      bool is_source = text == "__source";
      ast::Option<Box<Expr>>& slot = is_source ? source : self;
      if (slot)
        internal_error(is_source ? "Duplicate __source is found" : "Duplicate __self is found");
      ast::Option<Box<Expr>> v = attr_value_or_none(attr);
      if (!v)
        internal_error(is_source ? "value of property '__source' should not be empty"
                                 : "value of property '__self' should not be empty");
      slot = std::move(v);
      continue;
    }
    ast::PropName prop_key = text.find('-') != std::string_view::npos
                                 ? ast::PropName(nodes::str(attr_name.sym, attr_name.span))
                                 : nodes::ident_key(attr_name.sym, attr_name.span);
    Box<Expr> value;
    if (!attr.value) {
      value = nodes::boxed(nodes::bool_expr(true));
    } else {
      ast::Option<Box<Expr>> v = attr_value_or_none(attr);
      if (!v) internal_error("empty expression container?");
      value = std::move(*v);
    }
    props.push_back(nodes::key_value(std::move(prop_key), std::move(value)));
  }

  // Children are added after the attributes, so they override a `children` attribute or one that
  // came from a spread.
  Vec<ast::ExprOrSpread> children = lower_children(pass, el.children);
  ast::Option<ast::ExprOrSpread> held_child;
  // One plain child is passed as it is, without an array. For createElement it is held back until
  // the argument list exists; several children, or a lone spread, go into the props as an array in
  // either case.
  if (children.size() == 1 && !children[0].spread) {
    if (create_element)
      held_child = std::move(children[0]);
    else
      props.push_back(nodes::key_value(nodes::ident_key(kChildren), std::move(children[0].expr)));
  } else if (!children.empty()) {
    props.push_back(
        nodes::key_value(nodes::ident_key(kChildren), children_array(std::move(children))));
  }

  // In development one function serves both shapes, and `is_static` is passed to it as an argument
  // instead of choosing the callee.
  Box<Expr> callee;
  if (create_element)
    callee = local(pass.create_element_local, kCreateElementLocal);
  else if (is_static && !pass.development)
    callee = local(pass.jsxs_local, kJsxsLocal);
  else
    callee = jsx_local(pass);

  Vec<ast::ExprOrSpread> args;
  args.push_back(nodes::arg(std::move(name)));
  args.push_back(nodes::arg(nodes::boxed(ast::build::expr_object({.props = std::move(props)}))));
  // Fills a missing argument with `void 0`, so that the ones after it keep their positions.
  auto or_void = [](ast::Option<Box<Expr>>& e) {
    return e ? std::move(*e) : nodes::boxed(nodes::void_zero());
  };
  // createElement gets no key, source or self arguments, even in development: these attributes
  // were left in the props above.
  if (create_element) {
    if (held_child) args.push_back(std::move(*held_child));
  } else if (pass.development) {
    args.push_back(nodes::arg(or_void(key)));
    args.push_back(nodes::arg(nodes::boxed(nodes::bool_expr(is_static))));
    args.push_back(nodes::arg(or_void(source)));
    args.push_back(nodes::arg(or_void(self)));
  } else if (key) {
    args.push_back(nodes::arg(std::move(*key)));
  }
  return nodes::call(span, std::move(callee), std::move(args));
}

}  // namespace

// The position of the key decides: `<A key="k" {...p} />` is false and `<A {...p} key="k" />` is
// true. An object literal counts as a spread here, although its properties are later merged in.
bool has_key_after_spread(const Vec<ast::JSXAttrOrSpread>& attrs) {
  bool spread = false;
  for (const ast::JSXAttrOrSpread& a : attrs) {
    if (a.is_spread_element()) {
      spread = true;
    } else if (spread) {
      const ast::IdentName* name = a.as_jsx_attr().name.get_ident();
      if (name && name->sym == "key") return true;
    }
  }
  return false;
}

// The automatic result can still hold JSX in its property values, so the caller has to visit the
// returned call.
Expr lower_jsx_element(JsxPass& pass, ast::JSXElement element) {
  if (pass.runtime == JsxRuntime::Classic) return lower_classic_element(pass, std::move(element));
  return lower_automatic_element(pass, std::move(element));
}

Expr lower_jsx_fragment(JsxPass& pass, ast::JSXFragment fragment) {
  bool is_static = is_static_children(fragment.children);
  Span span = annotate_pure(pass, fragment.span);
  Vec<ast::ExprOrSpread> args;
  if (pass.runtime == JsxRuntime::Classic) {
    args.push_back(nodes::arg(ast::clone(jsx_pragma_frag(pass))));
    args.push_back(nodes::arg(nodes::boxed(nodes::null_expr())));
    args.append(lower_children(pass, fragment.children));
    return nodes::call(span, ast::clone(jsx_pragma(pass)), std::move(args));
  }
  Box<Expr> callee =
      is_static && !pass.development ? local(pass.jsxs_local, kJsxsLocal) : jsx_local(pass);
  args.push_back(nodes::arg(local(pass.fragment_local, kFragmentLocal)));
  Vec<ast::ExprOrSpread> children = lower_children(pass, fragment.children);
  Vec<ast::PropOrSpread> props;
  // A lone spread child is static and so takes the array branch; without that test its `...` would
  // be lost. An empty fragment gets `{}`.
  if (children.size() == 1 && !is_static)
    props.push_back(nodes::key_value(nodes::ident_key(kChildren), std::move(children[0].expr)));
  else if (!children.empty())
    props.push_back(
        nodes::key_value(nodes::ident_key(kChildren), children_array(std::move(children))));
  args.push_back(nodes::arg(nodes::boxed(ast::build::expr_object({.props = std::move(props)}))));
  // The short fragment syntax has no attributes, so the key is `void 0`, and no source or self
  // follows the static flag.
  if (pass.development) {
    args.push_back(nodes::arg(nodes::boxed(nodes::void_zero())));
    args.push_back(nodes::arg(nodes::boxed(nodes::bool_expr(is_static))));
  }
  return nodes::call(span, std::move(callee), std::move(args));
}

}  // namespace quarn::transforms::react
