// The walk the const, bindings and parameter rules share passes over names, literals, property
// reads, parentheses and type casts by hand. On real code it must hand the rules' steps every
// expression the generic walk would, in the same order.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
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

// JSX, where the walk reads only the expressions: the .tsx components of the installed UI
// packages.
TEST(SharedWalk, EntersWhatTheGenericWalkEntersOnTsx) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& p :
       quarn::testing::files_under(quarn::testing::node_modules() / "@radix-ui", true, {".tsx"}))
    if (p.string().find("/src/") != std::string::npos) files.push_back(p);
  if (files.size() < 20) QUARN_SKIP_WITHOUT_INPUT() << "the @radix-ui sources are not installed";
  SourceMap cm;
  size_t entered = 0;
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.string());
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    TsSyntax ts;
    ts.tsx = true;
    auto parsed =
        ast::testing::parse_module(cm, path, quarn::testing::read_file(path), Syntax::make_ts(ts));
    ASSERT_TRUE(parsed);
    ast::Program program(std::move(*parsed));
    std::vector<const ast::Expr*> own = testing::shared_walk_entered(program, true);
    ASSERT_EQ(own, testing::shared_walk_entered(program, false));
    entered += own.size();
  }
  EXPECT_GT(entered, 10000u);
}

}  // namespace
}  // namespace quarn::lints
