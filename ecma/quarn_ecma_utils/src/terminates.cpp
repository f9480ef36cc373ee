/*
 * Answers termination for one statement by recursion through a callback, and for a list by finding
 * one such statement.
 */
#include "quarn/ecma/utils/terminates.h"

#include "quarn/ecma/ast/deep.h"

namespace quarn::utils {

bool stmt_always_terminates(const ast::Stmt& s) {
  return terminates_by(s, [](const ast::Stmt& inner) {
    return ast::deep([&] { return stmt_always_terminates(inner); });
  });
}

bool stmts_always_terminate(const ast::Vec<ast::Stmt>& stmts) {
  return ast::deep([&] {
    // Tests the unsigned index before decrementing, so an empty list yields false.
    for (uint32_t i = stmts.size(); i-- > 0;)
      if (stmt_always_terminates(stmts[i])) return true;
    return false;
  });
}

}  // namespace quarn::utils
