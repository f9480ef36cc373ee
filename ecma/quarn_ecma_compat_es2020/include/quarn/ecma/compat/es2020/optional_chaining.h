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

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>
#include "quarn/common/syntax_context.h"

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2020 {

struct OptionalChainingConfig {
  // One `== null` test per link instead of `=== null || === void 0`.
  bool no_document_all = false;
  // Simple callees and receivers of optional calls (`this.m?.()`) are read
  // again instead of kept in a temporary.
  bool pure_getters = false;
};

class OptionalChainingHooks : public ast::HookMember {
 public:
  OptionalChainingHooks() = default;
  OptionalChainingHooks(OptionalChainingConfig config, Mark unresolved_mark);

  void enter_module_items(ast::Vec<ast::ModuleItem>& items) { open(&items); }
  void exit_module_items(ast::Vec<ast::ModuleItem>& items);
  void enter_stmts(ast::Vec<ast::Stmt>& stmts) { open(&stmts); }
  void exit_stmts(ast::Vec<ast::Stmt>& stmts);
  void enter_block_stmt_or_expr(ast::BlockStmtOrExpr& body);
  void exit_block_stmt_or_expr(ast::BlockStmtOrExpr& body);
  void enter_assign_pat(ast::AssignPat& p) { defaults_.emplace_back(p.right.get(), Kind::Default); }
  // A property default's temporaries go where the pattern's go, unless a
  // member before this one wrapped the value in an arrow called in place.
  void enter_assign_pat_prop(ast::AssignPatProp& p) {
    if (p.value) defaults_.emplace_back((*p.value).get(), Kind::PropDefault);
  }
  // Chains are lowered on entry: the walk goes on into what they became,
  // where chains of their base, keys and arguments are met.
  void enter_expr(ast::Expr& e);
  void exit_expr(ast::Expr& e);

 private:
  // Where temporaries go: the head of a statement list, an arrow's
  // expression body (made a block) or a default value (an arrow called in
  // place).
  // An owner is told by its kind as well: a node and its first field share an
  // address.
  enum class Kind : uint8_t { List, Body, Default, PropDefault };
  struct Frame {
    const void* owner = nullptr;
    Kind kind = Kind::List;
    ast::Vec<ast::VarDeclarator> vars;
    // A default value's callee on entry, if it is a call.
    const void* callee = nullptr;
  };

  void open(const void* owner, Kind kind = Kind::List) {
    frames_.push_back({owner, kind, {}, nullptr});
  }
  // The temporaries of the frame `owner` opened, if it is the innermost.
  std::optional<ast::Vec<ast::VarDeclarator>> close(const void* owner, Kind kind = Kind::List);
  ast::Vec<ast::VarDeclarator>& vars();

  OptionalChainingConfig config_;
  SyntaxContext unresolved_ctxt_;
  std::vector<Frame> frames_;
  // The default values of the patterns being walked, innermost last: a
  // default's own frame opens when its walk starts (after its target's).
  std::vector<std::pair<const ast::Expr*, Kind>> defaults_;
};

using OptionalChaining = ast::HooksPass<OptionalChainingHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline OptionalChaining optional_chaining(OptionalChainingConfig config, Mark unresolved_mark) {
  return OptionalChaining(
      ast::HookChain<OptionalChainingHooks>(OptionalChainingHooks(config, unresolved_mark)));
}

}  // namespace quarn::compat::es2020
