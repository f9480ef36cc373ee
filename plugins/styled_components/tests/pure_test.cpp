// Pure annotations need the file's comments store, which the table harness
// keeps to itself: the chain runs here on a parsed file directly.
#include <gtest/gtest.h>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/styled_components/styled_components.h"

namespace quarn::styled_components {
namespace {

// Runs the whole chain twice over one program and checks that each styled call and helper call
// still carries a single pure annotation. Both rounds and the printer share one comments store, so
// what the first round adds is there for the second to find.
TEST(PureAnnotation, TwiceAddsNoSecondAnnotation) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto cm = std::make_shared<SourceMap>();
  SourceFilePtr file = cm->new_source_file(
      std::make_shared<const FileName>(FileName::real("src/A.js")),
      "import styled, { css } from 'styled-components';\nconst A = styled.div`a: b;`;\nconst c = "
      "css`x`;\n");
  SingleThreadedComments comments;
  std::vector<ecma::ParseError> errors;
  auto m =
      ecma::parse_file_as_module(*file, Syntax::make_es({}), EsVersion::EsNext, &comments, errors);
  ASSERT_TRUE(m.is_ok());
  ast::Program program(std::move(m).value());
  transforms::resolver(Mark::make(), Mark::make(), false).visit_mut_program(program);
  auto config = std::make_shared<Config>();
  config->pure = true;
  // With ids and display names off, the expected text holds just the annotation and the converted
  // call. Minification and template conversion stay at their defaults, which is why `a: b;` is
  // expected as `a:b;` inside an array.
  config->ssr = false;
  config->display_name = false;
  // The second round meets calls where the first met tagged templates, and has to leave both the
  // calls and their annotations alone.
  for (int round = 0; round < 2; ++round)
    program = styled_components_new(file->name(), file->text_digest(), config, comments)
                  ->fold_program(std::move(program));
  std::string out;
  ASSERT_TRUE(codegen::print_program({}, cm.get(), &comments, program, out).is_ok());
  EXPECT_EQ(out,
            "import styled, { css } from 'styled-components';\n"
            "const A = /*#__PURE__*/ styled.div([\n    `a:b;`\n]);\n"
            "const c = /*#__PURE__*/ css([\n    `x`\n]);\n");
}

}  // namespace
}  // namespace quarn::styled_components
