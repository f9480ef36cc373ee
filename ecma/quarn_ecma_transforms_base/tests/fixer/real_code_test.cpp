// Real code (the npm packages of the root package.json): every parenthesis is
// taken out of each file's tree (the remover, then a pass that unwraps what
// is left), the fixer runs, and the readable and the minified prints must
// parse back to the same tree, ignoring spans and parentheses; Node.js (the
// TypeScript compiler for TypeScript) must accept every print. This catches
// every missing precedence rule. Comments of removed parentheses must not be
// lost: the fixed tree prints at least as many of the file's comments as the
// tree as parsed does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "fixer/fixer_test_util.h"
#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/common/testing/sample.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::testing {
namespace {

namespace fs = std::filesystem;

using quarn::testing::files_under;
using quarn::testing::kMaxBytes;
using quarn::testing::kSampleEvery;

// Selects package files, pairs each with the syntax its name calls for, and sends a sample of them
// through the passes and back through the parser. check_corpus() hands every sampled Input to
// check_file(), which parses the text twice, once for a comment baseline and once for the tree the
// passes change. Results gather in one Run, and the prints lie as files in a temporary directory.
// Node.js reads them only after the loop, so the directory has to outlive node_check().
struct Input {
  fs::path path;
  Syntax syntax;
};

fs::path modules_dir() {
  return quarn::testing::node_modules();
}

std::vector<Input> js_files() {
  fs::path modules = modules_dir();
  std::vector<Input> files;
  auto add = [&](const std::vector<fs::path>& paths) {
    for (const fs::path& p : paths) files.push_back({p, Syntax()});
  };
  for (const char* pkg : {"react-dom", "lodash", "three", "d3"})
    add(files_under(modules / pkg, true, {".js", ".mjs", ".cjs"}));
  add(files_under(modules / "typescript/lib", false, {".js"}));
  return files;
}

std::vector<Input> ts_files() {
  fs::path modules = modules_dir();
  std::vector<Input> files;
  for (const char* pkg : {"rxjs/src", "zrender/src"})
    for (const fs::path& p : files_under(modules / pkg, true, {".ts", ".tsx"})) {
      TsSyntax ts;
      ts.tsx = p.extension() == ".tsx";
      // extension() of `a.d.ts` is only `.ts`, so the end of the whole path is tested.
      ts.dts = p.string().ends_with(".d.ts");
      files.push_back({p, Syntax::make_ts(ts)});
    }
  TsSyntax dts;
  dts.dts = true;
  for (const fs::path& p : files_under(modules / "typescript/lib", false, {".d.ts"}))
    files.push_back({p, Syntax::make_ts(dts)});
  return files;
}

struct Run {
  size_t checked = 0;
  size_t removed_parens = 0;
  size_t comments = 0;
  std::vector<std::string> failures;
  std::vector<std::string> unparsed;
  std::vector<NodeCase> prints;
};

// Counts the parenthesised expressions of a tree.
struct ParenCounter : ast::Visit {
  size_t n = 0;
  // Goes on into the children, so `((a))` counts as two.
  void visit_paren_expr(const ast::ParenExpr& p) override {
    ++n;
    visit_children_with(p, *this);
  }
};

void check_file(const Input& f, const fs::path& out_dir, Run& run) {
  std::string name = f.path.string();
  std::ifstream in(f.path, std::ios::binary);
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Compilation c;
  // The tree as parsed, printed with its comments: what the fixed tree must match.
  SingleThreadedComments as_parsed;
  Compilation::Parsed original = c.parse_into(&as_parsed, text, f.syntax, false, name);
  if (!original.program) {
    run.unparsed.push_back(name + ": " + original.error);
    return;
  }
  // A module found here forces module mode in the later parses, so the print is read as the same
  // kind even without module syntax to show it.
  const bool module = original.program->is_module();
  // Taken before printing, because printing takes the comments it writes out of the store; what
  // remains afterwards was not printed.
  const size_t total = count_comments(as_parsed);
  c.print_with(&as_parsed, *original.program, false);
  const size_t unprinted_before = count_comments(as_parsed);

  Compilation::Parsed parsed = c.parse_into(&c.comments, text, f.syntax, module, name);
  ast::Program tree = std::move(*parsed.program);
  ParenCounter counter;
  counter.visit_program(tree);
  run.removed_parens += counter.n;
  // The remover goes first because it is given the comment store and can deal with comments at the
  // parentheses it drops; the unwrapping pass gets no store.
  run_remover(tree, &c.comments);
  unwrap_all_parens(tree);
  // The copy is made before the fixer runs, so a change the fixer makes beyond adding parentheses
  // shows as a difference. Only the copy is normalised; the tree to be printed stays as the passes
  // left it.
  ast::Program expected = ast::clone(tree);
  normalise_for_comparison(expected);
  run_fixer(tree, &c.comments);

  if (count_comments(c.comments) != total)
    run.failures.push_back(name + ": the passes changed the number of stored comments from " +
                           std::to_string(total) + " to " +
                           std::to_string(count_comments(c.comments)));
  std::string readable = c.print_with(&c.comments, tree, false);
  const size_t unprinted_after = count_comments(c.comments);
  // Only an increase fails: if the tree as parsed leaves 2 of 10 comments unprinted, the fixed one
  // may leave 2 but not 3.
  if (unprinted_after > unprinted_before)
    run.failures.push_back(name + ": " + std::to_string(unprinted_after - unprinted_before) +
                           " more comments are not printed after the fixer (" +
                           std::to_string(unprinted_before) + " before)");
  run.comments += total;
  std::string minified = c.print_with(nullptr, tree, true);

  for (bool minify : {false, true}) {
    const std::string& printed = minify ? minified : readable;
    std::string mode = minify ? " (minified)" : " (readable)";
    Compilation::Parsed back = c.parse(printed, f.syntax, false, module, name + ".out");
    if (!back.program) {
      run.failures.push_back(name + mode + ": the print does not parse: " + back.error);
      continue;
    }
    normalise_for_comparison(*back.program);
    std::string diff = tree_difference(expected, *back.program, minify);
    if (!diff.empty()) run.failures.push_back(name + mode + ": the trees differ" + diff);
    // The TypeScript compiler reads the `>=` of a minified `a<T>==b` as one token.
    if (f.syntax.typescript() && minify) continue;
    std::string kind = f.syntax.typescript() ? (f.syntax.jsx() ? "tsx" : "ts")
                       : module              ? "module"
                                             : "cjs";
    // The running index keeps the names apart: a first JavaScript file whose prints both parse
    // gives `0r` and `1m`.
    fs::path out = out_dir / (std::to_string(run.prints.size()) + (minify ? "m" : "r"));
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Node.js reads it.
    std::ofstream(out, std::ios::binary) << printed;
    run.prints.push_back(NodeCase{name + mode, kind, "", "", out.string()});
  }
  ++run.checked;
}

void check_corpus(const std::vector<Input>& files) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  fs::path out_dir =
      fs::temp_directory_path() / ("quarn_fixer_corpus_" + std::to_string(::getpid()));
  fs::create_directories(out_dir);
  Run run;
  size_t index = 0;
  for (const Input& f : files) {
    // The index grows for oversized files too, so which files are candidates does not depend on
    // their sizes; the first is always one.
    if (index++ % kSampleEvery != 0 || fs::file_size(f.path) > kMaxBytes) continue;
    check_file(f, out_dir, run);
  }
  // At most 30 messages are shown; with 45 failures, one more gives the total.
  for (size_t i = 0; i < run.failures.size() && i < 30; ++i) ADD_FAILURE() << run.failures[i];
  if (run.failures.size() > 30) ADD_FAILURE() << run.failures.size() << " failures in all";
  if (!run.unparsed.empty())
    std::printf("skipped %zu inputs that do not parse\n", run.unparsed.size());
  std::printf("fixed %zu of %zu inputs: %zu parentheses removed, %zu comments kept\n", run.checked,
              files.size(), run.removed_parens, run.comments);
  // Without this the test would pass when every sampled file is too large or does not parse.
  EXPECT_GT(run.checked, 0u);
  if (node_available()) {
    std::string report = node_check(run.prints);
    EXPECT_EQ(report, "") << "Node.js or TypeScript rejects printed code";
  }
  fs::remove_all(out_dir);
}

TEST(FixerRealCode, JavaScriptPackages) {
  std::vector<Input> files = js_files();
  // Tested before the call, since check_corpus() fails when it has checked nothing.
  if (files.empty())
    QUARN_SKIP_WITHOUT_INPUT() << "no packages under " << modules_dir()
                               << " (run npm ci at the repository root)";
  check_corpus(files);
}

TEST(FixerRealCode, TypeScriptSources) {
  std::vector<Input> files = ts_files();
  if (files.empty())
    QUARN_SKIP_WITHOUT_INPUT() << "no TypeScript packages under " << modules_dir()
                               << " (run npm ci at the repository root)";
  check_corpus(files);
}

}  // namespace
}  // namespace quarn::transforms::testing
