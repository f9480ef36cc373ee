#pragma once
// Object literals with computed keys rebuilt from the properties before the
// first computed one, then one definition per remaining property:
//
//   {a: 1, [k]: 2}        _define_property({a: 1}, k, 2)
//   {[k]: 1, b}           (_obj = {}, _define_property(_obj, k, 1),
//                          _define_property(_obj, "b", b), _obj)
//
// With `loose` the definitions are assignments (`_obj[k] = 1`); accessors go
// through a mutator map applied by `_define_enumerable_properties`. The
// temporaries are declared right before the statement holding the literal.

#include <cstdint>
#include <utility>
#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2015 {

struct ComputedPropsConfig {
  bool loose = false;
};

// Literals are rewritten at their exit, after what they hold. Temporaries go
// before the statement of the innermost list being walked, into an arrow's
// expression body (which becomes a block), or, in a parameter list, into an
// arrow called in place of the default value.
class ComputedPropsHooks : public ast::HookMember {
 public:
  static constexpr bool kInserts = true;

  explicit ComputedPropsHooks(ComputedPropsConfig config = {}) : config_(config) {}

  void enter_module_items(ast::Vec<ast::ModuleItem>& items) { open(&items, Frame::List); }
  void exit_module_items(ast::Vec<ast::ModuleItem>&) { frames_.pop_back(); }
  void enter_stmts(ast::Vec<ast::Stmt>& stmts);
  void exit_stmts(ast::Vec<ast::Stmt>&);
  void enter_module_item(ast::ModuleItem&) { ++frames_.back().depth; }
  void exit_module_item(ast::ModuleItem&) { leave_stmt(); }
  void enter_stmt(ast::Stmt&) { ++frames_.back().depth; }
  void exit_stmt(ast::Stmt&) { leave_stmt(); }
  void enter_param(ast::Param&) { in_params_.push_back(true); }
  void exit_param(ast::Param&) { in_params_.pop_back(); }
  void enter_block_stmt_or_expr(ast::BlockStmtOrExpr& body);
  void exit_block_stmt_or_expr(ast::BlockStmtOrExpr& body);
  void enter_assign_pat(ast::AssignPat& p);
  void exit_assign_pat(ast::AssignPat& p);
  void enter_assign_pat_prop(ast::AssignPatProp& p);
  void exit_assign_pat_prop(ast::AssignPatProp& p);
  // `a[k]` and `super[k]` read a property: their key is no computed name.
  void enter_member_prop(ast::MemberProp& p);
  void enter_super_prop(ast::SuperProp& p);
  void exit_computed_prop_name(ast::ComputedPropName& c);
  void enter_expr(ast::Expr& e);
  void exit_expr(ast::Expr& e);

 private:
  struct Frame {
    enum Kind : uint8_t { List, Body, Default };
    // An owner is told by its kind as well: a node and its first field share
    // an address.
    const void* owner = nullptr;
    Kind kind = List;
    uint32_t depth = 0;
    ast::Vec<ast::VarDeclarator> vars;
  };

  void open(const void* owner, Frame::Kind kind) { frames_.push_back({owner, kind, 0, {}}); }
  void leave_stmt();
  bool closes(const void* owner) const {
    return !frames_.empty() && frames_.back().owner == owner &&
           frames_.back().kind == Frame::Default;
  }
  ast::Vec<ast::VarDeclarator> close();
  bool in_params() const { return !in_params_.empty() && in_params_.back(); }
  void lower(ast::Expr& e);

  ComputedPropsConfig config_;
  std::vector<Frame> frames_;
  // Whether a parameter list is walked, innermost last: its default values
  // take temporaries of their own.
  std::vector<bool> in_params_;
  std::vector<const ast::Expr*> arrows_;
  std::vector<const ast::Expr*> defaults_;
  std::vector<const ast::ComputedPropName*> member_keys_;
  // Computed names walked so far, and the count at each object literal's
  // entry: a literal below which none was walked holds none but those of
  // its own keys a member before this one made.
  uint64_t computed_seen_ = 0;
  std::vector<std::pair<const ast::Expr*, uint64_t>> objects_;
};

using ComputedPropsPass = ast::HooksPass<ComputedPropsHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline ComputedPropsPass computed_props(ComputedPropsConfig config) {
  return ComputedPropsPass(ast::HookChain<ComputedPropsHooks>(ComputedPropsHooks(config)));
}

}  // namespace quarn::compat::es2015
