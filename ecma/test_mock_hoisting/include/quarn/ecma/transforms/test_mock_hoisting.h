#pragma once
// Moves jest's mock registrations (`jest.mock`, `unmock`, `deepUnmock`,
// `enableAutomock`, `disableAutomock`, also when imported from
// "@jest/globals") to the top of their statement list, after its directives,
// so that they run before the imports or the requires made of them.
// Statements are moved, never changed.

#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::transforms {

class TestMockHoisting : public ast::NoTypesVisitMut {
 public:
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;

  bool is_jest_mock_call(const ast::Expr& callee) const;

 private:
  template <class T>
  void hoist(ast::Vec<T>& list);
  std::vector<std::pair<Atom, SyntaxContext>> imported_names_;
};

TestMockHoisting test_mock_hoisting();

}  // namespace quarn::transforms
