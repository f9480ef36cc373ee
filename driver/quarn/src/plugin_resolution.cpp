#include "quarn/driver/plugin_resolution.h"

#include <unistd.h>

#include <climits>

#include "quarn/common/trace.h"
#include "quarn/compiler_base/json.h"
#include "quarn/ecma/loader/resolve.h"

namespace quarn::driver {

Status<Error> load_configured_plugins(const options::JscExperimental& experimental) {
  if (!experimental.plugins) return ok();
  plugin_runner::init_plugin_cache_once(true, experimental.cache_root);
  loader::ResolutionCache resolver(
      40, loader::node_style_resolver({loader::ResolveTarget::Node, {}, true, false}));
  // Loaded before the cache is locked: a host worker waits for the
  // JavaScript thread to load it, and that thread may need the cache.
  if (!experimental.plugins->empty()) {
    std::string error;
    if (plugin_runner::engine::engine_or_load(error) == nullptr) return Err{Error(error)};
  }
  std::lock_guard lock(plugin_runner::plugin_cache_mutex());
  plugin_runner::PluginCache* cache = plugin_runner::plugin_cache();
  if (cache == nullptr) return Err{Error("Cache should be available")};
  // Names resolve as imports of a file in the working directory: a relative
  // path against it, a package name through the node_modules above it (a
  // configuration file's own relative names are made absolute when read).
  std::optional<FileName> base;
  for (const options::PluginConfig& p : *experimental.plugins) {
    if (cache->contains(p.name)) continue;
    if (!base) {
      // A base that is no file is the directory to resolve from.
      char dir[PATH_MAX];
      base = FileName::real(::getcwd(dir, sizeof dir) ? std::string(dir) : std::string("."));
    }
    auto resolved = resolver.resolve(*base, p.name);
    if (!resolved)
      return Err{Error("Failed to resolve plugin path: `" + p.name + "` names no file (" +
                       plugin_runner::error_chain(resolved.error()) + ")")};
    if (!resolved->file_name.is_real())
      return Err{Error("Failed to resolve plugin path: Resolution { filename: " +
                       resolved->file_name.to_string() + ", slug: " +
                       (resolved->slug ? "Some(\"" + *resolved->slug + "\")" : "None") + " }")};
    // The compilation's error shows one message: the chain goes into it.
    auto loaded = cache->load_module(resolved->file_name.payload(), p.name);
    if (!loaded) return Err{Error(plugin_runner::error_chain(loaded.error()))};
    if (trace_enabled(TraceLevel::Debug))
      trace_event(TraceLevel::Debug, "quarn", {}, "Initialized WASM plugin " + p.name);
  }
  return ok();
}

std::unique_ptr<plugin_runner::PluginPass> make_plugin_pass(
    const options::JscExperimental& experimental, const FileName& file_name, std::string env_name,
    std::optional<SingleThreadedComments> comments, std::shared_ptr<SourceMap> cm,
    Mark unresolved_mark) {
  if (!experimental.plugins || experimental.plugins->empty()) return nullptr;
  std::vector<plugin_runner::PluginEntry> entries;
  for (const options::PluginConfig& p : *experimental.plugins)
    entries.push_back({p.name, options::json::to_string(p.config)});
  std::optional<std::string> name;
  if (file_name.kind() == FileName::Kind::Real || file_name.kind() == FileName::Kind::Custom)
    name = file_name.payload();
  if (env_name.empty()) env_name = options::env_name_from_environment();
  auto metadata = std::make_shared<const PluginMetadataContext>(std::move(name),
                                                                std::move(env_name), std::nullopt);
  return std::make_unique<plugin_runner::PluginPass>(
      std::move(entries), std::move(metadata), std::move(comments), std::move(cm), unresolved_mark);
}

namespace {

class PluginsOnly final : public ast::NoopPass {
 public:
  explicit PluginsOnly(std::unique_ptr<plugin_runner::PluginPass> pass) : pass_(std::move(pass)) {}
  ast::Program fold_program(ast::Program n) override {
    if (pass_) pass_->run(n);
    return n;
  }

 private:
  std::unique_ptr<plugin_runner::PluginPass> pass_;
};

}  // namespace

std::unique_ptr<ast::Fold> plugins_only_pass(std::unique_ptr<plugin_runner::PluginPass> pass) {
  return std::make_unique<PluginsOnly>(std::move(pass));
}

}  // namespace quarn::driver
