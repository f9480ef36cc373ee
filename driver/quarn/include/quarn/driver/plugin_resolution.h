#pragma once
// The WebAssembly plugins of `jsc.experimental.plugins`: each name resolved
// as Node.js resolves a module and loaded into the process's plugin cache,
// and the pass that runs them.

#include <memory>
#include <optional>
#include <string>

#include "quarn/common/comments.h"
#include "quarn/common/error.h"
#include "quarn/common/file_name.h"
#include "quarn/common/result.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax_context.h"
#include "quarn/compiler_base/config.h"
#include "quarn/ecma/visit/pass.h"
#include "quarn/plugin_runner/plugin_host.h"

namespace quarn::driver {

// Loads every configured plugin the cache does not hold yet (the first
// configuration in the process fixes the cache root).
Status<Error> load_configured_plugins(const options::JscExperimental& experimental);

// The plugin pass of one file; runs nothing without plugins.
std::unique_ptr<plugin_runner::PluginPass> make_plugin_pass(
    const options::JscExperimental& experimental, const FileName& file_name, std::string env_name,
    std::optional<SingleThreadedComments> comments, std::shared_ptr<SourceMap> cm,
    Mark unresolved_mark);

// The whole chain when the built-in transforms are off: the plugins alone.
std::unique_ptr<ast::Fold> plugins_only_pass(std::unique_ptr<plugin_runner::PluginPass> pass);

}  // namespace quarn::driver
