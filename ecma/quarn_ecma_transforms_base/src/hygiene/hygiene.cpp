// The hygiene pass: the rename pass in normal mode, whose last walk also
// gives every identifier the empty context.

#include "quarn/ecma/transforms/base/hygiene.h"

#include "rename/pass.h"

namespace quarn::transforms {

namespace {

bool run(ast::Program& program, const RenameConfig& config, const HygieneWatch* watch) {
  bool met = false;
  rename_detail::PassOptions opts{config, nullptr, true, watch, &met};
  rename_detail::rename_program(program, opts);
  return met;
}

}  // namespace

void HygienePass::visit_mut_program(ast::Program& n) {
  watch_met_ = run(n, config_, watch_);
}

void HygienePass::visit_mut_module(ast::Module& n) {
  ast::Program program(std::move(n));
  watch_met_ = run(program, config_, watch_);
  n = std::move(program.as_module());
}

void HygienePass::visit_mut_script(ast::Script& n) {
  ast::Program program(std::move(n));
  watch_met_ = run(program, config_, watch_);
  n = std::move(program.as_script());
}

HygienePass hygiene_pass() {
  return HygienePass(RenameConfig{Mark::make(), false, false});
}

HygienePass hygiene_pass_with_config(const RenameConfig& config) {
  return HygienePass(config);
}

}  // namespace quarn::transforms
