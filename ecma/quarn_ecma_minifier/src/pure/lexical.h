#pragma once
// The bindings whose reads may throw: `let`, `const`, `using` and class
// names (read before their declaration ran), and functions declared inside
// blocks (scoped to the block in strict code). A read of any other declared
// name runs no code and may go when its value is unused.

#include "absl/container/flat_hash_set.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::minifier::pure {

using LexicalIds = absl::flat_hash_set<ast::Id>;

LexicalIds collect_lexical_ids(const ast::Program& unit);

}  // namespace quarn::minifier::pure
