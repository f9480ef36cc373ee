#include "async.h"

#include <memory>
#include <optional>

namespace quarn::binding {
namespace {

struct Task {
  std::function<ServiceResult()> work;
  std::optional<ServiceResult> result;
  napi_deferred deferred = nullptr;
  napi_async_work handle = nullptr;
};

void execute(napi_env, void* data) {
  Task* task = static_cast<Task*>(data);
  task->result.emplace(run_service(task->work));
}

void complete(napi_env env, napi_status status, void* data) {
  std::unique_ptr<Task> task(static_cast<Task*>(data));
  napi_delete_async_work(env, task->handle);
  // A cancelled work is never settled.
  if (status == napi_cancelled) return;
  napi_value value = nullptr;
  bool resolved = false;
  try {
    if (status != napi_ok) {
      value = binding_error_to_js(env, BindingError{status, "The asynchronous work failed"});
    } else if (task->result && *task->result) {
      JsResult<napi_value> object = output_to_js(env, std::move(**task->result));
      if (object) {
        value = *object;
        resolved = true;
      } else {
        value = binding_error_to_js(env, std::move(object).error());
      }
    } else if (task->result) {
      value = binding_error_to_js(env, std::move(*task->result).error());
    } else {
      value = binding_error_to_js(env, BindingError{napi_generic_failure, "The work did not run"});
    }
  } catch (const std::exception& e) {
    value = binding_error_to_js(env, BindingError{napi_generic_failure, e.what()});
    resolved = false;
  }
  if (value == nullptr) napi_get_undefined(env, &value);
  if (resolved)
    napi_resolve_deferred(env, task->deferred, value);
  else
    napi_reject_deferred(env, task->deferred, value);
}

}  // namespace

ServiceResult run_service(const std::function<ServiceResult()>& work) noexcept {
  try {
    return work();
  } catch (const std::exception& e) {
    return Err{BindingError{napi_generic_failure, e.what()}};
  } catch (...) {
    return Err{BindingError{napi_generic_failure, "internal error: unknown exception"}};
  }
}

JsResult<napi_value> output_to_js(napi_env env, plugins::TransformOutput output) {
  napi_value object = nullptr;
  napi_status s = napi_create_object(env, &object);
  if (s != napi_ok) return fail(s, "Failed to create the result object");
  QUARN_TRY(write_field(env, object, "code", output.code));
  if (output.map) QUARN_TRY(write_field(env, object, "map", *output.map));
  return object;
}

JsResult<napi_value> queue_work(napi_env env, std::function<ServiceResult()> work) {
  napi_value resource = nullptr;
  napi_value name = nullptr;
  napi_status s = napi_create_object(env, &resource);
  if (s == napi_ok) s = napi_create_string_utf8(env, "quarn_async_work", NAPI_AUTO_LENGTH, &name);
  if (s != napi_ok) return fail(s, "Failed to create the asynchronous work's resource");
  auto task = std::make_unique<Task>();
  task->work = std::move(work);
  napi_value promise = nullptr;
  s = napi_create_promise(env, &task->deferred, &promise);
  if (s != napi_ok) return fail(s, "Failed to create a promise");
  s = napi_create_async_work(env, resource, name, execute, complete, task.get(), &task->handle);
  if (s != napi_ok) {
    napi_value ignored;
    napi_get_undefined(env, &ignored);
    napi_resolve_deferred(env, task->deferred, ignored);  // frees it; nobody sees the promise
    return fail(s, "Failed to create the asynchronous work");
  }
  s = napi_queue_async_work(env, task->handle);
  if (s != napi_ok) {
    napi_delete_async_work(env, task->handle);
    napi_value ignored;
    napi_get_undefined(env, &ignored);
    napi_resolve_deferred(env, task->deferred, ignored);
    return fail(s, "Failed to queue the asynchronous work");
  }
  task.release();  // owned by the work until its completion step
  return promise;
}

}  // namespace quarn::binding
