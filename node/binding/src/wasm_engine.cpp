#include "wasm_engine.h"

#include <dlfcn.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "quarn/plugin_runner/engine.h"
#include "quarn/plugin_runner/plugin_host.h"

namespace quarn::binding {
namespace {

namespace engine = plugin_runner::engine;

// Taken after the plugin cache's lock where both are held: a plugin met
// while the cache loads its modules loads the engine.
std::mutex g_mutex;
const engine::EngineEntry* g_entry = nullptr;
// The environments that use the engine: the last one to go shuts it down.
std::vector<napi_env> g_users;
// The environments that may load the engine late, with their threads and
// the function through which a host worker asks that thread to load it.
struct Loader {
  napi_env env;
  std::thread::id thread;
  napi_threadsafe_function ask = nullptr;
};
std::vector<Loader> g_loaders;
// The environment whose asynchronous work runs on this worker thread.
thread_local napi_env t_work_env = nullptr;

// One worker's request, answered on the JavaScript thread: empty when the
// engine is loaded, else why not.
struct LoadRequest {
  std::promise<std::string> answer;
};

// The compiled modules go before the engine that made them; then every
// isolate is disposed, or the process would not end.
void user_gone(void* data) {
  std::lock_guard cache_lock(plugin_runner::plugin_cache_mutex());
  std::lock_guard lock(g_mutex);
  std::erase(g_users, static_cast<napi_env>(data));
  if (!g_users.empty() || g_entry == nullptr || engine::current_engine() == nullptr) return;
  if (plugin_runner::PluginCache* cache = plugin_runner::plugin_cache()) cache->drop_compiled();
  g_entry->shut_down();
  engine::set_current_engine(nullptr);
}

void loader_gone(void* data) {
  napi_threadsafe_function ask = nullptr;
  {
    std::lock_guard lock(g_mutex);
    std::erase_if(g_loaders, [&](const Loader& l) {
      if (l.env != static_cast<napi_env>(data)) return false;
      ask = l.ask;
      return true;
    });
  }
  // Requests still queued are answered without an environment (below).
  if (ask != nullptr) napi_release_threadsafe_function(ask, napi_tsfn_abort);
}

// The function is gone: no worker may queue on it any more.
void ask_gone(napi_env env, void*, void*) {
  std::lock_guard lock(g_mutex);
  for (Loader& l : g_loaders)
    if (l.env == env) l.ask = nullptr;
}

// On the JavaScript thread, for each queued request; without an environment
// while the function is torn down, so that no worker waits for ever.
void answer_load(napi_env env, napi_value, void*, void* data) {
  std::unique_ptr<LoadRequest> request(static_cast<LoadRequest*>(data));
  if (env == nullptr) {
    request->answer.set_value(
        "the WebAssembly plugin engine cannot be loaded: its Node.js environment is ending");
    return;
  }
  auto loaded = ensure_wasm_engine(env);
  request->answer.set_value(loaded ? std::string() : loaded.error().message);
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
  std::future<std::string> answer;
  {
    std::lock_guard lock(g_mutex);
    for (const Loader& l : g_loaders)
      if (l.thread == std::this_thread::get_id()) env = l.env;
    if (env == nullptr && t_work_env != nullptr) {
      // A host worker: the JavaScript thread of its work loads the engine
      // while the worker waits (the thread is free during `transform`).
      for (const Loader& l : g_loaders) {
        if (l.env != t_work_env || l.ask == nullptr) continue;
        auto request = std::make_unique<LoadRequest>();
        answer = request->answer.get_future();
        if (napi_call_threadsafe_function(l.ask, request.get(), napi_tsfn_nonblocking) == napi_ok)
          request.release();
        else
          answer = {};
      }
    }
  }
  if (answer.valid()) {
    error = answer.get();
    return error.empty() ? engine::current_engine() : nullptr;
  }
  if (env == nullptr) {
    error = "the WebAssembly plugin engine is not loaded: this thread cannot load it";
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
  for (const Loader& l : g_loaders)
    if (l.env == env) return;
  napi_value name = nullptr;
  napi_threadsafe_function ask = nullptr;
  // Unreferenced: it never keeps the event loop alive (a waiting worker's
  // own work does). Made before the cleanup hook is added, so that the hook
  // (hooks run last added first) releases it before Node.js tears it down.
  if (napi_create_string_utf8(env, "quarn_load_wasm_engine", NAPI_AUTO_LENGTH, &name) != napi_ok ||
      napi_create_threadsafe_function(env, nullptr, nullptr, name, 0, 1, nullptr, ask_gone, nullptr,
                                      answer_load, &ask) != napi_ok ||
      napi_unref_threadsafe_function(env, ask) != napi_ok)
    ask = nullptr;
  if (napi_add_env_cleanup_hook(env, loader_gone, env) != napi_ok) {
    if (ask != nullptr) napi_release_threadsafe_function(ask, napi_tsfn_abort);
    return;
  }
  g_loaders.push_back({env, std::this_thread::get_id(), ask});
  engine::set_engine_loader(&load_late);
}

void set_work_env(napi_env env) {
  t_work_env = env;
}

namespace {

JsStatus open_engine(napi_env env) {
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
  g_entry = entry;
  return ok();
}

}  // namespace

JsStatus ensure_wasm_engine(napi_env env) {
  std::lock_guard lock(g_mutex);
  if (g_entry == nullptr) QUARN_TRY(open_engine(env));
  if (std::find(g_users.begin(), g_users.end(), env) == g_users.end()) {
    if (napi_add_env_cleanup_hook(env, user_gone, env) != napi_ok)
      return fail(napi_generic_failure, "cannot register the WebAssembly plugin engine's teardown");
    g_users.push_back(env);
  }
  // Started anew when every earlier user has gone.
  if (engine::current_engine() == nullptr) {
    std::string error;
    engine::Engine* started = g_entry->start(&error);
    if (started == nullptr)
      return fail(napi_generic_failure, "cannot start the WebAssembly plugin engine: " + error);
    engine::set_current_engine(started);
  }
  return ok();
}

}  // namespace quarn::binding
