#pragma once
// `a ||= b` becomes `a || (a = b)` (likewise `&&=` and `??=`). A member
// target's object (unless `this`) and computed key are stored in temporaries
// so that each is evaluated once; the temporaries are declared by one `var`
// at the top of the statement list that made them, after its directives.

#include <cstdint>
#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2021 {

class LogicalAssignmentsHooks : public ast::HookMember {
 public:
  void enter_module_items(ast::Vec<ast::ModuleItem>& items) { open(&items, Kind::List); }
  void exit_module_items(ast::Vec<ast::ModuleItem>& items);
  void enter_stmts(ast::Vec<ast::Stmt>& stmts) { open(&stmts, Kind::List); }
  void exit_stmts(ast::Vec<ast::Stmt>& stmts);
  // The parameters' own temporaries stay outside: the body's declarations
  // are not visible to the parameter list.
  void enter_arrow_expr(ast::ArrowExpr&) { params_.push_back(true); }
  void exit_arrow_expr(ast::ArrowExpr&) { params_.pop_back(); }
  void enter_block_stmt_or_expr(ast::BlockStmtOrExpr& body) { open(&body, Kind::Body); }
  void exit_block_stmt_or_expr(ast::BlockStmtOrExpr& body);
  void enter_param(ast::Param&) { params_.push_back(true); }
  void exit_param(ast::Param&) { params_.pop_back(); }
  void enter_assign_pat(ast::AssignPat& p) {
    if (in_params()) defaults_.push_back(p.right.get());
  }
  void enter_assign_pat_prop(ast::AssignPatProp& p) {
    if (in_params() && p.value) defaults_.push_back((*p.value).get());
  }
  // Rewritten on entry, so that members sharing the walk meet the result;
  // the temporaries are declared at the exit, after those of the children.
  void enter_expr(ast::Expr& e);
  void exit_expr(ast::Expr& e);

 private:
  // An owner is told by its kind as well: a node and its first field share an
  // address.
  enum class Kind : uint8_t { List, Body, Default };
  struct Frame {
    const void* owner = nullptr;
    Kind kind = Kind::List;
    ast::Vec<ast::VarDeclarator> vars;
  };
  struct Pending {
    const ast::Expr* at = nullptr;
    ast::Vec<ast::VarDeclarator> vars;
  };

  // Lists and bodies end a parameter list's reach.
  void open(const void* owner, Kind kind) {
    frames_.push_back({owner, kind, {}});
    if (kind != Kind::Default) params_.push_back(false);
  }
  ast::Vec<ast::VarDeclarator> close() {
    ast::Vec<ast::VarDeclarator> made = take(frames_.back().vars);
    if (frames_.back().kind != Kind::Default) params_.pop_back();
    frames_.pop_back();
    return made;
  }
  bool in_params() const { return !params_.empty() && params_.back(); }
  ast::Vec<ast::VarDeclarator>& vars();
  template <class T>
  void declare_in_list(ast::Vec<T>& list);

  std::vector<Frame> frames_;
  // Walking a parameter list (true), or a body inside one (false).
  std::vector<bool> params_;
  // The defaults being walked that get temporaries of their own.
  std::vector<const ast::Expr*> defaults_;
  std::vector<Pending> pending_;
};

using LogicalAssignments = ast::HooksPass<LogicalAssignmentsHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline LogicalAssignments logical_assignments() {
  return LogicalAssignments();
}

}  // namespace quarn::compat::es2021
