// The syntax census decides which members of the chain a file is spared: a
// member the census leaves out must have had nothing to change. Each file of
// a bounded sample of the shared test262 half is compiled with its census and
// with every feature counted, at es5 and es2015, and both prints must agree.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarn/common/arena.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/compat/compat.h"

namespace quarn::transforms::compat {
namespace {

namespace fs = std::filesystem;
using ast::testing::Harness;
using ast::testing::row_context;
using ast::testing::RunAsFold;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The census the parser counts for a script.
std::optional<ecma::SyntaxCensus> census_of_text(const std::string& text) {
  Arena arena;
  ast::ArenaScope scope(arena);
  Globals globals;
  auto in_globals = GLOBALS.enter(globals);
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::custom("input")), text);
  std::vector<ecma::ParseError> errors;
  ecma::ParseFacts facts;
  // Counted for a target that lowers.
  auto r = ecma::parse_file_as_program(*file, Syntax::make_es(EsSyntax{}), EsVersion::Es5, nullptr,
                                       errors, &facts);
  if (!r.is_ok() || !errors.empty()) return std::nullopt;
  return facts.census;
}

std::string compiled(const Harness& h, const std::string& text, EsVersion target,
                     ecma::SyntaxCensus census) {
  auto make = [&] {
    CompatConfig config;
    config.target = target;
    config.unresolved_mark = row_context().unresolved_mark;
    config.census = census;
    return ast::BoxedPass::make(RunAsFold<CompatChain>(build_compat_chain(std::move(config))));
  };
  ast::testing::RowRun run = ast::testing::run_row(h, make, text, false);
  return run.failure.empty() ? run.printed : "failed: " + run.failure;
}

// The members a census spares at a target, for the report of a failure.
std::string spared(EsVersion target, ecma::SyntaxCensus census) {
  CompatConfig config;
  config.target = target;
  std::string out;
  for (const ChainRow* row : run_order(config))
    if (member_on(*row, config) && !member_needed(*row, census)) {
      out += out.empty() ? "" : ", ";
      out += row->name;
    }
  return out;
}

// A chain kept between files: each run gets the file's mark and census.
struct KeptRun {
  CompatChain* chain;
  void run(ast::Program& p) { chain->run(p); }
};

std::string compiled_by(const Harness& h, const std::string& text, CompatChain& kept,
                        ecma::SyntaxCensus census) {
  auto make = [&] {
    kept.set_call({row_context().unresolved_mark, std::nullopt, census});
    return ast::BoxedPass::make(RunAsFold<KeptRun>(KeptRun{&kept}));
  };
  ast::testing::RowRun run = ast::testing::run_row(h, make, text, false);
  return run.failure.empty() ? run.printed : "failed: " + run.failure;
}

// The pinned test262 files (those that pass compiled at es5 and es2015),
// relative to `suite`; empty when the suite is not there.
std::vector<std::string> pinned_files(fs::path& suite) {
  const char* root = std::getenv("QUARN_SOURCE_DIR");
  if (!root) return {};
  suite = fs::path(root) / ".." / "shared" / "test262" / "test" / "language";
  fs::path pinned = fs::path(root) / "ecma/quarn_ecma_transforms_testing/test262/pinned";
  if (!fs::exists(suite)) return {};
  std::vector<std::string> files;
  for (const char* list : {"all-es5.txt", "all-es2015.txt"}) {
    std::ifstream in(pinned / list);
    std::string line, last;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::string name = line.substr(0, line.find(' '));
      if (name != last) files.push_back(name);
      last = name;
    }
  }
  return files;
}

TEST(CompatCensus, SparedMembersHadNothingToChange) {
  fs::path suite;
  std::vector<std::string> files = pinned_files(suite);
  if (files.empty()) GTEST_SKIP() << "no test262 suite or QUARN_SOURCE_DIR";
  // Bounded: every 16th file, a spread over every folder of the suite.
  Harness h;
  h.module = false;
  size_t compared = 0, spared_some = 0;
  for (size_t i = 0; i < files.size(); i += 16) {
    std::string text = read_file(suite / files[i]);
    std::optional<ecma::SyntaxCensus> census = census_of_text(text);
    if (!census) continue;
    for (EsVersion target : {EsVersion::Es5, EsVersion::Es2015}) {
      if (spared(target, *census).empty()) continue;
      ++spared_some;
      std::string all = compiled(h, text, target, ecma::kEveryFeature);
      if (all.starts_with("failed: ")) continue;
      EXPECT_EQ(compiled(h, text, target, *census), all)
          << files[i] << " at " << (target == EsVersion::Es5 ? "es5" : "es2015") << ", sparing "
          << spared(target, *census);
      ++compared;
    }
  }
  // The sample must exercise the skipping.
  EXPECT_GT(compared, 200u) << spared_some;
}

