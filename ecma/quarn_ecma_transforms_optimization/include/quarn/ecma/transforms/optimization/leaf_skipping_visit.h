#pragma once
// The walk the simplifier's passes share: names and literals hold nothing they
// rewrite, identifiers included, so their fields are not walked.

#include "quarn/ecma/visit/leaves.h"

namespace quarn::transforms::optimization {

class LeafSkippingVisitMut : public ast::LeafSkippingVisitMut<ast::VisitMut> {
 public:
  void visit_mut_ident(ast::Ident&) override {}
};

}  // namespace quarn::transforms::optimization
