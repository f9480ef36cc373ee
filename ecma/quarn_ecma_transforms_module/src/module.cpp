// The module-system member of the chain: a module goes through its step, a
// script passes unchanged.

#include "quarn/ecma/transforms/module/module.h"
#include "passes.h"

namespace quarn::transforms::module {

namespace {

class ModulePass final : public ast::Fold {
 public:
  ModulePass(ModulePassConfig config, std::optional<SingleThreadedComments> comments)
      : config_(std::move(config)), comments_(std::move(comments)) {}

  ast::Program fold_program(ast::Program program) override {
    // A script gives a null pointer here and is returned as it came.
    if (ast::Module* m = program.get_module()) run(*m);
    return program;
  }
  ast::Module fold_module(ast::Module module) override {
    run(module);
    return module;
  }
  ast::Script fold_script(ast::Script script) override { return script; }

 private:
  void run(ast::Module& module) {
    // The context only borrows the configuration and the comments from this pass, so it is valid
    // for this run alone. Without comments the pointer is null.
    PassContext ctx{config_, comments_ ? &*comments_ : nullptr};
    // Has to come first: the steps make one entry per source, so two spellings that resolve to the
    // same path should already be equal when they are collected.
    resolve_module_sources(module.body, config_.source_resolver);
    switch (config_.kind) {
      case ModuleKind::CommonJs:
        common_js_module(module, ctx);
        break;
      case ModuleKind::Amd:
        amd_module(module, ctx);
        break;
      case ModuleKind::Umd:
        umd_module(module, ctx);
        break;
    }
  }

  ModulePassConfig config_;
  std::optional<SingleThreadedComments> comments_;
};

}  // namespace

// Both arguments are moved into the pass, which the caller then owns; the comments stay optional.
std::unique_ptr<ast::Fold> module_pass(ModulePassConfig config,
                                       std::optional<SingleThreadedComments> comments) {
  return std::make_unique<ModulePass>(std::move(config), std::move(comments));
}

}  // namespace quarn::transforms::module
