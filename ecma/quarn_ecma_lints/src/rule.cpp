#include "quarn/ecma/lints/rule.h"

#include <utility>

#include "quarn/ecma/utils/parallel.h"
#include "rules.h"

namespace quarn::lints {

LintRules build_lint_rules(LintInputs inputs) {
  // The inputs select nothing; the source map is not kept.
  inputs.cm.reset();
  LintRules rules;
  rules.reserve(4);
  rules.push_back(const_assign_rule());
  rules.push_back(duplicate_bindings_rule());
  rules.push_back(duplicate_exports_rule());
  rules.push_back(no_dupe_args_rule());
  return rules;
}

void CapturingEmitter::emit(const DiagnosticBuilder& builder) {
  std::lock_guard guard(into_->lock);
  into_->diagnostics.push_back(builder.diagnostic());
}

std::vector<Diagnostic> run_rule_captured(LintRule& rule, const ast::Program& program) {
  auto captured = std::make_shared<CapturingEmitter::Captured>();
  {
    // The handler drops exact repeats of what it already emitted.
    std::unique_ptr<Handler> handler =
        Handler::with_emitter(true, false, std::make_unique<CapturingEmitter>(captured));
    HANDLER.set(*handler, [&] {
      if (program.is_module())
        rule.run_on_module(program.as_module());
      else
        rule.run_on_script(program.as_script());
    });
  }
  std::lock_guard guard(captured->lock);
  return std::move(captured->diagnostics);
}

namespace {

// One rule's findings per job, joined in the rules' order.
struct Findings {
  std::vector<Diagnostic> diagnostics;
  Findings worker_copy() const { return {}; }
  void merge_worker(Findings&& w) {
    for (Diagnostic& d : w.diagnostics) diagnostics.push_back(std::move(d));
  }
};

}  // namespace

void run_lint_rules(LintRules& rules, const ast::Program& program) {
  if (rules.empty()) return;
  Findings all;
  // Every rule is a job of its own, however short the list.
  utils::visit_nodes_maybe_parallel(all, 0, rules,
                                    [&](Findings& f, std::unique_ptr<LintRule>& rule) {
                                      // Appended: a unit too small to split
                                      // runs every rule into one record.
                                      for (Diagnostic& d : run_rule_captured(*rule, program))
                                        f.diagnostics.push_back(std::move(d));
                                    });
  if (all.diagnostics.empty()) return;
  Handler& handler = HANDLER.get();
  for (Diagnostic& d : all.diagnostics) DiagnosticBuilder(handler, std::move(d)).emit();
}

}  // namespace quarn::lints
