#pragma once
// JavaScript functions of the options, callable from any thread: directly on
// the JavaScript thread during a synchronous call, otherwise queued to it
// while the calling worker waits for its own answer.

#include <memory>

#include "napi_util.h"
#include "quarn/plugins_core/extension_options.h"

namespace quarn::binding {

// True on a JavaScript thread once a synchronous entry has run there; false
// on a worker for the whole of an asynchronous compilation.
bool sync_env();
void set_sync_env(bool value);

// Wraps one JavaScript function; on the JavaScript thread only.
JsResult<std::shared_ptr<const plugins::NameFunction>> wrap_function(napi_env env,
                                                                     napi_value function);

}  // namespace quarn::binding
