#include "quarn/ecma/utils/decl_ids.h"

namespace quarn::utils {

void DeclIdCollector::visit_pat(const ast::Pat& n) {
  ast::visit_children_with(n, *this);
  if (n.is_ident()) ids.push_back(ast::to_ident(n.as_ident()));
}

void DeclIdCollector::visit_fn_decl(const ast::FnDecl& n) {
  ids.push_back(n.ident);
}

void DeclIdCollector::visit_var_decl(const ast::VarDecl& n) {
  if (n.declare) return;
  for (const ast::VarDeclarator& d : n.decls) {
    visit_pat(d.name);
    if (d.init) visit_expr(**d.init);
  }
}

void DeclIdCollector::visit_assign_expr(const ast::AssignExpr& n) {
  visit_expr(*n.right);
}

void DeclIdCollector::visit_assign_pat_prop(const ast::AssignPatProp& n) {
  if (n.value) visit_expr(**n.value);
  ids.push_back(ast::to_ident(n.key));
}

std::vector<ast::Ident> collect_decl_ids_in_stmt(const ast::Stmt& s) {
  DeclIdCollector c;
  c.visit_stmt(s);
  return std::move(c.ids);
}

std::vector<ast::Ident> collect_decl_ids_in_stmt(const ast::Box<ast::Stmt>& s) {
  return collect_decl_ids_in_stmt(*s);
}

std::vector<ast::Ident> collect_decl_ids_in_stmt(const ast::Vec<ast::Stmt>& stmts) {
  DeclIdCollector c;
  for (const ast::Stmt& s : stmts) c.visit_stmt(s);
  return std::move(c.ids);
}

}  // namespace quarn::utils
