// A read-only visitor's method that takes a mutable node never runs.
#include "quarn/ecma/visit/visit.h"

namespace {
struct Pass : quarn::ast::Visit {
  void visit_expr(quarn::ast::Expr&) {}
};
}  // namespace

void quarn_trap_use() {
  Pass p;
  (void)p;
}
