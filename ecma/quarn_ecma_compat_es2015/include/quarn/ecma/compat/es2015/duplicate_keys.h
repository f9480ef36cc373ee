#pragma once
// Object literals that name a property twice, which ES5 strict code rejects:
// each later occurrence gets a computed string key (`{a: 1, a: 2}` as
// `{a: 1, ["a"]: 2}`), lowered afterwards with the other computed keys. A
// getter and a setter of one name are a pair, not a repetition.

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es2015 {

class DuplicateKeysHooks : public ast::HookMember {
 public:
  void exit_expr(ast::Expr& e);
};

using DuplicateKeysPass = ast::HooksPass<DuplicateKeysHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline DuplicateKeysPass duplicate_keys() {
  return DuplicateKeysPass();
}

}  // namespace quarn::compat::es2015
