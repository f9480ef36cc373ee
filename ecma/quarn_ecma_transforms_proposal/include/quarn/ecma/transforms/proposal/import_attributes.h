#pragma once
// Drops the `with { ... }` attributes of imports, re-exports with a source and
// export-all declarations (dynamic imports keep their arguments).

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::proposal {

class ImportAttributeStripper : public ast::VisitMut {
 public:
  void visit_mut_import_decl(ast::ImportDecl& d) override { d.with.reset(); }
  void visit_mut_named_export(ast::NamedExport& d) override { d.with.reset(); }
  void visit_mut_export_all(ast::ExportAll& d) override { d.with.reset(); }
  // Only module items carry attributes: the walk stays on the lists of module
  // items and enters statements and declarations only for namespace bodies.
  void visit_mut_expr(ast::Expr&) override {}
  void visit_mut_stmt(ast::Stmt& s) override {
    if (s.is_decl() && s.as_decl().is_ts_module()) ast::VisitMut::visit_mut_stmt(s);
  }
  void visit_mut_export_decl(ast::ExportDecl& d) override {
    if (d.decl.is_ts_module()) ast::VisitMut::visit_mut_export_decl(d);
  }
  void visit_mut_export_default_decl(ast::ExportDefaultDecl&) override {}
};

ImportAttributeStripper import_attribute_stripper();

}  // namespace quarn::transforms::proposal
