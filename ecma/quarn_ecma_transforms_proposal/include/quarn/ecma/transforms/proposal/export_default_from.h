#pragma once
// `export v from "mod"` becomes `export { default as v } from "mod"`.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::proposal {

class ExportDefaultFrom : public ast::VisitMut {
 public:
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  // Statements and expressions hold no module items.
  void visit_mut_stmt(ast::Stmt&) override {}
};

ExportDefaultFrom export_default_from();

}  // namespace quarn::transforms::proposal
