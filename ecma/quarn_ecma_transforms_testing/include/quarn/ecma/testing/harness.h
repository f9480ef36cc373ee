#pragma once
// The pass-test harness. A pass is tested through a table of rows: an input, the
// pass's options, and the readable and minified output expected. For each row
// the harness parses the input, runs the passes before the pass under test (the
// resolver), the pass itself, and the passes after it (the product's: the tail
// of the driver's chain), prints readable and minified, and compares both texts. Then it parses
// every printed text again and compares that tree with the tree it printed, ignoring spans and
// parentheses: a node put where its precedence does not let it stand, or a name that prints like
// another binding, fails the pass's own test even when the expected text was written to match the
// mistake.
//
//   const PassRow<> rows[] = {
//       {.input = "debugger; a();", .readable = "a();\n", .minified = "a();"},
//   };
//   run_pass_table(Harness{}, rows, [](const NoOptions&) { return RemoveDebugger(); });

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "quarn/common/comments.h"
#include "quarn/common/handler.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax.h"
#include "quarn/common/syntax_context.h"
#include "quarn/driver/main_chain.h"
#include "quarn/ecma/visit/pass.h"

namespace quarn::ast::testing {

struct NoOptions {};

template <class Options = NoOptions>
struct PassRow {
  std::string_view input;
  Options options{};
  std::string_view readable{};  // the expected readable print
  // The expected minified print; left out (empty, with a readable one) where
  // it adds nothing, the minified print is still read back but not compared.
  std::string_view minified{};
};

using PassFactory = std::function<BoxedPass()>;

// What every pass of one row shares: the marks the resolver was given (passes
// that need the unresolved or top-level mark take them from here), the syntax
// of the input, its source map and comments store. Valid only while a row runs.
struct RowContext {
  Mark unresolved_mark;
  Mark top_level_mark;
  Syntax syntax;
  std::shared_ptr<SourceMap> cm;
  SingleThreadedComments* comments = nullptr;
};
const RowContext& row_context();

// The passes that run around every pass under test, in order: the product's
// own. Before it the resolver the driver runs over every parsed file; after it
// the members of the driver's main chain that every pass's output goes
// through, from the slot after `slot` (the parenthesis remover, helper
// injection, hygiene, the fixer), switched and built as for a file with
// default options. Each is made fresh for every row.
std::vector<PassFactory> standard_passes_before();
std::vector<PassFactory> standard_passes_after(driver::Slot slot = driver::Slot::extensions);

// Makes a pass of the chain's own protocol (`run(Program&)`) a folding pass.
template <class M>
class RunAsFold : public Fold {
 public:
  explicit RunAsFold(M member) : member_(std::move(member)) {}
  Program fold_program(Program p) override {
    member_.run(p);
    return p;
  }
  Module fold_module(Module m) override {
    Program p(std::move(m));
    member_.run(p);
    return std::move(p.as_module());
  }
  Script fold_script(Script s) override {
    Program p(std::move(s));
    member_.run(p);
    return std::move(p.as_script());
  }

 private:
  M member_;
};

using EmitterFactory =
    std::function<std::unique_ptr<DiagnosticEmitter>(const std::shared_ptr<SourceMap>&)>;

struct Harness {
  Syntax syntax{};  // of the input and of every re-parse
  bool module = true;
  std::vector<PassFactory> before = standard_passes_before();
  std::vector<PassFactory> after = standard_passes_after();
  // The file's name ("" for an unnamed input).
  std::string file_name{};
  // Helpers requested by the passes are imported, not copied in.
  bool external_helpers = false;
  // Whether the printed text is parsed again and compared with the tree.
  bool read_back = true;
  // Whether the read-back also checks that every binding of the tree prints
  // as a name of its own. Off for passes that give a new binding the context
  // of one it shadows on purpose (where every use inside means the new one).
  bool check_bindings = true;
};

// One row in one print style.
struct RowRun {
  std::string printed;
  // What stopped the row (the input does not parse, a diagnostic when no
  // emitter was given, an internal error, a failed print); "" when it ran.
  std::string failure;
  // The read-back check's report; "" when the print reads back as printed.
  std::string mismatch;
};

// Parses `input`, runs the passes before, a fresh pass from `make`, the passes
// after, and prints. With `emitter` the diagnostics go to the emitter it makes
// (for the row's source map) and do not fail the row.
RowRun run_row(const Harness& h, const PassFactory& make, std::string_view input, bool minified,
               const EmitterFactory& emitter = {});

// Runs each input in both print styles through a fresh pass from `make` and
// one from `reference`: `make`'s run must pass and print what `reference`'s
// prints (two arrangements of the same rewrites, for instance).
void expect_same_print(const Harness& h, const PassFactory& make, const PassFactory& reference,
                       std::span<const char* const> inputs);

// Runs one row, once for each print style with a fresh pass from `make`; the
// failures found, one per line (empty: the row passed).
std::string check_pass_row(const Harness& h, const PassFactory& make, std::string_view input,
                           std::string_view readable, std::string_view minified);

// Runs every row through a fresh pass made by `make(row.options)`; each failure
// becomes a test failure naming the row's input.
template <class Options, class Make>
void run_pass_table(const Harness& h, std::span<const PassRow<Options>> rows, Make&& make) {
  for (const PassRow<Options>& row : rows) {
    std::string failures = check_pass_row(
        h, [&] { return BoxedPass::make(make(row.options)); }, row.input, row.readable,
        row.minified);
    EXPECT_EQ(failures, "") << "input: " << row.input;
  }
}
template <class Options, std::size_t N, class Make>
void run_pass_table(const Harness& h, const PassRow<Options> (&rows)[N], Make&& make) {
  run_pass_table(h, std::span<const PassRow<Options>>(rows, N), std::forward<Make>(make));
}

// The re-parse check alone: parses `printed` and compares it with `tree`
// ignoring spans and parentheses; "" when they agree, else the first difference.
// `bindings`, when given, is the same tree before hygiene: hygiene leaves only
// names behind, so the binding check reads the contexts from there.
std::string compare_with_printed(const Harness& h, const Program& tree, std::string_view printed,
                                 bool minified, const Program* bindings = nullptr);

}  // namespace quarn::ast::testing
