#pragma once
// The build tool's plugins as passes of one compilation: the member that runs
// inside the main chain (before the React transforms) and the two that run
// after it. Built per compilation from the options a compiler converted once.

#include <memory>
#include <optional>
#include <string>

#include "quarn/common/comments.h"
#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/common/source_file.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax_context.h"
#include "quarn/compiler_base/config.h"
#include "quarn/driver/compiler.h"
#include "quarn/ecma/visit/pass.h"
#include "quarn/plugins_core/extension_options.h"

namespace quarn::plugins {

// What the plugins of one compilation share.
struct PluginContext {
  std::string filename;  // as the request gave it, possibly empty
  std::string cwd;
  std::optional<std::string> cache_key;  // the compiler id in decimal
  std::shared_ptr<SourceMap> cm;
  SourceFilePtr fm;
  SingleThreadedComments comments;  // shares the call's maps
  Mark top_level_mark;
};

// The plugins enabled by the extension options, run over the whole program
// in their fixed order; an absent member does nothing. Its roots never walk
// the tree themselves.
class ExtensionPasses final : public ast::Fold {
 public:
  // ---- React utilities (reactUtils), after pluginImport and before lodash:
  // the automatic React import, effect removal, prop-types removal.
  std::unique_ptr<ast::Fold> auto_import_react;
  std::unique_ptr<ast::Fold> remove_effect;
  std::unique_ptr<ast::Fold> remove_prop_types;
  // ---- loader ids (ssrLoaderId) after lodash, then route components (configRoutes)
  std::unique_ptr<ast::Fold> ssr_loader_id;
  std::unique_ptr<ast::Fold> route_component;
  // emotion (before styled-jsx and styled-components)
  std::unique_ptr<ast::Fold> emotion;
  // styled-components: the analyzer, the css prop, minification, display names
  // and ids, template literals, pure annotations.
  std::unique_ptr<ast::Fold> styled_components;

  ast::Program fold_program(ast::Program n) override;
  ast::Module fold_module(ast::Module n) override;
  ast::Script fold_script(ast::Script n) override;
};

// A plugin whose construction fails ends the compilation with its message.
Result<std::unique_ptr<ExtensionPasses>, Error> build_extension_passes(
    const ExtensionOptions& extensions, const options::Options& options,
    const std::shared_ptr<const PluginContext>& context);

// The core-js version lock, then the loadable-components pass, after the main
// chain.
driver::AfterPasses build_after_passes(const ExtensionOptions& extensions,
                                       const std::shared_ptr<const PluginContext>& context);

}  // namespace quarn::plugins
