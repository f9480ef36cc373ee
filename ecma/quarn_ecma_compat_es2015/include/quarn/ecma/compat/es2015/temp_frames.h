#pragma once
// Where a member of a shared walk declares its temporaries, as a walk of its
// own would: a frame per statement list (declared at its head), per arrow
// body, and per default value of a parameter (which has temporaries of its
// own, declared in an arrow called in place of it).

#include <cstddef>
#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/traversal.h"

namespace quarn::compat::es2015 {

// A default value of a parameter, from its pattern's entry to its exit.
struct DefaultValue {
  const void* owner = nullptr;
  const ast::Expr* value = nullptr;
  // The parameter lists, arrows and statement lists around it.
  size_t level = 0;
  // The value's node when its walk began (and its frame opened), or null.
  const void* walked = nullptr;
};

// The hooks that open and close the frames. `Self` keeps what a frame holds:
// `open()` starts one; `declare(list)` and `declare(arrow)` end one at the
// exit of a statement list or an arrow; `close_default(value, d)` ends the
// frame of a default value, `d` taken off `defaults_`. `Self::enter_expr`
// calls `enter_value` first. `Default` is `DefaultValue` or a record that
// extends it.
template <class Self, class Default = DefaultValue>
class TempFrames : public ast::HookMember {
 public:
  void enter_module_items(ast::Vec<ast::ModuleItem>&) { self().open(); }
  void exit_module_items(ast::Vec<ast::ModuleItem>& items) { self().declare(items); }
  void enter_stmts(ast::Vec<ast::Stmt>&) {
    params_.push_back(false);
    self().open();
  }
  void exit_stmts(ast::Vec<ast::Stmt>& stmts) {
    params_.pop_back();
    self().declare(stmts);
  }
  void enter_param(ast::Param&) { params_.push_back(true); }
  void exit_param(ast::Param&) { params_.pop_back(); }
  void enter_arrow_expr(ast::ArrowExpr&) { params_.push_back(true); }
  // An arrow's body (the only place of this node), after its parameters.
  void enter_block_stmt_or_expr(ast::BlockStmtOrExpr&) {
    params_.back() = false;
    self().open();
  }
  void exit_arrow_expr(ast::ArrowExpr& a) {
    params_.pop_back();
    self().declare(a);
  }
  void enter_assign_pat(ast::AssignPat& p) {
    if (in_params()) enter_default(&p, &*p.right);
  }
  void exit_assign_pat(ast::AssignPat& p) {
    if (exits_default(&p)) self().close_default(p.right, take_default());
  }
  void enter_assign_pat_prop(ast::AssignPatProp& p) {
    if (in_params() && p.value) enter_default(&p, &**p.value);
  }
  void exit_assign_pat_prop(ast::AssignPatProp& p) {
    if (exits_default(&p)) self().close_default(*p.value, take_default());
  }

 protected:
  bool in_params() const { return !params_.empty() && params_.back(); }
  // At an expression's entry: a default value's walk opens its frame.
  void enter_value(const ast::Expr& e) {
    if (defaults_.empty() || defaults_.back().value != &e || defaults_.back().walked) return;
    defaults_.back().walked = e.address();
    self().open();
  }

  std::vector<Default> defaults_;

 private:
  Self& self() { return static_cast<Self&>(*this); }
  void enter_default(const void* owner, const ast::Expr* value) {
    Default d;
    static_cast<DefaultValue&>(d) = {.owner = owner, .value = value, .level = params_.size()};
    defaults_.push_back(std::move(d));
  }
  // Whether `owner`'s default ends here: one whose value was never walked
  // opened no frame and is dropped.
  bool exits_default(const void* owner) {
    if (defaults_.empty() || defaults_.back().owner != owner) return false;
    if (defaults_.back().walked) return true;
    defaults_.pop_back();
    return false;
  }
  Default take_default() {
    Default d = std::move(defaults_.back());
    defaults_.pop_back();
    return d;
  }

  // Per parameter list, arrow and statement list being walked: whether a
  // default value met here has temporaries of its own.
  std::vector<bool> params_;
};

}  // namespace quarn::compat::es2015
