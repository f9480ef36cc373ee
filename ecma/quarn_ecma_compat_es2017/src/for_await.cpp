// for-await loops inside converted async bodies, as loops over the async
// iterator with a yield (the converted await) per step, closing the iterator
// when the loop is left early.

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/compat/es2017/async_to_generator.h"
#include "quarn/ecma/transforms/base/helpers/helper_expr.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::compat::es2017 {

namespace b = ast::build;
using helpers::HelperId;

namespace {

using ast::build::boxed;

ast::Box<ast::Stmt> boxed(ast::Stmt s) {
  return ast::Box<ast::Stmt>(std::move(s));
}

ast::Expr call(ast::Expr callee, ast::Vec<ast::ExprOrSpread> args = {}) {
  return b::expr_call(b::callee_expr(boxed(std::move(callee))), {.args = std::move(args)});
}

ast::Expr call1(ast::Expr callee, ast::Expr a) {
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(boxed(std::move(a))));
  return call(std::move(callee), std::move(args));
}

ast::Expr member(ast::Expr obj, std::string_view name) {
  return b::expr_member(boxed(std::move(obj)), b::member_prop_ident(Atom(name)));
}

ast::Expr id(const ast::Ident& i) {
  return ast::Expr(i);
}

ast::Expr assign(const ast::Ident& left, ast::Expr right) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(left)),
                        boxed(std::move(right)));
}

ast::Expr boolean(bool v) {
  return b::expr_lit(b::lit_bool({.value = v}));
}

ast::VarDeclarator decl(const ast::Ident& name, std::optional<ast::Expr> init = {}) {
  b::VarDeclaratorOpts o;
  if (init) o.init = boxed(std::move(*init));
  return b::var_declarator(b::pat_ident(name), std::move(o));
}

ast::Box<ast::VarDecl> var_decl(ast::VarDeclKind kind, ast::Vec<ast::VarDeclarator> decls) {
  return ast::Box<ast::VarDecl>(b::var_decl(kind, {.decls = std::move(decls)}));
}

ast::Stmt expr_stmt(ast::Expr e) {
  return b::stmt_expr(boxed(std::move(e)));
}

ast::BlockStmt block(ast::Vec<ast::Stmt> stmts, Span span = {}) {
  return b::block_stmt({.span = span, .stmts = std::move(stmts)});
}

