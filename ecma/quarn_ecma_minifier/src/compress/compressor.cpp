// The compressor's pass loop.
#include "quarn/ecma/minifier/compressor.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "quarn/common/internal_error.h"
#include "quarn/common/timer.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/usage_analyzer/analyzer.h"
#include "quarn/ecma/utils/directives.h"

namespace quarn::minifier {

bool is_use_asm_body(const ast::Vec<ast::Stmt>& stmts) {
  return utils::has_use_asm_directive(stmts);
}

// Without forced the caller gets an empty string and nothing is printed, so the cost of printing
// is paid only on request.
std::string dump_unit(const ast::Program& unit, bool forced) {
  if (!forced) return {};
  // Printed from the tree as it stands; equal trees print equal text.
  std::string out;
  codegen::CodegenConfig cfg;
  cfg.target = EsVersion::EsNext;
  if (auto r = codegen::print_program(cfg, nullptr, nullptr, unit, out); !r.is_ok())
    internal_error("cannot print the unit for the endless-loop check: " + r.error().message);
  return out;
}

namespace {

// Positions and contexts say nothing about the code once hygiene has named
// every binding apart.
struct Normalize final : ast::VisitMut {
  void visit_mut_span(Span& s) override { s = Span(); }
  void visit_mut_syntax_context(SyntaxContext& c) override { c = SyntaxContext::empty(); }
};

}  // namespace

// Works on a clone, so the unit being compressed keeps its spans, contexts and names. The order
// matters: hygiene tells bindings apart by their syntax contexts, so these may be cleared only
// after it has run. Two units that differ in nothing but positions or contexts then give the same
// text, which is what run_one_pass compares.
std::string dump_for_loop_check(const ast::Program& unit) {
  ast::Program copy = ast::clone(unit);
  transforms::fix_program(copy, nullptr, false, false);
  transforms::hygiene_pass().visit_mut_program(copy);
  Normalize().visit_mut_program(copy);
  return dump_unit(copy, true);
}

// The pass number heads the message, and each stored dump follows under its index, oldest first,
// after ten line breaks that set the code apart from its label.
std::string infinite_loop_message(std::size_t pass, const std::vector<std::string>& dumps) {
  std::string msg = "Infinite loop detected (current pass = " + std::to_string(pass) + ")\n";
  for (std::size_t i = 0; i < dumps.size(); ++i) {
    msg += "Code " + std::to_string(i) + ":";
    msg.append(10, '\n');
    msg += dumps[i];
    msg += '\n';
  }
  return msg;
}

// Both branches fill usage_, which hoist_decls and the full optimizer then read. Without marks,
// the context of unresolved names is built from the unresolved mark alone.
void Compressor::analyze(const ast::Program& unit) {
  if (marks_ != nullptr)
    usage_analyzer::analyze_usage(unit, *marks_, usage_);
  else
    usage_analyzer::analyze_usage(unit, SyntaxContext::empty().apply_mark(unresolved_), usage_);
}

// Repeats passes until one of them changes nothing. With passes = 2 and pass_ starting at 1,
// passes 1 and 2 do work; the third call returns early with changed_ still false, which ends the
// loop, and passes_run_ stays at 2.
void Compressor::compress_unit_repeatedly(ast::Program& unit) {
  passes_run_ = 0;
  // Hoisting runs once, before the first pass, on a usage analysis of its own.
  if (options_.hoist_vars || options_.hoist_funs) {
    // The hoister asks this analysis which names are parameters and which are used before their
    // declaration, so it has to be filled first.
    analyze(unit);
    changed_ |= hoist_decls(unit, usage_, options_.hoist_funs, options_.hoist_vars);
  }
  do {
    changed_ = false;
    run_one_pass(unit);
    ++pass_;
  } while (changed_);
  // The next call counts from 1 again; otherwise it would begin beyond the pass limit or with var
  // joining already enabled.
  pass_ = 1;
}

namespace {

constexpr std::string_view kTarget = "quarn_ecma_minifier::compress";

// The steady clock never runs backwards, so the difference is not negative and the cast to
// unsigned keeps its value.
uint64_t nanos_since(std::chrono::steady_clock::time_point start) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count());
}

}  // namespace

