// Async arrows inside class methods become async function expressions.

#include <utility>

#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/compat/bugfixes/bugfixes.h"
#include "quarn/ecma/utils/function/fn_env_hoister.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::bugfixes {

namespace b = ast::build;

namespace {}  // namespace

AsyncArrowsInClass async_arrows_in_class(Mark unresolved_mark) {
  return AsyncArrowsInClass(unresolved_mark);
}

template <class T>
void AsyncArrowsInClass::place(ast::Vec<T>& list) {
  for (T& item : list) {
    if constexpr (std::is_same_v<T, ast::Stmt>)
      visit_mut_stmt(item);
    else
      visit_mut_module_item(item);
  }
  if (vars_.empty()) return;
  ast::Stmt decl = b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = take(vars_)}))));
  utils::insert_after_directives(list, std::move(decl));
}

void AsyncArrowsInClass::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  place(items);
}

void AsyncArrowsInClass::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  place(stmts);
}

// Only the body counts as inside the method: the variables of an arrow in a
// parameter default or a computed key would be declared where that arrow
// cannot see them (the body's scope, or none at all), so those stay arrows.
void AsyncArrowsInClass::in_method(ast::Vec<ast::Param>& params,
                                   ast::Option<ast::BlockStmt>& body) {
  {
    ScopedAssign guard(in_class_method_);
    in_class_method_ = false;
    for (ast::Param& p : params) visit_mut_param(p);
  }
  ScopedAssign guard(in_class_method_);
  in_class_method_ = true;
  if (body) visit_mut_block_stmt(*body);
}

void AsyncArrowsInClass::visit_mut_class_method(ast::ClassMethod& m) {
  {
    ScopedAssign guard(in_class_method_);
    in_class_method_ = false;
    visit_mut_prop_name(m.key);
  }
  for (ast::Decorator& d : m.function->decorators) visit_mut_decorator(d);
  in_method(m.function->params, m.function->body);
}

void AsyncArrowsInClass::visit_mut_class(ast::Class& c) {
  ScopedAssign guard(in_derived_class_);
  in_derived_class_ = c.super_class.has_value();
  ast::NoTypesVisitMut::visit_mut_class(c);
}

// A derived constructor has no `this` before its super call, where the
// variables would be declared: its arrows stay arrows.
void AsyncArrowsInClass::visit_mut_constructor(ast::Constructor& c) {
  {
    ScopedAssign guard(in_class_method_);
    in_class_method_ = false;
    visit_mut_prop_name(c.key);
    for (ast::ParamOrTsParamProp& p : c.params) visit_mut_param_or_ts_param_prop(p);
  }
  ScopedAssign guard(in_class_method_);
  in_class_method_ = !in_derived_class_;
  if (c.body) visit_mut_block_stmt(*c.body);
}

// A field initialiser or static block of a class nested in a method has its
// own `this`: the method's variables would capture the wrong one.
void AsyncArrowsInClass::visit_mut_class_prop(ast::ClassProp& p) {
  ScopedAssign guard(in_class_method_);
  in_class_method_ = false;
  ast::NoTypesVisitMut::visit_mut_class_prop(p);
}

void AsyncArrowsInClass::visit_mut_private_prop(ast::PrivateProp& p) {
  ScopedAssign guard(in_class_method_);
  in_class_method_ = false;
  ast::NoTypesVisitMut::visit_mut_private_prop(p);
}

void AsyncArrowsInClass::visit_mut_static_block(ast::StaticBlock& s) {
  ScopedAssign guard(in_class_method_);
  in_class_method_ = false;
  ast::NoTypesVisitMut::visit_mut_static_block(s);
}

void AsyncArrowsInClass::visit_mut_expr(ast::Expr& e) {
  ast::NoTypesVisitMut::visit_mut_expr(e);
  if (!in_class_method_ || !e.is_arrow() || !e.as_arrow().is_async) return;
  ast::ArrowExpr& a = e.as_arrow();
  utils::FnEnvHoister hoister(SyntaxContext::empty().apply_mark(unresolved_mark_));
  for (ast::Pat& p : a.params) hoister.visit_mut_pat(p);
  hoister.visit_mut_block_stmt_or_expr(*a.body);
  ast::Vec<ast::Param> params;
  for (ast::Pat& p : a.params) params.push_back(b::param(std::move(p)));
  ast::BlockStmt body;
  if (a.body->is_block_stmt()) {
    body = std::move(a.body->as_block_stmt());
  } else {
    body = b::block_stmt(
        {.stmts = b::list<ast::Stmt>(b::stmt_return({.arg = take(a.body->as_expr())}))});
  }
  ast::Function f = b::function({.params = std::move(params),
                                 .span = a.span,
                                 .body = std::move(body),
                                 .is_generator = a.is_generator,
                                 .is_async = true});
  ast::Vec<ast::VarDeclarator> decls = std::move(hoister).into_decls();
  for (ast::VarDeclarator& d : decls) vars_.push_back(std::move(d));
  e = b::expr_fn(ast::Box<ast::Function>(std::move(f)));
}

}  // namespace quarn::compat::bugfixes
