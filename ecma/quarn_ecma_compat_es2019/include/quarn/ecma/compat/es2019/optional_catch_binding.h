#pragma once
// `catch { ... }` becomes `catch (e) { ... }` with a parameter of its own
// (a fresh mark), which no name in the body refers to.

#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2019 {

class OptionalCatchBinding : public ast::NoTypesVisitMut {
 public:
  void visit_mut_catch_clause(ast::CatchClause& c) override;
};

OptionalCatchBinding optional_catch_binding();

}  // namespace quarn::compat::es2019
