#pragma once
// Which interop helpers a module's CommonJS, UMD or AMD form will call
// (`_export_star`, `_interop_require_default`, `_interop_require_wildcard`),
// requested before helper injection so that they are declared at the top of
// the output with the other helpers, ahead of the `require`s that use them.
// The tree is not changed; scripts are left alone.

#include "quarn/ecma/transforms/module/config.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::transforms::module {

class ImportAnalysis : public ast::NoTypesVisitMut {
 public:
  ImportAnalysis(ImportInterop interop, bool ignore_dynamic)
      : interop_(interop), ignore_dynamic_(ignore_dynamic) {}
  void visit_mut_program(ast::Program& program) override;

 private:
  ImportInterop interop_;
  bool ignore_dynamic_;
};

ImportAnalysis import_analysis(ImportInterop interop, bool ignore_dynamic);

}  // namespace quarn::transforms::module
