#pragma once
// The build tool's plugins as passes of one compilation: the member that runs
// inside the main chain (before the React transforms) and the two that run
// after it. Built per compilation from the options a compiler converted once.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/error.h"
#include "quarn/common/handler.h"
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
// the tree themselves: each member walks the whole program.
class ExtensionPasses final : public ast::Fold {
 public:
  ast::Program fold_program(ast::Program n) override { return run(std::move(n)); }
  ast::Module fold_module(ast::Module n) override { return run(std::move(n)); }
  ast::Script fold_script(ast::Script n) override { return run(std::move(n)); }

  // The present members in run order: modularizeImports, pluginImport, the
  // React utilities, lodash, loader ids, route components, emotion,
  // styled-components.
  std::vector<ast::BoxedPass> members;
  // A member that could not be built: reported when the chain runs (the
  // compilation's handler is in place then), and nothing runs.
  std::optional<std::string> failure;

 private:
  template <class Root>
  Root run(Root n) {
    if (failure) {
      if (HANDLER.is_set()) HANDLER.get().err(*failure);
      return n;
    }
    for (ast::BoxedPass& member : members) n = ast::apply_pass(member, std::move(n));
    return n;
  }
};

// A plugin whose construction fails ends the compilation with its message.
Result<std::unique_ptr<ExtensionPasses>, Error> build_extension_passes(
    const ExtensionOptions& extensions, const options::Options& options,
    const std::shared_ptr<const PluginContext>& context);

// The core-js version lock, after the main chain.
driver::AfterPasses build_after_passes(const ExtensionOptions& extensions,
                                       const std::shared_ptr<const PluginContext>& context);

}  // namespace quarn::plugins
