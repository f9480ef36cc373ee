// The css prop: generated components, moved values and where their
// declarations go.
#include "support.h"

namespace quarn::styled_components::testing {
namespace {

const Opts kPlain{.config = R"({"displayName":false,"ssr":false,"transpileTemplateLiterals":false,"minify":false})"};

TEST(CssProp, Table) {
  const Row rows[] = {
      {.input = "const X = <div css={{ color: c }}>a</div>;", .options = kPlain, .readable = "", .minified = ""},
  };
  run_rows(rows);
}

}  // namespace
}  // namespace quarn::styled_components::testing
