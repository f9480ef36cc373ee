#include "quarn/plugins_core/extension_passes.h"

namespace quarn::plugins {

std::unique_ptr<ExtensionPasses> build_extension_passes(
    const ExtensionOptions&, const options::Options&, const std::shared_ptr<const PluginContext>&) {
  // The plugins add their members here as they land.
  return std::make_unique<ExtensionPasses>();
}

driver::AfterPasses build_after_passes(const ExtensionOptions&,
                                       const std::shared_ptr<const PluginContext>&) {
  return driver::AfterPasses{};
}

}  // namespace quarn::plugins
