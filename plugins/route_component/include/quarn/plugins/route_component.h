#pragma once
// Route configuration objects: `component: V` becomes `require(V).default`
// with the module kept under an appended "module" key, or, lazily,
// `loadable(() => import(V))`.

#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::plugins {

class RouteComponentVisitor final : public ast::VisitMut {
 public:
  explicit RouteComponentVisitor(bool lazy) : lazy_(lazy) {}
  void visit_mut_expr(ast::Expr& n) override;
  void visit_mut_prop(ast::Prop& n) override;

 private:
  bool lazy_;
};

}  // namespace quarn::plugins
