#pragma once
// `using` and `await using`: every statement list that holds one becomes a
// `try` whose disposal context (from `_using_ctx`) registers the resources and
// disposes of them in `finally`. At a module's top level imports and export
// lists stay outside the `try`, and exported bindings leave it through
// variables declared in front of it.

#include <optional>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::transforms::proposal {

// Types and `declare` declarations hold no statements: the walk skips them.
class ExplicitResourceManagement : public ast::LeafSkippingVisitMut<ast::NoTypesVisitMut> {
 public:
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_script(ast::Script& s) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_stmt(ast::Stmt& s) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& f) override;
  void visit_mut_block_stmt(ast::BlockStmt& b) override;
  void visit_mut_switch_case(ast::SwitchCase& c) override;
  // Names hold no statements either.
  void visit_mut_ident(ast::Ident&) override {}
  void visit_mut_binding_ident(ast::BindingIdent&) override {}

  // The disposal context of one statement list.
  struct Scope {
    ast::Ident context;  // "_usingCtx"
    ast::Ident error;    // "_", the catch parameter
    bool needs_await = false;
  };

 private:
  std::optional<Scope> scope_;
  bool in_block_ = false;
};

ExplicitResourceManagement explicit_resource_management();

}  // namespace quarn::transforms::proposal
