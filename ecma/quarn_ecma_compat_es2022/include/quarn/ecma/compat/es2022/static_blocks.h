#pragma once
// Static blocks for targets that have class fields but no static blocks:
// each block becomes a static private field whose initialiser runs the
// block's statements, in the block's place among the class's static
// elements (`this` is the class in both):
//
//   class A { static { init(this); } }
//   class A { static #_ = (() => { init(this); })(); }

#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2022 {

class StaticBlocks : public ast::NoTypesVisitMut {
 public:
  void visit_mut_class(ast::Class& c) override;
};

StaticBlocks static_blocks();

}  // namespace quarn::compat::es2022
