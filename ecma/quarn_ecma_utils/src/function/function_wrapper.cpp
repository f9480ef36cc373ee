/*
 * Splits a function into the real function, held in a private reference, and a thin forwarder that
 * calls it with the same receiver and arguments while keeping the visible name and length. A
 * wrapper is filled from a function expression, arrow or declaration, and the caller may then
 * adjust its naming options. One of the rvalue conversions finally consumes it, giving either an
 * immediately called function or a forwarder paired with a declaration that replaces itself on
 * first call.
 */
#include "quarn/ecma/utils/function/function_wrapper.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <string>

#include "build.h"

namespace quarn::utils {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::Expr anonymous_fn(ast::Box<ast::Function> f) {
  return b::expr_fn(std::move(f));
}

// "_" and the own name at its span, or "_ref"; a fresh mark every time.
ast::Ident make_ref(const std::optional<ast::Ident>& own_name) {
  if (!own_name) return ast::ident_new_private("_ref", Span());
  std::string text = "_";
  text += own_name->sym.str();
  return ast::ident_new_private(Atom(text), own_name->span);
}

ast::BlockStmt block_of(ast::Vec<ast::Stmt> stmts) {
  return b::block_stmt({.stmts = std::move(stmts)});
}

// function REF() { REF = FUNCTION; return REF.apply(this, arguments); }
ast::FnDecl lazy_decl(const ast::Ident& ref, ast::Box<ast::Expr> function,
                      const ast::FnExpr& forward) {
  QUARN_ASSERT_MSG(forward.function->body.has_value() && !forward.function->body->stmts.empty(),
                   "The `fn_expr` we construct cannot be None");
  // Assigning to REF inside its own declaration overwrites the binding. The first call installs
  // the real function, and later calls through REF reach it directly, so its expression is
  // evaluated only once.
  ast::Expr assign = b::expr_assign(ast::AssignOp::Assign,
                                    b::assign_target_simple(b::simple_assign_target_ident(ref)),
                                    std::move(function));
  // The forwarder's first statement is the return of REF.apply(this, arguments). It is cloned
  // because the forwarder itself still goes to the caller, and it must follow the assignment or
  // REF would call itself forever.
  ast::Vec<ast::Stmt> stmts = b::list<ast::Stmt>(b::stmt_expr(boxed(std::move(assign))),
                                                 ast::clone(forward.function->body->stmts[0]));
  ast::Box<ast::Function> lazy(b::function({.body = block_of(std::move(stmts))}));
  return b::fn_decl(ref, std::move(lazy));
}

}  // namespace

// A function's length counts the parameters before the first default or rest. For (a, {b}, c = 1,
// d) the result is (a, _), which has length 2 like the original.
ast::Vec<ast::Param> length_preserving_params(const ast::Vec<ast::Param>& params) {
  ast::VecBuilder<ast::Param> out;
  for (const ast::Param& p : params) {
    if (p.pat.is_ident()) {
      out.push_back(ast::clone(p));
    } else if (p.pat.is_array() || p.pat.is_object()) {
      // Copying the pattern would destructure the argument in the forwarder as well as in the real
      // function. Each placeholder is a separate private identifier, so two of them do not clash.
      ast::Pat placeholder = b::pat_ident(ast::ident_new_private("_", Span()));
      ast::VecBuilder<ast::Decorator> decorators;
      for (const ast::Decorator& d : p.decorators) decorators.push_back(ast::clone(d));
      out.push_back(
          b::param(std::move(placeholder), {.span = p.span, .decorators = decorators.finish()}));
    } else {
      // Later parameters do not count towards length, even plain ones.
      break;
    }
  }
  return out.finish();
}

FunctionWrapper FunctionWrapper::from_fn_expr(ast::FnExpr fn) {
  FunctionWrapper w;
  if (fn.ident) w.own_name = *fn.ident;
  // Must be computed before the function is moved out on the next line; the other factories follow
  // the same order.
  w.forward_params = length_preserving_params(fn.function->params);
  w.function = boxed(anonymous_fn(std::move(fn.function)));
  return w;
}

// An expression body becomes a return, so x => x + 1 turns into function(x) { return x + 1; }. Any
// `this` or `arguments` in the body is left as it is and takes the new function's meaning.
FunctionWrapper FunctionWrapper::from_arrow_expr(ast::ArrowExpr arrow) {
  ast::BlockStmtOrExpr& body = *arrow.body;
  ast::BlockStmt block;
  if (body.is_block_stmt()) {
    block = std::move(body.as_block_stmt());
  } else {
    ast::Box<ast::Expr> value = ast::take(body.as_expr());
    Span span = ast::span_of(*value);
    block = block_of(b::list<ast::Stmt>(b::stmt_return({.span = span, .arg = std::move(value)})));
  }
  ast::VecBuilder<ast::Param> params;
  for (ast::Pat& p : arrow.params) params.push_back(build::param_of(std::move(p)));
  ast::Box<ast::Function> f(b::function({.params = params.finish(),
                                         .span = arrow.span,
                                         .body = std::move(block),
                                         .is_generator = arrow.is_generator,
                                         .is_async = arrow.is_async}));
  FunctionWrapper w;
  w.forward_params = length_preserving_params(f->params);
  w.function = boxed(anonymous_fn(std::move(f)));
  return w;
}

