// The control: the same passes with the right signatures build.
#include "quarn/ecma/visit/visit.h"

namespace {
struct Mut : quarn::ast::VisitMut {
  void visit_mut_expr(quarn::ast::Expr& e) override { quarn::ast::VisitMut::visit_mut_expr(e); }
  void visit_mut_ident(quarn::ast::Ident&) override {}
};
struct Read : quarn::ast::Visit {
  void visit_expr(const quarn::ast::Expr& e) override { quarn::ast::Visit::visit_expr(e); }
};
}  // namespace

void quarn_trap_use() {
  Mut m;
  Read r;
  (void)m;
  (void)r;
}
