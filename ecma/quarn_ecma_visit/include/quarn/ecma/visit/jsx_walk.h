#pragma once
// What the generic walk visits of JSX, in its order, for walks that take JSX
// without it: attribute names, texts and literals hold no names. The walk
// names what to do with an element name, the type arguments of an opening
// element and an expression:
//
//   JsxWalk{[&](JSXElementName& n) { ... }, [&](auto& type_args) { ... },
//           [&](Expr& e) { visit_mut_expr(e); }}.element(n);

#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::ast {

template <class OnName, class OnTypeArgs, class OnExpr>
struct JsxWalk {
  OnName on_name;
  OnTypeArgs on_type_args;
  OnExpr on_expr;

  void element(JSXElement& n) {
    JSXOpeningElement& o = n.opening;
    on_name(o.name);
    for (JSXAttrOrSpread& a : o.attrs) {
      if (!a.is_jsx_attr()) {
        on_expr(*a.as_spread_element().expr);
        continue;
      }
      Option<JSXAttrValue>& v = a.as_jsx_attr().value;
      if (!v) continue;
      switch (v->kind()) {
        case JSXAttrValue::Kind::Lit:
          break;
        case JSXAttrValue::Kind::JSXExprContainer:
          container(v->as_jsx_expr_container());
          break;
        case JSXAttrValue::Kind::JSXElement:
          deep([&] { element(*v->as_jsx_element()); });
          break;
        case JSXAttrValue::Kind::JSXFragment:
          deep([&] { children(v->as_jsx_fragment().children); });
          break;
      }
    }
    on_type_args(o.type_args);
    children(n.children);
    if (n.closing) on_name(n.closing->name);
  }

  void children(Vec<JSXElementChild>& list) {
    for (JSXElementChild& c : list) {
      switch (c.kind()) {
        case JSXElementChild::Kind::JSXText:
          break;
        case JSXElementChild::Kind::JSXExprContainer:
          container(c.as_jsx_expr_container());
          break;
        case JSXElementChild::Kind::JSXSpreadChild:
          on_expr(*c.as_jsx_spread_child().expr);
          break;
        case JSXElementChild::Kind::JSXElement:
          deep([&] { element(*c.as_jsx_element()); });
          break;
        case JSXElementChild::Kind::JSXFragment:
          deep([&] { children(c.as_jsx_fragment().children); });
          break;
      }
    }
  }

  void container(JSXExprContainer& n) {
    if (n.expr.is_expr()) on_expr(*n.expr.as_expr());
  }
};

template <class OnName, class OnTypeArgs, class OnExpr>
JsxWalk(OnName, OnTypeArgs, OnExpr) -> JsxWalk<OnName, OnTypeArgs, OnExpr>;

}  // namespace quarn::ast
