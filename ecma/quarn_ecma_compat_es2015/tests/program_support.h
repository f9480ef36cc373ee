#pragma once
// Runs a lowering pass over the whole program (its module and script entries)
// inside a helper record, as the compatibility chain does for passes that add
// declarations at the top of the program.

#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::compat::es2015::testing {

template <class P>
class OverProgram : public ast::VisitMut {
 public:
  explicit OverProgram(P pass) : pass_(std::move(pass)) {}
  void visit_mut_program(ast::Program& p) override {
    helpers::Helpers record = helpers::new_helpers(false);
    helpers::HELPERS.set(record, [&] { pass_.visit_mut_program(p); });
  }

 private:
  P pass_;
};

}  // namespace quarn::compat::es2015::testing
