#pragma once
// The hygiene pass: after the transforms, identifiers that print alike but
// carry different syntax contexts get distinct names (a clash keeps the first
// name and numbers the others: a, a1, a2 ...). Afterwards every identifier has
// the empty context, so later passes tell identifiers apart by name alone
// (unless `contexts_unread` says no later pass looks and nothing was renamed).

#include "quarn/ecma/transforms/base/rename.h"

namespace quarn::transforms {

class HygienePass : public ast::VisitMut {
 public:
  explicit HygienePass(const RenameConfig& config) : config_(config) {}

  void visit_mut_program(ast::Program& n) override;
  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script& n) override;

  const RenameConfig& config() const { return config_; }

 private:
  RenameConfig config_;
};

// A fresh top-level mark and all flags off. Needs the compilation's GLOBALS.
HygienePass hygiene_pass();
HygienePass hygiene_pass_with_config(const RenameConfig& config);

}  // namespace quarn::transforms
