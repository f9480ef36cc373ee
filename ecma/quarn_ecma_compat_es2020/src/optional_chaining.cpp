// The optional-chaining pass: each chain is lowered by the shared chain
// lowering, and the temporaries it makes are declared where they belong.

#include "quarn/ecma/compat/es2020/optional_chaining.h"

#include <utility>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/compat/es2020/optional_chain.h"
#include "quarn/ecma/utils/stmt_list.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2020 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Rewrites optional chains during a tree walk, with a stack of frames collecting the temporaries.
// Entering an expression lowers it at once and puts its temporaries in the innermost frame.
// Leaving a statement list, an arrow's expression body or a default value closes that owner's
// frame and declares what it holds. A default's temporaries go into an arrow called in place, or
// move to the frame around it. Frames are matched by node address and kind, so a node must stay
// where it is between its enter and its exit.
ast::Stmt var_stmt(ast::Vec<ast::VarDeclarator> decls) {
  return b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(decls)}))));
}

// The whole `delete` has to be lowered, not just its operand: `delete a?.b` gives `true` when `a`
// is nullish, and otherwise `delete _a.b`.
bool is_delete_of_chain(const ast::Expr& e) {
  return e.is_unary() && e.as_unary().op == ast::UnaryOp::Delete &&
         e.as_unary().arg->is_opt_chain();
}

// A `yield` or `await` of the function around: a default holding one is no
// parameter's (that is an early error), and no arrow may take it in.
class SuspendFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_yield_expr(const ast::YieldExpr&) override { found = true; }
  void visit_await_expr(const ast::AwaitExpr&) override { found = true; }
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}
  void visit_class(const ast::Class&) override {}
};

bool suspends(const ast::Expr& e) {
  SuspendFinder f;
  f.visit_expr(e);
  return f.found;
}

}  // namespace

OptionalChainingHooks::OptionalChainingHooks(OptionalChainingConfig config, Mark unresolved_mark)
    : config_(config), unresolved_ctxt_(SyntaxContext::empty().apply_mark(unresolved_mark)) {}

// The reference points into the innermost frame and must not be kept once that frame is popped.
ast::Vec<ast::VarDeclarator>& OptionalChainingHooks::vars() {
  // The walk starts at a statement list or a program.
  if (frames_.empty()) internal_error("optional chaining walked outside a statement list");
  return frames_.back().vars;
}

// An absent result means the innermost frame is not this owner's, while an empty list means the
// frame was closed without temporaries. The kind is compared too, since a node and its first field
// can share an address.
std::optional<ast::Vec<ast::VarDeclarator>> OptionalChainingHooks::close(const void* owner,
                                                                         Kind kind) {
  if (frames_.empty() || frames_.back().owner != owner || frames_.back().kind != kind)
    return std::nullopt;
  ast::Vec<ast::VarDeclarator> made = take(frames_.back().vars);
  frames_.pop_back();
  return made;
}

// Inserting after the directives keeps `"use strict"` first in the list, where it still counts as
// a directive.
void OptionalChainingHooks::exit_module_items(ast::Vec<ast::ModuleItem>& items) {
  std::optional<ast::Vec<ast::VarDeclarator>> made = close(&items);
  if (made && !made->empty()) utils::insert_after_directives(items, var_stmt(std::move(*made)));
}

void OptionalChainingHooks::exit_stmts(ast::Vec<ast::Stmt>& stmts) {
  std::optional<ast::Vec<ast::VarDeclarator>> made = close(&stmts);
  if (made && !made->empty()) utils::insert_after_directives(stmts, var_stmt(std::move(*made)));
}

// A block body has a statement list to declare in, so a frame is opened here just for an
// expression body.
void OptionalChainingHooks::enter_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  if (body.is_expr()) open(&body, Kind::Body);
}

