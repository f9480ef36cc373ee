// Deeply nested input goes through the chain on the stack of a Node.js worker
// thread: long chained calls on a styled tag, deep css objects, deep calls in
// css interpolations, long JSX member names.
#include <gtest/gtest.h>

#include <functional>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/common/testing/small_stack.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/styled_components/styled_components.h"

namespace quarn::styled_components {
namespace {

using quarn::testing::repeat;
using quarn::testing::run_on_small_stack;

std::string compile(const std::string& code) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto cm = std::make_shared<SourceMap>();
  SourceFilePtr file =
      cm->new_source_file(std::make_shared<const FileName>(FileName::real("src/A.js")), code);
  SingleThreadedComments comments;
  std::vector<ecma::ParseError> errors;
  EsSyntax es;
  es.jsx = true;
  auto m =
      ecma::parse_file_as_module(*file, Syntax::make_es(es), EsVersion::EsNext, &comments, errors);
  if (!m.is_ok()) return "does not parse";
  ast::Program program(std::move(m).value());
  transforms::resolver(Mark::make(), Mark::make(), false).visit_mut_program(program);
  auto config = std::make_shared<Config>();
  config->pure = true;
  program = styled_components_new(file->name(), file->text_digest(), config, comments)
                ->fold_program(std::move(program));
  // Minified: a readable print of deep nesting is quadratic in its indentation.
  codegen::CodegenConfig cfg;
  cfg.minify = true;
  std::string out;
  if (!codegen::print_program(cfg, cm.get(), &comments, program, out).is_ok()) return "no print";
  return out;
}

TEST(DeepInput, OnAWorkerStack) {
  constexpr size_t kDepth = 50000;
  const std::string head = "import styled from 'styled-components';\n";
  const std::string codes[] = {
      head + "x = styled.div" + repeat(".attrs(a)", kDepth) + "`a: b;`;",
      head + "function App(c) { return <div css={" + repeat("{a:", kDepth) + "c" +
          repeat("}", kDepth) + "} />; }",
      head + "function App(c) { return <div css={`a: ${" + repeat("f(", kDepth) + "c" +
          repeat(")", kDepth) + "};`} />; }",
      head + "x = <a" + repeat(".b", kDepth) + " css=\"a: b;\" />;",
  };
  for (const std::string& code : codes) {
    std::string out;
    run_on_small_stack([&] { out = compile(code); });
    EXPECT_NE(out.find("withConfig"), std::string::npos) << out.substr(0, 200);
  }
}

}  // namespace
}  // namespace quarn::styled_components
