// Names a module exports twice, a TypeScript `export =` given more than once,
// and an `export =` beside other exports. Export names belong to the module,
// not to a scope: they are compared by their text alone. Exports stand only
// among the items of a module or of a namespace, so the walk goes no deeper.

#include <optional>
#include <string>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/handler.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "rules.h"

namespace quarn::lints {

namespace {

const ast::Ident* ident_of(const ast::ModuleExportName& n) {
  return n.get_ident();
}

class DuplicateExports final : public RuleWalk {
 public:
  // The context of names the resolver found declared nowhere; empty when unknown.
  explicit DuplicateExports(SyntaxContext unresolved) : unresolved_(unresolved) {}

  std::string debug_text() const {
    auto name = [](const Atom& a) { return a.to_string(); };
    auto span = [](const Span& s) { return s.to_debug_string(); };
    return "DuplicateExports { exports: " + debug::map(exports_, name, span) +
           ", export_assign: " + (export_assign_ ? export_assign_->to_debug_string() : "None") +
           " }";
  }

  void visit_stmt(const ast::Stmt& n) override {
    if (const ast::Decl* d = n.get_decl(); d != nullptr && d->is_ts_module()) visit_namespace(*d);
  }
  // An exported declaration exports its names (a re-export of one of them is a second export).
  // TypeScript merges what bears no body or is `declare`d: such declarations export nothing here.
  void visit_export_decl(const ast::ExportDecl& n) override {
    const ast::Decl& d = n.decl;
    if (d.is_ts_module()) {
      visit_namespace(d);
    } else if (in_namespace_) {
      // A namespace's members are not the module's exports.
    } else if (const ast::FnDecl* f = d.get_fn()) {
      if (f->function->body && !f->declare) add_export(f->ident.sym, f->ident.span);
    } else if (const ast::ClassDecl* c = d.get_class()) {
      if (!c->declare) add_export(c->ident.sym, c->ident.span);
    } else if (const ast::Box<ast::VarDecl>* v = d.get_var(); v != nullptr && !(*v)->declare) {
      for (const ast::VarDeclarator& decl : (*v)->decls)
        utils::for_each_pat_binding_ident(
            decl.name, [&](const ast::Ident& id) { add_export(id.sym, id.span); });
    }
  }
  void visit_import_decl(const ast::ImportDecl&) override {}

  void visit_named_export(const ast::NamedExport& n) override {
    ScopedAssign from(not_local_, n.src.has_value() || n.type_only);
    RuleWalk::visit_named_export(n);
  }

  void visit_export_named_specifier(const ast::ExportNamedSpecifier& n) override {
    const ast::Ident* orig = ident_of(n.orig);
    if (orig == nullptr) return;
    // A module exports only what it declares (or imports).
    if (!not_local_ && !in_namespace_ && !n.is_type_only && unresolved_ != SyntaxContext::empty() &&
        orig->ctxt == unresolved_)
      HANDLER.get()
          .struct_span_err(orig->span, "the exported name `" + orig->sym.to_string() +
                                           "` is not declared in this module")
          .emit();
    if (!n.exported) {
      add_export(orig->sym, orig->span);
      return;
    }
    if (const ast::Ident* exported = ident_of(*n.exported))
      add_export(exported->sym, exported->span);
  }

  void visit_export_namespace_specifier(const ast::ExportNamespaceSpecifier& n) override {
    if (const ast::Ident* name = ident_of(n.name)) add_export(name->sym, name->span);
  }

  void visit_export_default_specifier(const ast::ExportDefaultSpecifier& n) override {
    add_export(n.exported.sym, n.exported.span);
  }

  void visit_export_default_decl(const ast::ExportDefaultDecl& n) override {
    if (n.decl.is_ts_interface_decl()) return;
    if (const ast::FnExpr* f = n.decl.get_fn(); f != nullptr && !f->function->body) return;
    add_export(kDefault, n.span);
  }

  void visit_export_default_expr(const ast::ExportDefaultExpr& n) override {
    if (const ast::FnExpr* f = n.expr->get_fn(); f != nullptr && !f->function->body) return;
    add_export(kDefault, n.span);
  }

  void visit_ts_import_equals_decl(const ast::TsImportEqualsDecl& n) override {
    if (n.is_export && !n.is_type_only) add_export(n.id.sym, n.id.span);
  }

  // The assigned expression is not visited.
  void visit_ts_export_assignment(const ast::TsExportAssignment& n) override {
    if (export_assign_) {
      HANDLER.get()
          .struct_span_err(n.span, "multiple `export =` found")
          .add_span_label(*export_assign_, "previous `export =` declared here")
          .emit();
    }
    export_assign_ = n.span;
    check_export_assign();
  }

 private:
  static inline const Atom kDefault{"default"};

  void visit_namespace(const ast::Decl& d) {
    ScopedAssign inside(in_namespace_, true);
    visit_decl(d);
  }

  void add_export(Atom name, Span span) {
    auto [it, inserted] = exports_.try_emplace(name, span);
    if (!inserted) {
      std::string text = name.to_string();
      HANDLER.get()
          .struct_span_err(span, "the name `" + text + "` is exported multiple times")
          .add_span_label(it->second, "previous exported here")
          .add_span_label(span, "exported more than once")
          .note("Exported identifiers must be unique")
          .emit();
      it->second = span;
    }
    check_export_assign();
  }

  // Repeats of this one diagnostic are dropped by the handler.
  void check_export_assign() {
    if (!export_assign_ || exports_.empty()) return;
    HANDLER.get()
        .struct_span_err(*export_assign_,
                         "An export assignment cannot be used in a module with other exported "
                         "elements.")
        .emit();
  }

  absl::flat_hash_map<Atom, Span> exports_;
  std::optional<Span> export_assign_;
  SyntaxContext unresolved_;
  // In a re-export or a type-only export, which name nothing of this module.
  bool not_local_ = false;
  bool in_namespace_ = false;
};

}  // namespace

std::unique_ptr<LintRule> duplicate_exports_rule(SyntaxContext unresolved) {
  return std::make_unique<VisitorRule<DuplicateExports>>(DuplicateExports{unresolved});
}

}  // namespace quarn::lints
