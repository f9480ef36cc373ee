/*
 * Walks an expression to decide whether it is built from literals alone, and adds up a rough size
 * for it in cost. The visitors share is_literal, which they only ever turn off; once it is off
 * they return early, so cost means something only while it is still on. With allow_non_json set,
 * array holes and infinite numbers are accepted as well.
 */
#include "quarn/ecma/utils/literal.h"

#include <cmath>

namespace quarn::utils {

using Kind = ast::Expr::Kind;

void LiteralMeasure::visit_expr(const ast::Expr& n) {
  if (!is_literal) return;
  switch (n.kind()) {
    case Kind::Lit: {
      const ast::Lit& lit = n.as_lit();
      // Numbers go through the infinity check. A regex ends the match even with allow_non_json
      // set, and other literals pass at no cost.
      if (lit.is_num())
        visit_number(lit.as_num());
      else if (lit.is_regex())
        is_literal = false;
      return;
    }
    case Kind::Tpl:
      // A template with no substitutions is a constant string.
      if (!n.as_tpl().exprs.empty()) is_literal = false;
      return;
    case Kind::Array:
      visit_array_lit(n.as_array());
      return;
    case Kind::Object:
      for (const ast::PropOrSpread& p : n.as_object().props) {
        if (p.is_spread()) {
          is_literal = false;
          return;
        }
        visit_prop(*p.as_prop());
      }
      return;
    case Kind::Paren:
      visit_expr(*n.as_paren().expr);
      return;
    case Kind::TsTypeAssertion:
      visit_expr(*n.as_ts_type_assertion().expr);
      return;
    case Kind::TsAs:
      visit_expr(*n.as_ts_as().expr);
      return;
    case Kind::TsInstantiation:
      visit_expr(*n.as_ts_instantiation().expr);
      return;
    case Kind::TsSatisfies:
      visit_expr(*n.as_ts_satisfies().expr);
      return;
    case Kind::SuperProp: {
      const ast::SuperProp& prop = n.as_super_prop().prop;
      if (prop.is_computed()) visit_expr(*prop.as_computed().expr);
      return;
    }
    case Kind::JSXMember:
    case Kind::JSXNamespacedName:
    case Kind::JSXEmpty:
      return;
    case Kind::JSXElement: {
      const ast::JSXElement& el = *n.as_jsx_element();
      visit_jsx_element_like(el.children, &el.opening.attrs);
      return;
    }
    case Kind::JSXFragment:
      visit_jsx_element_like(n.as_jsx_fragment().children, nullptr);
      return;
    default:
      is_literal = false;
      return;
  }
}

void LiteralMeasure::visit_jsx_element_like(const ast::Vec<ast::JSXElementChild>& children,
                                            const ast::Vec<ast::JSXAttrOrSpread>* attrs) {
  // Nested elements come back through the same routine, so attributes and children are judged
  // alike at any depth.
  auto element = [&](const ast::JSXElement& el) {
    visit_jsx_element_like(el.children, &el.opening.attrs);
  };
  if (attrs) {
    for (const ast::JSXAttrOrSpread& a : *attrs) {
      if (!is_literal) return;
      if (a.is_spread_element()) {
        is_literal = false;
        return;
      }
      const ast::JSXAttr& attr = a.as_jsx_attr();
      // An attribute written without a value has nothing to measure.
      if (!attr.value) continue;
      const ast::JSXAttrValue& v = *attr.value;
      if (v.is_lit()) {
        if (v.as_lit().is_num()) visit_number(v.as_lit().as_num());
      } else if (v.is_jsx_expr_container()) {
        const ast::JSXExpr& e = v.as_jsx_expr_container().expr;
        if (e.is_expr()) visit_expr(*e.as_expr());
      } else if (v.is_jsx_element()) {
        element(*v.as_jsx_element());
      } else {
        visit_jsx_element_like(v.as_jsx_fragment().children, nullptr);
      }
    }
  }
  for (const ast::JSXElementChild& c : children) {
    if (!is_literal) return;
    if (c.is_jsx_expr_container()) {
      const ast::JSXExpr& e = c.as_jsx_expr_container().expr;
      if (e.is_expr()) visit_expr(*e.as_expr());
    } else if (c.is_jsx_spread_child()) {
      visit_expr(*c.as_jsx_spread_child().expr);
    } else if (c.is_jsx_element()) {
      element(*c.as_jsx_element());
    } else if (c.is_jsx_fragment()) {
      visit_jsx_element_like(c.as_jsx_fragment().children, nullptr);
    }
  }
}

void LiteralMeasure::visit_array_lit(const ast::ArrayLit& n) {
  if (!is_literal) return;
  // [1, 2] costs 2 + 2 = 4. Nested arrays add their own cost: [[1], [2]] comes to 4 + 3 + 3 = 10.
  cost += 2 + n.elems.size();
  bool hole = false;
  for (const auto& elem : n.elems) {
    if (elem)
      visit_expr(*elem->expr);
    else
      hole = true;
  }
  // A hole, as in [1, , 2], has no JSON form.
  if (hole && !allow_non_json) is_literal = false;
}

void LiteralMeasure::visit_prop(const ast::Prop& n) {
  if (!is_literal) return;
  // The children go first, so the key adds its cost before the kind is judged: {ab: 1} costs 4 for
  // the key and 1 for the pair. Anything but a key with a value, such as a shorthand or a method,
  // ends the match.
  ast::visit_children_with(n, *this);
  if (n.is_key_value())
    cost += 1;
  else
    is_literal = false;
}

void LiteralMeasure::visit_prop_name(const ast::PropName& n) {
  if (!is_literal) return;
  switch (n.kind()) {
    case ast::PropName::Kind::Ident:
      cost += 2 + n.as_ident().sym.size();
      return;
    case ast::PropName::Kind::Str:
      cost += 2 + n.as_str().value.size();
      return;
    case ast::PropName::Kind::Num:
      visit_number(n.as_num());
      // A numeric key has a flat cost, whatever its digits.
      cost += 5;
      return;
    case ast::PropName::Kind::Computed:
      visit_expr(*n.as_computed().expr);
      // A computed key ends the match even when its expression is itself a literal.
      is_literal = false;
      return;
    case ast::PropName::Kind::BigInt:
      is_literal = false;
      return;
  }
}

void LiteralMeasure::visit_number(const ast::Number& n) {
  // A number such as 1e999 overflows to infinity, which JSON cannot write.
  if (!allow_non_json && std::isinf(n.value)) is_literal = false;
}

void LiteralMeasure::visit_pat(const ast::Pat& n) {
  if (n.is_invalid()) {
    is_literal = false;
    return;
  }
  ast::visit_children_with(n, *this);
}

}  // namespace quarn::utils
