#pragma once
// `export * as ns from "mod"` becomes `import * as _ns from "mod"; export
// { _ns as ns };`, with a private local.

#include "quarn/ecma/visit/visit.h"

namespace quarn::compat::es2020 {

class ExportNamespaceFrom : public ast::VisitMut {
 public:
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  // Statements hold no module items.
  void visit_mut_stmt(ast::Stmt&) override {}
};

ExportNamespaceFrom export_namespace_from();

}  // namespace quarn::compat::es2020
