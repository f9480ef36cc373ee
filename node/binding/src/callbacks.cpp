/*
 * Wraps a JavaScript function as a C++ object that takes one string and answers with a string,
 * with nothing or with an error. A call goes one of two ways, chosen by a thread-local flag: in
 * place on the JavaScript thread, or queued to that thread while the caller blocks on a shared
 * reply slot. Both ways end in `call_js_function`, which decides what a returned value means. The
 * flag has to be set before a call on the JavaScript thread, since a queued call there would wait
 * for the very thread it blocks.
 */
#include "callbacks.h"

#include <condition_variable>
#include <mutex>

namespace quarn::binding {
namespace {

// Starts false on each thread, so calls are queued until `set_sync_env(true)` has run on that
// thread.
thread_local bool sync_env_flag = false;

using Answer = Result<std::optional<std::string>, Error>;

// The reply slot of one queued call: filled once by the JavaScript thread.
struct Reply {
  std::mutex lock;
  std::condition_variable ready;
  std::optional<Answer> answer;

  void put(Answer a) {
    {
      std::lock_guard guard(lock);
      answer.emplace(std::move(a));
    }
    ready.notify_one();
  }
  Answer wait() {
    std::unique_lock guard(lock);
    // The predicate covers an answer put before the wait began as well as spurious wake-ups.
    ready.wait(guard, [&] { return answer.has_value(); });
    return std::move(*answer);
  }
};

struct CallItem {
  std::string argument;
  // Shared between the waiter and the item: the waiter may wake and return while `put` is still
  // notifying, and the item's share keeps the condition variable alive until that ends.
  std::shared_ptr<Reply> reply;
};

// Coercion can run user code and throw in its turn, as it does for a symbol. That second exception
// is cleared and the text is left empty. `new Error("x")` becomes `Error: x`.
std::string thrown_text(napi_env env, napi_value thrown) {
  napi_value text;
  if (napi_coerce_to_string(env, thrown, &text) != napi_ok) {
    napi_value ignored;
    napi_get_and_clear_last_exception(env, &ignored);
    return {};
  }
  JsResult<std::string> s = to_text(env, text);
  return s ? std::move(*s) : std::string();
}

std::string_view type_label(napi_valuetype type) {
  switch (type) {
    case napi_number:
      return "Number";
    case napi_symbol:
      return "Symbol";
    case napi_object:
      return "Object";
    case napi_function:
      return "Function";
    case napi_external:
      return "External";
    case napi_bigint:
      return "BigInt";
    default:
      return "Unknown";
  }
}

// One call of the function with one string argument, on the JavaScript thread.
Answer call_js_function(napi_env env, napi_value function, napi_value argument) {
  napi_value receiver;
  if (napi_get_undefined(env, &receiver) != napi_ok) return Err{Error("Get raw this failed")};
  napi_value result = nullptr;
  napi_status s = napi_call_function(env, receiver, function, 1, &argument, &result);
  if (s == napi_pending_exception) {
    // Cleared before anything else, because a pending exception would make later calls into
    // JavaScript fail.
    napi_value thrown;
    napi_get_and_clear_last_exception(env, &thrown);
    // The thrown value travels as its text.
    return Err{Error(thrown_text(env, thrown))};
  }
  if (s != napi_ok) return Err{Error(std::string())};
  napi_valuetype type = type_of(env, result);
  constexpr std::string_view kOnly =
      "functions of pluginImport replaceExpr can only strictly return false or string";
  // `undefined`, `null` and `false` mean no replacement and give an empty optional, while an empty
  // string is a real answer. `true` is an error, and 42 is an error ending in `Received: Number`.
  switch (type) {
    case napi_undefined:
    case napi_null:
      return std::optional<std::string>();
    case napi_boolean: {
      bool b = false;
      napi_get_value_bool(env, result, &b);
      if (!b) return std::optional<std::string>();
      return Err{Error(std::string(kOnly))};
    }
    case napi_string: {
      JsResult<std::string> text = to_text(env, result);
      if (!text) return Err{Error(std::move(text).error().message)};
      return std::optional<std::string>(std::move(*text));
    }
    default:
      return Err{Error(std::string(kOnly) + ". Received: " + std::string(type_label(type)))};
  }
}

void call_js_callback(napi_env env, napi_value callback, void*, void* data) {
  // Takes over the item that `call` released into the queue.
  std::unique_ptr<CallItem> item(static_cast<CallItem*>(data));
  // Stands when the environment or function is already gone and both arrive as null. A worker is
  // blocked on the reply, so some answer has to be put on every path.
  Answer answer = Err{Error("Internal error while calling threadsafe function")};
  if (env != nullptr && callback != nullptr) {
    napi_handle_scope scope;
    bool scoped = napi_open_handle_scope(env, &scope) == napi_ok;
    JsResult<napi_value> argument = make_string(env, item->argument);
    if (argument)
      answer = call_js_function(env, callback, *argument);
    else
      answer = Err{Error(std::move(argument).error().message)};
    if (scoped) napi_close_handle_scope(env, scope);
  }
  item->reply->put(std::move(answer));
}

// Tied to the thread-safe function's finaliser because a reference may be deleted on the
// JavaScript thread only, while the wrapper may die on a worker.
void finalize_reference(napi_env env, void* data, void*) {
  napi_delete_reference(env, static_cast<napi_ref>(data));
}

class ThreadSafeFunction final : public plugins::NameFunction {
 public:
  ThreadSafeFunction(napi_threadsafe_function tsfn, napi_env env, napi_ref ref)
      : tsfn_(tsfn), env_(env), ref_(ref) {}
  // Gives back the single use counted at creation. Node-API allows this from any thread, so the
  // last owner may be a worker.
  ~ThreadSafeFunction() override { napi_release_threadsafe_function(tsfn_, napi_tsfn_release); }

