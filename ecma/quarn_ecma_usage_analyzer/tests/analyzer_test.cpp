// What the usage analysis records of each variable and scope.
#include <gtest/gtest.h>

#include <string>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/usage_analyzer/analyzer.h"

namespace quarn::usage_analyzer {
namespace {

struct Analysed {
  Globals globals;
  ast::Arena arena;
  ProgramData data;
  // The record of the first variable spelled `name`.
  const VarUsage* var(std::string_view name) const {
    for (const auto& [id, usage] : data.vars)
      if (id.sym == name && usage.declared) return &usage;
    for (const auto& [id, usage] : data.vars)
      if (id.sym == name) return &usage;
    return nullptr;
  }
};

void analyse(const std::string& code, Analysed& out) {
  auto guard = GLOBALS.enter(out.globals);
  ast::ArenaScope scope(out.arena);
  SourceMap cm;
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), code);
  std::vector<ecma::ParseError> errors;
  auto parsed =
      ecma::parse_file_as_program(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
  ASSERT_TRUE(parsed.is_ok());
  ast::Program program = std::move(parsed).value();
  Mark unresolved = Mark::make(), top = Mark::make();
  transforms::resolver(unresolved, top, false).visit_mut_program(program);
  out.data = analyze_usage(program, SyntaxContext::empty().apply_mark(unresolved));
}

TEST(UsageAnalyzer, Variables) {
  Analysed a;
  analyse(
      "log(early); var early = 1; var late = 2; log(late); late = 3; late++;"
      "function f(param, { nested }) { try {} catch (err) {} return param + outer; }"
      "var outer = 0; (function named() {}); for (var k in o) {}"
      "function g() { return function () { return late; }; }",
      a);
  ASSERT_TRUE(a.var("early") && a.var("late") && a.var("param") && a.var("nested"));
  EXPECT_TRUE(a.var("early")->used_before_declaration);
  EXPECT_FALSE(a.var("late")->used_before_declaration);
  EXPECT_EQ(a.var("late")->reference_count, 4u);
  EXPECT_EQ(a.var("late")->assignment_count, 3u);
  EXPECT_TRUE(a.var("late")->reassigned);
  EXPECT_TRUE(a.var("late")->at_top_level);
  EXPECT_TRUE(a.var("late")->used_in_other_function);
  EXPECT_TRUE(a.var("param")->is_parameter && a.var("nested")->is_parameter);
  EXPECT_FALSE(a.var("param")->at_top_level);
  EXPECT_TRUE(a.var("err")->is_catch_parameter);
  EXPECT_TRUE(a.var("f")->is_function_declaration);
  EXPECT_TRUE(a.var("named")->is_function_expression_name);
  EXPECT_TRUE(a.var("k")->is_for_head_declaration);
  // Read inside a function written before the declaration.
  EXPECT_TRUE(a.var("outer")->used_before_declaration);
}

TEST(UsageAnalyzer, Hazards) {
  Analysed a;
  analyse("function f() { return arguments.length; } function g(o) { with (o) {} }", a);
  EXPECT_TRUE(a.data.top.used_arguments);
  EXPECT_TRUE(a.data.top.has_with_stmt);
  EXPECT_FALSE(a.data.top.has_eval_call);
  Analysed b;
  analyse("function h(s) { return eval(s); }", b);
  EXPECT_TRUE(b.data.top.has_eval_call);
}

}  // namespace
}  // namespace quarn::usage_analyzer
