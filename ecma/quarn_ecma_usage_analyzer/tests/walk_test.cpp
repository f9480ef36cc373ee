// The analyzer takes every node apart by hand, in an order of its own. On real code it must
// read every name the generic walk reaches as an expression.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/testing/corpus_modules.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/usage_analyzer/analyzer.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::usage_analyzer {
namespace {

struct NamesAsExprs final : ast::NoTypesVisit {
  std::vector<const ast::Ident*> seen;
  void visit_expr(const ast::Expr& e) override {
    if (e.is_ident()) seen.push_back(&e.as_ident());
    ast::NoTypesVisit::visit_expr(e);
  }
};

TEST(AnalyzerWalk, ReadsEveryNameTheGenericWalkReachesOnRealCode) {
  size_t names = 0;
  bool found = ast::testing::for_each_corpus_module([&](ast::Module& m) {
    Globals globals;
    auto g = GLOBALS.enter(globals);
    ast::Program program(std::move(m));
    Mark unresolved = Mark::make(), top_level = Mark::make();
    transforms::resolver(unresolved, top_level, true).visit_mut_program(program);
    NamesAsExprs generic;
    ast::visit_with(program, generic);
    std::vector<const ast::Ident*> read =
        testing::names_read(program, SyntaxContext::empty().apply_mark(unresolved));
    std::sort(read.begin(), read.end());
    std::vector<const ast::Ident*> missed;
    for (const ast::Ident* id : generic.seen)
      if (!std::binary_search(read.begin(), read.end(), id)) missed.push_back(id);
    for (size_t i = 0; i < missed.size() && i < 5; ++i)
      ADD_FAILURE() << "not read: " << missed[i]->sym.str() << " at " << missed[i]->span.lo.value;
    ASSERT_EQ(missed.size(), 0u);
    names += generic.seen.size();
  });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "typescript and rxjs are not installed";
  EXPECT_GT(names, 100000u);
}

}  // namespace
}  // namespace quarn::usage_analyzer
