// The hygiene pass: the rename pass in normal mode, whose last walk also
// gives every identifier the empty context.

#include "quarn/ecma/transforms/base/hygiene.h"

#include "rename/pass.h"

namespace quarn::transforms {

void HygienePass::run(ast::Program& program) {
  watch_met_ = watch_settled_ = false;
  rename_detail::PassOptions opts{config_, nullptr, true, watch_, &watch_met_, &watch_settled_};
  rename_detail::rename_program(program, opts);
}

void HygienePass::visit_mut_program(ast::Program& n) {
  run(n);
}

void HygienePass::visit_mut_module(ast::Module& n) {
  ast::Program program(std::move(n));
  run(program);
  n = std::move(program.as_module());
}

void HygienePass::visit_mut_script(ast::Script& n) {
  ast::Program program(std::move(n));
  run(program);
  n = std::move(program.as_script());
}

HygienePass hygiene_pass() {
  return HygienePass(RenameConfig{Mark::make(), false, false});
}

HygienePass hygiene_pass_with_config(const RenameConfig& config) {
  return HygienePass(config);
}

}  // namespace quarn::transforms
