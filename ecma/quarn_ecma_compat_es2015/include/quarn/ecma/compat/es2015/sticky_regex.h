#pragma once
// A regular-expression literal with the sticky flag as a RegExp call, which
// engines without the flag's syntax still parse: `/a+/y` as
// `new RegExp("a+", "y")`.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class StickyRegexPass : public ast::NoTypesVisitMut {
 public:
  void visit_mut_expr(ast::Expr& e) override;
};

StickyRegexPass sticky_regex();

}  // namespace quarn::compat::es2015
