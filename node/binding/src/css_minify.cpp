// The CSS minify entries: (file name, CSS text, options object).
#include "css_minify.h"

#include <string>

#include "async.h"
#include "quarn/plugins_core/minify_css.h"

namespace quarn::binding {
namespace {

// Owns everything the service needs and holds no napi_value, so it can outlive the call that
// created it.
struct CssRequest {
  std::string filename;
  std::string code;
  plugins::MinifyCssOptions options;
};

JsResult<CssRequest> css_request(napi_env env, napi_callback_info info) {
  // On input argc is the capacity of args. Node-API fills the slots of arguments that were not
  // passed with undefined, so all three can be read without checking the count.
  size_t argc = 3;
  napi_value args[3] = {};
  napi_status s = napi_get_cb_info(env, info, &argc, args, nullptr, nullptr);
  if (s != napi_ok) return fail(s, "Failed to read the arguments of the call");
  CssRequest request;
  request.filename = QUARN_TRY(to_text(env, args[0]));
  request.code = QUARN_TRY(to_text(env, args[1]));
  // Absent fields read as true; a missing options object fails here.
  napi_valuetype type = type_of(env, args[2]);
  // Functions are let through because they are objects that can carry properties too; null and
  // undefined end up in this error.
  if (type != napi_object && type != napi_function)
    return fail(napi_object_expected, "Failed to get property with field `sourceMap`");
  // The default covers only an absent field: `sourceMap: false` stays false, and a failed read is
  // returned as an error.
  request.options.source_map = QUARN_TRY(bool_field(env, args[2], "sourceMap")).value_or(true);
  request.options.inline_source_content =
      QUARN_TRY(bool_field(env, args[2], "inlineSourceContent")).value_or(true);
  return request;
}

// Runs once per request: the code moves into the source file.
ServiceResult css_service(CssRequest& request) {
  auto out = plugins::minify_css_file(request.options, request.filename, std::move(request.code));
  if (!out) return Err{service_error_to_binding_error(out.error())};
  return std::move(*out);
}

napi_value minify_css_sync(napi_env env, napi_callback_info info) {
  return guard_entry(env, [&]() -> JsResult<napi_value> {
    CssRequest request = QUARN_TRY(css_request(env, info));
    ServiceResult out = run_service([&] { return css_service(request); });
    if (!out) return Err{std::move(out).error()};
    return output_to_js(env, std::move(*out));
  });
}

napi_value minify_css(napi_env env, napi_callback_info info) {
  return guard_entry(env, [&]() -> JsResult<napi_value> {
    CssRequest request = QUARN_TRY(css_request(env, info));
    // The request is moved into the task, since the local one is gone once this entry returns. The
    // lambda is mutable because css_service moves the code out of it.
    return queue_work(env, [request = std::move(request)]() mutable -> ServiceResult {
      return css_service(request);
    });
  });
}

}  // namespace

JsStatus register_css_minify(napi_env env, napi_value exports) {
  napi_value fn = nullptr;
  napi_status s =
      napi_create_function(env, "minifyCss", NAPI_AUTO_LENGTH, minify_css, nullptr, &fn);
  // Each step runs only if the previous one succeeded, so s keeps the first failure for the check
  // at the end.
  if (s == napi_ok) s = napi_set_named_property(env, exports, "minifyCss", fn);
  if (s == napi_ok)
    s = napi_create_function(env, "minifyCssSync", NAPI_AUTO_LENGTH, minify_css_sync, nullptr, &fn);
  if (s == napi_ok) s = napi_set_named_property(env, exports, "minifyCssSync", fn);
  if (s != napi_ok) return fail(s, "Failed to register `minifyCss`");
  return ok();
}

}  // namespace quarn::binding
