#pragma once
// `a?.b`, `a?.[k]`, `f?.()` and `delete a?.b` become conditionals that test
// each optional link against null and undefined:
//
//   a?.b.c()   ->   var _a; (_a = a) === null || _a === void 0 ? void 0 : _a.b.c()
//
// A tested value that is not a local binding is read once into a temporary,
// declared by one `var` at the top of the innermost statement list holding
// the chain (after its directives). An arrow's expression body becomes a
// block when it needs one; a default value's temporaries stay inside it (an
// arrow called in place), so that they never reach the function body.

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2020 {

struct OptionalChainingConfig {
  // One `== null` test per link instead of `=== null || === void 0`.
  bool no_document_all = false;
  // Simple callees and receivers of optional calls (`this.m?.()`) are read
  // again instead of kept in a temporary.
  bool pure_getters = false;
};

class OptionalChaining : public ast::NoTypesVisitMut {
 public:
  OptionalChaining(OptionalChainingConfig config, Mark unresolved_mark);

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_block_stmt_or_expr(ast::BlockStmtOrExpr& body) override;
  void visit_mut_pat(ast::Pat& p) override;
  void visit_mut_expr(ast::Expr& e) override;

 private:
  template <class T>
  void visit_mut_list(ast::Vec<T>& list);

  OptionalChainingConfig config_;
  SyntaxContext unresolved_ctxt_;
  ast::Vec<ast::VarDeclarator> pending_;
};

OptionalChaining optional_chaining(OptionalChainingConfig config, Mark unresolved_mark);

}  // namespace quarn::compat::es2020
