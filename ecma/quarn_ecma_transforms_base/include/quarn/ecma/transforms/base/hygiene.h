#pragma once
// The hygiene pass: after the transforms, identifiers that print alike but
// carry different syntax contexts get distinct names (a clash keeps the first
// name and numbers the others: a, a1, a2 ...). Afterwards every identifier has
// the empty context, so later passes tell identifiers apart by name alone
// (unless `contexts_unread` says no later pass looks and nothing was renamed).

#include <string_view>

#include "quarn/ecma/transforms/base/rename.h"

namespace quarn::transforms {

// What a pass left to hygiene asks its analysis to look for: a pass before it
// skipped its own walk because it would change nothing unless the tree holds
// one of these. When the analysis meets one, the pass renames nothing and
// reports it, so that the skipped walk runs and hygiene runs again.
struct HygieneWatch {
  // An identifier whose name this says yes to (any identifier the skipped
  // walk could rename must be one).
  bool (*name_flagged)(std::string_view name) = nullptr;
  // What the parenthesis remover would change besides taking out
  // parentheses (see `remover_reshapes`), a parenthesised callee, assignment
  // target or pattern, and the attributes of a re-export.
  bool remover_work = false;
};

class HygienePass : public ast::VisitMut {
 public:
  explicit HygienePass(const RenameConfig& config) : config_(config) {}

  void visit_mut_program(ast::Program& n) override;
  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script& n) override;

  const RenameConfig& config() const { return config_; }

  // Until `watch(nullptr)`, each run looks for what `w` names first.
  void watch(const HygieneWatch* w) { watch_ = w; }
  // The last watched run met what it looked for and changed nothing.
  bool watch_met() const { return watch_met_; }
  // It met only remover work that keeps every name and scope (taking out
  // the parentheses of a callee, an assignment target or a pattern, or a
  // class body's lone semicolons), and a run after the remover would change
  // nothing either: hygiene need not run again.
  bool watch_settled() const { return watch_settled_; }

 private:
  void run(ast::Program& program);

  RenameConfig config_;
  const HygieneWatch* watch_ = nullptr;
  bool watch_met_ = false;
  bool watch_settled_ = false;
};

// A fresh top-level mark and all flags off. Needs the compilation's GLOBALS.
HygienePass hygiene_pass();
HygienePass hygiene_pass_with_config(const RenameConfig& config);

}  // namespace quarn::transforms
