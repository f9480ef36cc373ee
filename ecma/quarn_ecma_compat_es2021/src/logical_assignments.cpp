// Lowers the logical assignment operators.

#include "quarn/ecma/compat/es2021/logical_assignments.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <utility>

#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/call_temporaries.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::es2021 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::Expr assign_to(const ast::Ident& id, ast::Box<ast::Expr> value) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(id)),
                        std::move(value));
}

}  // namespace

LogicalAssignments logical_assignments() {
  return LogicalAssignments();
}

template <class T>
void LogicalAssignments::visit_list(ast::Vec<T>& list) {
  ScopedAssign body(in_params_, false);
  ast::Vec<ast::VarDeclarator> saved = take(vars_);
  for (T& item : list) {
    if constexpr (std::is_same_v<T, ast::Stmt>)
      visit_mut_stmt(item);
    else
      visit_mut_module_item(item);
  }
  ast::Vec<ast::VarDeclarator> made = take(vars_);
  vars_ = std::move(saved);
  if (made.empty()) return;
  ast::Stmt decl = b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(made)}))));
  utils::insert_after_directives(list, std::move(decl));
}

void LogicalAssignments::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  visit_list(items);
}

void LogicalAssignments::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  visit_list(stmts);
}

void LogicalAssignments::visit_mut_arrow_expr(ast::ArrowExpr& a) {
  // The parameters' own temporaries stay outside: the body's declarations
  // are not visible to the parameter list.
  {
    ScopedAssign params(in_params_, true);
    for (ast::Pat& p : a.params) visit_mut_pat(p);
  }
  ScopedAssign body(in_params_, false);
  ScopedAssign taken(vars_, {});
  visit_mut_block_stmt_or_expr(*a.body);
  utils::declare_in_arrow_body(a, take(vars_));
}

void LogicalAssignments::visit_mut_param(ast::Param& p) {
  ScopedAssign params(in_params_, true);
  ast::NoTypesVisitMut::visit_mut_param(p);
}

void LogicalAssignments::visit_mut_assign_pat(ast::AssignPat& p) {
  if (!in_params_) return ast::NoTypesVisitMut::visit_mut_assign_pat(p);
  visit_mut_pat(*p.left);
  ScopedAssign taken(vars_, {});
  visit_mut_expr(*p.right);
  p.right = utils::call_with_own_vars(take(p.right), take(vars_));
}

void LogicalAssignments::visit_mut_assign_pat_prop(ast::AssignPatProp& p) {
  if (!in_params_ || !p.value) return ast::NoTypesVisitMut::visit_mut_assign_pat_prop(p);
  ScopedAssign taken(vars_, {});
  visit_mut_expr(**p.value);
  *p.value = utils::call_with_own_vars(take(*p.value), take(vars_));
}

void LogicalAssignments::visit_mut_expr(ast::Expr& e) {
  ast::NoTypesVisitMut::visit_mut_expr(e);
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
      return;
  }
  if (!a.left.is_simple()) return;
  ast::SimpleAssignTarget& target = a.left.as_simple();
  // The computed key's temporary: [B = K] to read, [B] to write.
  auto alias_key = [&](ast::ComputedPropName& key, ast::Expr& read_key, ast::Expr& write_key) {
    ast::Ident k = utils::alias_ident_for_expr(*key.expr, "_ref");
    vars_.push_back(b::var_declarator(b::pat_ident(k)));
    read_key = assign_to(k, take(key.expr));
    write_key = ast::Expr(k);
  };
  ast::Expr read;
  ast::Expr write;
  if (target.is_member()) {
    ast::MemberExpr& m = target.as_member();
    ast::Expr read_obj;
    ast::Expr write_obj;
    if (m.obj->is_this()) {
      read_obj = ast::clone(*m.obj);
      write_obj = std::move(*take(m.obj));
    } else {
      ast::Ident o = utils::alias_ident_for_expr(*m.obj, "_ref");
      vars_.push_back(b::var_declarator(b::pat_ident(o)));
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
      read_prop = ast::clone(m.prop);
      write_prop = std::move(m.prop);
    }
    read = b::expr_member(boxed(std::move(read_obj)), std::move(read_prop));
    write = b::expr_member(boxed(std::move(write_obj)), std::move(write_prop));
  } else if (target.is_super_prop() && target.as_super_prop().prop.is_computed()) {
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
    write = std::move(*ast::expr_from_simple_assign_target(take(target)));
    read = ast::clone(write);
  }
  auto as_target = ast::assign_target_from_expr(boxed(std::move(write)));
  if (!as_target.is_ok()) internal_error("a logical assignment target did not convert back");
  ast::Expr assignment =
      b::expr_assign(ast::AssignOp::Assign, std::move(as_target).value(), take(a.right));
  Span span = a.span;
  e = b::expr_bin(op, boxed(std::move(read)), boxed(std::move(assignment)), {.span = span});
}

}  // namespace quarn::compat::es2021
