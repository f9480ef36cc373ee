#include "quarn/plugins_core/extension_passes.h"

#include "quarn/emotion/emotion.h"
#include "quarn/styled_components/styled_components.h"

namespace quarn::plugins {

// The CSS-in-JS members in their order: emotion, then styled-components.
ast::Program ExtensionPasses::fold_program(ast::Program n) {
  if (emotion) n = emotion->fold_program(std::move(n));
  if (styled_components) n = styled_components->fold_program(std::move(n));
  return n;
}

ast::Module ExtensionPasses::fold_module(ast::Module n) {
  return std::move(fold_program(ast::Program(std::move(n))).as_module());
}

ast::Script ExtensionPasses::fold_script(ast::Script n) {
  return std::move(fold_program(ast::Program(std::move(n))).as_script());
}

Result<std::unique_ptr<ExtensionPasses>, Error> build_extension_passes(
    const ExtensionOptions& extensions, const options::Options& options,
    const std::shared_ptr<const PluginContext>& context) {
  // The plugins add their members here as they land.
  auto passes = std::make_unique<ExtensionPasses>();

  // ---- emotion
  if (extensions.emotion) {
    // The file hash keeps target class names stable for the same content.
    auto emotion = emotion::EmotionPass::make(*extensions.emotion, options.filename,
                                              static_cast<uint32_t>(context->fm->text_digest().lo),
                                              context->cm, context->comments);
    if (!emotion) return Err{Error(std::move(emotion).error())};
    passes->emotion = std::move(emotion).value();
  }
  // ---- end of emotion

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
