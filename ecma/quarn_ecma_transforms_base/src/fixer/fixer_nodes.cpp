// The few nodes the fixer builds; everything else it only moves.

#include "fixer/fixer_impl.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::fixer_detail {

using namespace ast;
namespace b = ast::build;

void replace_with_paren(Expr& e, Span span) {
  // `take` moves the old expression out of `e` first, so it can become the child of the node
  // stored back there.
  e = b::expr_paren(Box<Expr>(take(e)), {.span = span});
}

void replace_with_block(Stmt& s) {
  // Read before `take` empties the statement, so that the block covers the same source range.
  Span span = span_of(s);
  s = b::stmt_block({.span = span, .stmts = b::list<Stmt>(take(s))});
}

void replace_with_paren_target(ForHead& left, Ident id, Span span) {
  Expr paren = b::expr_paren(Box<Expr>(Expr(std::move(id))), {.span = span});
  left = b::for_head_pat(Box<Pat>(b::pat_expr(Box<Expr>(std::move(paren)))));
}

}  // namespace quarn::transforms::fixer_detail
