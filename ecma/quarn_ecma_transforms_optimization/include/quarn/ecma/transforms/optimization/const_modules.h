#pragma once
// Constant modules: imports of configured modules are removed, and every use
// of an imported binding becomes a copy of the configured expression.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/transforms/optimization/values.h"
#include "quarn/ecma/utils/ident_visitors.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::optimization {

// Module specifier -> (export name -> expression text), in option order.
using ConstModuleTexts =
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

class ConstModules : public ast::VisitMut {
 public:
  using Exports = absl::flat_hash_map<std::string, const SharedExpr*>;

  explicit ConstModules(std::shared_ptr<const absl::flat_hash_map<std::string, Exports>> globals)
      : globals_(std::move(globals)) {}

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_script(ast::Script&) override {}
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_prop(ast::Prop& p) override;

 private:
  std::shared_ptr<const absl::flat_hash_map<std::string, Exports>> globals_;
  // Keyed by binding: an inner name spelled like an import is another binding.
  utils::IdMap<const SharedExpr*> imported_values_;
  utils::IdMap<std::string> namespace_bindings_;
};

// Parses every value (once per process per text; each is registered in `cm`
// as "<const-module-NAME.js>"). A text that is not an expression stops the
// compilation with "failed to parse jsx option NAME: 'TEXT' is not an
// expression", after its parse error went to the current handler.
ConstModules const_modules(SourceMap& cm, const ConstModuleTexts& globals);

}  // namespace quarn::transforms::optimization
