#pragma once
// The bindings whose reads may throw: `let`, `const`, `using` and class
// names (read before their declaration ran), and functions declared inside
// blocks (scoped to the block in strict code). A read of any other declared
// name runs no code and may go when its value is unused. Apart, the
// bindings whose writes throw though their reads never do: imports, and a
// function expression's own name (in strict code).

#include <vector>

#include "absl/container/flat_hash_set.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::minifier::pure {

struct LexicalIds {
  absl::flat_hash_set<ast::Id> reads_throw;
  absl::flat_hash_set<ast::Id> writes_throw;
};

LexicalIds collect_lexical_ids(const ast::Program& unit);

namespace testing {

// The same findings as lists, in the walk's order, through its own expression
// walk or (`own_walk` false) through the generic one.
struct LexicalLists {
  std::vector<ast::Id> reads_throw;
  std::vector<ast::Id> writes_throw;
};
LexicalLists collect_lexical_lists(const ast::Program& unit, bool own_walk);

}  // namespace testing

}  // namespace quarn::minifier::pure
