#pragma once
// The walk the simplifier's passes share: names and literals hold nothing they
// rewrite, so their fields are not walked.

#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::optimization {

class LeafSkippingVisitMut : public ast::VisitMut {
 public:
  void visit_mut_ident(ast::Ident&) override {}
  void visit_mut_lit(ast::Lit&) override {}
  void visit_mut_str(ast::Str&) override {}
  void visit_mut_number(ast::Number&) override {}
  void visit_mut_ident_name(ast::IdentName&) override {}
  void visit_mut_private_name(ast::PrivateName&) override {}
};

}  // namespace quarn::transforms::optimization
