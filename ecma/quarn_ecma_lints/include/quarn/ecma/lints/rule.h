#pragma once
// The lint stage at the head of the main chain: four read-only rules over the
// resolved program. Each rule runs under a handler of its own that captures
// what it reports, as a job of the thread pool (the const, bindings and
// parameter rules share one walk, in one job); the captured diagnostics are
// then emitted through the compilation's handler in rule order, whichever job
// finished first.

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "quarn/common/diagnostic.h"
#include "quarn/common/handler.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/lints/config.h"

namespace quarn::lints {

// A rule reads the tree and reports through HANDLER only. A rule object serves
// one program: its state fills during the run and is dropped with it.
class LintRule {
 public:
  virtual ~LintRule() = default;
  // The rule and its state, for debugging.
  virtual std::string debug_text() const = 0;
  virtual void run_on_module(const ast::Module& module) = 0;
  virtual void run_on_script(const ast::Script& script) = 0;
};

// A rule made of a read-only visitor (with `debug_text()`): the program goes
// to the visitor's module or script entry.
template <class V>
class VisitorRule final : public LintRule {
 public:
  explicit VisitorRule(V visitor) : visitor_(std::move(visitor)) {}
  std::string debug_text() const override { return "VisitorRule(" + visitor_.debug_text() + ")"; }
  void run_on_module(const ast::Module& module) override { visitor_.visit_module(module); }
  void run_on_script(const ast::Script& script) override { visitor_.visit_script(script); }

 private:
  V visitor_;
};

using LintRules = std::vector<std::unique_ptr<LintRule>>;

// What the driver builds the rules from. Nothing here selects or tunes a
// rule: the four always run, at Error level.
struct LintInputs {
  const ast::Program* program = nullptr;
  const LintConfig* config = nullptr;
  SyntaxContext top_level_ctxt;
  SyntaxContext unresolved_ctxt;
  EsVersion target = EsVersion::Es5;
  std::shared_ptr<SourceMap> cm;
};

// The four rules, in their order: const reassignment, duplicate bindings,
// duplicate exports, duplicate parameters.
LintRules build_lint_rules(LintInputs inputs);

// An emitter that keeps a full copy of every diagnostic, under a lock, in a
// list it shares with its owner.
class CapturingEmitter final : public DiagnosticEmitter {
 public:
  struct Captured {
    std::mutex lock;
    std::vector<Diagnostic> diagnostics;
  };
  explicit CapturingEmitter(std::shared_ptr<Captured> into) : into_(std::move(into)) {}
  void emit(const DiagnosticBuilder& builder) override;

 private:
  std::shared_ptr<Captured> into_;
};

// Runs one rule over the program under a private handler; what it reported,
// in emission order, without exact repeats.
std::vector<Diagnostic> run_rule_captured(LintRule& rule, const ast::Program& program);

// Runs every rule on the pool (the four as built in two walks), then emits their diagnostics
// through HANDLER on this thread, all of the first rule's first. The program is not changed.
// `walk_finds_nothing`: the resolver met no name declared twice in a scope and no write to a
// `const` or an import, so the walk the const, bindings and parameter rules share has nothing to
// find and is left out (the rules as built only).
void run_lint_rules(LintRules& rules, const ast::Program& program, bool walk_finds_nothing = false);

}  // namespace quarn::lints
