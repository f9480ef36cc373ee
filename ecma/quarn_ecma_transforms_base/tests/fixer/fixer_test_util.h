#pragma once
// Test support for the parenthesis fixer: parse -> pass -> print of snippets
// and files, a pass that unwraps every parenthesis the fixer left (the view
// of a pass that builds trees without any), and the comparison of a tree with
// the tree its print parses back to.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::testing {

// An arena, a source map and a comment store for one test.
struct Compilation {
  ast::Arena arena;
  ast::ArenaScope arena_scope{arena};
  SourceMap cm;
  SingleThreadedComments comments;

  struct Parsed {
    std::optional<ast::Program> program;
    std::string error;
  };
  // A module when the text shows module syntax (or `module` is set), else a
  // script. Comments go to `comments` when `with_comments` is set.
  Parsed parse(std::string_view text, Syntax syntax = Syntax(), bool with_comments = false,
               bool module = false, std::string_view name = "input.js");
  // The same with comments going to `store` (may be null).
  Parsed parse_into(Comments* store, std::string_view text, Syntax syntax, bool module,
                    std::string_view name);
  // Stops the test (throws) on a syntax error.
  ast::Program parse_ok(std::string_view text, Syntax syntax = Syntax(), bool module = false);
  std::string print(const ast::Program& program, bool minify = false, bool with_comments = false);
  std::string print_with(Comments* store, const ast::Program& program, bool minify);
};

Syntax ts_syntax(bool tsx = false);
Syntax jsx_syntax();

void run_remover(ast::Program& program, Comments* comments = nullptr);
void run_fixer(ast::Program& program, Comments* comments = nullptr);

// Removes every parenthesised expression and one-element sequence anywhere in
// the tree, as a pass that never writes parentheses would have built it.
void unwrap_all_parens(ast::Program& program);

// Rewrites forms that print alike and parse back to one of them (the rules of
// the pass-test harness for a tree a pass built: parentheses, groupings of one
// logical operator, `new A()` as `new A` ...). Applied to both sides of a
// comparison.
void normalise_for_comparison(ast::Program& program);

// Empty when the trees agree (ignoring spans, contexts and raw texts; with
// `minified`, also empty statements, which minified output may merge), else
// where their dumps first differ.
std::string tree_difference(const ast::Program& a, const ast::Program& b, bool minified);

// A program for Node.js to check: `kind` "script", "module", "cjs", "ts" or
// "tsx" must parse (TypeScript by the TypeScript compiler) unless `expected`,
// the source it was printed from, does not parse either; "value" must
// evaluate to what `expected` evaluates to. With `file`, the code is read
// from that file.
struct NodeCase {
  std::string name;
  std::string kind;
  std::string code;
  std::string expected;
  std::string file;
};
// The repository root (QUARN_SOURCE_DIR), or empty.
std::string source_dir();
// Whether node and the npm packages (root node_modules) are there.
bool node_available();
// Checks all cases from one Node.js process: empty when all pass, else its report.
std::string node_check(const std::vector<NodeCase>& cases);

// The number of comments in the store.
size_t count_comments(const SingleThreadedComments& comments);

}  // namespace quarn::transforms::testing
