#pragma once
// `minify` and `minifySync` on the module's exports: (options JSON, file
// name, code[, source-map options JSON]).

#include "napi_util.h"

namespace quarn::binding {

JsStatus register_js_minify(napi_env env, napi_value exports);

}  // namespace quarn::binding
