// The constant evaluator on expressions whose values Node.js gives as
// `JSON.stringify(eval(code))` (the expected column was taken from Node).
// Covers: src/eval/evaluator.cpp
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/minifier/evaluator.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/utils/js_number.h"

namespace quarn::minifier {
namespace {

std::string show(const std::optional<EvalResult>& r) {
  if (!r) return "none";
  if (r->is_undefined()) return "undefined";
  const ast::Lit& l = *r->lit;
  if (l.is_bool()) return l.as_bool().value ? "true" : "false";
  if (l.is_null()) return "null";
  if (l.is_num()) return utils::js_number_to_string(l.as_num().value);
  if (!l.is_str()) return "other";
  std::string out = "\"";
  for (char c : l.as_str().value.str()) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\\' || c == '"')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out + "\"";
}

struct Row {
  const char* expr;
  const char* value;
};

// Evaluates each row's expression, read from a resolved module of `decls`
// and the rows; the evaluator gets a copy of it. `own_marks`: marks of its
// own, as the styled-jsx transform gives it, else the resolver's.
void expect_values(const std::string& decls, const std::vector<Row>& rows, bool own_marks) {
  Globals globals;
  auto guard = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  std::string code = decls;
  for (const Row& r : rows) code += std::string("(") + r.expr + ");\n";
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), code);
  std::vector<ecma::ParseError> errors;
  auto parsed =
      ecma::parse_file_as_module(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
  ASSERT_TRUE(parsed.is_ok());
  ast::Program program(std::move(parsed).value());
  usage_analyzer::Marks marks = usage_analyzer::Marks::make();
  Mark top = Mark::make();
  transforms::resolver(marks.unresolved, top, false).visit_mut_program(program);
  if (own_marks)
    marks = usage_analyzer::Marks::make();
  else
    marks.top_level_ctxt = SyntaxContext::empty().apply_mark(top);
  const ast::Module& module = *program.get_module();
  Evaluator ev(ast::clone(module), marks);
  const std::size_t first = module.body.size() - rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ast::Expr* e = &*module.body[first + i].as_stmt().as_expr().expr;
    while (e->is_paren()) e = &*e->as_paren().expr;
    EXPECT_EQ(show(ev.eval(*e)), rows[i].value) << rows[i].expr;
  }
}

TEST(Evaluator, AgreesWithNode) {
  expect_values("",
                {
                    {"!0", "true"},
                    {"!''", "true"},
                    {"!'a'", "false"},
                    {"void f()", "undefined"},
                    {"(a, b, 3)", "3"},
                    {"1 ? 'x' : 'y'", "\"x\""},
                    {"0 ? 1 : '' ? 2 : 3", "3"},
                    {"!(0, 1)", "false"},
                    {"`a${1}b${true}${null}`", "\"a1btruenull\""},
                    {"`${0.1}${1e21}`", "\"0.11e+21\""},
                    {"`${void 0}`", "\"undefined\""},
                    {"`a\\nb`", "\"a\\nb\""},
                    // The raw text, escapes kept.
                    {"String.raw`a\\nb${2}`", "\"a\\\\nb2\""},
                    // Operators over literals.
                    {"`${1 + 2}px`", "\"3px\""},
                    {"-1", "-1"},
                    // Not known: an unknown test, an unknown part, a value never recorded.
                    {"a ? 1 : 2", "none"},
                    {"`${x}px`", "none"},
                    {"x", "none"},
                    {"x.y", "none"},
                    {"f()", "none"},
                },
                false);
}

// Values the compressor settles on for the module's names, as the styled-jsx
// transform uses them.
TEST(Evaluator, RecordedValues) {
  expect_values(
      "var A = 'x'; const K = 2 * 8; const T = `${A}px`; const N = -1;\n"
      "export const E = 'e'; const U = 'u'; function g() { return U; }\n"
      "let L = 1; function set(v) { L = v; } const C = f();\n",
      {
          {"A", "\"x\""},
          {"`${A}px`", "\"xpx\""},
          // Folded before it is recorded; a template of a string folds in a
          // later pass.
          {"K", "16"},
          {"`${K}px`", "\"16px\""},
          {"T", "\"xpx\""},
          {"N", "-1"},
          {"K * 2 + N", "31"},
          {"`${A + K}`", "\"x16\""},
          {"A.length", "1"},
          {"E", "\"e\""},
          // Read in a function: still one value.
          {"U", "\"u\""},
          // Written again, or known only at run time.
          {"L", "none"},
          {"C", "none"},
          {"`${A}${C}`", "none"},
      },
      true);
}

}  // namespace
}  // namespace quarn::minifier
