#pragma once
// The keys of every binding a program declares, anywhere: variables and
// parameters of every kind, function and class names, catch parameters and
// imported names.

#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/ident_visitors.h"

namespace quarn::transforms::optimization {

using IdSet = absl::flat_hash_set<ast::Id, utils::IdHash>;

IdSet collect_declared_ids(const ast::Program& program);
IdSet collect_declared_ids(const ast::Vec<ast::ModuleItem>& items);
IdSet collect_declared_ids(const ast::Vec<ast::Stmt>& stmts);

// Of those, the bindings of `var` declarations, function declarations and
// parameters: the ones a write before their declaration does not throw on.
// `let` bindings go beside them with the end of their declared name and the
// number of function declarations around it: a write after that place, in no
// function declaration inside the binding's scope (which may run first),
// finds the binding initialised. A `let` right in a `switch` case is left out:
// a jump to a later case skips its declaration.
struct VarLikeIds {
  IdSet var_like;
  utils::IdMap<uint32_t> let_ends;
  utils::IdMap<uint32_t> let_fn_depths;
  // Declared twice, once lexically (an early error that stays).
  IdSet redeclared;
};
VarLikeIds collect_var_like_ids(const ast::Program& program);

}  // namespace quarn::transforms::optimization
