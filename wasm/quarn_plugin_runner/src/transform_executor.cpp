// One plugin over one program: a fresh instance with its host environment,
// the schema check, the program copied in through the plugin's allocator,
// the transform call, and its result or the plugin's error.

#include <cstring>
#include <limits>

#include "host_env.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/trace.h"
#include "quarn/plugin_runner/archive.h"
#include "quarn/plugin_runner/plugin_host.h"
#include "wasi.h"

namespace quarn::plugin_runner {
namespace {

constexpr std::string_view kTarget = "quarn_plugin_runner::transform_executor";

// The context every failure of a plugin's run is wrapped in.
std::string run_failure_context() {
  // The pads keep the text in a fixed column: the body lines start after 16 spaces, the blank ones
  // carry 17, and the build and version values are indented by 20.
  const std::string pad16(16, ' '), pad17(17, ' '), pad20(20, ' ');
  std::string s =
      "failed to run Wasm plugin transform. Please ensure the version of `quarn_core` used by the "
      "plugin is compatible with the host runtime. See the documentation for compatibility "
      "information. If you are an author of the plugin, please update `quarn_core` to the "
      "compatible version.\n";
  s += pad17 + "\n";
  s += pad16 +
       "Note that if you want to use the os features like filesystem, you need to use `wasi`. "
       "Wasm itself does not have concept of filesystem.\n";
  s += pad17 + "\n";
  s += pad16 + "https://github.com/quarn/quarn#building-a-plugin\n\n";
  s += pad16 + "See https://github.com/quarn/quarn/blob/main/docs/plugin-versions.md#" +
       std::string(kPluginRunnerVersion) + " for the list of the compatible versions.\n";
  s += pad17 + "\n";
  s += pad16 + "Build info:\n";
  // `__DATE__` and `__TIME__` are filled in by the preprocessor, so they tell when this source
  // file was compiled, not when the plugin was built or run.
  s += pad20 + "Date: " + __DATE__ + "\n";
  s += pad20 + "Timestamp: " + __TIME__ + "\n";
  s += pad20 + "\n";
  s += pad16 + "Version info:\n";
  s += pad20 + "quarn_plugin_runner: " + std::string(kPluginRunnerVersion) + "\n";
  s += pad20 + "Dependencies: V8 (through Node.js)\n";
  s += "\n" + pad16;
  return s;
}

// Used for a failed transform call, a failed `__free` and an error the plugin reported. Failures
// before the transform call, such as a missing export or a newer schema, go back without this long
// context.
Error wrapped(Error e) {
  return std::move(e).context(run_failure_context());
}

// A call that a host function stopped ends the compilation with its message.
void rethrow_stop(const engine::CallResult& r, const HostEnv& env) {
  // Has to run on a call's result before the general `!= Ok` test. That test also matches Stop, so
  // in the other order a host failure would come back as an ordinary plugin error.
  if (r.outcome == engine::Outcome::Stop) internal_error(env.stop_message);
}

Error call_error(std::string_view what, const engine::CallResult& r, const HostEnv& env) {
  // A trap a host function asked for (the guest exited) carries its reason.
  std::string why = r.message.empty() ? env.stop_message : "RuntimeError: " + r.message;
  // If the guest calls `proc_exit(3)` from the transform and the engine adds no message, the cause
  // reads "the plugin exited with code 3", under the context "failed to call
  // `__transform_plugin_process_impl`".
  return Error(why).context("failed to call `" + std::string(what) + "`");
}

Status<Error> check_export(const ModuleInfo& info, std::string_view name, size_t params,
                           size_t results) {
  const ModuleExport* e = info.find_export(name);
  // Kind 0 is a function. A global or memory exported under the wanted name is therefore reported
  // as missing, not as having a wrong type.
  if (e == nullptr || e->kind != 0) return Err{Error("Missing export `" + std::string(name) + "`")};
  if (!e->type.all_i32(params, results)) {
    // The wanted type is built just for the message. 0x7f is the Wasm code of i32, so `params` 4
    // and `results` 1 stand for four i32 in and one i32 out.
    FunctionType want;
    want.params.assign(params, 0x7f);
    want.results.assign(results, 0x7f);
    return Err{Error("Incompatible export type for `" + std::string(name) + "`: expected " +
                     want.to_string() + ", found " + e->type.to_string())};
  }
  return ok();
}

// The module's imports, each found in the table with its signature.
Status<Error> check_imports(const ModuleInfo& info, std::span<const engine::HostImport> table) {
  // Runs before the instance is made, so a mismatch is reported with the import's module and name.
  // Imports are checked in module order and the first bad one ends the check.
  for (const ModuleImport& i : info.imports) {
    if (i.kind != 0)
      return Err{Error("unknown import: `" + i.module + "::" + i.name + "` is not a function " +
                       "the host provides")};
    const engine::HostImport* found = nullptr;
    for (const engine::HostImport& h : table)
      if (h.module == i.module && h.name == i.name) found = &h;
    if (found == nullptr)
      return Err{Error("unknown import: `" + i.module + "::" + i.name + "` has not been defined")};
    if (i.module == kWasiModule) {
      // Functions the layer lacks answer "not supported" with the module's
      // own signature.
      std::optional<FunctionType> want = Wasi::function_type(i.name);
      // System-interface functions can take i64 arguments, as `fd_seek` does, so the whole
      // signature is compared instead of a count of i32. `want` is empty for a name without a row
      // in the layer, and such an import passes here because `found` already proved that it has a
      // table entry.
      if (want && *want != i.type)
        return Err{Error("incompatible import type for `" + i.module + "::" + i.name +
                         "`: expected " + want->to_string() + ", found " + i.type.to_string())};
      continue;
    }
    // The remaining host functions take and return i32 alone, so a parameter count and a result
    // flag describe them fully.
    if (!i.type.all_i32(found->params, found->result ? 1 : 0)) {
      FunctionType want;
      want.params.assign(found->params, 0x7f);
      if (found->result) want.results.push_back(0x7f);
      return Err{Error("incompatible import type for `" + i.module + "::" + i.name +
                       "`: expected " + want.to_string() + ", found " + i.type.to_string())};
    }
  }
  return ok();
}

}  // namespace

TransformExecutor::TransformExecutor(PluginModuleSource module,
                                     std::shared_ptr<SourceMap> source_map,
                                     std::shared_ptr<const PluginMetadataContext> metadata,
                                     std::optional<std::string> plugin_config_json,
                                     Mark unresolved_mark)
    : module_(std::move(module)),
      source_map_(std::move(source_map)),
      metadata_(std::move(metadata)),
      plugin_config_json_(std::move(plugin_config_json)),
      unresolved_mark_(unresolved_mark) {
  TraceSpan span(TraceLevel::Info, kTarget, "new");
}

Result<PluginSerializedBytes, Error> TransformExecutor::transform(
    const PluginSerializedBytes& program, bool with_comments) {
  // Each call builds its own environment, import table and instance, so memory and globals a
  // plugin changed for one program are not seen by the next. The steps run in a strict order:
  // imports, constructors, export checks, schema check, copy in, transform, copy out, free.
  TraceSpan span(TraceLevel::Info, kTarget, "transform");
  std::string load_error;
  // Loaded here too: a module stays in the cache when every user of the
  // engine has gone, and the next user may start from a configuration file.
  engine::Engine* engine = engine::engine_or_load(load_error);
  if (engine == nullptr) return Err{Error(load_error)};
  // Instance setup.
  std::shared_ptr<const engine::Module> compiled = QUARN_TRY(module_.compile());
  const ModuleInfo& info = *module_.info;
  // Declared before `wasi` and `instance`, so it is destroyed after both. The system-interface
  // entries in the table hold a pointer to it, and `env.wasi` and `env.instance` point at those
  // later locals.
  HostEnv env;
  env.metadata = metadata_;
  env.plugin_config = plugin_config_json_;
  env.source_map = source_map_;
  std::vector<engine::HostImport> table = make_import_table(env);
  std::optional<Wasi> wasi;
  // A plugin that imports nothing from the system interface gets no `Wasi` object, and so no
  // descriptor for the working directory is opened for it.
  if (info.imports_from(kWasiModule)) {
    wasi.emplace(module_.module_name());
    // Set before instantiation, because the system-interface functions dereference this pointer
    // without testing it.
    env.wasi = &*wasi;
    for (const engine::HostImport& i : wasi->imports(info, env)) table.push_back(i);
  }
  QUARN_TRY(check_imports(info, table));
  std::string error;
  std::unique_ptr<engine::Instance> instance = engine->instantiate(*compiled, table, error);
  if (!instance) return Err{Error(error)};
  // The system-interface functions reach guest memory through this pointer, so it is set before
  // the first exported function is called.
  env.instance = instance.get();
  // A reactor module (what C toolchains make of a library) runs its
  // constructors in `_initialize` before anything else is called.
  if (const ModuleExport* init = info.find_export("_initialize");
      init != nullptr && init->kind == 0 && init->type.all_i32(0, 0)) {
    engine::CallResult r = instance->call("_initialize", {});
    rethrow_stop(r, env);
    if (r.outcome != engine::Outcome::Ok) return Err{call_error("_initialize", r, env)};
  }
  const ModuleExport* memory = info.find_export("memory");
  // Kind 2 is a memory. The program is written through it further down, so a plugin that does not
  // export one cannot run.
  if (memory == nullptr || memory->kind != 2) return Err{Error("Missing export `memory`")};
  QUARN_TRY(check_export(info, "__alloc", 1, 1));
  // Both flags are raised once the two exports have been verified, and before the diagnostics
  // call. `_initialize` has already run by then, without them set here.
  env.memory_ready = true;
  env.alloc_ready = true;
  if (const ModuleExport* diag = info.find_export("__get_transform_plugin_core_pkg_diag");
      diag == nullptr || diag->kind != 0)
    return Err{Error("Missing export `__get_transform_plugin_core_pkg_diag`")};
  // The call's return value is not used. What the plugin reports is read from
  // `env.core_diagnostics_buffer` afterwards.
  engine::CallResult diag = instance->call("__get_transform_plugin_core_pkg_diag", {});
  rethrow_stop(diag, env);
  if (diag.outcome != engine::Outcome::Ok)
    return Err{call_error("__get_transform_plugin_core_pkg_diag", diag, env)};
  CorePackageDiagnostics core;
  {
    // The lock covers copying and decoding only, and the block ends before the guest is called
    // again.
    std::lock_guard lock(env.core_diagnostics_mutex);
    PluginSerializedBytes copy = PluginSerializedBytes::from_slice(env.core_diagnostics_buffer);
    auto read = deserialize_core_package_diagnostics(copy.bytes());
    if (!read) return Err{Error(read.error())};
    core = std::move(*read);
  }
  QUARN_TRY(check_export(info, "__transform_plugin_process_impl", 4, 1));
  QUARN_TRY(check_export(info, "__free", 2, 1));
  QUARN_TRY(check_export(info, "__alloc", 1, 1));

  // The transform call.
  if (core.ast_schema_version > kPluginAstSchemaVersion)
    return Err{Error("Plugin's AST schema version is not compatible with host's. Host: " +
                     std::to_string(kPluginAstSchemaVersion) +
                     ", Plugin: " + std::to_string(core.ast_schema_version))};
  // Guest pointers and lengths are 32 bits wide, so a longer program could not be described to the
  // plugin.
  if (program.size() > std::numeric_limits<uint32_t>::max())
    internal_error(std::string("Should able to convert size"));
  uint32_t len = static_cast<uint32_t>(program.size());
  uint32_t ptr = 0;
  {
    TraceSpan write_span(TraceLevel::Info, kMemoryInterop, "write_into_memory_view");
    engine::CallResult alloc = instance->call("__alloc", std::span<const uint32_t>(&len, 1));
    rethrow_stop(alloc, env);
    if (alloc.outcome != engine::Outcome::Ok)
      internal_error("Should able to allocate memory for the size of " + std::to_string(len));
    ptr = alloc.value;
    // Fetched after `__alloc` has returned, since the allocator may grow the memory and a view
    // taken earlier could be stale.
    std::span<uint8_t> mem = instance->memory();
    // The sum is made in 64 bits. A `ptr` of 0xfffffff0 with a `len` of 0x20 would wrap to 0x10 in
    // 32 bits and pass the test.
    if (uint64_t{ptr} + len > mem.size())
      internal_error(std::string("Should able to write into memory view"));
    if (len != 0) std::memcpy(mem.data() + ptr, program.data(), len);
  }
  const uint32_t args[4] = {ptr, len, unresolved_mark_.value, with_comments ? 1u : 0u};
  engine::CallResult status = instance->call("__transform_plugin_process_impl", args);
  rethrow_stop(status, env);
  if (status.outcome != engine::Outcome::Ok)
    return Err{wrapped(call_error("__transform_plugin_process_impl", status, env))};
  // Copied out before `__free` runs: a guest that sets a result from there
  // must not find the buffer locked.
  PluginSerializedBytes result;
  {
    std::lock_guard lock(env.transform_result_mutex);
    result = PluginSerializedBytes::from_slice(env.transform_result);
  }
  std::optional<Error> failure;
  if (status.value != 0) {
    // A status other than 0 means the result buffer holds an error record instead of a program. If
    // that record cannot be decoded, the status and the decoder's message are reported instead.
    auto plugin_error = deserialize_plugin_error(result.bytes());
    if (!plugin_error)
      failure = Error("the plugin failed (status " + std::to_string(status.value) +
                      ") and left no readable error: " + plugin_error.error());
    else if (plugin_error->tag == 0)
      failure = Error("Failed to convert pointer size to calculate: " + plugin_error->message);
    else
      failure = Error(plugin_error->message);
  }
  // The plugin's failure is kept in `failure` and not returned at once, so the input block is
  // given back first, with the same pointer and length it was allocated with. If `__free` itself
  // fails, that error is the one returned.
  const uint32_t free_args[2] = {ptr, len};
  engine::CallResult freed = instance->call("__free", free_args);
  rethrow_stop(freed, env);
  if (freed.outcome != engine::Outcome::Ok) return Err{wrapped(call_error("__free", freed, env))};
  if (failure) return Err{wrapped(std::move(*failure))};
  return result;
}

}  // namespace quarn::plugin_runner
