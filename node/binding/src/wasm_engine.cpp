#include "wasm_engine.h"

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <thread>

#include "quarn/plugin_runner/engine.h"
#include "quarn/plugin_runner/plugin_host.h"

namespace quarn::binding {
namespace {

namespace engine = plugin_runner::engine;

std::mutex g_mutex;
const engine::EngineEntry* g_entry = nullptr;
// The environment that may load the engine late, and its thread.
napi_env g_loading_env = nullptr;
std::thread::id g_loading_thread;

// The compiled modules go before the engine that made them; then every
// isolate is disposed, or the process would not end.
void shut_down(void*) {
  {
    std::lock_guard lock(plugin_runner::plugin_cache_mutex());
    if (plugin_runner::PluginCache* cache = plugin_runner::plugin_cache()) cache->drop_compiled();
  }
  std::lock_guard lock(g_mutex);
  if (g_entry == nullptr) return;
  g_entry->shut_down();
  engine::set_current_engine(nullptr);
}

std::string engine_path() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ensure_wasm_engine), &info) == 0 || info.dli_fname == nullptr)
    return "quarn_wasm_engine.so";
  std::string self = info.dli_fname;
  size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) +
         "quarn_wasm_engine.so";
}

engine::Engine* load_late(std::string& error) {
  napi_env env = nullptr;
  {
    std::lock_guard lock(g_mutex);
    if (g_loading_env != nullptr && std::this_thread::get_id() == g_loading_thread)
      env = g_loading_env;
  }
  if (env == nullptr) {
    error =
        "the WebAssembly plugin engine is not loaded: name the plugins in the options given to "
        "`Compiler`, or compile with `transformSync` first";
    return nullptr;
  }
  auto loaded = ensure_wasm_engine(env);
  if (!loaded) {
    error = loaded.error().message;
    return nullptr;
  }
  return engine::current_engine();
}

}  // namespace

void offer_wasm_engine_loading(napi_env env) {
  std::lock_guard lock(g_mutex);
  if (g_loading_env != nullptr) return;
  g_loading_env = env;
  g_loading_thread = std::this_thread::get_id();
  engine::set_engine_loader(&load_late);
}

JsStatus ensure_wasm_engine(napi_env env) {
  std::lock_guard lock(g_mutex);
  if (g_entry != nullptr) {
    if (engine::current_engine() == nullptr)
      return fail(napi_generic_failure, "the WebAssembly plugin engine has been shut down");
    return ok();
  }
  const napi_node_version* version = nullptr;
  if (napi_get_node_version(env, &version) != napi_ok)
    return fail(napi_generic_failure, "cannot read the version of Node.js");
  std::string path = engine_path();
  // Lazy binding: the version check below runs before any call into Node.js.
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    return fail(napi_generic_failure, "cannot load the WebAssembly plugin engine " + path + ": " +
                                          (why ? why : "unknown error"));
  }
  auto entry_fn =
      reinterpret_cast<engine::EngineEntryFunction>(dlsym(handle, engine::kEngineEntrySymbol));
  const engine::EngineEntry* entry = entry_fn ? entry_fn() : nullptr;
  if (entry == nullptr || entry->interface_version != engine::kEngineInterfaceVersion) {
    dlclose(handle);
    return fail(napi_generic_failure,
                "the WebAssembly plugin engine " + path + " does not belong to this add-on");
  }
  if (entry->node_major != version->major) {
    dlclose(handle);
    return fail(napi_generic_failure, "the WebAssembly plugin engine was built for Node.js " +
                                          std::to_string(entry->node_major) +
                                          ", and this is Node.js " +
                                          std::to_string(version->major) +
                                          ": rebuild quarn for this Node.js to use plugins");
  }
  std::string error;
  engine::Engine* started = entry->start(&error);
  if (started == nullptr)
    return fail(napi_generic_failure, "cannot start the WebAssembly plugin engine: " + error);
  if (napi_add_env_cleanup_hook(env, shut_down, nullptr) != napi_ok)
    return fail(napi_generic_failure, "cannot register the WebAssembly plugin engine's teardown");
  g_entry = entry;
  engine::set_current_engine(started);
  return ok();
}

}  // namespace quarn::binding
