#pragma once
// The asynchronous entries' pattern: the work runs on the host's worker pool,
// the promise is settled on the JavaScript thread in the completion step.

#include <functional>

#include "napi_util.h"
#include "quarn/plugins_core/transform.h"

namespace quarn::binding {

using ServiceResult = Result<plugins::TransformOutput, BindingError>;

// The result object: `code`, and `map` only when there is one.
JsResult<napi_value> output_to_js(napi_env env, plugins::TransformOutput output);

// Queues `work` (which must not touch JavaScript values) and returns the
// promise it settles. The work is handed to the pool from a microtask, so
// everything the calling JavaScript does before it yields (a `release()`
// right after `transform`) happens before the work starts.
JsResult<napi_value> queue_work(napi_env env, std::function<ServiceResult()> work);

// Keeps what the add-on needs of one JavaScript environment: the host's
// queueMicrotask and the key under which `Compiler` objects hold their id.
JsStatus init_async(napi_env env);

// A symbol of this environment, unknown to user code unless it looks for it.
JsResult<napi_value> compiler_id_key(napi_env env);

// Whether `self` is the object last given to remember_receiver (while it
// lives), and the call that found it to be a `Compiler`.
bool is_known_receiver(napi_env env, napi_value self);
void remember_receiver(napi_env env, napi_value self);

// Runs a service body, turning any C++ exception into a failure.
ServiceResult run_service(const std::function<ServiceResult()>& work) noexcept;

}  // namespace quarn::binding
