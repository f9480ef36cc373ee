// The few nodes the fixer builds; everything else it only moves.

#include "fixer/fixer_impl.h"

namespace quarn::transforms::fixer_detail {

using namespace ast;

void replace_with_paren(Expr& e, Span span) {
  Box<Expr> inner(std::move(e));
  e = Expr(ParenExpr(span, std::move(inner)));
}

void replace_with_block(Stmt& s) {
  Span span = span_of(s);
  Vec<Stmt> stmts;
  stmts.push_back(std::move(s));
  s = Stmt(BlockStmt(span, SyntaxContext::empty(), std::move(stmts)));
}

void replace_with_paren_target(ForHead& left, Ident id, Span span) {
  Box<Expr> inner(Expr(std::move(id)));
  left = ForHead(Box<Pat>(Pat(Box<Expr>(Expr(ParenExpr(span, std::move(inner)))))));
}

}  // namespace quarn::transforms::fixer_detail
