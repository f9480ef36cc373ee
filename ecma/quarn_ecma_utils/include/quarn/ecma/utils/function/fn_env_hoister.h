#pragma once
// The function-environment hoister. Code about to move into a new function
// (an arrow that becomes a function expression, an async body that becomes a
// generator) would see the new function's `this`, `arguments`, `new.target`
// and `super`. The hoister rewrites those references, in the code it is given,
// into private variables and helper calls, and turns what it introduced into
// one declaration for the start of the original function:
//
//   var _this = this, _arguments = arguments, _superprop_get_x = () => super.x;
//
// Hand it an arrow's parameters one by one (visit_mut_pat) and its body
// (visit_mut_block_stmt_or_expr); save it with take() around a nested
// function environment. Creating its identifiers needs GLOBALS.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::utils {

// The helpers of one kind (getters, setters or update objects): one per
// property name in order of first use, and one shared by all computed keys.
struct SuperHelperSet {
  std::vector<std::pair<Atom, ast::Ident>> named;
  absl::flat_hash_map<Atom, uint32_t> index;  // into `named`
  std::optional<ast::Ident> computed;

  const ast::Ident* find(Atom name) const;
  bool empty() const { return named.empty() && !computed; }
};

class FnEnvHoister : public ast::NoTypesVisitMut {
 public:
  // `unresolved_ctxt`: the context the resolver gives undeclared names.
  explicit FnEnvHoister(SyntaxContext unresolved_ctxt);

  // The state so far; this hoister starts again empty, switches off.
  FnEnvHoister take();

  // "_this", "_arguments", "_newtarget", then the super helpers. Pending
  // temporaries are dropped (they belong to a block).
  ast::Vec<ast::VarDeclarator> into_decls() &&;
  // One `var` declaration of into_decls(), absent when there is nothing.
  ast::Option<ast::Stmt> into_stmt() &&;
  // The same at the top of a script or module, where `arguments` is bound
  // only when the file runs inside a function (a CommonJS wrapper): there
  // "_arguments" is read without failing where no binding exists.
  ast::Option<ast::Stmt> into_top_level_stmt() &&;
  // For a derived-class constructor: "_this" is declared without a value and
  // returned (when declared) for init_this_after_super_calls.
  struct SubclassDecl {
    ast::Option<ast::Stmt> stmt;
    std::optional<ast::Ident> this_var;
  };
  SubclassDecl into_stmt_in_subclass() &&;

  // Copies of the super-property helpers, made on first use with `span`.
  // An update helper makes its getter and setter first.
  ast::Ident super_get(Atom prop, Span span);
  ast::Ident super_get_computed(Span span);
  ast::Ident super_set(Atom prop, Span span);
  ast::Ident super_set_computed(Span span);
  ast::Ident super_update(Atom prop, Span span);
  ast::Ident super_update_computed(Span span);

  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_pat(ast::Pat& p) override;
  void visit_mut_block_stmt(ast::BlockStmt& b) override;
  void visit_mut_block_stmt_or_expr(ast::BlockStmtOrExpr& body) override;
  void visit_mut_getter_prop(ast::GetterProp& p) override;
  void visit_mut_setter_prop(ast::SetterProp& p) override;
  void visit_mut_method_prop(ast::MethodProp& p) override;
  void visit_mut_prop(ast::Prop& p) override;
  void visit_mut_assign_expr(ast::AssignExpr& a) override;
  void visit_mut_simple_assign_target(ast::SimpleAssignTarget& t) override;
  // Functions have their own environment; of a class only what is evaluated
  // outside it (decorators, the super class, computed keys) is walked.
  void visit_mut_fn_decl(ast::FnDecl&) override {}
  void visit_mut_fn_expr(ast::FnExpr&) override {}
  void visit_mut_class(ast::Class& c) override;

  SyntaxContext unresolved_ctxt;
  std::optional<ast::Ident> this_var;
  std::optional<ast::Ident> arguments_var;
  std::optional<ast::Ident> new_target_var;
  SuperHelperSet getter_helpers;
  SuperHelperSet setter_helpers;
  SuperHelperSet update_helpers;
  // Temporaries for the innermost block (or arrow body) being walked.
  std::vector<ast::Ident> pending_temps;
  bool keep_arguments = false;
  bool keep_this = false;
  bool keep_super = false;
  // Inside an assignment target or a binding pattern.
  bool in_pattern = false;
  // When set, the async arrows walked (with their spans): their `this`,
  // `arguments` and `super` are this hoister's now, and a later conversion
  // of one need not walk it again (each level of nested async arrows would
  // walk every level inside it).
  std::unordered_map<const ast::ArrowExpr*, Span>* walked_arrows = nullptr;
  // Whether `a` is one of them.
  bool walked(const ast::ArrowExpr& a) const;

 private:
  ast::Ident this_ident();
  ast::Ident arguments_ident();
  ast::Ident new_target_ident();
  void rewrite_super_read(ast::Expr& e);
  void rewrite_super_assign(ast::Expr& e);
  void rewrite_super_call(ast::Expr& e);
  void rewrite_super_opt_call(ast::Expr& e);
  ast::Vec<ast::VarDeclarator> decls(bool this_has_init, bool top_level = false);
  // Appends the super-helper declarators, update objects first.
  void super_decls(ast::Vec<ast::VarDeclarator>& out);
};

// After every `super(...)` call in `stmts` (outside nested classes) assigns
// `this` to `this_id`: super(a) becomes (super(a), _this = this).
void init_this_after_super_calls(ast::Vec<ast::Stmt>& stmts, const ast::Ident& this_id);

}  // namespace quarn::utils
