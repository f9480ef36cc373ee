// A mutating visit method that takes its node as const is a new overload,
// not an override: it must not build.
#include "quarn/ecma/visit/visit.h"

namespace {
struct Pass : quarn::ast::VisitMut {
  void visit_mut_expr(const quarn::ast::Expr&) {}
};
}  // namespace

void quarn_trap_use() {
  Pass p;
  (void)p;
}
