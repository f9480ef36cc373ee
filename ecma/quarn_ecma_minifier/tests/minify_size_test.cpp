// The size estimates against the minified text they stand for.
// Covers: src/size/estimate.cpp
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/minifier/size.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/resolver.h"

namespace quarn::minifier {
namespace {

// The estimate of the last statement's expression; `var a, b, x, y` are
// declared before it, every other name is unresolved.
std::size_t estimate(const std::string& expr) {
  // Marks and contexts are made in the entered globals and the tree in the arena, so both are in
  // place before parsing starts. The result is a plain number and refers to neither.
  Globals globals;
  auto guard = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  // The added parentheses make the row an expression statement: without them `function () {}`
  // would be read as a declaration lacking its name and would not parse.
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), "var a, b, x, y;\n(" + expr + ");");
  std::vector<ecma::ParseError> errors;
  auto parsed =
      ecma::parse_file_as_program(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
  EXPECT_TRUE(parsed.is_ok()) << expr;
  // A failed expectation does not end the function, so it leaves here before taking a value that
  // is absent.
  if (!parsed.is_ok()) return 0;
  ast::Program program = std::move(parsed).value();
  transforms::fix_program(program, nullptr, true, false);
  Mark unresolved = Mark::make(), top = Mark::make();
  transforms::resolver(unresolved, top, false).visit_mut_program(program);
  const ast::Stmt& last = program.as_script().body.back();
  // This context carries the mark the resolver gave undeclared names, which lets `document` count
  // 8 while the declared `a` counts 1.
  return estimate_size(*last.as_expr().expr, SyntaxContext::empty().apply_mark(unresolved));
}

TEST(MinifySize, Estimates) {
  // Sums follow the parts in order: `document.b + b` is 8 for the name, 2 for `.b`, 1 for the
  // operator and 1 for `b`, 12 in all. A row pins the estimate, not the printed length: `/ab+/g`
  // has six characters and counts 3. An unmeasured part still adds up, so the object with a getter
  // is kUnmeasuredSize plus the 2 of its braces.
  const std::pair<const char*, std::size_t> rows[] = {
      // Unresolved names keep their length, local ones will be one letter.
      {"document", 8},
      {"a", 1},
      {"document.b + b", 8 + 2 + 1 + 1},
      {"[a,,b]", 6},
      {"[a,,]", 5},
      {"[]", 2},
      {"[1,,2]", 7},
      {"[...a]", 6},
      {"x => x", 4},
      {"async x => x", 9},
      {"() => 0", 5},
      {"(a, b) => 0", 8},
      {"() => { return 0; }", kUnmeasuredSize},
      {"99", 3},
      {"100", 3},
      {"0.25", 4},
      {"0", 1},
      {"1e-7", 9},
      {"typeof x", 8},
      {"x in y", 6},
      {"x instanceof y", 14},
      {"void 0", 6},
      {"!a", 2},
      {"a++", 3},
      {"a >>>= b", 6},
      {"a ? b : x", 5},
      {"f(a, b)", 1 + 2 + 1 + 1 + 1},
      {"new A", 5},
      {"new A()", 7},
      {"new A(a, b)", 4 + 1 + 3 + 2},
      {"(a, b, x)", 5},
      {"['abc']", 2 + 5},
      {"true", 2},
      {"null", 4},
      {"10n", 4},
      {"255n", 5},
      {"-255n", 1 + 5},
      {"/ab+/g", 3},
      {"`a${b}c`", 2 + 1 + 3 + 2},
      {"tag`x`", 3 + 2 + 1},
      {"a?.b", 1 + 1 + 2},
      {"a?.(b)", 1 + 3 + 1},
      {"a[b]", 1 + 3},
      {"this", 4},
      {"({})", 2},
      {"({ k: 1, x, ...b })", 1 + (1 + 1 + 1 + 1) + (1 + 1) + (1 + 3 + 1)},
      {"({ get g() { return 1; } })", kUnmeasuredSize + 2},
      {"[a, b] = x", 5 + 1 + 1},
      {"({ k: a, b = 1 } = x)", (2 + 1 + (1 + 1 + 1) + (1 + 1 + 1)) + 1 + 1},
      {"function () {}", kUnmeasuredSize},
  };
  for (const auto& [expr, size] : rows) EXPECT_EQ(estimate(expr), size) << expr;
}

}  // namespace
}  // namespace quarn::minifier