// One chain per target runs file after file, each with its own census, and
// prints what a chain built for the file alone prints: nothing of one file
// stays in the chain for the next.
TEST(CompatChain, KeptChainRunsEachFileAsAFreshOne) {
  fs::path suite;
  std::vector<std::string> files = pinned_files(suite);
  if (files.empty()) GTEST_SKIP() << "no test262 suite or QUARN_SOURCE_DIR";
  Harness h;
  h.module = false;
  for (EsVersion target : {EsVersion::Es5, EsVersion::Es2015}) {
    CompatConfig config;
    config.target = target;
    CompatChain kept = build_compat_chain(std::move(config));
    size_t compared = 0;
    for (size_t i = 5; i < files.size(); i += 16) {
      std::string text = read_file(suite / files[i]);
      std::optional<ecma::SyntaxCensus> census = census_of_text(text);
      if (!census) continue;
      std::string fresh = compiled(h, text, target, *census);
      EXPECT_EQ(compiled_by(h, text, kept, *census), fresh)
          << files[i] << " at " << (target == EsVersion::Es5 ? "es5" : "es2015");
      ++compared;
    }
    EXPECT_GT(compared, 200u);
  }
}

// Snippets whose lowering comes from a member before the one that lowers the
// syntax it wrote: the later member must still run.
TEST(CompatCensus, WrittenSyntaxIsLoweredToo) {
  Harness h;
  h.module = false;
  const char* inputs[] = {
      "a ?\?= b;",                     // logical assignment writes `??`
      "class A extends B { x = 1; }",  // fields bring a constructor
      "async function f() { for await (const x of y); }",
      "var o = { m() { return 1; } };",            // a method becomes a function
      "var o = { get 0() { return 1; }, 0: 2 };",  // a duplicate key becomes computed
      "function f(...[a, b]) { return a ** b; }",
      // The members that note their rewrites: what they wrote is lowered,
      // and a run that wrote nothing spares the members after it.
      "var f = async () => this.x;",
      "async function g() { const { a, ...r } = await o; return `${a}`; }",
      "var h = ({ a, ...r }) => [a, ...r];",
      "f(...a); class A { m() { return [...b]; } }",
      "for await (const x of y) ;",
      // Class and rest lowerings move the source's syntax, never write new
      // syntax of these kinds, except a private `??=`, which becomes `??`.
      "class A { #x; f() { this.#x ?\?= 1; } }",
      "class A { #x; f(o) { return o?.#x ?? o; } }",
      "class A { x = async () => { try { y(); } catch { z ||= 1; } }; }",
      "class A { static x = /a/y.test(`${2 ** 3}`); }",
      "const { a, ...r } = o; try { r?.b; } catch { r &&= 1; }",
      "function f({ a, ...r } = o?.p ?? {}) { return async function* () { yield* r; }; }",
  };
  for (const char* input : inputs) {
    std::optional<ecma::SyntaxCensus> census = census_of_text(input);
    ASSERT_TRUE(census) << input;
    for (EsVersion target : {EsVersion::Es5, EsVersion::Es2015})
      EXPECT_EQ(compiled(h, input, target, *census),
                compiled(h, input, target, ecma::kEveryFeature))
          << input;
  }
}

// A rest before a pattern is lowered for targets that keep destructuring; the
// census counts one in every form the parser builds it, bindings read again
// from expressions (arrow parameters, assignment heads) included.
TEST(CompatCensus, RestsBeforePatternsAreCounted) {
  Harness h;
  h.module = false;
  const char* inputs[] = {
      "var [...[a, b]] = c;",
      "let [x, ...{ length }] = y;",
      "function f(...[a, b]) { return a + b; }",
      "function g(p, ...{ 0: q }) { return q; }",
      "var h = (...[a]) => a;",
      "var k = async (...[a]) => a;",
      "async function af(...[a, b]) { await a; return b; }",
      "async function* ag([...[a]], ...{ length }) { yield a; }",
      "class C { async m(...[a]) { await a; } x = async ({ p: [...[q]] }) => q; }",
      "var k2 = ([...[a]], { b: [...{ c }] }) => a + c;",
      "try { f(); } catch ([...[e]]) { g(e); }",
      "for (const [...[a]] of xs) a;",
      "for ([...[a]] of xs) a;",
      "[...[a]] = b;",
      "({ x: [...[a]] } = b);",
      "function* gen(...[a, b]) { yield a + b; }",
      "var o = { m([...[a]]) { return a; }, set s([...[b]]) {} };",
      "var n = [...[1, 2]]; var [...r] = n;",  // a spread and a plain rest only
  };
  for (const char* input : inputs) {
    std::optional<ecma::SyntaxCensus> census = census_of_text(input);
    ASSERT_TRUE(census) << input;
    for (EsVersion target : {EsVersion::Es5, EsVersion::Es2015})
      EXPECT_EQ(compiled(h, input, target, *census),
                compiled(h, input, target, ecma::kEveryFeature))
          << input << " spares " << spared(target, *census);
  }
}

}  // namespace
}  // namespace quarn::transforms::compat
