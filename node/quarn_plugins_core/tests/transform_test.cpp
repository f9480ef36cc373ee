// The compile service without Node.js: what the add-on's entries run, here
// also under the sanitizers with leak checking.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "quarn/plugins_core/registry.h"
#include "quarn/plugins_core/transform.h"

namespace quarn::plugins {
namespace {

// Takes the id before registering, because the registry files the options under that id. The
// registration outlasts this function, so a test that calls it has to pass the id to
// release_compiler when done.
uint32_t make_compiler(std::string_view options_json) {
  auto options = options::read_options(options_json);
  EXPECT_TRUE(options.is_ok());
  uint32_t id = take_compiler_id();
  register_compiler(id, std::move(options).value(), ExtensionOptions{});
  return id;
}

TEST(RunTransform, CompilesAndFailsAsTheUserSeesIt) {
  uint32_t id = make_compiler(R"({"sourceMaps": true})");
  auto out = run_transform({"let a = 1;\n", "/src/a.js", std::nullopt, id});
  ASSERT_TRUE(out.is_ok()) << out.error().message;
  // The options name no target, and the default one lowers "let" to "var".
  EXPECT_EQ(out->code, "var a = 1;\n");
  ASSERT_TRUE(out->map.has_value());
  EXPECT_NE(out->map->find("\"sources\":[\"/src/a.js\"]"), std::string::npos);

  // The same compiler is used again, so a failing call is checked after a successful one.
  auto bad = run_transform({"let = ;", "/src/b.js", std::nullopt, id});
  ASSERT_TRUE(bad.is_err());
  EXPECT_NE(bad.error().message.find("/src/b.js:1:"), std::string::npos) << bad.error().message;
  // ESC followed by "[" starts a terminal colour sequence. The message has to be plain text, since
  // it may be shown outside a terminal.
  EXPECT_EQ(bad.error().message.find("\x1b["), std::string::npos);
  EXPECT_EQ(bad.error().cause, nullptr);

  // After the release the id no longer resolves to options, so a run with it has to come back as
  // an error result with this exact text.
  release_compiler(id);
  auto gone = run_transform({"let a;", "/src/a.js", std::nullopt, id});
  ASSERT_TRUE(gone.is_err());
  EXPECT_EQ(gone.error().message,
            "Compiler is released, maybe you are using compiler after call release()");
}

TEST(RunTransform, ThreadsCompileTheSameFileAlike) {
  uint32_t id =
      make_compiler(R"({"sourceMaps": true, "jsc": {"parser": {"syntax": "typescript"}}})");
  const std::string code = "export const f = (a: number): number => a * 2; // twice\n";
  // Compiled once on the main thread before any other thread starts, as the reference for all
  // later outputs.
  auto expected = run_transform({code, "/src/f.ts", std::nullopt, id});
  ASSERT_TRUE(expected.is_ok());
  // Sized up front and never resized while the threads run. Thread i writes only outputs[i], so no
  // lock is needed.
  std::vector<std::string> outputs(8);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop goes on changing it. The rest is captured by
  // reference, which holds because the threads are joined before these locals go away.
  for (size_t i = 0; i < outputs.size(); ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 20; ++k) {
        auto out = run_transform({code, "/src/f.ts", std::nullopt, id});
        // A failed call stores its error message, which cannot equal the expected code and map, so
        // the comparison on the main thread reports it.
        outputs[i] = out ? out->code + *out->map : out.error().message;
      }
    });
  // Joining comes before the comparison, so no output is read while a thread may still write it.
  for (auto& t : threads) t.join();
  for (const std::string& o : outputs) EXPECT_EQ(o, expected->code + *expected->map);
  release_compiler(id);
}

