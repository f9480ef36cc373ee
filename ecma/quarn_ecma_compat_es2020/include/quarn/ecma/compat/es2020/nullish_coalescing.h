#pragma once
// `a ?? b` becomes `a !== null && a !== void 0 ? a : b` (or `a != null ? a : b`
// when document.all need not be told apart). An operand that is not an
// identifier is stored once in a temporary, declared by a `var` right before
// the statement that needed it.

#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2020 {

class NullishCoalescing : public ast::NoTypesVisitMut {
 public:
  explicit NullishCoalescing(bool no_document_all) : no_document_all_(no_document_all) {}

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_block_stmt(ast::BlockStmt& b) override;
  void visit_mut_switch_case(ast::SwitchCase& c) override;
  void visit_mut_block_stmt_or_expr(ast::BlockStmtOrExpr& body) override;
  void visit_mut_expr(ast::Expr& e) override;

 private:
  template <class T>
  void visit_mut_stmt_like(ast::Vec<T>& list);

  ast::Vec<ast::VarDeclarator> vars_;
  bool no_document_all_;
};

NullishCoalescing nullish_coalescing(bool no_document_all);

}  // namespace quarn::compat::es2020