FunctionWrapper FunctionWrapper::from_fn_decl(ast::FnDecl decl) {
  FunctionWrapper w;
  w.own_name = decl.ident;
  w.forward_params = length_preserving_params(decl.function->params);
  w.function = boxed(anonymous_fn(std::move(decl.function)));
  return w;
}

// Builds function name(params) { return REF.apply(this, arguments); }. The parameters only supply
// the length; `arguments` passes on everything, including values beyond the list. The list is
// taken from the caller and left empty.
ast::FnExpr FunctionWrapper::build_forward_fn_expr(ast::Vec<ast::Param>& params,
                                                   const ast::Ident& ref,
                                                   std::optional<ast::Ident> name) {
  ast::Expr apply = build::member_named(build::ident_expr(ref), "apply");
  ast::Expr call = b::expr_call(
      b::callee_expr(boxed(std::move(apply))),
      {.args = b::list<ast::ExprOrSpread>(build::arg(boxed(b::expr_this())),
                                          build::arg(boxed(b::expr_ident("arguments"))))});
  ast::Stmt ret = b::stmt_return({.arg = boxed(std::move(call))});
  ast::Box<ast::Function> f(b::function(
      {.params = ast::take(params), .body = block_of(b::list<ast::Stmt>(std::move(ret)))}));
  ast::Option<ast::Ident> ident;
  if (name) ident = *name;
  return b::fn_expr(std::move(f), {.ident = std::move(ident)});
}

ast::Expr FunctionWrapper::into_expr() && {
  // With no own name, no outer name that must survive and no length to keep, a forwarder would add
  // nothing, so the function is returned bare.
  if (!own_name && (may_lose_name || !outer_name) && (may_lose_length || forward_params.empty()))
    return std::move(*function);
  ast::Ident ref = make_ref(own_name);
  ast::VecBuilder<ast::Stmt> stmts;
  stmts.push_back(
      build::var_stmt(b::list<ast::VarDeclarator>(build::declarator(ref, std::move(function)))));
  if (!own_name) {
    ast::FnExpr forward = build_forward_fn_expr(forward_params, ref, outer_name);
    stmts.push_back(b::stmt_return({.arg = boxed(ast::Expr(std::move(forward)))}));
  } else {
    ast::FnExpr forward = build_forward_fn_expr(forward_params, ref, std::nullopt);
    // Declaring the forwarder under its own name inside the outer function keeps that name bound
    // for recursive references in the body.
    stmts.push_back(b::stmt_decl(b::decl_fn(*own_name, std::move(forward.function))));
    stmts.push_back(b::stmt_return({.arg = build::ident_expr(*own_name)}));
  }
  ast::Box<ast::Function> outer(b::function({.body = block_of(stmts.finish())}));
  return b::expr_call(b::callee_expr(boxed(anonymous_fn(std::move(outer)))));
}

// For foo(a) this gives function foo(a) { return _foo.apply(this, arguments); } and a lazy _foo.
// An own name is required.
std::pair<ast::FnDecl, ast::FnDecl> FunctionWrapper::into_fn_decls() && {
  if (!own_name) internal_error("`FunctionWrapper` converted from `FnDecl` definitely has `Ident`");
  ast::Ident ref = make_ref(own_name);
  ast::FnExpr forward = build_forward_fn_expr(forward_params, ref, std::nullopt);
  // Built before the forwarder's function is moved away, since lazy_decl reads its body.
  ast::FnDecl lazy = lazy_decl(ref, std::move(function), forward);
  return {b::fn_decl(*own_name, std::move(forward.function)), std::move(lazy)};
}

std::pair<ast::FnExpr, ast::FnDecl> FunctionWrapper::into_fn_expr_and_decl() && {
  // The outer name is only a fallback for the forwarder; the reference then stays `_ref`.
  std::optional<ast::Ident> name = own_name ? own_name : outer_name;
  ast::Ident ref = make_ref(own_name);
  ast::FnExpr forward = build_forward_fn_expr(forward_params, ref, name);
  ast::FnDecl lazy = lazy_decl(ref, std::move(function), forward);
  return {std::move(forward), std::move(lazy)};
}

}  // namespace quarn::utils