void Compressor::run_one_pass(ast::Program& unit) {
  std::string pass_text = std::to_string(pass_);
  TraceSpan span(TraceLevel::Debug, kTarget, "optimize");
  // A limit of 0 means no limit. Returning here leaves changed_ false, which is what stops the
  // caller's loop.
  if (options_.passes != 0 && options_.passes < pass_) {
    trace_event(TraceLevel::Debug, kTarget, {}, "===== Done =====\n");
    return;
  }
  // The first 200 passes go unchecked, since cloning and printing the whole unit each time is
  // costly. From pass 201 on, each pass stores the text it starts from.
  if (pass_ > 200) {
    if (dump_for_infinite_loop_.empty())
      trace_event(TraceLevel::Error, kTarget, {}, "Seems like there's an infinite loop");
    // Keeping all the dumps, not just the last, catches cycles longer than one pass. If the unit
    // swings between texts A and B, pass 201 stores A, pass 202 stores B, and pass 203 finds A
    // again and stops with an internal error.
    std::string dump = dump_for_loop_check(unit);
    if (std::find(dump_for_infinite_loop_.begin(), dump_for_infinite_loop_.end(), dump) !=
        dump_for_infinite_loop_.end())
      internal_error(infinite_loop_message(pass_, dump_for_infinite_loop_));
    dump_for_infinite_loop_.push_back(std::move(dump));
  }
  ++passes_run_;
  PassContext cx{
      options_, mangle_, mode_,  unresolved_, top_level_, pass_, !dump_for_infinite_loop_.empty(),
      pure_,    marks_,  nullptr};
  // Asked once per pass, so that the message strings and durations are not built when nobody
  // listens.
  bool tracing = trace_enabled(TraceLevel::Info);
  {
    if (tracing)
      trace_event(TraceLevel::Info, kTarget, {},
                  "compress: Running expression simplifier (pass = " + pass_text + ")");
    auto start = std::chrono::steady_clock::now();
    bool simplified = run_expr_simplifier(unit, cx);
    changed_ |= simplified;
    if (simplified)
      trace_event(TraceLevel::Debug, kTarget, {}, "compressor: Simplified expressions");
    if (tracing)
      trace_event(TraceLevel::Info, kTarget, {},
                  "compress: expr_simplifier took " + format_duration(nanos_since(start)) +
                      " (pass = " + pass_text + ")");
  }
  {
    // Joining of var declarations is off in pass 1 and on from pass 2, through the last argument.
    TraceSpan pure_span(TraceLevel::Debug, kTarget, "apply pure optimizer");
    // A script led by "use asm" keeps its local shapes.
    if (!(unit.is_script() && is_use_asm_body(unit.as_script().body)))
      changed_ |= run_pure_optimizer(unit, cx, pass_ > 1);
  }
  {
    TraceSpan full_span(TraceLevel::Debug, kTarget, "apply full optimizer");
    // Fresh for this pass: the pure optimizer has just rewritten the unit.
    analyze(unit);
    // A copy, so that only the full optimizer sees the usage data; the dead-branch remover below
    // still gets cx without it, as the data describes the unit before the full optimizer rewrote
    // it.
    PassContext full_cx = cx;
    full_cx.usage = &usage_;
    // The compound assignment evaluates its right side even when changed_ is already true, so no
    // step is skipped because an earlier one changed something. A short-circuiting form would lose
    // that.
    changed_ |= run_full_optimizer(unit, full_cx);
  }
  if (options_.conditionals || options_.dead_code) {
    auto start = std::chrono::steady_clock::now();
    changed_ |= run_dead_branch_remover(unit, cx);
    if (tracing)
      trace_event(TraceLevel::Info, kTarget, {},
                  "compress: dead_branch_remover took " + format_duration(nanos_since(start)) +
                      " (pass = " + pass_text + ")");
  }
}

}  // namespace quarn::minifier
