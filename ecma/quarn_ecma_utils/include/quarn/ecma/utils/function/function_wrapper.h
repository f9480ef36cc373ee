#pragma once
// The function wrapper: turns a function into a small forward function that
// keeps what other code can observe of it (its `length` and its name) and
// calls the original, kept as an inner function expression that the caller
// may rewrite, through a private reference with apply(this, arguments).
//
//   (function () { var _ref = F; return function N(a, b) { return _ref.apply(this, arguments); };
//   })() function foo(a) { return _foo.apply(this, arguments); } function _foo() { _foo = F; return
//   _foo.apply(this, arguments); }
//
// Building and converting makes marks, which needs GLOBALS.

#include <optional>
#include <utility>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

class FunctionWrapper {
 public:
  // The constructors take the function apart; `function` is then an
  // anonymous function expression.
  static FunctionWrapper from_fn_expr(ast::FnExpr fn);
  static FunctionWrapper from_arrow_expr(ast::ArrowExpr arrow);
  static FunctionWrapper from_fn_decl(ast::FnDecl decl);

  // An IIFE returning the forward function, or `function` itself when
  // neither a name nor the length needs keeping.
  ast::Expr into_expr() &&;
  // The forward declaration (the input's name) and the lazy declaration that
  // replaces itself by the function on first call. Needs `own_name`.
  std::pair<ast::FnDecl, ast::FnDecl> into_fn_decls() &&;
  // The forward function as an expression, and the lazy declaration.
  std::pair<ast::FnExpr, ast::FnDecl> into_fn_expr_and_decl() &&;

  // function NAME(PARAMS) { return REF.apply(this, arguments); }; the
  // parameters are moved out of `params`.
  static ast::FnExpr build_forward_fn_expr(ast::Vec<ast::Param>& params, const ast::Ident& ref,
                                           std::optional<ast::Ident> name);

  ast::Box<ast::Expr> function;
  ast::Vec<ast::Param> forward_params;
  std::optional<ast::Ident> own_name;
  // The name the surrounding code binds the function to; set by the caller.
  std::optional<ast::Ident> outer_name;
  bool may_lose_name = false;
  bool may_lose_length = false;
};

// The parameters that count for `length`, up to the first rest or defaulted
// one: identifiers copied, array and object patterns as a placeholder "_".
ast::Vec<ast::Param> length_preserving_params(const ast::Vec<ast::Param>& params);

}  // namespace quarn::utils
