/*
 * Finds the run of string-literal statements that opens a module or statement list and inserts
 * after it, so that a new statement does not cut the directive prologue short.
 */
#include "util.h"

namespace quarn::transforms::react {

namespace {

bool is_directive(const ast::Stmt& s) {
  const ast::ExprStmt* e = s.get_expr();
  if (!e) return false;
  const ast::Lit* lit = e->expr->get_lit();
  return lit && lit->is_str();
}

}  // namespace

uint32_t directive_count(const ast::Vec<ast::ModuleItem>& body) {
  // Stops at the first other item, so a string statement further down is not counted.
  uint32_t i = 0;
  while (i < body.size() && body[i].is_stmt() && is_directive(body[i].as_stmt())) ++i;
  return i;
}

void insert_after_directives(ast::Vec<ast::ModuleItem>& body, ast::ModuleItem item) {
  body.insert(directive_count(body), std::move(item));
}

void insert_after_directives(ast::Vec<ast::Stmt>& body, ast::Stmt stmt) {
  uint32_t i = 0;
  while (i < body.size() && is_directive(body[i])) ++i;
  body.insert(i, std::move(stmt));
}

}  // namespace quarn::transforms::react
