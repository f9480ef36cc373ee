#include "async.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarn/driver/print.h"
#include "wasm_engine.h"

namespace quarn::binding {
namespace {

struct Task {
  std::function<ServiceResult()> work;
  std::optional<ServiceResult> result;
  napi_deferred deferred = nullptr;
  napi_async_work handle = nullptr;
};

void execute(napi_env env, void* data) {
  Task* task = static_cast<Task*>(data);
  set_work_env(env);
  task->result.emplace(run_service(task->work));
  set_work_env(nullptr);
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

struct EnvData {
  napi_ref queue_microtask = nullptr;
  napi_ref compiler_id_key = nullptr;
  // A function of the engine's own that builds the result object from its
  // fields: its object literals give every result its final shape at once,
  // where a fresh object and one property set per field look the shape up
  // field by field.
  napi_ref make_result = nullptr;
  // The last object a receiver check found to be a `Compiler`, held weakly:
  // a tag is never taken off, so the same object needs no second check.
  napi_ref known_receiver = nullptr;
};

// The last environment this thread asked for and its data: every call asks
// a few times, and a thread runs one environment. Its data's finalizer, which
// runs on the same thread, forgets it. One record: each access to a
// thread-local of a shared object is a call.
struct LastEnv {
  napi_env env = nullptr;
  EnvData* data = nullptr;
};
thread_local LastEnv last;

void free_env_data(napi_env env, void* data, void*) {
  auto* d = static_cast<EnvData*>(data);
  if (LastEnv& l = last; l.data == d) l = {};
  for (napi_ref ref : {d->queue_microtask, d->compiler_id_key, d->make_result, d->known_receiver})
    if (ref != nullptr) napi_delete_reference(env, ref);
  delete d;
}

EnvData* env_data(napi_env env) {
  LastEnv& l = last;
  if (env == l.env && l.data != nullptr) return l.data;
  EnvData* data = nullptr;
  if (napi_get_instance_data(env, reinterpret_cast<void**>(&data)) != napi_ok) return nullptr;
  if (data != nullptr) l = {env, data};
  return data;
}

napi_value ref_value(napi_env env, napi_ref ref) {
  napi_value value = nullptr;
  if (ref == nullptr || napi_get_reference_value(env, ref, &value) != napi_ok) return nullptr;
  return value;
}

JsStatus make_result_function(napi_env env, napi_ref& out) {
  constexpr std::string_view kSource =
      "(function (code, map) { return map === undefined ? { code } : { code, map }; })";
  napi_value source = nullptr, fn = nullptr;
  napi_status s = napi_create_string_latin1(env, kSource.data(), kSource.size(), &source);
  if (s == napi_ok) s = napi_run_script(env, source, &fn);
  if (s == napi_ok && type_of(env, fn) != napi_function) s = napi_function_expected;
  if (s == napi_ok) s = napi_create_reference(env, fn, 1, &out);
  if (s != napi_ok) return fail(s, "Failed to create the builder of the result object");
  return ok();
}

// Settles a promise that will never get its work: nobody has seen it yet, or
// the work could not be queued.
void abandon(napi_env env, std::unique_ptr<Task> task, napi_status status, const char* message) {
  if (task->handle != nullptr) napi_delete_async_work(env, task->handle);
  napi_reject_deferred(env, task->deferred,
                       binding_error_to_js(env, BindingError{status, message}));
}

// Hands the work to the pool, once: the slot gives the task up on the first
// call and every later call finds it empty.
void start(napi_env env, Task*& slot) {
  Task* task = std::exchange(slot, nullptr);
  if (task == nullptr) return;
  napi_status s = napi_queue_async_work(env, task->handle);
  if (s != napi_ok)
    abandon(env, std::unique_ptr<Task>(task), s, "Failed to queue the asynchronous work");
}

// What the starter function holds. The function goes to user code (the
// host's queueMicrotask may be anybody's), which can call it any number of
// times, at any time, or never; the slot lives as long as the function.
struct Starter {
  Task* task = nullptr;
};

// The microtask that hands the work to the pool.
napi_value start_work(napi_env env, napi_callback_info info) {
  void* data = nullptr;
  if (napi_get_cb_info(env, info, nullptr, nullptr, nullptr, &data) != napi_ok || data == nullptr)
    return nullptr;
  start(env, static_cast<Starter*>(data)->task);
  return nullptr;
}

// A starter dropped without being called: its promise is rejected, so that it
// does not stay pending for ever.
void finalize_starter(napi_env env, void* data, void*) {
  std::unique_ptr<Starter> starter(static_cast<Starter*>(data));
  if (starter->task == nullptr) return;
  abandon(env, std::unique_ptr<Task>(std::exchange(starter->task, nullptr)), napi_generic_failure,
          "The asynchronous work was never started: the host's queueMicrotask dropped it");
}

}  // namespace

JsStatus init_async(napi_env env) {
  auto data = std::make_unique<EnvData>();
  napi_value global, fn;
  if (napi_get_global(env, &global) == napi_ok &&
      napi_get_named_property(env, global, "queueMicrotask", &fn) == napi_ok &&
      type_of(env, fn) == napi_function)
    napi_create_reference(env, fn, 1, &data->queue_microtask);
  napi_value key = nullptr;
  napi_status s = napi_create_symbol(env, nullptr, &key);
  if (s == napi_ok) s = napi_create_reference(env, key, 1, &data->compiler_id_key);
  if (s != napi_ok) return fail(s, "Failed to create the key of the compiler ids");
  QUARN_TRY(make_result_function(env, data->make_result));
  s = napi_set_instance_data(env, data.get(), free_env_data, nullptr);
  if (s != napi_ok) return fail(s, "Failed to keep the add-on's data for this environment");
  last = {env, data.release()};
  return ok();
}

JsResult<napi_value> compiler_id_key(napi_env env) {
  EnvData* data = env_data(env);
  napi_value key = data ? ref_value(env, data->compiler_id_key) : nullptr;
  if (key == nullptr)
    return fail(napi_generic_failure, "The add-on is not initialised in this environment");
  return key;
}

bool is_known_receiver(napi_env env, napi_value self) {
  EnvData* data = env_data(env);
  napi_value known = data ? ref_value(env, data->known_receiver) : nullptr;
  bool same = false;
  return known != nullptr && napi_strict_equals(env, known, self, &same) == napi_ok && same;
}

void remember_receiver(napi_env env, napi_value self) {
  EnvData* data = env_data(env);
  if (data == nullptr) return;
  napi_ref ref = nullptr;
  if (napi_create_reference(env, self, 0, &ref) != napi_ok) return;
  if (data->known_receiver != nullptr) napi_delete_reference(env, data->known_receiver);
  data->known_receiver = ref;
}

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
  EnvData* data = env_data(env);
  napi_value make = data ? ref_value(env, data->make_result) : nullptr;
  if (make == nullptr)
    return fail(napi_generic_failure, "The add-on is not initialised in this environment");
  napi_value args[2] = {QUARN_TRY(make_string(env, output.code)), nullptr};
  if (output.map) args[1] = QUARN_TRY(make_string(env, *output.map));
  napi_value recv = nullptr, object = nullptr;
  napi_status s = napi_get_undefined(env, &recv);
  if (s == napi_ok) s = napi_call_function(env, recv, make, output.map ? 2 : 1, args, &object);
  if (s != napi_ok) return fail(s, "Failed to create the result object");
  // The engine holds copies of the texts now.
  driver::give_back_output(output);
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
  // From here on the promise is settled on every way out.
  Task* raw = task.release();
  EnvData* env_data = nullptr;
  napi_value queue_microtask = nullptr, global = nullptr, starter_fn = nullptr;
  auto* starter = new Starter{raw};
  bool handed = false;
  if (napi_create_function(env, "quarn_start_work", NAPI_AUTO_LENGTH, start_work, starter,
                           &starter_fn) == napi_ok &&
      napi_add_finalizer(env, starter_fn, starter, finalize_starter, nullptr, nullptr) == napi_ok) {
    handed = true;
    if (napi_get_instance_data(env, reinterpret_cast<void**>(&env_data)) == napi_ok &&
        env_data != nullptr && env_data->queue_microtask != nullptr &&
        napi_get_reference_value(env, env_data->queue_microtask, &queue_microtask) == napi_ok &&
        queue_microtask != nullptr && napi_get_global(env, &global) == napi_ok &&
        napi_call_function(env, global, queue_microtask, 1, &starter_fn, nullptr) == napi_ok)
      return promise;
  }
  // Without a microtask queue (or with one that threw) the work starts at
  // once, unless the queue already started it.
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value ignored;
    napi_get_and_clear_last_exception(env, &ignored);
  }
  if (handed) {
    start(env, starter->task);
  } else {
    delete starter;
    start(env, raw);
  }
  return promise;
}

}  // namespace quarn::binding
