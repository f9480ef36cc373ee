#pragma once
// The runtime helpers as nodes: what a pass writes where generated code calls
// a helper.

#include <string_view>
#include <utility>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::helpers {

// The helper's identifier as an expression; the helper is requested.
inline ast::Expr helper_expr(HelperId id) {
  detail::request_helper(id);
  return ast::Expr(helper_ident(id, Span()));
}

// `_name(args)`: a call of a helper the caller has requested.
inline ast::Expr helper_call(std::string_view name, ast::Vec<ast::ExprOrSpread> args,
                             Span span = {}) {
  return ast::build::expr_call(
      ast::build::callee_expr(ast::build::boxed(ast::Expr(helper_ident(name, Span())))),
      {.span = span, .args = std::move(args)});
}

}  // namespace quarn::helpers
