#pragma once
// The helper injection pass: near the end of the pass chain it adds what makes
// every requested helper callable. A module with external helpers gets one
// import per helper, a script one `require` per helper (and its helper
// references read the module's `_`), and with inline helpers both get copies of
// the helpers' declarations. New items go after the leading directives.

#include <optional>
#include <string_view>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::helpers {

class InjectHelpers : public ast::VisitMut {
 public:
  // `global_mark` is the compilation's unresolved mark: the `require` of the
  // script form refers to the environment's global.
  explicit InjectHelpers(Mark global_mark) : global_mark_(global_mark) {}

  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script& n) override;
  // The script form's rule: a helper reference becomes a read of its `_`.
  void visit_mut_expr(ast::Expr& n) override;

  void visit_module_items(ast::Vec<ast::ModuleItem>& items);
  void visit_script_stmts(ast::Vec<ast::Stmt>& stmts);

  std::optional<SyntaxContext> helper_ctxt() const { return helper_ctxt_; }

 private:
  std::optional<SyntaxContext> helper_ctxt_;
  Mark global_mark_;
};

InjectHelpers inject_helpers(Mark global_mark);
void inject_helpers_visit_mut_module(InjectHelpers& pass, ast::Vec<ast::ModuleItem>& items);
void inject_helpers_visit_mut_script(InjectHelpers& pass, ast::Vec<ast::Stmt>& stmts);
void rewrite_helper_reference(InjectHelpers& pass, ast::Expr& expr);

// One import of `_` per requested helper, in table order.
void build_helper_imports(ast::Vec<ast::ModuleItem>& out);
// One `var _name = require(path)` per requested helper, in table order.
void build_helper_requires(ast::Vec<ast::Stmt>& out, Mark global_mark);
ast::Stmt build_helper_require(Mark global_mark, std::string_view name, Mark helper_mark);

}  // namespace quarn::helpers
