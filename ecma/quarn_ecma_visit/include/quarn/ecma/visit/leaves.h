#pragma once
// Literals, property names and private names hold only spans, atoms and
// numbers, yet the generic walk makes a call for each of their fields. A pass
// that reads none of them derives from these bases, which end those walks at
// once (identifiers are left to the pass: most passes read them).
//
//   class Resolver final : public ast::LeafSkippingVisitMut<ast::VisitMut> { ... };

#include "quarn/ecma/visit/visit.h"

namespace quarn::ast {

template <class Base>
class LeafSkippingVisitMut : public Base {
 public:
  using Base::Base;
  void visit_mut_lit(Lit&) override {}
  void visit_mut_str(Str&) override {}
  void visit_mut_number(Number&) override {}
  void visit_mut_ident_name(IdentName&) override {}
  void visit_mut_private_name(PrivateName&) override {}
};

template <class Base>
class LeafSkippingVisit : public Base {
 public:
  using Base::Base;
  void visit_lit(const Lit&) override {}
  void visit_str(const Str&) override {}
  void visit_number(const Number&) override {}
  void visit_ident_name(const IdentName&) override {}
  void visit_private_name(const PrivateName&) override {}
};

}  // namespace quarn::ast
