#pragma once
// The compressor: one compilation unit through passes of four steps until a
// pass changes nothing. The steps are the named plug-in points below; each
// returns whether it changed the unit.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/minifier/options.h"
#include "quarn/ecma/usage_analyzer/marks.h"
#include "quarn/ecma/usage_analyzer/program_data.h"

namespace quarn::minifier {

// How the compressor is run: by the minify driver, or by the constant evaluator.
class MinifyMode {
 public:
  virtual ~MinifyMode() = default;
  // A sink: the optimizer holds the mode read-only.
  virtual void record_value(const ast::Id& id, const ast::Expr& value) const = 0;
  virtual bool keep_unused_variables() const = 0;
  virtual bool strict_correctness() const = 0;
  virtual bool tpl_to_str_with_newlines() const = 0;
};

// The minify driver's mode.
class Minification final : public MinifyMode {
 public:
  void record_value(const ast::Id&, const ast::Expr&) const override {}
  bool keep_unused_variables() const override { return false; }
  bool strict_correctness() const override { return true; }
  bool tpl_to_str_with_newlines() const override { return false; }
};

// What every step of a pass reads.
struct PassContext {
  const CompressOptions& options;
  const MangleOptions* mangle_options;
  const MinifyMode& mode;
  Mark unresolved_mark;
  Mark top_level_mark;
  std::size_t pass;
  // The passes have started to repeat a printed state.
  bool in_infinite_loop;
  // Calls, `new` and tagged templates whose unused result may go.
  Mark pure_mark;
  // The minifier's marks, when the caller has them.
  const usage_analyzer::Marks* marks;
  // The usage analysis of the unit as the full optimizer gets it: made after
  // the pure optimizer of this pass; null for the other steps.
  const usage_analyzer::ProgramData* usage;
};

// ---- plug-in points, one per step of a pass, in pass order
// The expression simplifier over the unit.
bool run_expr_simplifier(ast::Program& unit, const PassContext& cx);
// The pure optimizer (local rewrites); `enable_join_vars` from the second pass on.
bool run_pure_optimizer(ast::Program& unit, const PassContext& cx, bool enable_join_vars);
// The usage analysis and the full optimizer that reads it.
bool run_full_optimizer(ast::Program& unit, const PassContext& cx);
// The dead-branch remover (only with `conditionals` or `dead_code`).
bool run_dead_branch_remover(ast::Program& unit, const PassContext& cx);

class Compressor {
 public:
  // Without `marks` the analysis tracks no recursion and sees no `noinline`.
  Compressor(const CompressOptions& options, const MangleOptions* mangle, const MinifyMode& mode,
             Mark unresolved_mark, Mark top_level_mark, Mark pure_mark = Mark(),
             const usage_analyzer::Marks* marks = nullptr)
      : options_(options),
        mangle_(mangle),
        mode_(mode),
        unresolved_(unresolved_mark),
        top_level_(top_level_mark),
        pure_(pure_mark),
        marks_(marks) {}

  // Runs passes over the unit until one changes nothing (or the pass limit).
  // Stops the compilation when the passes start repeating after pass 200.
  void compress_unit_repeatedly(ast::Program& unit);

  // Passes run by the last unit (for tests).
  std::size_t passes_run() const { return passes_run_; }

 private:
  void run_one_pass(ast::Program& unit);
  // Into `usage_`, whose slots and storage every pass reuses.
  void analyze(const ast::Program& unit);

  const CompressOptions& options_;
  const MangleOptions* mangle_;
  const MinifyMode& mode_;
  Mark unresolved_;
  Mark top_level_;
  Mark pure_;
  const usage_analyzer::Marks* marks_;
  std::vector<std::string> dump_for_infinite_loop_;
  usage_analyzer::ProgramData usage_;
  std::size_t pass_ = 1;
  std::size_t passes_run_ = 0;
  bool changed_ = false;
};

// Moves function declarations to the front of their lists (`hoist_fns`) and
// gathers `var` declarations into one near the front (`hoist_vars`), where a
// list is out of that order; returns whether a list was rewritten.
bool hoist_decls(ast::Program& unit, const usage_analyzer::ProgramData& data, bool hoist_fns,
                 bool hoist_vars);

// The unit printed readably (four-space indentation), or the empty text when
// not forced.
std::string dump_unit(const ast::Program& unit, bool forced);

// What the repetition check compares: a copy of the unit with its
// parentheses fixed, its names made distinct by hygiene, and every context
// and span reset, printed; the unit itself is only read.
std::string dump_for_loop_check(const ast::Program& unit);

// The stop of an endless compression: the current pass and every recorded dump.
std::string infinite_loop_message(std::size_t pass, const std::vector<std::string>& dumps);

// Whether a statement list begins with the directive "use asm".
bool is_use_asm_body(const ast::Vec<ast::Stmt>& stmts);

}  // namespace quarn::minifier
