#pragma once
// Running WebAssembly plugins: the process-wide module cache, the executor
// that makes a fresh instance per plugin and program and calls its
// transform, and the plugin pass that chains the configured plugins over
// one program (archived once, read back once).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/comments.h"
#include "quarn/common/error.h"
#include "quarn/common/plugin_metadata.h"
#include "quarn/common/result.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/plugin_runner/engine.h"
#include "quarn/plugin_runner/module_info.h"
#include "quarn/plugin_runner/serialized.h"

namespace quarn::plugin_runner {

// The version text of this plugin host (it names the cache directory too).
inline constexpr std::string_view kPluginRunnerVersion = "0.112.2";
inline constexpr uint32_t kPluginAstSchemaVersion = 1;

// A module ready to instantiate: its bytes, what the host read of them and,
// once compiled, the engine's module (shared by every thread).
struct PluginModuleSource {
  std::string name;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  std::shared_ptr<const ModuleInfo> info;
  std::shared_ptr<const engine::Module> compiled;

  const std::string& module_name() const { return name; }
  // The compiled module; compiles the bytes when this source holds none.
  Result<std::shared_ptr<const engine::Module>, Error> compile() const;
};

class PluginCache {
 public:
  // Compiled modules stay in memory for the process's life. With a disk
  // cache (`disk` and a usable directory under the root, or `.quarn` in the
  // working directory), the engine's form of each compiled module is kept
  // there under the hash of the module's bytes once the engine gives one,
  // and a later process reads it back instead of compiling.
  explicit PluginCache(std::optional<std::string> cache_root, bool disk = false);

  bool contains(const std::string& name) const;
  Status<Error> load_module(const std::string& path, const std::string& name);
  std::optional<PluginModuleSource> get(const std::string& name);
  const std::optional<std::string>& root() const { return cache_root_; }
  // The directory of the disk cache; empty without one.
  const std::string& disk_dir() const { return disk_dir_; }
  // Drops every compiled module (the engine is about to go), keeping on
  // disk what the engine gives of them first.
  void drop_compiled();
  // After a plugin ran: keeps its compiled form on disk once the engine
  // gives one. Call without the cache's lock (it takes it).
  static void keep_on_disk(const std::string& name);

 private:
  struct Compiled {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::shared_ptr<const ModuleInfo> info;
    std::shared_ptr<const engine::Module> module;
    // The file of the disk cache, and whether it holds this module's form.
    std::string disk_file;
    bool on_disk = false;
    // Runs after which the engine's form was asked for: a module whose code
    // is not optimised gives none, and asking walks all of it.
    int asked = 0;
  };
  std::optional<std::string> cache_root_;
  std::string disk_dir_;
  absl::flat_hash_map<std::string, std::shared_ptr<const std::vector<uint8_t>>> raw_modules_;
  absl::flat_hash_map<std::string, Compiled> compiled_modules_;
};

// Creates the process's cache on the first call; later calls change nothing.
void init_plugin_cache_once(bool create_disk_cache, std::optional<std::string> cache_root);
// The cache's lock, and the cache (null until created); hold the lock.
std::mutex& plugin_cache_mutex();
PluginCache* plugin_cache();

// Text modules (`.wat`) go through wabt's converter first.
Result<std::vector<uint8_t>, std::string> wat_to_wasm(std::span<const uint8_t> text);
bool looks_like_text_module(std::span<const uint8_t> bytes);

class TransformExecutor {
 public:
  TransformExecutor(PluginModuleSource module, std::shared_ptr<SourceMap> source_map,
                    std::shared_ptr<const PluginMetadataContext> metadata,
                    std::optional<std::string> plugin_config_json, Mark unresolved_mark);
  // Runs the plugin over one archived program; the output archive, or why not.
  Result<PluginSerializedBytes, Error> transform(const PluginSerializedBytes& program,
                                                 bool with_comments);

 private:
  PluginModuleSource module_;
  std::shared_ptr<SourceMap> source_map_;
  std::shared_ptr<const PluginMetadataContext> metadata_;
  std::optional<std::string> plugin_config_json_;
  Mark unresolved_mark_;
};

struct PluginEntry {
  std::string name;
  std::string config_json;  // the configuration as compact JSON text
};

class PluginPass {
 public:
  PluginPass(std::optional<std::vector<PluginEntry>> plugins,
             std::shared_ptr<const PluginMetadataContext> metadata,
             std::optional<SingleThreadedComments> comments, std::shared_ptr<SourceMap> source_map,
             Mark unresolved_mark);
  bool has_plugins() const { return plugins_ && !plugins_->empty(); }
  // Runs every plugin over the program; stops the compilation when one fails.
  void run(ast::Program& program);
  Result<ast::Program, Error> apply(ast::Program program);

 private:
  std::optional<std::vector<PluginEntry>> plugins_;
  std::shared_ptr<const PluginMetadataContext> metadata_;
  std::optional<SingleThreadedComments> comments_;
  std::shared_ptr<SourceMap> source_map_;
  Mark unresolved_mark_;
};

// The comment store the host functions of the running plugins reach.
struct PluginCommentStorage {
  std::optional<SingleThreadedComments> store;
};
PluginCommentStorage* current_plugin_comments();

// The error chain "outer: cause: cause ...", outermost first.
std::string error_chain(const Error& e);

}  // namespace quarn::plugin_runner
