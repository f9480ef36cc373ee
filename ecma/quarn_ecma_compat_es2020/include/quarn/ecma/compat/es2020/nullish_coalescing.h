#pragma once
// `a ?? b` becomes `a !== null && a !== void 0 ? a : b` (or `a != null ? a : b`
// when document.all need not be told apart). An operand that is not an
// identifier is stored once in a temporary, declared by a `var` right before
// the statement that needed it.

#include <cstdint>
#include <optional>
#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2020 {

class NullishCoalescingHooks : public ast::HookMember {
 public:
  static constexpr bool kInserts = true;

  explicit NullishCoalescingHooks(bool no_document_all = false)
      : no_document_all_(no_document_all) {}

  void enter_module_items(ast::Vec<ast::ModuleItem>& items) { open(&items); }
  void exit_module_items(ast::Vec<ast::ModuleItem>&) { frames_.pop_back(); }
  void enter_stmts(ast::Vec<ast::Stmt>& stmts) { open(&stmts); }
  void exit_stmts(ast::Vec<ast::Stmt>&) { frames_.pop_back(); }
  void enter_module_item(ast::ModuleItem&) { ++frames_.back().depth; }
  void exit_module_item(ast::ModuleItem&) { leave_stmt(); }
  void enter_stmt(ast::Stmt&) { ++frames_.back().depth; }
  void exit_stmt(ast::Stmt&) { leave_stmt(); }
  void enter_block_stmt_or_expr(ast::BlockStmtOrExpr& body);
  void exit_block_stmt_or_expr(ast::BlockStmtOrExpr& body);
  // A default value's temporaries wait for its exit: a member before this
  // one may have wrapped it in an arrow called in place, and then they go
  // into that arrow.
  void enter_assign_pat(ast::AssignPat& p) { defaults_.push_back(p.right.get()); }
  void enter_assign_pat_prop(ast::AssignPatProp& p) {
    if (p.value) defaults_.push_back((*p.value).get());
  }
  void enter_expr(ast::Expr& e);
  void exit_expr(ast::Expr& e);

 private:
  // Where temporaries go: before the statement of a list being walked, or
  // into an arrow's expression body, which becomes a block.
  struct Frame {
    const void* owner = nullptr;
    // An owner is told by its kind as well: a node and its first field share
    // an address.
    bool body = false;
    bool default_value = false;
    ast::Vec<ast::VarDeclarator> vars;
    uint32_t depth = 0;
    // A default value's callee on entry, if it is a call.
    const void* callee = nullptr;
  };
  // A temporary named before the operand's walk: the members sharing the
  // walk may rewrite the operand below, and the name follows what the
  // source wrote.
  struct Named {
    const ast::Expr* at = nullptr;
    ast::Ident alias;
    bool aliased = false;
    // For `??=` (the target's temporary) rather than `??`.
    bool assign = false;
  };

  void open(const void* owner, bool body = false) {
    frames_.push_back({owner, body, false, {}, 0, nullptr});
  }
  void lower(ast::Expr& e, std::optional<Named> named);
  void leave_stmt();
  ast::Vec<ast::VarDeclarator>& vars();

  std::vector<Frame> frames_;
  std::vector<Named> named_;
  std::vector<const ast::Expr*> defaults_;
  bool no_document_all_;
};

using NullishCoalescing = ast::HooksPass<NullishCoalescingHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline NullishCoalescing nullish_coalescing(bool no_document_all) {
  return NullishCoalescing(
      ast::HookChain<NullishCoalescingHooks>(NullishCoalescingHooks(no_document_all)));
}

}  // namespace quarn::compat::es2020
