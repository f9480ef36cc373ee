// The transform road end to end: configuration, parse, chain, print.
#include "support.h"

namespace quarn::driver {
namespace {

using testing::compile;
using testing::TempTree;

TEST(Road, ParsesAndPrintsByFileExtension) {
  struct Case {
    const char* file;
    const char* code;
    const char* expected;
    const char* options = "{\"quarnrc\": false}";
  } cases[] = {
      {"/p/a.js", "let a = 1", "let a = 1;\n"},
      {"/p/a.jsx", "const e = <div id=\"x\">{a}</div>", "const e = <div id=\"x\">{a}</div>;\n",
       R"({"quarnrc": false, "jsc": {"parser": {"syntax": "ecmascript", "jsx": true}}})"},
      {"/p/a.ts", "let a: number = 1", "let a: number = 1;\n"},
      {"/p/a.tsx", "const e = (x: T) => <b>{x}</b>", "const e = (x: T)=><b>{x}</b>;\n"},
      {"/p/a.cts", "let a = b as T", "let a = b as T;\n"},
      {"/p/a.d.ts", "declare const a: number;", "declare const a: number;\n"},
  };
  for (const Case& c : cases) {
    auto out = compile(c.code, c.file, c.options);
    ASSERT_TRUE(out.output) << c.file << ": " << out.error_chain << out.diagnostics;
    EXPECT_EQ(out.output->code, c.expected) << c.file;
    EXPECT_FALSE(out.output->map);
    EXPECT_FALSE(out.output->output);
  }
}

TEST(Road, SyntaxErrorsAreDiagnosticsAndOneError) {
  // Type assertions in angle brackets are refused in .mts and .cts files.
  for (auto [code, file] : {std::pair{"let = ;", "/p/a.js"}, {"let a = <T>b", "/p/a.mts"}}) {
    auto out = compile(code, file, "{\"quarnrc\": false}");
    EXPECT_FALSE(out.output) << file;
    EXPECT_EQ(out.error, "Syntax Error");
    EXPECT_GE(out.error_count, 1u);
    EXPECT_NE(out.diagnostics.find(file), std::string::npos) << out.diagnostics;
  }
}

}  // namespace
}  // namespace quarn::driver
