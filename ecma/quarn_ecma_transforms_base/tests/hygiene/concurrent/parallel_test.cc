// The parallel paths against the sequential ones, with the thresholds forced:
// output must be byte-identical whatever the processor count. These tests
// run threads (CTest label "concurrent"; a .cc file, built on its own).

#include <gtest/gtest.h>

#include <string>

#include "hygiene/corpus_util.h"
#include "hygiene/hygiene_util.h"

namespace quarn::transforms::testing {
namespace {

constexpr std::size_t kNever = std::size_t(1) << 40;

std::string hygiene_forced(const std::string& text, std::size_t threshold) {
  ScopedRenameThresholds forced(threshold, kNever);
  return hygiene_dump(text, Lang::Module);
}

// An exported declaration whose name changes is followed by its export list
// in both modes.
TEST(HygieneParallel, ExportListsFollowTheirDeclarations) {
  std::string text = "var f$$1, a$$1; export function f() {} export const a = 1;";
  for (int i = 0; i < 40; ++i) text += " g(" + std::to_string(i) + ");";
  std::string sequential = hygiene_forced(text, kNever);
  EXPECT_TRUE(sequential.starts_with(
      "var f,a;function f1(){}export{f1 as f};const a1=1;export{a1 as a};g(0)"))
      << sequential;
  for (std::size_t threshold : {1, 2, 8, 41, 42, 43})
    EXPECT_EQ(hygiene_forced(text, threshold), sequential) << threshold;
  // At the exact threshold the list is visited in parallel.
  EXPECT_EQ(hygiene_forced(text, 44), sequential);
}

// Long lists of every kind, nested in long lists, in functions and blocks.
TEST(HygieneParallel, LongListsOfEveryKind) {
  std::string body;
  for (int i = 0; i < 30; ++i) body += "var a$$1 = [a, a$$1, ...o, " + std::to_string(i) + "];";
  std::string text = "var a = 1; function f(a) { " + body +
                     " return g(a, a$$1, {a, a$$1, [a]: a$$1}, `${a}${a$$1}`, (a, a$$1)); }";
  text += " var { a: b$$1 = a$$1, b } = o; export { b }; var c$$1, d$$1; export { c, d as e };";
  text += " import { c, d } from 'm'; f(c$$1, d$$1, c, d);";
  std::string sequential = hygiene_forced(text, kNever);
  for (std::size_t threshold : {1, 2, 3, 5})
    EXPECT_EQ(hygiene_forced(text, threshold), sequential) << threshold;
}

// Real code with every binding sharing one text, in hygiene and in mangle
// mode, with every list and every unit's children on the pool.
TEST(HygieneParallel, RealCodeAsOnOneThread) {
  std::vector<CorpusFile> files;
  for (const CorpusFile& f : corpus_files()) {
    std::string p = f.path.generic_string();
    if (p.ends_with("lodash/lodash.js") || p.ends_with("d3/dist/d3.js") ||
        p.ends_with("three/build/three.module.js") ||
        p.ends_with("react-dom/cjs/react-dom.development.js") ||
        p.ends_with("rxjs/src/internal/Observable.ts"))
      files.push_back(f);
  }
  if (files.empty()) GTEST_SKIP() << "node_modules is absent: run npm ci in the repository root";
  EXPECT_EQ(files.size(), 5u);
  for (bool mangle : {false, true}) {
    for (const CorpusFile& f : files) {
      auto run = [&](std::size_t threshold, std::size_t cost) {
        std::unique_ptr<CorpusProgram> c = load(f);
        EXPECT_TRUE(c->ok) << f.path;
        auto g = GLOBALS.enter(c->globals);
        ast::ArenaScope scope(c->arena);
        share_text(c->program, SyntaxContext::empty().apply_mark(c->unresolved_mark),
                   c->top_level_mark);
        ScopedRenameThresholds forced(threshold, cost);
        RenameConfig config{c->top_level_mark, false, false};
        if (mangle) {
          run_mangle_rename_pass(c->program, config, MangleRenamer{});
        } else {
          HygienePass pass = hygiene_pass_with_config(config);
          pass.visit_mut_program(c->program);
        }
        return print_readable(c->program);
      };
      std::string sequential = run(kNever, kNever);
      std::string parallel = run(2, 1);
      EXPECT_TRUE(parallel == sequential) << f.path << (mangle ? " mangled" : "");
    }
  }
}

}  // namespace
}  // namespace quarn::transforms::testing
