// Output that stays an ECMAScript module, with `jsc.baseUrl` or `jsc.paths`:
// every specifier loaded at run time is replaced by the resolver's answer.
// Nothing else changes. The CommonJS, AMD and UMD passes run the same step
// before they turn sources into requires and dependencies.

#include "quarn/ecma/transforms/module/path.h"
#include "support.h"

namespace quarn::transforms::module {

namespace {

class ImportRewriter final : public ast::VisitMut {
 public:
  ImportRewriter(const ModuleSourceResolver& slot, bool import_equals)
      : slot_(slot), import_equals_(import_equals) {}

  // The raw text is cleared along with the change, otherwise the old spelling could still be
  // printed.
  void rewrite(ast::Str& s) {
    s.value = slot_.resolve(s.value);
    s.raw = {};
  }

  // Declarations whose only run-time string is the source are finished here. Statements and the
  // other declarations, such as an exported function, are walked because they can contain
  // `import()`.
  void visit_mut_module_item(ast::ModuleItem& item) override {
    ast::ModuleDecl* md = item.get_module_decl();
    if (md == nullptr) return ast::VisitMut::visit_mut_module_item(item);
    if (ast::ImportDecl* d = md->get_import()) return rewrite(*d->src);
    if (ast::NamedExport* d = md->get_export_named()) {
      if (d->src) rewrite(**d->src);
      return;
    }
    if (ast::ExportAll* d = md->get_export_all()) return rewrite(*d->src);
    if (Box<ast::TsImportEqualsDecl>* d = md->get_ts_import_equals()) {
      // Set only for the steps that lower `import x = require("y")`; the fold for ES module output
      // leaves the item untouched.
      if (!import_equals_) return;
      if (ast::TsExternalModuleRef* ext = (*d)->module_ref.get_ts_external_module_ref())
        rewrite(ext->expr);
      return;
    }
    if (md->get_ts_namespace_export() != nullptr) return;
    ast::VisitMut::visit_mut_module_item(item);
  }

  void visit_mut_call_expr(ast::CallExpr& c) override {
    // Arguments are visited first so nested calls are rewritten too. Only an unspread string
    // literal is known at compile time, so `import(name)` keeps its expression.
    ast::VisitMut::visit_mut_call_expr(c);
    if (c.callee.get_import() == nullptr || c.args.empty() || c.args[0].spread) return;
    if (ast::Lit* lit = c.args[0].expr->get_lit(); lit != nullptr && lit->is_str())
      rewrite(lit->as_str());
  }

  // Types are not walked, as an `import("x")` type loads nothing at run time.
  void visit_mut_ts_type(ast::TsType&) override {}

 private:
  const ModuleSourceResolver& slot_;
  bool import_equals_;
};

// Owns the resolver slot, while each call builds a rewriter that merely borrows it and so must not
// outlive the call.
class ImportRewriterFold final : public ast::Fold {
 public:
  explicit ImportRewriterFold(ModuleSourceResolver slot) : slot_(std::move(slot)) {}
  ast::Program fold_program(ast::Program program) override {
    ImportRewriter r(slot_, false);
    r.visit_mut_program(program);
    return program;
  }
  ast::Module fold_module(ast::Module module) override {
    ImportRewriter r(slot_, false);
    r.visit_mut_module(module);
    return module;
  }
  ast::Script fold_script(ast::Script script) override {
    ImportRewriter r(slot_, false);
    r.visit_mut_script(script);
    return script;
  }

 private:
  ModuleSourceResolver slot_;
};

}  // namespace

void resolve_module_sources(Vec<ast::ModuleItem>& items, const ModuleSourceResolver& slot) {
  // Without a resolver each source would come back unchanged, so the walk is skipped.
  if (slot.is_none()) return;
  ImportRewriter r(slot, true);
  r.visit_mut_module_items(items);
}

std::unique_ptr<ast::Fold> import_rewriter(ModuleSourceResolver slot) {
  return std::make_unique<ImportRewriterFold>(std::move(slot));
}

}  // namespace quarn::transforms::module
