// Lowers the logical assignment operators.

#include "quarn/ecma/compat/es2021/logical_assignments.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <utility>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/call_temporaries.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::es2021 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Rewrites logical assignments into a short-circuit test with a plain assignment on its right. The
// rewrite happens on entering an expression, and the temporaries it makes wait in `pending_` until
// the same expression is left. They then join the innermost frame, which is closed at the end of
// its statement list, arrow body or parameter default and declared there. Entries are found by
// expression address, so the rewritten expression has to replace the old one in place.
ast::Expr assign_to(const ast::Ident& id, ast::Box<ast::Expr> value) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(id)),
                        std::move(value));
}

}  // namespace

ast::Vec<ast::VarDeclarator>& LogicalAssignmentsHooks::vars() {
  // The walk starts at a statement list or a program.
  if (frames_.empty()) internal_error("logical assignments walked outside a statement list");
  return frames_.back().vars;
}

// The frame is closed before the empty check, so that the stack stays paired with the walk even
// when nothing was made.
template <class T>
void LogicalAssignmentsHooks::declare_in_list(ast::Vec<T>& list) {
  ast::Vec<ast::VarDeclarator> made = close();
  if (made.empty()) return;
  ast::Stmt decl = b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(made)}))));
  utils::insert_after_directives(list, std::move(decl));
}

void LogicalAssignmentsHooks::exit_module_items(ast::Vec<ast::ModuleItem>& items) {
  declare_in_list(items);
}

void LogicalAssignmentsHooks::exit_stmts(ast::Vec<ast::Stmt>& stmts) {
  declare_in_list(stmts);
}

// A frame is opened for block bodies as well, so it is closed before the body is examined. `() =>
// (o.p ||= 1)` becomes `() => { var _o; return (_o = o).p || (_o.p = 1); }`.
void LogicalAssignmentsHooks::exit_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  ast::Vec<ast::VarDeclarator> made = close();
  if (made.empty() || !body.is_expr()) return;
  ast::Box<ast::Expr> value = take(body.as_expr());
  body = b::block_stmt_or_expr_block_stmt(
      {.stmts = b::list<ast::Stmt>(b::var_stmt(ast::VarDeclKind::Var, std::move(made)),
                                   b::stmt_return({.arg = std::move(value)}))});
}

void LogicalAssignmentsHooks::exit_expr(ast::Expr& e) {
  // Checking the top entry is enough, as nested assignments are left first and remove their own.
  // For `o.p ||= r.s ||= 1` the inner `_r` is therefore declared before the outer `_o`.
  if (!pending_.empty() && pending_.back().at == &e) {
    for (ast::VarDeclarator& d : pending_.back().vars) vars().push_back(std::move(d));
    pending_.pop_back();
  }
  // This must follow the step above: when the default is itself a logical assignment, its
  // temporaries have to be in the frame before it closes.
  if (!frames_.empty() && frames_.back().owner == &e && frames_.back().kind == Kind::Default) {
    ast::Vec<ast::VarDeclarator> made = close();
    if (!made.empty())
      e = std::move(*utils::call_with_own_vars(boxed(std::move(e)), std::move(made)));
  }
}

