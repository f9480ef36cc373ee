#pragma once
// Runs a lowering pass the way the compatibility chain does (statement-list
// entries, or item by item for single-node passes) inside a helper record,
// as the pipeline provides one.

#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::compat::es2015::testing {

template <class P, bool ItemByItem = false>
class InHelperRecord : public ast::VisitMut {
 public:
  explicit InHelperRecord(P pass) : pass_(std::move(pass)) {}
  void visit_mut_program(ast::Program& p) override {
    helpers::Helpers record = helpers::new_helpers(false);
    helpers::HELPERS.set(record, [&] {
      if constexpr (ItemByItem) {
        if (p.is_module())
          for (ast::ModuleItem& item : p.as_module().body) pass_.visit_mut_module_item(item);
        else
          for (ast::Stmt& s : p.as_script().body) pass_.visit_mut_stmt(s);
      } else if (p.is_module()) {
        pass_.visit_mut_module_items(p.as_module().body);
      } else {
        pass_.visit_mut_stmts(p.as_script().body);
      }
    });
  }

 private:
  P pass_;
};

}  // namespace quarn::compat::es2015::testing
