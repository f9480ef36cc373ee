// Gives every parameterless catch clause a private parameter.

#include "quarn/ecma/compat/es2019/optional_catch_binding.h"

#include "quarn/ecma/ast/builder.h"

namespace quarn::compat::es2019 {

namespace b = ast::build;

OptionalCatchBinding optional_catch_binding() {
  return OptionalCatchBinding();
}

void OptionalCatchBinding::visit_mut_catch_clause(ast::CatchClause& c) {
  bool had_param = c.param.has_value();
  ast::NoTypesVisitMut::visit_mut_catch_clause(c);
  if (had_param) return;
  c.param =
      b::pat_ident(b::ident(Atom("e"), {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())}));
}

}  // namespace quarn::compat::es2019
