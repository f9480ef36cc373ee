// The lint stage as a whole: the rules' order, the same findings on one
// thread and on many, a clean program left as it is, deep input.
#include <tbb/task_arena.h>

#include <gtest/gtest.h>

#include "quarn/common/testing/small_stack.h"
#include "support.h"

namespace quarn::lints::testing {
namespace {

TEST(LintRules, FixedListAndDebugText) {
  LintRules rules = build_lint_rules({});
  ASSERT_EQ(rules.size(), 4u);
  EXPECT_EQ(rules[0]->debug_text(),
            "VisitorRule(ConstAssign { const_vars: {}, import_binding: {}, is_pat_decl: false })");
  EXPECT_EQ(rules[1]->debug_text(),
            "VisitorRule(DuplicateBindings { bindings: {}, type_bindings: {}, var_decl_kind: "
            "None, is_pat_decl: false, lexical_function: false })");
  EXPECT_EQ(rules[2]->debug_text(),
            "VisitorRule(DuplicateExports { exports: {}, export_assign: None })");
  EXPECT_EQ(rules[3]->debug_text(), "VisitorRule(NoDupeArgs)");
}

// The findings of every rule come in the rules' order, not the text's, and
// the same whatever the pool's size.
TEST(LintRules, ConcurrentOrderOfRulesWhateverTheThreads) {
  std::string input =
      "function f(g, g) {} export { e }; export { e }; let d; let d; const c = 1; c = 2;";
  std::vector<std::string> many = lint(input);
  ASSERT_EQ(many.size(), 4u);
  EXPECT_NE(many[0].find("cannot reassign"), std::string::npos) << many[0];
  EXPECT_NE(many[1].find("`d` is defined multiple times"), std::string::npos) << many[1];
  EXPECT_NE(many[2].find("`e` is exported multiple times"), std::string::npos) << many[2];
  EXPECT_NE(many[3].find("`g` is bound more than once"), std::string::npos) << many[3];
  for (int i = 0; i < 20; ++i) EXPECT_EQ(lint(input), many);
  tbb::task_arena one(1);
  one.execute([&] { EXPECT_EQ(lint(input), many); });
}

TEST(LintRules, CleanProgramUnchanged) {
  const ast::testing::PassRow<> rows[] = {
      {.input = "const a = 1; let b = a; export { b as c };",
       .readable = "const a = 1;\nlet b = a;\nexport { b as c };\n",
       .minified = "const a=1;let b=a;export{b as c};"},
  };
  ast::testing::run_pass_table(ast::testing::Harness{}, rows,
                               [](const ast::testing::NoOptions&) { return lint_pass(); });
}

// Nesting as deep as a Node.js worker's stack holds.
TEST(LintRules, DeepInput) {
  quarn::testing::run_on_small_stack([] {
    constexpr size_t n = 20000;
    std::string pattern = quarn::testing::repeat("[", n) + "a" + quarn::testing::repeat("]", n);
    std::string nested = quarn::testing::repeat("(", n) + "2" + quarn::testing::repeat(")", n);
    std::vector<std::string> found = lint("const " + pattern + " = x; a = " + nested +
                                          "; ({ m(b, b) { return " + nested + "; } });");
    ASSERT_EQ(found.size(), 2u) << (found.empty() ? "" : found[0]);
    EXPECT_NE(found[0].find("cannot reassign"), std::string::npos);
    EXPECT_NE(found[1].find("bound more than once"), std::string::npos);
  });
}

}  // namespace
}  // namespace quarn::lints::testing
