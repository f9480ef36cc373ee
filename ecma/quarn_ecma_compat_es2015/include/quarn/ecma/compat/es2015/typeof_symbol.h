#pragma once
// `typeof` through the runtime helper `_type_of`, which names symbols
// "symbol" where the engine's own operator only knows polyfilled objects.
// Comparisons with a type name that is never "symbol" stay native.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class TypeOfSymbolPass : public ast::NoTypesVisitMut {
 public:
  void visit_mut_fn_decl(ast::FnDecl& f) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_bin_expr(ast::BinExpr& b) override;
  void visit_mut_expr(ast::Expr& e) override;
};

TypeOfSymbolPass typeof_symbol();

}  // namespace quarn::compat::es2015
