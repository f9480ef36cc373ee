#pragma once
// `let` and `const` as `var`. Declarations that would clash once they belong
// to the whole function are renamed first; a loop whose per-iteration binding
// is captured by a closure gets its body moved into a function `_loop`, called
// once per iteration, with exits and assignments carried across the call.

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class BlockScoping : public ast::NoTypesVisitMut {
 public:
  explicit BlockScoping(Mark unresolved_mark) : unresolved_mark_(unresolved_mark) {}
  void visit_mut_program(ast::Program& p) override;

 private:
  Mark unresolved_mark_;
};

BlockScoping block_scoping(Mark unresolved_mark);

}  // namespace quarn::compat::es2015