void LogicalAssignmentsHooks::enter_expr(ast::Expr& e) {
  // This comes before the assignment test because a default such as `[a, o.p ||= 2]` needs a frame
  // too, though it is no assignment itself.
  if (!defaults_.empty() && defaults_.back() == &e) {
    defaults_.pop_back();
    open(&e, Kind::Default);
  }
  if (!e.is_assign()) return;
  ast::AssignExpr& a = e.as_assign();
  ast::BinaryOp op;
  switch (a.op) {
    case ast::AssignOp::AndAssign:
      op = ast::BinaryOp::LogicalAnd;
      break;
    case ast::AssignOp::OrAssign:
      op = ast::BinaryOp::LogicalOr;
      break;
    case ast::AssignOp::NullishAssign:
      op = ast::BinaryOp::NullishCoalescing;
      break;
    default:
      // Other operators, such as `+=` and plain `=`, leave the expression untouched. That includes
      // the plain assignments built below when the walk reaches them.
      return;
  }
  if (!a.left.is_simple()) return;
  ast::SimpleAssignTarget& target = a.left.as_simple();
  Pending made{&e, {}};
  // The computed key's temporary: [B = K] to read, [B] to write.
  auto alias_key = [&](ast::ComputedPropName& key, ast::Expr& read_key, ast::Expr& write_key) {
    // The name is derived from the key, so it has to be made before the key is moved out.
    ast::Ident k = utils::alias_ident_for_expr(*key.expr, "_ref");
    made.vars.push_back(b::var_declarator(b::pat_ident(k)));
    // The read side runs first and fills the temporary that the write side reuses: `o[k] &&= v`
    // gives `(_o = o)[_k = k] && (_o[_k] = v)`.
    read_key = assign_to(k, take(key.expr));
    write_key = ast::Expr(k);
  };
  ast::Expr read;
  ast::Expr write;
  if (target.is_member()) {
    ast::MemberExpr& m = target.as_member();
    ast::Expr read_obj;
    ast::Expr write_obj;
    // `this` has no side effects and cannot be reassigned, so repeating it is harmless and no
    // temporary is needed.
    if (m.obj->is_this()) {
      read_obj = ast::clone(*m.obj);
      write_obj = std::move(*take(m.obj));
    } else {
      ast::Ident o = utils::alias_ident_for_expr(*m.obj, "_ref");
      // The object's temporary is recorded ahead of the key's, which gives `var _o, _k`.
      made.vars.push_back(b::var_declarator(b::pat_ident(o)));
      read_obj = assign_to(o, take(m.obj));
      write_obj = ast::Expr(o);
    }
    ast::MemberProp read_prop;
    ast::MemberProp write_prop;
    if (m.prop.is_computed()) {
      Span key_span = m.prop.as_computed().span;
      ast::Expr rk, wk;
      alias_key(m.prop.as_computed(), rk, wk);
      read_prop = b::member_prop_computed(boxed(std::move(rk)), {.span = key_span});
      write_prop = b::member_prop_computed(boxed(std::move(wk)), {.span = key_span});
    } else {
      // A fixed name can be repeated, but the copy must be taken before the original is moved.
      read_prop = ast::clone(m.prop);
      write_prop = std::move(m.prop);
    }
    read = b::expr_member(boxed(std::move(read_obj)), std::move(read_prop));
    write = b::expr_member(boxed(std::move(write_obj)), std::move(write_prop));
  } else if (target.is_super_prop() && target.as_super_prop().prop.is_computed()) {
    // `super` is no value that could be stored, so just the key gets a temporary: `super[_k = k]
    // || (super[_k] = v)`.
    ast::SuperPropExpr& s = target.as_super_prop();
    Span key_span = s.prop.as_computed().span;
    ast::Expr rk, wk;
    alias_key(s.prop.as_computed(), rk, wk);
    read = b::expr_super_prop(ast::clone(s.obj),
                              b::super_prop_computed(boxed(std::move(rk)), {.span = key_span}),
                              {.span = s.span});
    write = b::expr_super_prop(
        s.obj, b::super_prop_computed(boxed(std::move(wk)), {.span = key_span}), {.span = s.span});
  } else {
    // Targets without an object or key to store, such as `a` or `super.x`, are simply used twice:
    // `a || (a = b)`.
    write = std::move(*ast::expr_from_simple_assign_target(take(target)));
    read = ast::clone(write);
  }
  // The write side was built as an expression and has to become an assignment target again.
  auto as_target = ast::assign_target_from_expr(boxed(std::move(write)));
  if (!as_target.is_ok()) internal_error("a logical assignment target did not convert back");
  ast::Expr assignment =
      b::expr_assign(ast::AssignOp::Assign, std::move(as_target).value(), take(a.right));
  // `a` refers into `e`, so its span and right side are taken before `e` is overwritten.
  Span span = a.span;
  e = b::expr_bin(op, boxed(std::move(read)), boxed(std::move(assignment)), {.span = span});
  // An entry is pushed just when there are temporaries, and its address still matches because `e`
  // was assigned in place.
  if (!made.vars.empty()) pending_.push_back(std::move(made));
}

}  // namespace quarn::compat::es2021
