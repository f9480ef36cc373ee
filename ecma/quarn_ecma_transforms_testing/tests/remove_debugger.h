#pragma once
// The worked example of docs/writing-a-pass.md: removes `debugger` statements.
// In a statement list the statement goes; where the grammar needs a statement
// (the branch of an `if`, a loop body, a label's body) an empty statement with
// the same span takes its place.

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::examples {

class RemoveDebugger : public ast::VisitMut {
 public:
  int removed() const { return removed_; }

  // Lists: drop the statements first, then walk what is left, so the walk
  // below meets only the debugger statements that stand alone.
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override {
    remove_if(stmts, [](const ast::Stmt& s) { return s.is_debugger(); });
    ast::VisitMut::visit_mut_stmts(stmts);
  }
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override {
    remove_if(items,
              [](const ast::ModuleItem& i) { return i.is_stmt() && i.as_stmt().is_debugger(); });
    ast::VisitMut::visit_mut_module_items(items);
  }
  // A single statement: replaced in place.
  void visit_mut_stmt(ast::Stmt& s) override {
    if (s.is_debugger()) {
      s = ast::build::stmt_empty({.span = s.as_debugger().span});
      ++removed_;
      return;
    }
    ast::VisitMut::visit_mut_stmt(s);
  }

 private:
  // Moves the elements that stay to the front and cuts the rest: handles
  // move, nothing is copied.
  template <class T, class Drop>
  void remove_if(ast::Vec<T>& list, Drop drop) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.size(); ++i) {
      if (drop(list[i])) {
        ++removed_;
        continue;
      }
      if (kept != i) list[kept] = std::move(list[i]);
      ++kept;
    }
    list.truncate(kept);
  }

  int removed_ = 0;
};

}  // namespace quarn::examples
