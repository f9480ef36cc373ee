// The analyzer takes every node apart by hand, in an order of its own. On real code it must
// count a read of every name the generic walk reaches as an expression: each name's reference
// count is at least the number of those places. Names read inside their own function, class or
// initializer are left out: the analysis notes such a read as recursive instead of counting it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/hygiene.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/testing/corpus_modules.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/usage_analyzer/analyzer.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::usage_analyzer {
namespace {

struct NamesAsExprs final : ast::NoTypesVisit {
  absl::flat_hash_map<ast::Id, uint32_t> reads;
  void visit_expr(const ast::Expr& e) override {
    if (e.is_ident()) ++reads[ast::to_id(e.as_ident())];
    ast::NoTypesVisit::visit_expr(e);
  }
};

TEST(AnalyzerWalk, CountsEveryNameTheGenericWalkReachesOnRealCode) {
  size_t names = 0;
  bool found = ast::testing::for_each_corpus_module([&](ast::Module& m) {
    Globals globals;
    auto g = GLOBALS.enter(globals);
    ast::Program program(std::move(m));
    Mark unresolved = Mark::make(), top_level = Mark::make();
    transforms::resolver(unresolved, top_level, true).visit_mut_program(program);
    NamesAsExprs generic;
    ast::visit_with(program, generic);
    ProgramData data = analyze_usage(program, SyntaxContext::empty().apply_mark(unresolved));
    size_t short_counts = 0;
    for (const auto& [id, count] : generic.reads) {
      const VarUsage* v = data.find(id);
      if (v != nullptr && (v->recursive_use || v->reference_count >= count)) continue;
      if (++short_counts <= 5)
        ADD_FAILURE() << id.sym.str() << " read " << count << " times, counted "
                      << (v ? v->reference_count : 0);
    }
    ASSERT_EQ(short_counts, 0u);
    names += generic.reads.size();
  });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "typescript and rxjs are not installed";
  EXPECT_GT(names, 20000u);
}

}  // namespace
}  // namespace quarn::usage_analyzer