void OptionalChainingHooks::exit_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  std::optional<ast::Vec<ast::VarDeclarator>> made = close(&body, Kind::Body);
  // Without temporaries the body stays an expression, as in `() => x?.b` with a declared `x`.
  if (!made || made->empty()) return;
  if (body.is_block_stmt()) {
    // A member before this one in the walk made the body a block.
    utils::insert_after_directives(body.as_block_stmt().stmts, var_stmt(std::move(*made)));
    return;
  }
  // The value is moved out before the body is overwritten: `() => a?.b` becomes `() => { var _a;
  // return ...; }`.
  ast::Box<ast::Expr> value = take(body.as_expr());
  body = b::block_stmt_or_expr_block_stmt(
      {.stmts = b::list<ast::Stmt>(var_stmt(std::move(*made)),
                                   b::stmt_return({.arg = std::move(value)}))});
}

void OptionalChainingHooks::enter_expr(ast::Expr& e) {
  std::optional<Kind> default_value;
  if (!defaults_.empty() && defaults_.back().first == &e) {
    default_value = defaults_.back().second;
    defaults_.pop_back();
    // The frame must be open before the lowering below, or the default's own temporaries would
    // land in the frame around it.
    open(&e, *default_value);
  }
  if (e.is_opt_chain() || is_delete_of_chain(e)) {
    OptionalChainSettings settings{config_.no_document_all, config_.pure_getters, unresolved_ctxt_};
    lower_optional_chain(e, settings, vars());
  } else if (is_call_of_chain_member(e)) {
    OptionalChainSettings settings{config_.no_document_all, config_.pure_getters, unresolved_ctxt_};
    // Lowering the call together with its callee keeps the receiver: `(a?.b)()` ends in
    // `.call(_a)`.
    lower_optional_callee(e.as_call(), settings, vars());
  } else if (is_tag_of_chain_member(e)) {
    OptionalChainSettings settings{config_.no_document_all, config_.pure_getters, unresolved_ctxt_};
    lower_optional_tag(e.as_tagged_tpl(), settings, vars());
  }
  // The callee's address is noted after lowering, which may have replaced it. exit_expr compares
  // it to tell an arrow call already present here from one wrapped around the value later.
  if (default_value && e.is_call() && e.as_call().callee.is_expr())
    frames_.back().callee = e.as_call().callee.as_expr().get();
}

void OptionalChainingHooks::exit_expr(ast::Expr& e) {
  if (frames_.empty() || frames_.back().owner != &e ||
      (frames_.back().kind != Kind::Default && frames_.back().kind != Kind::PropDefault))
    return;
  // Everything needed is copied out first, because the pop destroys the frame.
  Kind kind = frames_.back().kind;
  const void* callee = frames_.back().callee;
  ast::Vec<ast::VarDeclarator> made = take(frames_.back().vars);
  frames_.pop_back();
  if (made.empty()) return;
  // Wrapped by a member before this one: the temporaries go into that arrow.
  if (e.is_call() && e.as_call().callee.is_expr() && e.as_call().callee.as_expr().get() != callee &&
      e.as_call().callee.as_expr()->is_arrow() &&
      e.as_call().callee.as_expr()->as_arrow().body->is_block_stmt()) {
    utils::insert_after_directives(
        e.as_call().callee.as_expr()->as_arrow().body->as_block_stmt().stmts,
        var_stmt(std::move(made)));
    return;
  }
  // The default's frame is already popped, so vars() now means the enclosing one. An arrow cannot
  // hold a `yield` or `await` that belongs to the function around it.
  if (kind == Kind::PropDefault || suspends(e)) {
    for (ast::VarDeclarator& d : made) vars().push_back(std::move(d));
    return;
  }
  // `(() => { var _a; return value; })()`: evaluated where the default is.
  ast::Box<ast::Expr> value = boxed(std::move(e));
  ast::BlockStmtOrExpr body = b::block_stmt_or_expr_block_stmt(
      {.stmts = b::list<ast::Stmt>(var_stmt(std::move(made)),
                                   b::stmt_return({.arg = std::move(value)}))});
  // `p = a?.b` becomes `p = (() => { var _a; return ...; })()`. An arrow leaves `this` and
  // `arguments` with their outer meaning.
  e = b::expr_call(
      b::callee_expr(boxed(b::expr_arrow(ast::Box<ast::BlockStmtOrExpr>(std::move(body))))));
}

}  // namespace quarn::compat::es2020