// Each call makes a new mark, so the identifier differs from a user variable with the same text
// and from the temporaries of another loop. Two calls with one name give two different variables,
// so a temporary has to be made once and then copied into its uses.
ast::Ident temp(std::string_view name) {
  return b::ident(Atom(name), {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
}

ast::Expr yield_of(ast::Expr arg) {
  return b::expr_yield({.arg = boxed(std::move(arg))});
}

// A block-level declaration that would clash with the loop binding if the
// body's statements were moved next to it.
bool declares_lexically(const ast::Vec<ast::Stmt>& stmts) {
  for (const ast::Stmt& s : stmts) {
    const ast::Decl* d = s.get_decl();
    if (!d) continue;
    if (d->is_class() || d->is_fn()) return true;
    // A var already belongs to the whole function, so moving it out of the block does not change
    // its scope. This also lets an inner loop that is already lowered, a block holding a var and a
    // try, merge into the outer loop's body.
    if (d->is_var() && d->as_var()->kind != ast::VarDeclKind::Var) return true;
  }
  return false;
}

}  // namespace

// Rewrites stmt in place; it must already hold a for-of. The result is a block with the flags,
// then a try around a plain for loop. If the iterator gives one value and ends, the abrupt flag
// starts false, is true during the body, is cleared by the update and is set to false again when
// done is true, so return() is not called. A break, return or throw in the body skips the update
// and leaves the flag true, so the finally closes the iterator.
void lower_for_await(ast::Stmt& stmt, bool is_async_generator, ast::Option<ast::Ident> label,
                     bool keep_await) {
  // In a generator body the converted await is a yield; with keep_await the steps stay real await
  // expressions.
  auto step_of = [keep_await](ast::Expr e) {
    return keep_await ? b::expr_await(boxed(std::move(e))) : yield_of(std::move(e));
  };
  ast::ForOfStmt& loop = stmt.as_for_of();
  // Copied by value, since the assignment to stmt at the end replaces the loop that the reference
  // above points into.
  Span span = loop.span;
  ast::Ident value = temp("_value");
  ast::Ident iterator = temp("_iterator");
  ast::Ident iterator_error = temp("_iteratorError");
  ast::Ident step = temp("_step");
  ast::Ident did_error = temp("_didIteratorError");
  ast::Ident abrupt = temp("_iteratorAbruptCompletion");
  ast::Ident err = temp("err");

  ast::Stmt body = std::move(*loop.body);
  Span body_span = ast::span_of(body);
  ast::Vec<ast::Stmt> body_stmts;
  if (ast::BlockStmt* blk = body.get_block(); blk && !declares_lexically(blk->stmts))
    body_stmts = ast::take(blk->stmts);
  else
    body_stmts.push_back(std::move(body));

  ast::Vec<ast::Stmt> inner;
  {
    ast::Vec<ast::VarDeclarator> v;
    v.push_back(decl(value, member(id(step), "value")));
    inner.push_back(b::stmt_decl(b::decl_var(var_decl(ast::VarDeclKind::Let, std::move(v)))));
  }
  if (loop.left.is_var_decl()) {
    ast::VarDecl& head = *loop.left.as_var_decl();
    // The loop's own keyword: const stays const, let stays assignable, and
    // either is a fresh binding per iteration inside the loop body.
    ast::Vec<ast::VarDeclarator> v;
    // The head of a for-of has a single declarator, so the first one carries the whole pattern.
    v.push_back(b::var_declarator(std::move(head.decls[0].name), {.init = boxed(id(value))}));
    inner.push_back(b::stmt_decl(b::decl_var(var_decl(head.kind, std::move(v)))));
  } else if (loop.left.is_pat()) {
    auto target = ast::assign_target_from_boxed_pat(ast::take(loop.left.as_pat()));
    if (target.is_ok())
      inner.push_back(expr_stmt(
          b::expr_assign(ast::AssignOp::Assign, std::move(target).value(), boxed(id(value)))));
  }
  for (ast::Stmt& s : body_stmts) inner.push_back(std::move(s));

  ast::Vec<ast::VarDeclarator> init;
  // Declared with var so that the finally block, which stands outside the loop, can still read the
  // iterator.
  init.push_back(
      decl(iterator, call1(helpers::helper_expr(HelperId::AsyncIterator), std::move(*loop.right))));
  init.push_back(decl(step));

  ast::Expr next = call(member(id(iterator), "next"));
  // In an async generator a bare yield hands a value to the consumer, so the promise is wrapped to
  // mark this yield as an await. The return() call below gets the same wrapping.
  if (is_async_generator)
    next = call1(helpers::helper_expr(HelperId::AwaitAsyncGenerator), std::move(next));
  // The test itself sets the flag from the negated done, and the update clears it before next() is
  // called again. If next() fails, the flag is therefore false and return() is not called on the
  // failed iterator.
  ast::Expr test = assign(
      abrupt,
      b::expr_unary(
          ast::UnaryOp::Bang,
          boxed(member(b::expr_paren(boxed(assign(step, step_of(std::move(next))))), "done"))));
  ast::Stmt for_stmt = b::stmt_for(
      boxed(b::stmt_block({.span = body_span, .stmts = std::move(inner)})),
      {.span = span,
       .init = b::var_decl_or_expr_var_decl(var_decl(ast::VarDeclKind::Var, std::move(init))),
       .test = boxed(std::move(test)),
       .update = boxed(assign(abrupt, boolean(false)))});
  // The label goes on the for itself, since a labelled continue has to name a loop and not the
  // block around it.
  if (label) for_stmt = b::stmt_labeled(std::move(*label), boxed(std::move(for_stmt)));

  ast::Vec<ast::Stmt> catch_body;
  catch_body.push_back(expr_stmt(assign(did_error, boolean(true))));
  catch_body.push_back(expr_stmt(assign(iterator_error, id(err))));

  ast::Expr ret = call(member(id(iterator), "return"));
  if (is_async_generator)
    ret = call1(helpers::helper_expr(HelperId::AwaitAsyncGenerator), std::move(ret));
  ast::Vec<ast::Stmt> close;
  close.push_back(expr_stmt(step_of(std::move(ret))));
  // The flag is tested first: if getting the iterator threw, its variable is still undefined and
  // reading return from it would throw as well. The loose comparison with null also covers
  // undefined, as an iterator need not have a return method.
  ast::Expr can_close =
      b::expr_bin(ast::BinaryOp::LogicalAnd, boxed(id(abrupt)),
                  boxed(b::expr_bin(ast::BinaryOp::NotEq, boxed(member(id(iterator), "return")),
                                    boxed(b::expr_lit(b::lit_null())))));
  ast::Vec<ast::Stmt> try_close;
  try_close.push_back(
      b::stmt_if(boxed(std::move(can_close)), boxed(b::stmt_block({.stmts = std::move(close)}))));
  ast::Vec<ast::Stmt> rethrow;
  rethrow.push_back(b::stmt_throw(boxed(id(iterator_error))));
  ast::Vec<ast::Stmt> finally_inner;
  // Thrown from a finally, so the loop's own error replaces one raised by return(). Without a loop
  // error, a failure of return() passes through.
  finally_inner.push_back(
      b::stmt_if(boxed(id(did_error)), boxed(b::stmt_block({.stmts = std::move(rethrow)}))));
  ast::Vec<ast::Stmt> finally_body;
  finally_body.push_back(b::stmt_try(ast::Box<ast::TryStmt>(
      b::try_stmt(block(std::move(try_close)), {.finalizer = block(std::move(finally_inner))}))));

  ast::Vec<ast::Stmt> try_body;
  try_body.push_back(std::move(for_stmt));
  ast::Stmt outer_try = b::stmt_try(ast::Box<ast::TryStmt>(b::try_stmt(
      block(std::move(try_body), body_span),
      {.span = span,
       .handler = b::catch_clause(block(std::move(catch_body)), {.param = b::pat_ident(err)}),
       .finalizer = block(std::move(finally_body))})));

  ast::Vec<ast::VarDeclarator> flags;
  flags.push_back(decl(abrupt, boolean(false)));
  flags.push_back(decl(did_error, boolean(false)));
  flags.push_back(decl(iterator_error));
  ast::Vec<ast::Stmt> out;
  out.push_back(b::stmt_decl(b::decl_var(var_decl(ast::VarDeclKind::Var, std::move(flags)))));
  out.push_back(std::move(outer_try));
  stmt = b::stmt_block({.span = span, .stmts = std::move(out)});
}

// Lowers loops without passing a label on; other statements, and for-of loops without await, are
// left untouched.
void handle_await_for(ast::Stmt& stmt, bool is_async_generator) {
  ast::ForOfStmt* loop = stmt.get_for_of();
  if (!loop || !loop->is_await) return;
  if (loop->left.is_using_decl()) return;  // lowered by an earlier pass
  lower_for_await(stmt, is_async_generator, {});
}

}  // namespace quarn::compat::es2017
