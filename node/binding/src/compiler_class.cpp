// The `Compiler` class: its objects hold only the id of their entry in the
// process-wide registry.

#include <cstdint>

#include "async.h"
#include "callbacks.h"
#include "config.h"
#include "convert.h"
#include "css_minify.h"
#include "js_minify.h"
#include "napi_util.h"
#include "wasm_engine.h"
#include "quarn/binding/module.h"
#include "quarn/plugins_core/registry.h"
#include "quarn/plugins_core/transform.h"

namespace quarn::binding {
namespace {

// Tells our objects from objects that other add-ons wrapped.
constexpr napi_type_tag kCompilerTag = {0x71756172'6e436f6dULL, 0x70696c65'72000001ULL};

struct CallInfo {
  napi_value self = nullptr;
  napi_value args[4] = {};
  size_t argc = 0;
};

JsResult<CallInfo> call_info(napi_env env, napi_callback_info info, size_t wanted) {
  CallInfo out;
  out.argc = wanted;
  napi_status s = napi_get_cb_info(env, info, &out.argc, out.args, &out.self, nullptr);
  if (s != napi_ok) return fail(s, "Failed to read the arguments of the call");
  // Node-API fills missing arguments with `undefined`.
  return out;
}

// A `Compiler` object holds its id as a plain property under a key of the
// add-on, not as a wrapped native record: a wrap's record is freed only by a
// finalizer that runs after the collection, so a loop of `new Compiler` and
// `release()` that does not yield kept every one of them.
JsResult<uint32_t> receiver(napi_env env, napi_value self) {
  // The tag check is a lookup of its own; calls in a row mostly come to the
  // same object, which a comparison finds cheaper.
  bool tagged = is_known_receiver(env, self);
  if (!tagged && napi_check_object_type_tag(env, self, &kCompilerTag, &tagged) == napi_ok && tagged)
    remember_receiver(env, self);
  if (tagged) {
    napi_value key = QUARN_TRY(compiler_id_key(env));
    napi_value value = nullptr;
    uint32_t id = 0;
    // The conversion fails on anything but a number.
    if (napi_get_property(env, self, key, &value) == napi_ok &&
        napi_get_value_uint32(env, value, &id) == napi_ok)
      return id;
  }
  return fail(napi_invalid_arg, "The receiver is not a `Compiler` object: it holds no JsCompiler");
}

JsStatus store_id(napi_env env, napi_value self, uint32_t id) {
  napi_value key = QUARN_TRY(compiler_id_key(env));
  napi_value value = nullptr;
  napi_status s = napi_create_uint32(env, id, &value);
  if (s == napi_ok) s = napi_set_property(env, self, key, value);
  if (s != napi_ok) return fail(s, "Failed to store the compiler id");
  return ok();
}

napi_value construct(napi_env env, napi_callback_info info) {
  return guard_entry(env, [&]() -> JsResult<napi_value> {
    CallInfo call = QUARN_TRY(call_info(env, info, 1));
    napi_value new_target = nullptr;
    if (napi_get_new_target(env, info, &new_target) != napi_ok || new_target == nullptr)
      return fail(napi_invalid_arg, "Class constructor Compiler cannot be invoked without 'new'");
    BindingConfig config = QUARN_TRY(binding_config_from_js(env, call.args[0]));
    // Taken before the conversion, so a failed construction uses up its id.
    uint32_t id = plugins::take_compiler_id();
    auto [options, extensions] = QUARN_TRY(binding_config_to_options(env, std::move(config)));
    if (const auto& plugins = options.config.jsc.experimental.plugins; plugins && !plugins->empty())
      QUARN_TRY(ensure_wasm_engine(env));
    plugins::register_compiler(id, std::move(options), std::move(extensions));
    napi_value key = nullptr, value = nullptr;
    napi_property_descriptor field = {nullptr, nullptr, nullptr,       nullptr,
                                      nullptr, nullptr, napi_writable, nullptr};
    bool stored = false;
    if (auto k = compiler_id_key(env); k && napi_create_uint32(env, id, &value) == napi_ok) {
      key = *k;
      field.name = key;
      field.value = value;
      stored = napi_type_tag_object(env, call.self, &kCompilerTag) == napi_ok &&
               napi_define_properties(env, call.self, 1, &field) == napi_ok;
    }
    if (!stored) {
      plugins::release_compiler(id);
      return fail(napi_generic_failure, "Failed to initialize class `constructor`");
    }
    return call.self;
  });
}

napi_value get_id(napi_env env, napi_callback_info info) {
  return guard_entry(env, [&]() -> JsResult<napi_value> {
    CallInfo call = QUARN_TRY(call_info(env, info, 0));
    uint32_t id = QUARN_TRY(receiver(env, call.self));
    napi_value out = nullptr;
    napi_status s = napi_create_uint32(env, id, &out);
    if (s != napi_ok) return fail(s, "Failed to create a number");
    return out;
  });
}

napi_value undefined(napi_env env) {
  napi_value out = nullptr;
  napi_get_undefined(env, &out);
  return out;
}

napi_value set_id(napi_env env, napi_callback_info info) {
  return guard_entry(env, [&]() -> JsResult<napi_value> {
    CallInfo call = QUARN_TRY(call_info(env, info, 1));
    QUARN_TRY(receiver(env, call.self));
    if (call.argc < 1) return fail(napi_invalid_arg, "1 arguments required by received 0.");
    QUARN_TRY(store_id(env, call.self, QUARN_TRY(to_u32(env, call.args[0]))));
    return undefined(env);
  });
}

napi_value release(napi_env env, napi_callback_info info) {
  return guard_entry(env, [&]() -> JsResult<napi_value> {
    CallInfo call = QUARN_TRY(call_info(env, info, 0));
    plugins::release_compiler(QUARN_TRY(receiver(env, call.self)));
    return undefined(env);
  });
}

JsResult<plugins::TransformRequest> transform_request(napi_env env, napi_callback_info info) {
  CallInfo call = QUARN_TRY(call_info(env, info, 3));
  uint32_t id = QUARN_TRY(receiver(env, call.self));
  plugins::TransformRequest request;
  request.filename = QUARN_TRY(to_text(env, call.args[0]));
  request.code = QUARN_TRY(to_text(env, call.args[1]));
  request.map = QUARN_TRY(to_optional_text(env, call.args[2]));
  request.id = id;
  return request;
}

ServiceResult transform_service(plugins::TransformRequest request) {
  auto out = plugins::run_transform(std::move(request));
  if (!out) return Err{service_error_to_binding_error(out.error())};
  return std::move(*out);
}

napi_value transform_sync(napi_env env, napi_callback_info info) {
  return guard_entry(env, [&]() -> JsResult<napi_value> {
    plugins::TransformRequest request = QUARN_TRY(transform_request(env, info));
    set_sync_env(true);
    ServiceResult out = run_service([&] { return transform_service(std::move(request)); });
    if (!out) return Err{std::move(out).error()};
    return output_to_js(env, std::move(*out));
  });
}

napi_value transform(napi_env env, napi_callback_info info) {
  return guard_entry(env, [&]() -> JsResult<napi_value> {
    plugins::TransformRequest request = QUARN_TRY(transform_request(env, info));
    // The work runs once.
    return queue_work(env, [request = std::move(request)]() mutable -> ServiceResult {
      set_sync_env(false);
      return transform_service(std::move(request));
    });
  });
}

}  // namespace

napi_value register_exports(napi_env env, napi_value exports) {
  return guard_entry(env, [&]() -> JsResult<napi_value> {
    QUARN_TRY(init_async(env));
    offer_wasm_engine_loading(env);
    constexpr auto kMethod =
        static_cast<napi_property_attributes>(napi_writable | napi_enumerable | napi_configurable);
    constexpr auto kAccessor =
        static_cast<napi_property_attributes>(napi_enumerable | napi_configurable);
    // The members go on the prototype by hand: members of a class definition
    // carry a receiver check of the engine's own, which would throw before our
    // check and without a status.
    napi_value cls = nullptr;
    napi_status s =
        napi_define_class(env, "Compiler", NAPI_AUTO_LENGTH, construct, nullptr, 0, nullptr, &cls);
    napi_value prototype = nullptr;
    if (s == napi_ok) s = napi_get_named_property(env, cls, "prototype", &prototype);
    if (s == napi_ok) {
      const napi_property_descriptor members[] = {
          {"id", nullptr, nullptr, get_id, set_id, nullptr, kAccessor, nullptr},
          {"constructor", nullptr, nullptr, nullptr, nullptr, cls, kMethod, nullptr},
          {"release", nullptr, release, nullptr, nullptr, nullptr, kMethod, nullptr},
          {"transform", nullptr, transform, nullptr, nullptr, nullptr, kMethod, nullptr},
          {"transformSync", nullptr, transform_sync, nullptr, nullptr, nullptr, kMethod, nullptr},
      };
      s = napi_define_properties(env, prototype, std::size(members), members);
    }
    if (s == napi_ok) s = napi_set_named_property(env, exports, "Compiler", cls);
    if (s != napi_ok) return fail(s, "Failed to register class `Compiler`");
    QUARN_TRY(register_css_minify(env, exports));
    QUARN_TRY(register_js_minify(env, exports));
    return exports;
  });
}

}  // namespace quarn::binding
