// A visit method that takes its node by value never runs.
#include "quarn/ecma/visit/visit.h"

namespace {
struct Pass : quarn::ast::VisitMut {
  void visit_mut_ident(quarn::ast::Ident) {}
};
}  // namespace

void quarn_trap_use() {
  Pass p;
  (void)p;
}
