#include "quarn/ecma/utils/terminates.h"

#include "quarn/ecma/ast/deep.h"

namespace quarn::utils {

bool stmt_always_terminates(const ast::Stmt& s) {
  const ast::Stmt* cur = &s;
  // An else-if chain is followed in a loop; only blocks recurse.
  while (cur->is_if()) {
    const ast::IfStmt& i = cur->as_if();
    if (!i.alt || !ast::deep([&] { return stmt_always_terminates(*i.cons); })) return false;
    cur = &**i.alt;
  }
  switch (cur->kind()) {
    case ast::Stmt::Kind::Return:
    case ast::Stmt::Kind::Throw:
    case ast::Stmt::Kind::Break:
    case ast::Stmt::Kind::Continue:
      return true;
    case ast::Stmt::Kind::Block:
      return stmts_always_terminate(cur->as_block().stmts);
    default:
      return false;
  }
}

bool stmts_always_terminate(const ast::Vec<ast::Stmt>& stmts) {
  return ast::deep([&] {
    for (uint32_t i = stmts.size(); i-- > 0;)
      if (stmt_always_terminates(stmts[i])) return true;
    return false;
  });
}

}  // namespace quarn::utils
