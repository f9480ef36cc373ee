#pragma once
// The pass-test harness. A pass is tested through a table of rows: an input, the
// pass's options, and the readable and minified output expected. For each row
// the harness parses the input, runs the passes before the pass under test (the
// resolver), the pass itself, and the passes after it (hygiene, the fixer),
// prints readable and minified, and compares both texts. Then it parses every
// printed text again and compares that tree with the tree it printed, ignoring
// spans and parentheses: a node put where its precedence does not let it stand,
// or a name that prints like another binding, fails the pass's own test even
// when the expected text was written to match the mistake.
//
//   const PassRow<> rows[] = {
//       {.input = "debugger; a();", .readable = "a();\n", .minified = "a()"},
//   };
//   run_pass_table(Harness{}, rows, [](const NoOptions&) { return RemoveDebugger(); });

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "quarn/common/syntax.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/visit/pass.h"

namespace quarn::ast::testing {

struct NoOptions {};

template <class Options = NoOptions>
struct PassRow {
  std::string_view input;
  Options options{};
  std::string_view readable;  // the expected readable print
  std::string_view minified;  // the expected minified print
};

using PassFactory = std::function<BoxedPass()>;

// What every pass of one row shares: the marks the resolver was given (passes
// that need the unresolved or top-level mark take them from here) and the
// syntax of the input. Valid only while a row runs.
struct RowContext {
  Mark unresolved_mark;
  Mark top_level_mark;
  Syntax syntax;
};
const RowContext& row_context();

// The passes that run around every pass under test, in order. They are the
// hooks for the passes the pipeline always runs around a pass: the resolver
// before it, hygiene and the fixer after it. Each is made fresh for every row.
std::vector<PassFactory> standard_passes_before();
std::vector<PassFactory> standard_passes_after();

struct Harness {
  Syntax syntax{};  // of the input and of every re-parse
  bool module = true;
  std::vector<PassFactory> before = standard_passes_before();
  std::vector<PassFactory> after = standard_passes_after();
};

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
