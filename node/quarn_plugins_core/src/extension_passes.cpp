#include "quarn/plugins_core/extension_passes.h"

#include "quarn/emotion/emotion.h"

namespace quarn::plugins {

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

  return passes;
}

driver::AfterPasses build_after_passes(const ExtensionOptions&,
                                       const std::shared_ptr<const PluginContext>&) {
  return driver::AfterPasses{};
}

}  // namespace quarn::plugins
