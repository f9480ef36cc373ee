#pragma once
// Whether control flow can run past the end of a statement: true only for
// return, throw, break and continue, blocks holding one, and if chains whose
// every branch ends so. Conservative: loops, switch, try and labels never count.

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

bool stmt_always_terminates(const ast::Stmt& s);
inline bool stmt_always_terminates(const ast::Box<ast::Stmt>& s) {
  return stmt_always_terminates(*s);
}
bool stmts_always_terminate(const ast::Vec<ast::Stmt>& stmts);

// A `break` without a label: it leaves the innermost loop or switch.
inline bool is_plain_break(const ast::Stmt& s) {
  return s.is_break() && !s.as_break().label;
}

}  // namespace quarn::utils
