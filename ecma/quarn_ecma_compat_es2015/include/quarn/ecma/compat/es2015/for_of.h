#pragma once
// for-of in ES5 terms: an index loop over an array literal (or over any right
// side when it is assumed to be an array), a loop over the loose iterator
// helper, or the iterator protocol with the iterator closed on early exits.

#include <cstdint>
#include <utility>
#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"
#include "quarn/ecma/visit/traversal.h"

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
  ast::Stmt fold_for_stmt(std::vector<ast::Ident> labels, ast::ForOfStmt loop);
  ForOfConfig config_;
  // The protocol form's flags, declared before the statement holding the loop.
  ast::Vec<ast::VarDeclarator> top_level_vars_;
};

ForOf for_of(ForOfConfig config);

// The member in a shared walk: a loop is lowered at its exit, and the
// protocol form's flags are declared before the statement of the innermost
// list that holds it, as the member's own walk declares them.
class ForOfHooks : public ast::HookMember {
 public:
  static constexpr bool kInserts = true;

  explicit ForOfHooks(ForOfConfig config = {}) : config_(config) {}

  void enter_module_items(ast::Vec<ast::ModuleItem>&) { frames_.emplace_back(); }
  void exit_module_items(ast::Vec<ast::ModuleItem>&) { frames_.pop_back(); }
  void enter_stmts(ast::Vec<ast::Stmt>&) { frames_.emplace_back(); }
  void exit_stmts(ast::Vec<ast::Stmt>&) { frames_.pop_back(); }
  void enter_module_item(ast::ModuleItem&) { ++frames_.back().depth; }
  void exit_module_item(ast::ModuleItem&) { leave(); }
  void enter_stmt(ast::Stmt& s);
  void exit_stmt(ast::Stmt& s);

 private:
  struct Frame {
    ast::Vec<ast::VarDeclarator> vars;
    uint32_t depth = 0;
  };
  void leave();

  ForOfConfig config_;
  std::vector<Frame> frames_;
  // Loops under labels being walked: the outermost label's body, and the
  // loop.
  std::vector<std::pair<const ast::Stmt*, const ast::Stmt*>> labelled_;
};

}  // namespace quarn::compat::es2015
