#pragma once
// The identifiers a statement declares, so a pass that removes or moves it
// can declare them again. In walk order, duplicates kept.

#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::utils {

// Binding identifiers of patterns, names of function declarations; not
// function expressions, assignment targets or `declare` variables.
class DeclIdCollector : public ast::NoTypesVisit {
 public:
  std::vector<ast::Ident> ids;
  void visit_pat(const ast::Pat& n) override;
  void visit_fn_decl(const ast::FnDecl& n) override;
  void visit_fn_expr(const ast::FnExpr&) override {}
  void visit_var_decl(const ast::VarDecl& n) override;
  void visit_assign_expr(const ast::AssignExpr& n) override;
  void visit_assign_pat_prop(const ast::AssignPatProp& n) override;
};

std::vector<ast::Ident> collect_decl_ids_in_stmt(const ast::Stmt& s);
std::vector<ast::Ident> collect_decl_ids_in_stmt(const ast::Box<ast::Stmt>& s);
std::vector<ast::Ident> collect_decl_ids_in_stmt(const ast::Vec<ast::Stmt>& stmts);

}  // namespace quarn::utils
