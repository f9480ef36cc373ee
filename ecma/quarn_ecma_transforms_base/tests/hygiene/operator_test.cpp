// The renaming map's one rule, and the constructors other passes use.

#include <gtest/gtest.h>

#include "hygiene_util.h"
#include "quarn/ecma/ast/builder.h"

namespace quarn::transforms::testing {
namespace {

namespace b = ast::build;

TEST(RenameMap, RenamesOnlyWhatChangesName) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  SyntaxContext c2 = SyntaxContext::empty().apply_mark(Mark::make());
  SyntaxContext c3 = SyntaxContext::empty().apply_mark(Mark::make());
  RenameMap keep{{ast::Id{Atom("a"), c2}, Atom("a")}};
  RenameMap rename{{ast::Id{Atom("a"), c2}, Atom("a1")}};
  ast::Ident a2 = b::ident("a", {.ctxt = c2}), a3 = b::ident("a", {.ctxt = c3});
  EXPECT_FALSE(rename_ident(RenameMap{}, a2));
  EXPECT_FALSE(rename_ident(keep, a2));
  EXPECT_EQ(a2.ctxt, c2);  // keeps its context too
  EXPECT_FALSE(rename_ident(rename, a3));
  EXPECT_EQ(a3.ctxt, c3);
  EXPECT_TRUE(rename_ident(rename, a2));
  EXPECT_EQ(a2.sym, "a1");
  EXPECT_TRUE(a2.ctxt.is_empty());
  // Renamed identifiers no longer match their keys: a second pass is a no-op.
  EXPECT_FALSE(rename_ident(rename, a2));
}

TEST(RenameOperator, DefaultConstructionsAndEmptyMaps) {
  std::unique_ptr<Compiled> c = parse_and_resolve(
      "var a$$1 = 1, a = 2; export { a }; class K {} x = { a$$1 };", Lang::Module);
  auto g = GLOBALS.enter(c->globals);
  ast::ArenaScope scope(c->arena);
  std::string before = print(c->program);
  RenameMap empty;
  RenameOperator op = rename_operator_with_default_config(empty);
  op.visit_mut_program(c->program);
  EXPECT_EQ(print(c->program), before);
  // Each default construction makes a mark of its own.
  EXPECT_NE(hygiene_pass().config().top_level_mark, hygiene_pass().config().top_level_mark);
  // A map of its own: only the keys it names change, with their meaning kept.
  struct Find : ast::Visit {
    IdSet ids;
    void visit_ident(const ast::Ident& n) override {
      if (n.sym == "a" && !n.ctxt.is_empty()) ids.insert(ast::to_id(n));
    }
  } find;
  find.visit_program(c->program);
  ASSERT_EQ(find.ids.size(), 2u);
  RenameMap map;
  for (const ast::Id& id : find.ids)
    map.emplace(id, Atom(id.ctxt == find.ids.begin()->ctxt ? "p" : "q"));
  RenameOperator named = rename_operator_with_default_config(map);
  named.visit_mut_program(c->program);
  std::string out = print(c->program);
  EXPECT_TRUE(out == "var p=1,q=2;export{q as a};class K{}x={a:p}" ||
              out == "var q=1,p=2;export{p as a};class K{}x={a:q}")
      << out;
}

}  // namespace
}  // namespace quarn::transforms::testing
