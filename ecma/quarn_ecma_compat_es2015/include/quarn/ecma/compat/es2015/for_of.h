#pragma once
// for-of in ES5 terms: an index loop over an array literal (or over any right
// side when it is assumed to be an array), a loop over the loose iterator
// helper, or the iterator protocol with the iterator closed on early exits.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

struct ForOfConfig {
  bool loose = false;
  bool assume_array = false;
};

class ForOf : public ast::NoTypesVisitMut {
 public:
  explicit ForOf(ForOfConfig config) : config_(config) {}
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmt(ast::Stmt& s) override;

 private:
  template <class T>
  void visit_list(ast::Vec<T>& list);
  ast::Stmt fold_for_stmt(ast::Option<ast::Ident> label, ast::ForOfStmt loop);
  ForOfConfig config_;
  // The protocol form's flags, declared before the statement holding the loop.
  ast::Vec<ast::VarDeclarator> top_level_vars_;
};

ForOf for_of(ForOfConfig config);

}  // namespace quarn::compat::es2015
