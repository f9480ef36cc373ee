#pragma once
// Writes to a binding declared with `const` or introduced by an import. One
// walk collects those bindings and lists the writes in walk order; the writes
// are checked once the walk is over, so a write that comes before its
// declaration in the text (inside a function declared earlier) is found too.

#include <optional>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/handler.h"
#include "quarn/common/scoped_assign.h"
#include "rules.h"

namespace quarn::lints {

namespace const_assign_detail {

using ast::Id;
using IdSpans = absl::flat_hash_map<Id, Span>;

// On `Base` (`RuleWalk`, or another rule's walk on it, to share one walk).
template <class Base = RuleWalk>
class ConstAssignT : public Base {
 public:
  std::string debug_text() const {
    auto span = [](const Span& s) { return s.to_debug_string(); };
    return "ConstAssign { const_vars: " + debug::map(const_vars_, debug::id, span) +
           ", import_binding: " + debug::map(import_binding_, debug::id, span) +
           ", is_pat_decl: " + debug::flag(is_pat_decl_) + " }";
  }

  void visit_module(const ast::Module& n) override {
    for (const ast::ModuleItem& item : n.body) this->visit_module_item(item);
    check_writes();
  }
  void visit_script(const ast::Script& n) override {
    for (const ast::Stmt& s : n.body) this->visit_stmt(s);
    check_writes();
  }

  // ---- what is collected

  // Whether the specifier or its declaration is type-only or not.
  void visit_import_named_specifier(const ast::ImportNamedSpecifier& n) override {
    import_binding_.insert_or_assign(ast::to_id(n.local), n.local.span);
  }
  void visit_import_default_specifier(const ast::ImportDefaultSpecifier& n) override {
    import_binding_.insert_or_assign(ast::to_id(n.local), n.local.span);
  }
  void visit_import_star_as_specifier(const ast::ImportStarAsSpecifier& n) override {
    import_binding_.insert_or_assign(ast::to_id(n.local), n.local.span);
  }

  // `declare const` counts too. A declarator's name declares, it does not
  // write (default values and computed keys inside it included).
  void visit_var_decl(const ast::VarDecl& n) override {
    ScopedAssign keep(var_decl_kind_);
    for (const ast::VarDeclarator& d : n.decls) {
      var_decl_kind_ = n.kind;
      this->visit_var_declarator(d);
    }
  }
  // `using` names are never recorded: the kind stays as it is.
  void visit_var_declarator(const ast::VarDeclarator& n) override {
    {
      ScopedAssign declaring(is_pat_decl_, true);
      this->visit_pat(n.name);
    }
    this->visit_opt_expr(n.init);
  }

  void visit_expr(const ast::Expr& n) override {
    ScopedAssign none(var_decl_kind_, std::nullopt);
    Base::visit_expr(n);
  }

  void visit_pat(const ast::Pat& n) override {
    Base::visit_pat(n);
    // A parenthesised name in a pattern, `[(a)] = o`, is assigned.
    if (n.is_expr()) {
      if (const ast::Ident* id = unparenthesised_ident(*n.as_expr())) write(*id);
      return;
    }
    if (n.is_ident() && var_decl_kind_ == ast::VarDeclKind::Const) {
      const ast::Ident& id = n.as_ident().id;
      const_vars_.insert_or_assign(ast::to_id(id), id.span);
    }
  }

  void visit_assign_pat_prop(const ast::AssignPatProp& n) override {
    write(n.key.id);
    this->visit_opt_expr(n.value);
    if (var_decl_kind_ == ast::VarDeclKind::Const)
      const_vars_.insert_or_assign(ast::to_id(n.key.id), n.span);
  }

  // ---- what writes

  // Patterns of assignments, loop heads and parameters alike, and the
  // identifiers of parameter properties.
  void visit_binding_ident(const ast::BindingIdent& n) override { write(n.id); }

  void visit_update_expr(const ast::UpdateExpr& n) override {
    Base::visit_update_expr(n);
    if (const ast::Ident* id = unparenthesised_ident(*n.arg)) write(*id);
  }

  void visit_assign_expr(const ast::AssignExpr& n) override {
    const ast::SimpleAssignTarget* simple = n.left.get_simple();
    if (simple != nullptr && simple->is_ident()) {
      write(simple->as_ident().id);
      this->visit_expr(*n.right);
      return;
    }
    if (simple != nullptr && simple->is_paren()) {
      if (const ast::Ident* id = unparenthesised_ident(*simple->as_paren().expr)) write(*id);
    }
    Base::visit_assign_expr(n);
  }

 private:
  // The name an expression is, inside any number of parentheses.
  static const ast::Ident* unparenthesised_ident(const ast::Expr& e) {
    const ast::Expr* x = &e;
    while (x->is_paren()) x = &*x->as_paren().expr;
    return x->get_ident();
  }

  void write(const ast::Ident& id) {
    if (!is_pat_decl_) writes_.push_back(&id);
  }

  void check_writes() {
    if (const_vars_.empty() && import_binding_.empty()) return;
    for (const ast::Ident* id : writes_) check_reassign(*id);
  }

  void check_reassign(const ast::Ident& id) {
    Id key = ast::to_id(id);
    if (auto it = const_vars_.find(key); it != const_vars_.end()) {
      Span declared = it->second;
      HANDLER.get()
          .struct_span_err(id.span, "cannot reassign to a variable declared with `const`")
          .add_span_label(declared, "const variable was declared here")
          .span_suggestion(declared, "consider making this variable mutable",
                           "let " + id.sym.to_string())
          .add_span_label(id.span, "cannot reassign")
          .emit();
    }
    if (auto it = import_binding_.find(key); it != import_binding_.end()) {
      HANDLER.get()
          .struct_span_err(id.span, "cannot reassign to an imported binding")
          .add_span_label(it->second, "imported binding")
          .emit();
    }
  }

  IdSpans const_vars_;
  IdSpans import_binding_;
  // The identifiers written, in walk order.
  std::vector<const ast::Ident*> writes_;
  std::optional<ast::VarDeclKind> var_decl_kind_;
  bool is_pat_decl_ = false;
};

}  // namespace const_assign_detail

using ConstAssign = const_assign_detail::ConstAssignT<>;

}  // namespace quarn::lints
