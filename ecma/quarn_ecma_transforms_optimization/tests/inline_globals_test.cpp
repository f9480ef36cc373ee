// Global inlining through the pass-test harness, and its cached values.
#include <gtest/gtest.h>

#include <cstdlib>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/optimization/inline_globals.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::optimization {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using ast::testing::row_context;

// Checks that configured globals, environment reads and `typeof` operands are replaced by their
// values, and that the built values are shared between builds. `maps_for` turns one set of options
// into lookup maps, using a temporary source map and a handler whose emitter discards diagnostics.
// The table test runs its rows against one set of maps, while the second test compares the
// addresses of two builds and then walks the values looking for real positions.
struct Drop : DiagnosticEmitter {
  void emit(const DiagnosticBuilder&) override {}
};

// The source map and the handler end with this call while the returned maps live on, so nothing in
// the maps may point into either.
InlineGlobalsMaps maps_for(const InlineGlobalsOptions& o) {
  SourceMap cm{PathPrefixMap{}};
  Handler handler(true, false, std::make_unique<Drop>());
  return build_inline_globals_maps(o, cm, handler);
}

TEST(InlineGlobals, Table) {
  // The last argument overwrites a value already set, so the rows expect "production" whatever the
  // surrounding environment holds.
  setenv("NODE_ENV", "production", 1);
  InlineGlobalsOptions o;
  // Only listed names are replaced: `process.env.OTHER` in the first row is not listed and stays
  // as written.
  o.env_names = {"NODE_ENV", "QUARN_ENV"};
  // Values are source text, so a string needs its own inner quotes. A local `API` blocks the plain
  // name, but the dotted `a.b` is replaced even where `a` is a parameter.
  o.vars = {{"API", "\"https://x\""}, {"a.b", "42"}, {"DEBUG", "DEBUG + 1"}};
  o.typeofs = {{"window", "undefined"}};
  InlineGlobalsMaps maps = maps_for(o);
  const PassRow<> rows[] = {
      {.input = "x = [process.env.NODE_ENV, process.env['NODE_ENV'], process.env.OTHER];",
       .readable = "x = [\n    \"production\",\n    \"production\",\n    process.env.OTHER\n];\n",
       .minified = "x=[\"production\",\"production\",process.env.OTHER];"},
      {.input = "function f(API) { return API; } g(API);",
       .readable = "function f(API) {\n    return API;\n}\ng(\"https://x\");\n",
       .minified = "function f(API){return API}g(\"https://x\");"},
      {.input = "t = typeof window; function h(window) { return typeof window; }",
       .readable = "t = \"undefined\";\nfunction h(window) {\n    return typeof window;\n}\n",
       .minified = "t=\"undefined\";function h(window){return typeof window}"},
      {.input = "let window; t = typeof window;",
       .readable = "let window;\nt = typeof window;\n",
       .minified = "let window;t=typeof window;"},
      {.input = "o = { API };",
       .readable = "o = {\n    API: \"https://x\"\n};\n",
       .minified = "o={API:\"https://x\"};"},
      {.input = "x = [a.b, a.b.c]; function k(a) { return a.b; }",
       .readable = "x = [\n    42,\n    42..c\n];\nfunction k(a) {\n    return 42;\n}\n",
       .minified = "x=[42,42..c];function k(a){return 42}"},
      {.input = "function m(process) { return process.env.NODE_ENV; }",
       .readable = "function m(process) {\n    return \"production\";\n}\n",
       .minified = "function m(process){return\"production\"}"},
      // A value holding its own name is expanded once.
      {.input = "y = DEBUG;", .readable = "y = DEBUG + 1;\n", .minified = "y=DEBUG+1;"},
  };
  ast::testing::run_pass_table(Harness{}, rows,
                               [&](const NoOptions&) { return inline_globals(maps); });
}

// The cached values keep no position of the file they were first read for,
// and a second build with the same options takes them from the cache.
TEST(InlineGlobals, CachedValuesCarryNoPositions) {
  InlineGlobalsOptions o;
  o.vars = {{"FLAG", "cond ? [1, 2] : { k: 'v' }"}, {"x.y", "z.w"}};
  o.envs_is_map = true;
  o.env_map = {{"MODE", "'test'"}};
  SourceMap cm{PathPrefixMap{}};
  Handler handler(true, false, std::make_unique<Drop>());
  // Positions of earlier files: a value read after them starts far from 0.
  cm.new_source_file(std::make_shared<const FileName>(FileName::anon()), std::string(5000, ' '));
  InlineGlobalsMaps first = build_inline_globals_maps(o, cm, handler);
  // This build uses a new source map, so equal pointers below show that the cache does not depend
  // on the map.
  InlineGlobalsMaps second = maps_for(o);
  EXPECT_EQ(first.globals.get(), second.globals.get());
  EXPECT_EQ(first.global_exprs.get(), second.global_exprs.get());
  EXPECT_EQ(first.envs.get(), second.envs.get());
  struct Spans : ast::Visit {
    int real = 0;
    void visit_span(const Span& s) override { real += s.is_dummy() ? 0 : 1; }
  };
  Spans spans;
  spans.visit_expr(first.globals->at("FLAG")->expr);
  spans.visit_expr(first.envs->at("MODE")->expr);
  // The keys of this map are expressions too, so a position could remain on either side.
  for (const auto& [k, v] : *first.global_exprs) {
    spans.visit_expr(k->expr);
    spans.visit_expr(v->expr);
  }
  EXPECT_EQ(spans.real, 0);
}

}  // namespace
}  // namespace quarn::transforms::optimization
