// The walk the const, bindings and parameter rules share passes over names, literals, property
// reads, parentheses and type casts by hand. On real code it must hand the rules' steps every
// expression the generic walk would, in the same order.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/testing/corpus_modules.h"
#include "rules.h"

namespace quarn::lints {
namespace {

TEST(SharedWalk, EntersWhatTheGenericWalkEntersOnRealCode) {
  size_t entered = 0;
  bool found = ast::testing::for_each_corpus_module([&](ast::Module& m) {
    ast::Program program(std::move(m));
    std::vector<const ast::Expr*> own = testing::shared_walk_entered(program, true);
    std::vector<const ast::Expr*> generic = testing::shared_walk_entered(program, false);
    ASSERT_EQ(own, generic);
    entered += own.size();
  });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "typescript and rxjs are not installed";
  EXPECT_GT(entered, 100000u);
}

}  // namespace
}  // namespace quarn::lints
