#include "quarn/plugins_core/extension_passes.h"

#include "quarn/styled_components/styled_components.h"

namespace quarn::plugins {

ast::Program ExtensionPasses::fold_program(ast::Program n) {
  // styled-components
  if (styled_components) n = styled_components->fold_program(std::move(n));
  return n;
}

ast::Module ExtensionPasses::fold_module(ast::Module n) {
  // styled-components
  if (styled_components) n = styled_components->fold_module(std::move(n));
  return n;
}

ast::Script ExtensionPasses::fold_script(ast::Script n) {
  // styled-components
  if (styled_components) n = styled_components->fold_script(std::move(n));
  return n;
}

std::unique_ptr<ExtensionPasses> build_extension_passes(
    const ExtensionOptions& extensions, const options::Options&,
    const std::shared_ptr<const PluginContext>& context) {
  // The plugins add their members here as they land.
  auto passes = std::make_unique<ExtensionPasses>();

  // styled-components: the file's name, its full content hash, a copy of the
  // configuration and the comments store.
  if (extensions.styled_components)
    passes->styled_components = styled_components::styled_components_new(
        context->fm->name(), context->fm->text_digest(),
        std::make_shared<const styled_components::Config>(*extensions.styled_components),
        context->comments);

  return passes;
}

driver::AfterPasses build_after_passes(const ExtensionOptions&,
                                       const std::shared_ptr<const PluginContext>&) {
  return driver::AfterPasses{};
}

}  // namespace quarn::plugins
