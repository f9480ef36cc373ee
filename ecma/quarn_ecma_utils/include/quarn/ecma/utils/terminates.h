#pragma once
// Whether control flow can run past the end of a statement: true only for
// return, throw, break and continue, blocks holding one, and if chains whose
// every branch ends so. Conservative: loops, switch, try and labels never count.

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

// The rule both questions share: `inner` answers for the statements `s` is
// made of (the consequents of an if chain, a block's statements).
template <class Inner>
bool terminates_by(const ast::Stmt& s, Inner&& inner) {
  const ast::Stmt* cur = &s;
  // An else-if chain is followed in a loop, not through `inner`.
  while (cur->is_if()) {
    const ast::IfStmt& i = cur->as_if();
    if (!i.alt || !inner(*i.cons)) return false;
    cur = &**i.alt;
  }
  switch (cur->kind()) {
    case ast::Stmt::Kind::Return:
    case ast::Stmt::Kind::Throw:
    case ast::Stmt::Kind::Break:
    case ast::Stmt::Kind::Continue:
      return true;
    case ast::Stmt::Kind::Block: {
      const ast::Vec<ast::Stmt>& stmts = cur->as_block().stmts;
      for (uint32_t i = stmts.size(); i-- > 0;)
        if (inner(stmts[i])) return true;
      return false;
    }
    default:
      return false;
  }
}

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
