#pragma once
// The few nodes the utilities build, in one place.

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils::build {

inline ast::Box<ast::Expr> ident_expr(ast::Ident i) {
  return ast::Box<ast::Expr>(ast::Expr(std::move(i)));
}

// { key: value } with an identifier key.
inline ast::Prop key_value_prop(ast::IdentName key, ast::Box<ast::Expr> value) {
  return ast::Prop(ast::KeyValueProp(ast::PropName(std::move(key)), std::move(value)));
}

// { key: value } in an object pattern, with an identifier key.
inline ast::ObjectPatProp key_value_pat_prop(ast::IdentName key, ast::Pat value) {
  return ast::ObjectPatProp(
      ast::KeyValuePatProp(ast::PropName(std::move(key)), ast::Box<ast::Pat>(std::move(value))));
}

inline ast::Pat assign_pat(ast::Pat left, ast::Box<ast::Expr> right) {
  return ast::Pat(ast::AssignPat(Span(), ast::Box<ast::Pat>(std::move(left)), std::move(right)));
}

}  // namespace quarn::utils::build

namespace quarn::utils::build {

inline ast::Expr str_expr(Span span, Atom value) {
  return ast::Expr(ast::Lit(ast::Str(span, std::move(value), ast::None)));
}

}  // namespace quarn::utils::build

namespace quarn::utils::build {

inline ast::Box<ast::Expr> object_expr(Span span, ast::Vec<ast::PropOrSpread> props) {
  return ast::Box<ast::Expr>(ast::Expr(ast::ObjectLit(span, std::move(props))));
}

}  // namespace quarn::utils::build