TEST(RunTransform, ACallTakesNothingFromThePreviousCallOnItsThread) {
  uint32_t ts = make_compiler(
      R"({"sourceMaps": true, "jsc": {"parser": {"syntax": "typescript"}, "target": "es2022"}})");
  uint32_t es5 = make_compiler(R"({"sourceMaps": true})");
  const std::string map =
      R"({"version":3,"sources":["orig.ts"],"names":[],"mappings":"AAAA","sourcesContent":["x"]})";
  // One row is one call. A null code_out means the call has to fail, as for e.js, where a type
  // annotation meets a JavaScript parser; source is then unused.
  struct Call {
    const uint32_t* id;
    const char* file;
    const char* code;
    bool with_map;
    const char* code_out;  // the output begins with it
    const char* source;    // the map's only source
  } calls[] = {
      // A .js name under TypeScript options is read as JavaScript; the next
      // .ts call has its TypeScript back.
      {&ts, "/src/a.js", "let a = 1;\n", true, "let a = 1;", "orig.ts"},
      {&ts, "/src/b.ts", "let b: number = 2;\n", false, "let b = 2;", "/src/b.ts"},
      {&es5, "/src/c.js", "let c = 3;\n", false, "var c = 3;", "/src/c.js"},
      {&ts, "/src/d.ts", "let d: number = 4;\n", false, "let d = 4;", "/src/d.ts"},
      {&ts, "/src/e.js", "let e: number = 5;\n", false, nullptr, nullptr},
      {&ts, "/src/f.ts", "let f: number = 6;\n", true, "let f = 6;", "orig.ts"},
      {&ts, "/src/g.ts", "let g: number = 7;\n", false, "let g = 7;", "/src/g.ts"},
  };
  // The second round makes the first row follow the last one too, so that a.js is also compiled
  // right after g.ts.
  for (int round = 0; round < 2; ++round) {
    for (const Call& c : calls) {
      auto out = run_transform(
          {c.code, c.file, c.with_map ? std::optional<std::string>(map) : std::nullopt, *c.id});
      if (c.code_out == nullptr) {
        EXPECT_TRUE(out.is_err()) << c.file;
        continue;
      }
      ASSERT_TRUE(out.is_ok()) << c.file << ": " << out.error().message;
      EXPECT_TRUE(out->code.starts_with(c.code_out)) << c.file << ": " << out->code;
      ASSERT_TRUE(out->map.has_value()) << c.file;
      // Shows whether an input map leaked into the next call: b.ts runs right after a.js, which
      // had a map, and must name /src/b.ts and not orig.ts.
      EXPECT_NE(out->map->find("\"sources\":[\"" + std::string(c.source) + "\"]"),
                std::string::npos)
          << c.file << ": " << *out->map;
    }
  }
  // A compiler made after the one the thread last used is released is read
  // afresh.
  ASSERT_TRUE(run_transform({"let c;\n", "/src/c.js", std::nullopt, es5}).is_ok());
  release_compiler(es5);
  es5 = make_compiler(R"({"jsc": {"target": "es2022"}})");
  // Options left over from the released compiler would give "var c = 3;" and a map. The new ones
  // ask for es2022 and no map.
  auto out = run_transform({"let c = 3;\n", "/src/c.js", std::nullopt, es5});
  ASSERT_TRUE(out.is_ok()) << out.error().message;
  EXPECT_EQ(out->code, "let c = 3;\n");
  EXPECT_FALSE(out->map.has_value());
  release_compiler(ts);
  release_compiler(es5);

  // More compilers in turn than a thread keeps copies for.
  std::vector<uint32_t> ids;
  for (int i = 0; i < 6; ++i)
    ids.push_back(make_compiler(i % 2 ? R"({"jsc": {"target": "es5"}})"
                                      : R"({"jsc": {"target": "es2022"}})"));
  // Going round the six ids in turn brings each one back after five others. Even indexes keep
  // "let" and odd ones give "var", so options taken from a neighbouring compiler show in the
  // output.
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 6; ++i) {
      auto turn = run_transform({"let t;\n", "/src/t.js", std::nullopt, ids[i]});
      ASSERT_TRUE(turn.is_ok()) << turn.error().message;
      EXPECT_EQ(turn->code, i % 2 ? "var t;\n" : "let t;\n") << i;
    }
  for (uint32_t id : ids) release_compiler(id);
}

TEST(JsFileSyntax, OnlyTurnsTypeScriptIntoEcmaScriptForJavaScriptNames) {
  struct Case {
    const char* name;
    std::optional<Syntax> before;
    // Empty when the parser was unset before and has to stay unset.
    std::optional<Syntax::Kind> kind;  // after
    bool jsx;                          // after
  };
  // Both flags are switched on so that the cases can tell whether they survive the change of
  // syntax.
  TsSyntax tsx;
  tsx.tsx = true;
  tsx.decorators = true;
  // The last extension decides, and as a whole: a.js.map and a.jsxx stay TypeScript. JSX follows
  // the earlier tsx flag and not the name, so a.jsx with default options ends without it.
  const Case cases[] = {
      {"a.js", Syntax::make_ts(tsx), Syntax::Kind::Es, true},
      {"a.jsx", Syntax::make_ts(TsSyntax{}), Syntax::Kind::Es, false},
      {"dir/a.mjs", Syntax::make_ts(tsx), Syntax::Kind::Es, true},
      {"a.cjsx", Syntax::make_ts(tsx), Syntax::Kind::Es, true},
      {"a.ts", Syntax::make_ts(tsx), Syntax::Kind::Typescript, true},
      {"a.js.map", Syntax::make_ts(tsx), Syntax::Kind::Typescript, true},
      {"a.jsxx", Syntax::make_ts(tsx), Syntax::Kind::Typescript, true},
      {"a.ts", Syntax::make_es(EsSyntax{}), Syntax::Kind::Es, false},
      {"a.js", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    options::Options o;
    o.config.jsc.parser = c.before;
    js_file_syntax(c.name, o);
    // Has to be an ASSERT, as the checks below dereference the parser.
    ASSERT_EQ(o.config.jsc.parser.has_value(), c.kind.has_value()) << c.name;
    if (!c.kind) continue;
    EXPECT_EQ(o.config.jsc.parser->kind, *c.kind) << c.name;
    EXPECT_EQ(o.config.jsc.parser->jsx(), c.jsx) << c.name;
    // Looks at rows that went from TypeScript to ECMAScript. The row that was ECMAScript from the
    // start has no TypeScript flags to compare.
    if (*c.kind == Syntax::Kind::Es && c.before->typescript()) {
      EXPECT_EQ(o.config.jsc.parser->es.decorators, c.before->ts.decorators) << c.name;
    }
  }
}

}  // namespace
}  // namespace quarn::plugins
