#pragma once
// The WebAssembly plugin engine: a shared object beside the add-on, loaded
// the first time a configuration names a plugin.

#include <node_api.h>

#include "napi_util.h"

namespace quarn::binding {

// Loads and starts the engine on the JavaScript thread (once per process).
JsStatus ensure_wasm_engine(napi_env env);
// Lets a compilation on the JavaScript thread of `env` load the engine when
// it meets a plugin the options did not name.
void offer_wasm_engine_loading(napi_env env);
// Names the environment whose asynchronous work the calling worker runs (null
// when it ends): a plugin met there has that environment's thread load the
// engine.
void set_work_env(napi_env env);

}  // namespace quarn::binding