  Answer call(std::string_view argument) const override {
    if (sync_env()) return call_direct(argument);
    auto reply = std::make_shared<Reply>();
    auto* item = new CallItem{std::string(argument), reply};
    // The item belongs to the queue only if this succeeds; otherwise `call_js_callback` never sees
    // it and it is deleted here.
    if (napi_call_threadsafe_function(tsfn_, item, napi_tsfn_nonblocking) != napi_ok) {
      delete item;
      return Err{Error("Error occur while calling pluginImport replace_css.replace_expr() function",
                       Error("the JavaScript function is being released"))};
    }
    Answer answer = reply->wait();
    // The queued way puts the function's own error beneath this context, whereas `call_direct`
    // returns it bare.
    if (!answer)
      return Err{Error("Error occur while calling pluginImport replace_css.replace_expr() function",
                       std::move(answer).error())};
    return answer;
  }

 private:
  Answer call_direct(std::string_view argument) const {
    QUARN_ASSERT_MSG(sync_env(), "SyncEnv can only be used in sync Javascript call");
    napi_handle_scope scope;
    // One synchronous entry may call the function many times, and without a scope the handles
    // would pile up until that entry returns. The answer holds C++ values only, so it outlives the
    // scope.
    if (napi_open_handle_scope(env_, &scope) != napi_ok)
      return Err{Error("Failed to open a handle scope")};
    Answer answer = Err{Error(std::string())};
    napi_value function;
    if (napi_get_reference_value(env_, ref_, &function) != napi_ok || function == nullptr) {
      answer = Err{Error("Failed to get the JavaScript function")};
    } else if (JsResult<napi_value> arg = make_string(env_, argument); !arg) {
      answer = Err{Error(std::move(arg).error().message)};
    } else {
      answer = call_js_function(env_, function, *arg);
    }
    napi_close_handle_scope(env_, scope);
    return answer;
  }

  napi_threadsafe_function tsfn_;
  napi_env env_;
  napi_ref ref_;  // deleted by the thread-safe function's finaliser
};

}  // namespace

bool sync_env() {
  return sync_env_flag;
}
void set_sync_env(bool value) {
  sync_env_flag = value;
}

JsResult<std::shared_ptr<const plugins::NameFunction>> wrap_function(napi_env env,
                                                                     napi_value function) {
  if (type_of(env, function) != napi_function)
    return fail(napi_function_expected, "Failed to convert JavaScript value `" +
                                            describe_value(env, function) +
                                            "` into a function: it cannot be called");
  napi_ref ref = nullptr;
  napi_status s = napi_create_reference(env, function, 1, &ref);
  if (s != napi_ok) return fail(s, "Failed to create a reference to the JavaScript function");
  napi_value fn = nullptr;
  s = napi_get_reference_value(env, ref, &fn);
  napi_value name = nullptr;
  if (s == napi_ok) s = napi_create_string_utf8(env, "napi_threadsafe_function", 24, &name);
  napi_threadsafe_function tsfn = nullptr;
  // The 0 leaves the queue unbounded, so a non-blocking call is not refused for a full queue. The
  // 1 is the wrapper's own use, and `ref` is passed as the data that `finalize_reference`
  // receives.
  if (s == napi_ok)
    s = napi_create_threadsafe_function(env, fn, nullptr, name, 0, 1, ref, finalize_reference,
                                        nullptr, call_js_callback, &tsfn);
  // No thread-safe function exists here to run the finaliser, so the reference is deleted by hand.
  if (s != napi_ok) {
    napi_delete_reference(env, ref);
    return fail(s, "Failed to wrap the JavaScript function `" + describe_value(env, function) +
                       "` for calls from worker threads");
  }
  // It never keeps the event loop alive.
  napi_unref_threadsafe_function(env, tsfn);
  return std::shared_ptr<const plugins::NameFunction>(
      std::make_shared<const ThreadSafeFunction>(tsfn, env, ref));
}

}  // namespace quarn::binding
