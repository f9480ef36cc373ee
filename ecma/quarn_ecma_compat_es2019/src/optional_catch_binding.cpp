// Gives every parameterless catch clause a private parameter.

#include "quarn/ecma/compat/es2019/optional_catch_binding.h"

#include "quarn/ecma/ast/builder.h"

namespace quarn::compat::es2019 {

namespace b = ast::build;

// At the exit, so that the mark is made after those of the body's walk.
void OptionalCatchBindingHooks::exit_catch_clause(ast::CatchClause& c) {
  if (c.param) return;
  c.param =
      b::pat_ident(b::ident(Atom("e"), {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())}));
}

}  // namespace quarn::compat::es2019
