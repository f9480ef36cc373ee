// The walk that finds the bindings whose reads or writes throw takes the commonest expressions
// apart by hand. Through it and through the generic walk it must find the same bindings, in the
// same order, on real code: an operand it skipped would hide the classes, functions and block
// bindings inside it.
// Covers: src/pure/lexical.cpp
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pure/lexical.h"
#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/corpus_modules.h"

namespace quarn::minifier::pure {
namespace {

TEST(LexicalIds, OwnWalkFindsWhatTheGenericWalkFindsOnRealCode) {
  size_t found_ids = 0;
  bool found = ast::testing::for_each_corpus_module([&](ast::Module& m) {
    ast::Program unit(std::move(m));
    testing::LexicalLists own = testing::collect_lexical_lists(unit, true);
    testing::LexicalLists generic = testing::collect_lexical_lists(unit, false);
    ASSERT_EQ(own.reads_throw, generic.reads_throw);
    ASSERT_EQ(own.writes_throw, generic.writes_throw);
    found_ids += generic.reads_throw.size() + generic.writes_throw.size();
  });
  if (!found) QUARN_SKIP_WITHOUT_INPUT() << "typescript and rxjs are not installed";
  EXPECT_GT(found_ids, 5000u);
}

// A method's decorators are the function's own: the names they declare are found too.
TEST(LexicalIds, FoundInTheDecoratorsOfAMethod) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  EsSyntax es;
  es.decorators = true;
  auto parsed = ast::testing::parse_module(
      cm, "a.js", "class A { @(() => { let x = 1; return class B {}; })() m() {} }",
      Syntax::make_es(es));
  ASSERT_TRUE(parsed);
  ast::Program unit(std::move(*parsed));
  std::vector<std::string> names;
  for (const ast::Id& id : collect_lexical_ids(unit).reads_throw)
    names.push_back(std::string(id.sym.str()));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "x"}));
}

}  // namespace
}  // namespace quarn::minifier::pure
